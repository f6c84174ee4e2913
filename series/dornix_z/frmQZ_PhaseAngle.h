#pragma once

#include "series/dornix_z/frmQZ_Page.h"

#include <QList>
#include <QWidget>

#include <cstdint>

class QFrame;
class QPainter;
class TFormDornixZ;

// Page 7: phase angles as texts and as a phasor diagram.
class TFrameQZ_PhaseAngle : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_PhaseAngle(TFormDornixZ* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void ApplyWiring(bool lineToLine) override;
    void PaintBoxPAPaint(QPainter& canvas);
    QFrame* PanelPhaseAngleLN;
    QFrame* PanelPhaseAngleLL;
    QWidget* PaintBoxPA;
};
