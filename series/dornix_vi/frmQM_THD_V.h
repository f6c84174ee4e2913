#pragma once

#include "series/dornix_vi/DornixVIHarmonicChartPage.h"

// The harmonic spectra of the voltages, per phase.
class TFrameQM_THD_V : public TFrameQM_SpectrumPage {
    Q_OBJECT
public:
    explicit TFrameQM_THD_V(TFormDornixVI* owner);
};
