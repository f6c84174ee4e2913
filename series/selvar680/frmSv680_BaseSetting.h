#pragma once

#include "series/selvar680/frmSv680_SettingsPage.h"

// "General": communication, password, energy pulses, demand, display, rated voltage and seals.
class TFrameSv680_BaseSetting : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_BaseSetting(TFormSelvar680* owner);
    void UpdateFromModel() override;

    void ButtonSetBaseSettingsClick();
    void ButtonChangePasswordClick();
    // The sub-interval is set only for the rolling window demand (it is still written).
    void RGDemandAlgorithmicClick();
};
