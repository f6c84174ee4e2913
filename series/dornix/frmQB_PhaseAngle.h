#pragma once

#include "device/PhaseAnglePage.h"
#include "series/dornix/frmQB_Page.h"

#include <QList>
#include <QWidget>

#include <cstdint>

class QPainter;
class TFormDornix;

// Page 6: phase angles as texts and as a phasor diagram.
class TFrameQB_PhaseAngle : public TPhaseAnglePage<TFrameQB_Page> {
    Q_OBJECT
public:
    explicit TFrameQB_PhaseAngle(TFormDornix* frame);
    void PaintBoxPAPaint(QWidget* box, QPainter& canvas);

protected:
    // The texts of block 039D as the logic form decoded them; the reference angles are 0.
    void ShowAngles(const QList<uint16_t>& values) override;
};
