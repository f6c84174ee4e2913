#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_n/frmQN_ViewPage.h"

class PhasorPaintBox;
class QPainter;

// The sequence components from firmware "3.01" with a diagram per sequence. The values live in the
// logic form.
class TFrameQN9_PhaseSequence : public QNViewPage {
    Q_OBJECT
public:
    explicit TFrameQN9_PhaseSequence(TFormDornixTN* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void PaintBoxPosPaint(QPainter& canvas) { PaintSequence(0, canvas); }
    void PaintBoxNegPaint(QPainter& canvas) { PaintSequence(1, canvas); }
    void PaintBoxZeroPaint(QPainter& canvas) { PaintSequence(2, canvas); }
    // One diagram, and the magnitude and angle labels of the tab that holds the paint box.
    void DrawSequencePhasors(QWidget& box, QPainter& canvas, int referenceAngle, int angleB, int angleC,
                             int voltageRe, int voltageIm, int currentRe, int currentIm);

    QTabWidget* PageControl1 = nullptr;
    PhasorPaintBox* PaintBoxPos = nullptr;
    PhasorPaintBox* PaintBoxNeg = nullptr;
    PhasorPaintBox* PaintBoxZero = nullptr;

private:
    void PaintSequence(int sequence, QPainter& canvas);
};
