#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDialog>

// The meter-password entry of the write gate: four characters at most, not echoed, with the
// range the meters accept as its hint.
class TFormPassword : public QDialog {
    Q_OBJECT
public:
    TFormPassword(const QString& caption, const QString& label, QWidget* parent = nullptr);

    QString Entered() const;

    QLabel* LabelPassword;
    QLineEdit* EditPasswordInput;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void changeEvent(QEvent* event) override;

private:
    void FitHint();
};
