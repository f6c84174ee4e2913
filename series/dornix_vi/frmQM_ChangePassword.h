#pragma once

#include "device/ChangePasswordDialog.h"

// "Change password" of the Dornix VI: the new password goes to register 0x1000. The owner is the
// general settings page, whose logic form the dialog works through.
class TFormQMChangepassword : public ChangePasswordDialog {
    Q_OBJECT
public:
    explicit TFormQMChangepassword(QWidget* page);
};
