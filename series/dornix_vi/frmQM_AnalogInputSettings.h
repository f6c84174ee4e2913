#pragma once

#include "series/dornix_vi/frmQM_PulseInputSettings.h"

// The 4 analog inputs of ZRQ-IO31 and ZRQ-IO32.
class TFrameQM_AnalogInputSettings : public ViInputNamingPage {
    Q_OBJECT
public:
    explicit TFrameQM_AnalogInputSettings(TFormDornixVI* owner);
};
