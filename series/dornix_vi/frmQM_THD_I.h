#pragma once

#include "series/dornix_vi/DornixVIHarmonicChartPage.h"

// The harmonic spectra of the currents, per phase.
class TFrameQM_THD_I : public TFrameQM_SpectrumPage {
    Q_OBJECT
public:
    explicit TFrameQM_THD_I(TFormDornixVI* owner);
};
