#pragma once

#include "device/PhaseAnglePage.h"
#include "series/dornix_z/frmQZ_Page.h"

#include <QList>
#include <QWidget>

#include <cstdint>

class QPainter;
class TFormDornixZ;

// Page 7: phase angles as texts and as a phasor diagram.
class TFrameQZ_PhaseAngle : public TPhaseAnglePage<TFrameQZ_Page> {
    Q_OBJECT
public:
    explicit TFrameQZ_PhaseAngle(TFormDornixZ* frame);
    void PaintBoxPAPaint(QPainter& canvas);

protected:
    // The page's own angles: the diagram draws them from the logic form.
    void TakeAngles(const QList<uint16_t>& values) override;
};
