#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

class QPainter;

// The positive, negative and zero sequence components of voltage and current, with one phasor
// diagram each, and the unbalances.
class TFrameQM_PhaseSequence : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_PhaseSequence(TFormDornixVI* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    // Draws one component's diagram: the voltages at the base angle and the two offsets, the
    // currents turned by the angle between the component's current and voltage.
    void DrawSequencePhasors(QWidget* box, QPainter& canvas, int base, int offsetB, int offsetC, int reV, int imV,
                             int reI, int imI);
    // The angle shown between a component's voltage and current (0 without either).
    static double SequenceAngle(int reV, int imV, int reI, int imI);

    QTabWidget* PageControl1 = nullptr;

private:
    void ShowMagnitudes(int component);
    // The components go to the form at once (the diagrams draw from there); the texts may wait.
    void TakeBlock(uint16_t start, const QList<uint16_t>& words) override;
};
