#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/ClockChoice.h"
#include "series/selvar680/frmSv680_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

// "Device Information": identity of the meter and its modules, serial number, seals, clock and
// run-times; the clock set and the run-time resets.
class TFrameSv680_MeterInfo : public TFrameSv680_Page, public TClockChoice {
    Q_OBJECT
public:
    explicit TFrameSv680_MeterInfo(TFormSelvar680* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    void ButtonCaliClockClick();
    void ButtonClearRunTimeClick();
    void ButtonResetBetteryRunTimeClick();

protected:
    // Every block of the page only shows values: kept while the page is out of view.
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& words) override;

private:
    void ShowSealStatusByFirmware();
};
