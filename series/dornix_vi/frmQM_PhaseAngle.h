#pragma once

#include "series/dornix_vi/frmQM_Page.h"

class QPainter;

// The phase angles of voltages and currents, as numbers and as a phasor diagram.
class TFrameQM_PhaseAngle : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_PhaseAngle(TFormDornixVI* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    void PaintBoxPAPaint(QWidget* box, QPainter& canvas);

    QWidget* PaintBoxPA = nullptr;

private:
    // The decoder has stored the angles: the diagram draws from them from now on. The texts may
    // wait.
    void TakeBlock(uint16_t start, const QList<uint16_t>& words) override;
};
