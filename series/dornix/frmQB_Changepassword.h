#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDialog>
#include <QWidget>

class TFormDornix;

// The password change of a meter on a network connection.
class TFormQBChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TFormQBChangePassword(TFormDornix* frame, QWidget* parent = nullptr);
    // Checks the entries and queues the change; the dialog closes whatever happened.
    void ButtonOKClick();
    QLineEdit* EditOldPassword;
    QLineEdit* EditNewPassword;
    QLineEdit* EditRepeatPassword;

private:
    TFormDornix* m_frame;
};
