#pragma once

#include "device/ChangePasswordDialog.h"

class TFrameQN_Page;

// "Change Password" of the Dornix-N: the write and the read-back of the general block, both at the
// firmware's own address.
class TFormQNT_ChangePassword : public ChangePasswordDialog {
    Q_OBJECT
public:
    // The owner is the general settings page, whose logic form the dialog works through.
    explicit TFormQNT_ChangePassword(TFrameQN_Page* page);
};
