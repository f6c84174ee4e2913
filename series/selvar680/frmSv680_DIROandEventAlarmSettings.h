#pragma once

#include "series/selvar680/frmSv680_SettingsPage.h"

#include <QList>

#include <cstdint>

// "DI, RO and Event": inputs as states or counters, the relays, the system-event alarms.
class TFrameSv680_DIROandEventAlarmSettings : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_DIROandEventAlarmSettings(TFormSelvar680* owner);
    // The input configuration block: the model, then each row by the meter's input kind.
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    // Input n (1..8) took another type: its counter controls follow.
    void ComboDITypeChange(int input);
    void ButtonClearDIClick(int input);
    void ButtonSetDIROSettingsClick();

private:
    void EnableCounterRow(int input, bool enabled);
};
