/*
 * Shows unbalance values and, on three tabs, the sequence components of phase A as texts and
 * phasor diagrams. TakeBlock copies twelve registers to the logic form, ShowKeptBlock writes the
 * component texts and asks the boxes to repaint, and painting reads the form again. The magnitude
 * and angle labels are written during painting, in DrawSequencePhasors. One index t ties tab, box,
 * label suffix and register pair together, so their orders must stay the same.
 */
#include "series/dornix_z/frmQZ_PhaseSequence.h"

#include "device/PhasorDrawing.h"
#include "device/ValueLabel.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QColor>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>

#include <cmath>

namespace {

using Phasors::kSequenceComponents;

// The store holds the voltages' parts from index 0 and the currents' from 6, two per component.
int VoltageIndex(int t) { return 2 * t; }
// For t = 1 the voltage parts are at 2 and 3 and the current parts at 8 and 9, the real part
// first.
int CurrentIndex(int t) { return 6 + 2 * t; }

// FormatAngle is given whole tenths: 29.97 is passed as 300.
QString Degrees(double value) { return DornixZFormat::FormatAngle(qint32(std::lround(value * 10))); }

} // namespace

TFrameQZ_PhaseSequence::TFrameQZ_PhaseSequence(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 6)
{
    AddValuePanel(QStringLiteral("PanelUnbalance"), 2);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    QWidget* boxes[3];
    for (int t = 0; t < 3; ++t) {
        const Phasors::SequenceComponent& tab = kSequenceComponents[t];
        auto* sheet = new QWidget;
        auto* grid = new QGridLayout(sheet);
        boxes[t] = new PhasorPaintBox(sheet, QStringLiteral("PaintBox") + QStringLiteral("Pos,Neg,Zero").split(',')[t],
                                      [this](QWidget* box, QPainter& canvas) { PaintSequence(box, canvas); });
        boxes[t]->setFixedSize(224, 224);
        grid->addWidget(new QLabel(tr(tab.diagram), sheet), 0, 0);
        // The box spans six lines beside the five value lines, 1 to 5, so its height does not
        // stretch a single one of them.
        grid->addWidget(boxes[t], 1, 0, 6, 1);
        const QString suffix = QString::fromLatin1(tab.suffix);
        const QStringList captions = {tr("Phasor V A:"), tr("Phasor I A:"), tr("Volts A ="),
                                      QStringLiteral("I A        ="), QStringLiteral("\u03C6    uaia  =")};
        // Name and suffix together are the key under which ShowKeptBlock and DrawSequencePhasors
        // look the labels up. Captions and names are paired by index, so change both lists
        // together.
        const QStringList names = {"LabelPS_Ua_", "LabelPS_Ia_", "LabelPS_UaM_", "LabelPS_IaM_", "LabelPS_UIa_"};
        for (int i = 0; i < names.size(); ++i) {
            auto* value = new TValueLabel(sheet);
            value->setObjectName(names[i] + suffix);
            SetColour(value, "blue");
            grid->addWidget(new QLabel(captions[i], sheet), 1 + i, 1);
            grid->addWidget(value, 1 + i, 2);
            // These labels do not come from the row table, so they must be entered here for Value
            // to find them.
            m_values.insert(value->objectName(), value);
        }
        tabs->addTab(sheet, tr(tab.tab));
    }
    PaintBoxPos = boxes[0];
    PaintBoxNeg = boxes[1];
    PaintBoxZero = boxes[2];
    AddToContent(tabs, 1);
}

void TFrameQZ_PhaseSequence::TakeBlock(uint16_t start, const QList<uint16_t>& values)
{
    // Twelve values are needed, six for the voltages and six for the currents; a shorter block
    // leaves the stored components as they were.
    if (start != 0x44A8 || !Form || values.size() < 12)
        return;
    for (int i = 0; i < 12; ++i)
        Form->SequenceComponents[i] = int16_t(values[i]);
    Form->SequenceComponentsValid = true;
}

bool TFrameQZ_PhaseSequence::KeepsBlock(uint16_t start, qsizetype count) const
{
    // The start is named here because the component labels have no value rows for the base class
    // to match.
    return start == 0x44A8 || TFrameQZ_Page::KeepsBlock(start, count);
}

void TFrameQZ_PhaseSequence::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    // The base class fills the labels that do come from value rows, before the early return for
    // other blocks.
    TFrameQZ_Page::ShowKeptBlock(start, values);
    if (start != 0x44A8 || !Form)
        return;
    // The newest components (a kept block is the newest of its start).
    TakeBlock(start, values);
    for (int t = 0; t < 3; ++t) {
        const auto& s = Form->SequenceComponents;
        const int v = VoltageIndex(t);
        const int i = CurrentIndex(t);
        const QString suffix = QString::fromLatin1(kSequenceComponents[t].suffix);
        // Voltages arrive in tenths and currents in thousandths: 2200 shows as 220.0 and 5000 as
        // 5.000.
        SetValue(Value(QStringLiteral("LabelPS_Ua_") + suffix),
                 QString::asprintf("%6.1f + %6.1fj", s[v] / 10.0, s[v + 1] / 10.0));
        SetValue(Value(QStringLiteral("LabelPS_Ia_") + suffix),
                 QString::asprintf("%6.3f + %6.3fj", s[i] / 1000.0, s[i + 1] / 1000.0));
    }
    // Besides redrawing, this is what brings the magnitude and angle labels up to date. Qt does
    // not paint a box on a hidden tab, so its labels wait until the tab is opened.
    for (QWidget* box : {PaintBoxPos, PaintBoxNeg, PaintBoxZero})
        box->update();
}

void TFrameQZ_PhaseSequence::PaintSequence(QWidget* box, QPainter& canvas)
{
    if (!Form || !Form->SequenceComponentsValid)
        return;
    const int t = box == PaintBoxPos ? 0 : box == PaintBoxNeg ? 1 : 2;
    const auto& s = Form->SequenceComponents;
    const int v = VoltageIndex(t);
    const int i = CurrentIndex(t);
    // Phases B and C are drawn counter-clockwise from phase A.
    DrawSequencePhasors(box, canvas, s[v], s[v + 1], s[i], s[i + 1],
                        Phasors::NormalizeAngle(-kSequenceComponents[t].offsetB),
                        Phasors::NormalizeAngle(-kSequenceComponents[t].offsetC));
}

void TFrameQZ_PhaseSequence::DrawSequencePhasors(QWidget* box, QPainter& canvas, double vRe, double vIm, double iRe,
                                                 double iIm, double angleB, double angleC)
{
    const double v = Phasors::VectorLength(vRe, vIm);
    const double i = Phasors::VectorLength(iRe, iIm);
    // The current's angle less the voltage's, rounded to tenths before it is normalized: a
    // difference of 30.26 becomes 303 / 10, so 30.3.
    const double d =
        Phasors::NormalizeAngle(std::lround(10 * (Phasors::AngleOf(iRe, iIm) - Phasors::AngleOf(vRe, vIm))) / 10.0);
    const int t = box == PaintBoxPos ? 0 : box == PaintBoxNeg ? 1 : 2;
    const QString suffix = QString::fromLatin1(kSequenceComponents[t].suffix);
    SetValue(Value(QStringLiteral("LabelPS_UaM_") + suffix), QString::asprintf("%.1f V", v / 10));
    SetValue(Value(QStringLiteral("LabelPS_IaM_") + suffix), QString::asprintf("%.3f A", i / 1000));
    SetValue(Value(QStringLiteral("LabelPS_UIa_") + suffix), Degrees(d));

    const int c = box->height() / 2;
    const double r = box->height() / 2 - 1;
    const double ptSecondary = Form->PTSecondary;
    const double ctSecondary = Form->CTSecondary;
    // A voltage equal to PTSecondary ends on the outer ring: with 100 and a box of 224 pixels, v
    // is 1000 and r is 111, giving 1000 / 1200 * 111 = 92.5, the same as r / 1.2. A zero
    // PTSecondary would divide by zero, so the raw value serves as the length; the current is
    // treated alike.
    const double vLength = ptSecondary != 0 ? v / (ptSecondary * 1.2 * 10) * r : v;
    const double iLength = ctSecondary != 0 ? i / (ctSecondary * 1.2 * 1000) * r : i;
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    for (double ring : {1.0, 0.8, 0.6, 0.4})
        canvas.drawEllipse(QPointF(c, c), r / 1.2 * ring, r / 1.2 * ring);
    // Within one sequence the three phases have equal lengths and the same angle d between current
    // and voltage, so phase A's values are enough to draw all six lines.
    TFormDornixZ::DrawPhasors(canvas, c,
                              {{tr("V A"), Qt::black, 2, 0, vLength},
                               {tr("V B"), Qt::black, 2, angleB, vLength},
                               {tr("V C"), Qt::black, 2, angleC, vLength},
                               {tr("I A"), Qt::yellow, 1, d, iLength},
                               {tr("I B"), Qt::green, 1, angleB + d, iLength},
                               {tr("I C"), Qt::red, 1, angleC + d, iLength}});
}
