#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/ClockChoice.h"
#include "series/dornix/frmQB_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

class TFormDornix;

// Page 9: identity, default frequency, temperature and the device clock.
class TFrameQB_MeterInfo : public TFrameQB_Page, public TClockChoice {
    Q_OBJECT
public:
    explicit TFrameQB_MeterInfo(TFormDornix* frame);
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;
    // The identity (with the temperature), the frequency and the clock wait while the page is
    // out of view; an identity of another firmware formats the kept blocks before it is decoded.
    bool KeepsBlock(uint16_t start, qsizetype count) const override;
    void ButtonCaliClockClick();
    static QString DeviceTypeText(const QString& identity);
    QPushButton* ButtonCaliClock;
};
