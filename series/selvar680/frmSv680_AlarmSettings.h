#pragma once

#include "series/selvar680/frmSv680_SettingsPage.h"

// "Alarm": the global enable and ten limit channels, each a parameter chosen by group and name.
class TFrameSv680_AlarmSettings : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_AlarmSettings(TFormSelvar680* owner);
    void UpdateFromModel() override;
    // Channel c (1..10) took another group: its parameter list is that group's.
    void ComboAlarmVarChange(int channel);
    void ButtonSetAlarmSettingsClick();
};
