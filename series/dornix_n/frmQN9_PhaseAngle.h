#pragma once

#include "series/dornix_n/frmQN_ViewPage.h"

class PhasorPaintBox;
class QPainter;

// The phase angles from firmware "3.01" with their diagram. The values live in the logic form.
class TFrameQN9_PhaseAngle : public QNViewPage {
    Q_OBJECT
public:
    explicit TFrameQN9_PhaseAngle(TFormDornixTN* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    void PaintBoxPAPaint(QPainter& canvas);

    PhasorPaintBox* PaintBoxPA = nullptr;
};
