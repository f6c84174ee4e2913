#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDialog>
#include <QWidget>

class TFormFalko350Form;

// The password change of a meter on a network connection.
class TFormFK3_Changepassword : public QDialog {
    Q_OBJECT
public:
    explicit TFormFK3_Changepassword(TFormFalko350Form* form, QWidget* parent = nullptr);
    // Checks the entries and queues the change; the dialog closes whatever happened.
    void ButtonOKClick();

    QLineEdit* EditOldPassword;
    QLineEdit* EditNewPassword;
    QLineEdit* EditRepeatPassword;

private:
    TFormFalko350Form* m_form;
};
