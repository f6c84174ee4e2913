#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/ClockChoice.h"
#include "series/dornix_vi/frmQM_Page.h"

// The device clock, run time, temperature, module and seal status and the fieldbus module's
// address, with the clock setting, run-time and DI counter resets and the network module restart.
class TFrameQM_SystemStatus : public TFrameQM_Page, public TClockChoice {
    Q_OBJECT
public:
    explicit TFrameQM_SystemStatus(TFormDornixVI* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void ButtonCaliClockClick();
    void ButtonClearRunTimeClick();
    void ButtonResetDICountersClick();
    void ButtonRestartNetModuleClick();

    QComboBox* ComboDIModule = nullptr;
    QPushButton* ButtonCaliClock = nullptr;
    QPushButton* ButtonClearRunTime = nullptr;
    QPushButton* ButtonResetDICounters = nullptr;
    QPushButton* ButtonRestartNetModule = nullptr;
};
