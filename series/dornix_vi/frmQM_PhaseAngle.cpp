/*
 * Shows one block of phase angles twice, as label texts and as a phasor diagram. The angles are
 * not decoded here: they are read from the logic form's Meter, where TakeBlock merely marks them
 * valid. ShowBlock sets that mark, requests a repaint and writes the texts; the diagram is drawn
 * later from the same stored angles and stays empty until the mark is set. Which of the nine
 * angles belongs to which label or phasor depends on firmware 3.01 and, in the diagram, on the
 * wiring.
 */
#include "series/dornix_vi/frmQM_PhaseAngle.h"

#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/DornixVIPhasors.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

using namespace DornixVIPhasors;

namespace {

// Only name and caption matter in these rows. The zeros and the null format stand in for a block
// position, because ShowBlock fills the labels through kAngleLabels instead.
QList<ViValueRow> AngleRows(bool lineToLine)
{
    QList<ViValueRow> rows;
    for (const Phasors::PhaseAngleLabel& l : Phasors::PhaseAngleLabels(lineToLine))
        rows.append({l.name, l.caption, 0, 0, nullptr});
    return rows;
}

const QList<ViValueRow> kLineToNeutralRows = AngleRows(false);
const QList<ViValueRow> kLineToLineRows = AngleRows(true);

// The angle of each label: an index into the nine angles, -1 for the reference (0).
struct AngleLabel {
    const char* name;
    int from301;
    int below301;  // -2: not written below 3.01
};

// From 3.01 the line-to-line labels reuse the indices 0 to 4 of the line-to-neutral ones; below it
// they have their own, 5 to 8. LabelPA_Vab_Ia, for example, shows PhaseAngles[2] from 3.01 and
// PhaseAngles[6] below.
constexpr AngleLabel kAngleLabels[] = {
    {"LabelPA_Va_Va", -1, -1},  {"LabelPA_Va_Vb", 0, 0},    {"LabelPA_Va_Vc", 1, 1},  {"LabelPA_Va_Ia", 2, 2},
    {"LabelPA_Va_Ib", 3, 3},    {"LabelPA_Va_Ic", 4, 4},    {"LabelPA_Vab_Vab", -1, -1}, {"LabelPA_Vab_Vbc", 0, 5},
    {"LabelPA_Vab_Vca", 1, -2}, {"LabelPA_Vab_Ia", 2, 6},   {"LabelPA_Vab_Ib", 3, 7}, {"LabelPA_Vab_Ic", 4, 8},
};

}  // namespace

TFrameQM_PhaseAngle::TFrameQM_PhaseAngle(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    QFrame* lineToNeutral = AddValuePanel(this, QStringLiteral("PanelPhaseAngleLN"), QString(), kLineToNeutralRows, 2);
    QFrame* lineToLine = AddValuePanel(this, QStringLiteral("PanelPhaseAngleLL"), QString(), kLineToLineRows, 2);
    auto* diagram = new QFrame(this);
    diagram->setObjectName(QStringLiteral("Panel142"));
    diagram->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(diagram);
    PaintBoxPA = new PhasorPaintBox(diagram, QStringLiteral("PaintBoxPA"),
                                    [this](QWidget* box, QPainter& canvas) { PaintBoxPAPaint(box, canvas); });
    PaintBoxPA->setMinimumSize(320, 320);
    column->addWidget(PaintBoxPA, 1, Qt::AlignHCenter);
    column->addWidget(new QLabel(tr("Phasor Diagram"), diagram), 0, Qt::AlignHCenter);
    // Goes in before the last two items of the column, so those two stay at its end.
    Content->insertWidget(Content->count() - 2, diagram, 1);
    for (QWidget* panel : {static_cast<QWidget*>(diagram), static_cast<QWidget*>(lineToLine), static_cast<QWidget*>(lineToNeutral)})
        LimitToReferenceWidth(panel);
    // Below 3.01 the table holds -2 for this label and ShowBlock never writes it, so caption and
    // value are hidden together.
    if (!FirmwareFrom("3.01")) {
        CaptionOf(this, QStringLiteral("LabelPA_Vab_Vca"))->hide();
        findChild<QLabel*>(QStringLiteral("LabelPA_Vab_Vca"))->hide();
    }
}

void TFrameQM_PhaseAngle::TakeBlock(uint16_t start, const QList<uint16_t>&)
{
    // Sets the flag alone, so it can run for a block whose texts are not shown yet.
    if (start == 0x42A0 && Form())
        Form()->Meter.PhaseAnglesValid = true;
}

void TFrameQM_PhaseAngle::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    TFormDornixVIForm* form = Form();
    if (start != 0x42A0 || !form)
        return;
    TakeBlock(start, words);
    // update() only schedules the painting, which runs after this method and reads the angles from
    // Meter at that time.
    PaintBoxPA->update();
    const bool from301 = form->FirmwareFrom("3.01");
    for (const AngleLabel& label : kAngleLabels) {
        const int index = from301 ? label.from301 : label.below301;
        // -2 has to be sorted out before the next statement, where every negative index stands for
        // the reference and shows angle 0.
        if (index == -2)
            continue;
        SetValue(findChild<QLabel*>(QLatin1String(label.name)),
                 form->Format().FormatAngle(index < 0 ? 0 : form->Meter.PhaseAngles[size_t(index)]));
    }
}

void TFrameQM_PhaseAngle::PaintBoxPAPaint(QWidget* box, QPainter& canvas)
{
    const TFormDornixVIForm* form = Form();
    if (!form || !form->Meter.PhaseAnglesValid)
        return;
    // In a box 320 high, c is 160 and r is 158, so length is about 131.7. The dotted circle and
    // every phasor use this length: the diagram shows directions only, not magnitudes.
    const int c = box->height() / 2;
    const double r = box->height() / 2 - 2;
    const double length = r / 1.2;
    canvas.save();
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(QPointF(c, c), length, length);
    canvas.restore();

    const auto& a = form->Meter.PhaseAngles;
    // The stored angles are tenths of a degree and are drawn with the opposite sign: 1200 becomes
    // -120.0.
    const auto angle = [&a](int i) { return -(a[size_t(i)] / 10.0); };
    const bool from301 = form->FirmwareFrom("3.01");
    struct Phasor {
        QString label;
        double angle;
    };
    QList<Phasor> voltages;
    QList<double> currents;
    // The first voltage is the reference at 0 in each case. The two lists with V CA or V C use
    // indices 0 to 4; line-to-line wiring below 3.01 uses 5 to 8 and has only two voltages.
    if (!form->Meter.LineToLineWiring) {
        voltages = {{QStringLiteral("V A"), 0}, {QStringLiteral("V B"), angle(0)}, {QStringLiteral("V C"), angle(1)}};
        currents = {angle(2), angle(3), angle(4)};
    } else if (from301) {
        voltages = {{QStringLiteral("V AB"), 0}, {QStringLiteral("V BC"), angle(0)}, {QStringLiteral("V CA"), angle(1)}};
        currents = {angle(2), angle(3), angle(4)};
    } else {
        voltages = {{QStringLiteral("V AB"), 0}, {QStringLiteral("V BC"), angle(5)}};
        currents = {angle(6), angle(7), angle(8)};
    }
    QList<PhasorLine> phasors;
    for (const Phasor& v : voltages)
        phasors.append({v.label, Qt::black, 2, v.angle, length});
    const QColor colours[] = {QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0)};
    const QString names[] = {QStringLiteral("I A"), QStringLiteral("I B"), QStringLiteral("I C")};
    // Each branch above fills currents with exactly three angles, which this loop relies on.
    for (int i = 0; i < 3; ++i)
        phasors.append({names[i], colours[i], 1, currents[i], length});
    DrawPhasors(canvas, c, phasors);
}
