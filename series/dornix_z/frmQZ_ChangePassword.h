#pragma once

#include "device/ChangePasswordDialog.h"

#include <QWidget>

class TFormDornixZForm;

// The password change of a network-connected meter: the old password against the one read from
// the meter, the new one twice.
class TFormQZChangePassword : public ChangePasswordDialog {
    Q_OBJECT
public:
    TFormQZChangePassword(TFormDornixZForm* form, QWidget* parent);
};
