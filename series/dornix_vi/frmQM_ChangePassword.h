#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TFormDornixVIForm;

// "Change password": the old password checked against the meter's, the new one typed twice,
// then its write to register 0x1000. The entries are never shown in the clear. The owner is the
// general settings page, whose logic form the dialog works through.
class TFormQMChangepassword : public QDialog {
    Q_OBJECT
public:
    explicit TFormQMChangepassword(QWidget* page);

    // Checks and queues; closes the dialog in every case.
    void ButtonOKClick();

    QLineEdit* EditOldPassword;
    QLineEdit* EditNewPassword;
    QLineEdit* EditRepeatPassword;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

private:
    TFormDornixVIForm* Form() const;
    QWidget* m_page;
};
