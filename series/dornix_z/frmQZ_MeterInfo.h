#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/ClockChoice.h"
#include "series/dornix_z/frmQZ_Page.h"

class TFormDornixZ;

// Page 42: the device clock with "Set Device Clock", and the identity.
class TFrameQZ_MeterInfo : public TFrameQZ_Page, public TClockChoice {
    Q_OBJECT
public:
    explicit TFrameQZ_MeterInfo(TFormDornixZ* frame);
    void ButtonCaliClockClick();
    QPushButton* ButtonCaliClock;
};
