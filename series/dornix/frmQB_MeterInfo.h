#pragma once

#include "app/WidgetsFwd.h"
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
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void ButtonCaliClockClick();
    static QString DeviceTypeText(const QString& identity);
    QPushButton* ButtonCaliClock;
};
