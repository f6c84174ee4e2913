#pragma once

#include "series/selvar680/frmSv680_SettingsPage.h"

// "User and CT": the 18 users' names, channels and display, the three-phase wiring, the CTs.
class TFrameSv680_UserAndCTSettings : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_UserAndCTSettings(TFormSelvar680* owner);
    void ButtonSetUserSettingsClick();
    void ButtonResetInitiallizationClick();
};
