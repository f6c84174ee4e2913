#pragma once

#include "series/dornix_vi/frmQM_Page.h"

// Total harmonic distortion and the harmonic factors of each phase, as numbers.
class TFrameQM_THD_total : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_THD_total(TFormDornixVI* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
};
