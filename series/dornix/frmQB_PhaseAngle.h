#pragma once

#include "series/dornix/frmQB_Page.h"

#include <QList>
#include <QWidget>

#include <cstdint>

class QFrame;
class QPainter;
class TFormDornix;

// Page 6: phase angles as texts and as a phasor diagram.
class TFrameQB_PhaseAngle : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_PhaseAngle(TFormDornix* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void ApplyWiring(bool lineToLine) override;
    void PaintBoxPAPaint(QWidget* box, QPainter& canvas);
    QFrame* PanelPhaseAngleLN;
    QFrame* PanelPhaseAngleLL;
    QWidget* PaintBoxPA;
};
