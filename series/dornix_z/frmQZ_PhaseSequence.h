#pragma once

#include "series/dornix_z/frmQZ_Page.h"

#include <QList>
#include <QWidget>

#include <cstdint>

class QPainter;
class TFormDornixZ;

// Page 6: unbalance and the three sequence diagrams of phase A.
class TFrameQZ_PhaseSequence : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_PhaseSequence(TFormDornixZ* frame);
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;
    bool KeepsBlock(uint16_t start, qsizetype count) const override;
    // The components go to the form at once (the diagrams draw from there); the texts may wait.
    void TakeBlock(uint16_t start, const QList<uint16_t>& values) override;
    // Draws one sequence's phasors into a paint box and writes its magnitude and angle labels.
    void DrawSequencePhasors(QWidget* box, QPainter& canvas, double vRe, double vIm, double iRe, double iIm,
                             double angleB, double angleC);
    void PaintSequence(QWidget* box, QPainter& canvas);
    QWidget* PaintBoxPos;
    QWidget* PaintBoxNeg;
    QWidget* PaintBoxZero;
};
