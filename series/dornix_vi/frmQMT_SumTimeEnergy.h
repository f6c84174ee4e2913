#pragma once

#include "series/dornix_vi/DornixVITimeEnergyPage.h"

// The time-of-use energies and maximum demands of the current month (the "Current Month TOU" node).
class TFrameQMT_SumTimeEnergy : public TFrameQMT_TimeEnergyPage {
    Q_OBJECT
public:
    explicit TFrameQMT_SumTimeEnergy(TFormDornixVI* owner);
};
