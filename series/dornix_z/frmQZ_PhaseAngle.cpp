/*
 * Shows phase angles as texts and as a phasor diagram. TakeAngles copies nine signed values to the
 * logic form and marks them valid, and PaintBoxPAPaint draws from that copy, or nothing while the
 * mark is unset. Wiring2LL chooses the entries: 5 to 8 when it is set, 0 to 4 otherwise.
 */
#include "series/dornix_z/frmQZ_PhaseAngle.h"

#include "device/PhasorDrawing.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>

TFrameQZ_PhaseAngle::TFrameQZ_PhaseAngle(TFormDornixZ* frame)
    : TPhaseAnglePage(frame, 7)
{
    m_blocks = {{0x44B4, {DornixZBlockCount(0x44B4)}}};
    PanelPhaseAngleLN = AddValuePanel(QStringLiteral("PanelPhaseAngleLN"), 1);
    PanelPhaseAngleLL = AddValuePanel(QStringLiteral("PanelPhaseAngleLL"), 1);
    QFrame* diagram = AddPanel(QStringLiteral("PanelPhasorDiagram"), tr("Phasor Diagram"));
    PaintBoxPA = new PhasorPaintBox(diagram, QStringLiteral("PaintBoxPA"),
                                    [this](QWidget*, QPainter& canvas) { PaintBoxPAPaint(canvas); });
    PaintBoxPA->setFixedSize(224, 224);
    static_cast<QGridLayout*>(diagram->layout())->addWidget(PaintBoxPA, 1, 0);
}

void TFrameQZ_PhaseAngle::TakeAngles(const QList<uint16_t>& values)
{
    if (!Form)
        return;
    // The cast brings back the sign of the raw word: 0xFB50 becomes -1200, which is drawn as
    // -120.0 degrees. The block must hold at least nine values.
    for (int i = 0; i < 9; ++i)
        Form->PhaseAngles[i] = int16_t(values[i]);
    Form->PhaseAnglesValid = true;
}

void TFrameQZ_PhaseAngle::PaintBoxPAPaint(QPainter& canvas)
{
    if (!Form || !Form->PhaseAnglesValid)
        return;
    // For the box of 224 pixels c is 112 and length is 110 / 1.2, about 91.7, so the circle ends
    // short of the box's edge.
    const int c = PaintBoxPA->height() / 2;
    const double length = (PaintBoxPA->height() / 2 - 2) / 1.2;
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    canvas.drawEllipse(QPointF(c, c), length, length);
    const auto& a = Form->PhaseAngles;
    // The first voltage is the reference at angle 0 and has no entry of its own. Every line gets
    // the same length, so the diagram tells angles only, not magnitudes.
    const QList<Phasors::PhasorLine> phasors =
        Form->Wiring2LL ? QList<Phasors::PhasorLine>{{tr("V AB"), Qt::black, 2, 0, length},
                                                     {tr("V BC"), Qt::black, 2, a[5] / 10.0, length},
                                                     {tr("I A"), Qt::yellow, 1, a[6] / 10.0, length},
                                                     {tr("I B"), Qt::green, 1, a[7] / 10.0, length},
                                                     {tr("I C"), Qt::red, 1, a[8] / 10.0, length}}
                        : QList<Phasors::PhasorLine>{{tr("V A"), Qt::black, 2, 0, length},
                                                     {tr("V B"), Qt::black, 2, a[0] / 10.0, length},
                                                     {tr("V C"), Qt::black, 2, a[1] / 10.0, length},
                                                     {tr("I A"), Qt::yellow, 1, a[2] / 10.0, length},
                                                     {tr("I B"), Qt::green, 1, a[3] / 10.0, length},
                                                     {tr("I C"), Qt::red, 1, a[4] / 10.0, length}};
    TFormDornixZ::DrawPhasors(canvas, c, phasors);
}
