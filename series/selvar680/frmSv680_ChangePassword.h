#pragma once

#include "device/ChangePasswordDialog.h"

class TFrameSv680_Page;

// "Change Password" of the Selvar 680: the write at 0x0805 and the read-back of the general block.
// Before the meter's password has been read no entry can match it.
class TFormSv680_ChangePassword : public ChangePasswordDialog {
    Q_OBJECT
public:
    explicit TFormSv680_ChangePassword(TFrameSv680_Page* page);
};
