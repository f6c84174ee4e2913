/*
 * Shows the angles of three voltages and three currents against the first voltage, as text and as
 * a phasor diagram. When block 0x238C arrives, ShowBlock fills the labels from PhaseAngles in the
 * logic form, sets PhaseAnglesShown there and asks the paint box to repaint. The painter reads the
 * same form fields, so text and drawing share one source.
 */
#include "series/dornix_n/frmQN9_PhaseAngle.h"

#include "foundation/glbMain.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/DornixTNPagePhasors.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace P = DornixTNPhasors;
using DornixTNPhasors::DrawCircle;
using DornixTNPhasors::kPhaseColors;
using DornixTNPhasors::SetPen;

TFrameQN9_PhaseAngle::TFrameQN9_PhaseAngle(TFormDornixTN* owner)
    : QNViewPage(owner)
{
    // Both wirings get a panel up front, since ShowBlock sets the labels of both.
    for (bool lineToLine : {false, true}) {
        QList<QNValueRow> rows;
        for (const Phasors::PhaseAngleLabel& l : Phasors::PhaseAngleLabels(lineToLine))
            rows.append(QNValueRow{l.caption, l.name});
        AddValuePanel(lineToLine ? QStringLiteral("PanelPhaseAngleLL") : QStringLiteral("PanelPhaseAngleLN"), rows, 3);
    }
    auto* diagram = new QFrame(this);
    diagram->setObjectName(QStringLiteral("Panel142"));
    auto* column = new QVBoxLayout(diagram);
    column->addWidget(new QLabel(tr("Phasor Diagram"), diagram));
    PaintBoxPA = new PhasorPaintBox(diagram, QStringLiteral("PaintBoxPA"),
                                    [this](QWidget*, QPainter& canvas) { PaintBoxPAPaint(canvas); });
    PaintBoxPA->setFixedSize(224, 224);
    column->addWidget(PaintBoxPA);
    AddToContent(diagram);
}

void TFrameQN9_PhaseAngle::ShowBlock(uint16_t start, const QList<uint16_t>&)
{
    if (start != 0x238C)
        return;
    // The logic form has stored the angles already.
    TFormDornixTNForm* form = Form();
    form->PhaseAnglesShown = true;
    PaintBoxPA->update();
    const DornixTNFormat format = form->Format();
    const char* const ln[] = {"LabelPA_Va_Va", "LabelPA_Va_Vb", "LabelPA_Va_Vc", "LabelPA_Va_Ia", "LabelPA_Va_Ib", "LabelPA_Va_Ic"};
    const char* const ll[] = {"LabelPA_Vab_Vab", "LabelPA_Vab_Vbc", "LabelPA_Vab_Vca",
                              "LabelPA_Vab_Ia",  "LabelPA_Vab_Ib",  "LabelPA_Vab_Ic"};
    // PhaseAngles has no entry for the reference voltage: label 0 prints a fixed 0, labels 1 and 2
    // take PhaseAngles[0] and [1], and the currents take [2] to [4]. Both label sets get the same
    // text.
    for (int i = 0; i < 6; ++i) {
        const QString text = format.FormatAngle(i == 0 ? 0 : form->PhaseAngles[i - 1]);
        Frame()->SetLabel(QLatin1String(ln[i]), text);
        Frame()->SetLabel(QLatin1String(ll[i]), text);
    }
}

void TFrameQN9_PhaseAngle::PaintBoxPAPaint(QPainter& canvas)
{
    const TFormDornixTNForm* form = Form();
    if (!form || !form->PhaseAnglesShown)
        return;
    const double c = PaintBoxPA->height() / 2.0;
    // With the fixed height of 224 this gives (112 - 2) / 1.2, about 91.7 pixels. All six phasors
    // have this length, so the diagram shows angles and not magnitudes.
    const double length = (PaintBoxPA->height() / 2.0 - 2) / 1.2;
    canvas.setBrush(Qt::NoBrush);
    SetPen(canvas, Qt::black, 1, Qt::DotLine);
    DrawCircle(canvas, c, length);
    const int centre = int(std::nearbyint(c));
    const bool lineToLine = form->LineToLineWiring;
    const QStringList voltages = lineToLine ? QStringList{tr("V AB"), tr("V BC"), tr("V CA")}
                                            : QStringList{tr("V A"), tr("V B"), tr("V C")};
    SetPen(canvas, Qt::black, 2);
    // Angles are held in tenths of a degree and negated for drawing: 1200 becomes -120.0.
    for (int v = 0; v < 3; ++v)
        P::DrawPhasor(canvas, centre, centre, voltages[v], false, length, v == 0 ? 0 : -form->PhaseAngles[v - 1] / 10.0);
    const QStringList currents = {tr("I A"), tr("I B"), tr("I C")};
    for (int i = 0; i < 3; ++i) {
        SetPen(canvas, kPhaseColors[i], 1);
        P::DrawPhasor(canvas, centre, centre, currents[i], false, length, -form->PhaseAngles[2 + i] / 10.0);
    }
    SetPen(canvas, Qt::black, 1);
}
