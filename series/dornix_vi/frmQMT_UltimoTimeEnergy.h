#pragma once

#include "series/dornix_vi/DornixVITimeEnergyPage.h"

// The time-of-use energies and maximum demands of the prior month (the "Prior Month TOU" node).
class TFrameQMT_UltimoTimeEnergy : public TFrameQMT_TimeEnergyPage {
    Q_OBJECT
public:
    explicit TFrameQMT_UltimoTimeEnergy(TFormDornixVI* owner);
};
