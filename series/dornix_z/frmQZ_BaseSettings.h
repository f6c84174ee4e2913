#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_z/frmQZ_SettingsPage.h"

class TFormDornixZ;

class TFrameQZ_BaseSettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_BaseSettings(TFormDornixZ* frame);
    void ButtonChangePasswordClick();
    // On a network connection the password changes only through the dialog; the page follows
    // the connection's type when it is created and when the connection's settings are applied.
    void ApplyConnectionType();
    QLineEdit* EditPassword;
    QLabel* LabelPassword;
    QPushButton* ButtonChangePassword;
    QPushButton* ButtonSetBaseSettings;
};
