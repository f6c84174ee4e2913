/*
 * Shows the phase angles twice, as two columns of texts and as a drawn phasor diagram. Both views
 * read Form->PhaseAngles, which the form must have decoded before ShowAngles or the paint callback
 * runs. Words 0 to 4 belong to line to neutral wiring and words 5 to 7 to line to line, and the
 * label table and the phasor lists both depend on that order. There is a value panel for each
 * wiring, while the diagram picks its phasors each time it is painted.
 */
#include "series/dornix/frmQB_PhaseAngle.h"

#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Line to line, the meter gives no angle of V CA and I B.
QList<DornixValueRow> AngleRows(bool lineToLine)
{
    // The rows name no block and no formatter, so ShowKeptBlock passes them over and ShowAngles
    // sets their texts.
    QList<DornixValueRow> rows;
    for (const Phasors::PhaseAngleLabel& l : Phasors::PhaseAngleLabels(lineToLine))
        if (qstrcmp(l.name, "LabelPA_Vab_Vca") != 0 && qstrcmp(l.name, "LabelPA_Vab_Ib") != 0)
            rows << DornixValueRow{l.name, l.caption, 0, 0, nullptr};
    return rows;
}

// The captions stay untranslated in these tables; AddValuePanel passes them to tr when a page is
// built.
const QList<DornixValueRow> kLineToNeutralRows = AngleRows(false);
const QList<DornixValueRow> kLineToLineRows = AngleRows(true);

// The labels that take each word of block 039D, in word order; the reference labels take 0.
const char* const kAngleLabels[] = {"LabelPA_Va_Vb", "LabelPA_Va_Vc", "LabelPA_Va_Ia", "LabelPA_Va_Ib",
                                    "LabelPA_Va_Ic", "LabelPA_Vab_Vbc", "LabelPA_Vab_Ia", "LabelPA_Vab_Ic"};

}  // namespace

TFrameQB_PhaseAngle::TFrameQB_PhaseAngle(TFormDornix* frame)
    : TPhaseAnglePage(frame)
{
    // The eight words match the eight entries of kAngleLabels.
    m_blocks = {{0x039D, {8}}};
    PanelPhaseAngleLN = AddValuePanel(QStringLiteral("PanelPhaseAngleLN"), QString(), kLineToNeutralRows, 1);
    PanelPhaseAngleLL = AddValuePanel(QStringLiteral("PanelPhaseAngleLL"), QString(), kLineToLineRows, 1);
    // A new page starts with the line to neutral column in view.
    PanelPhaseAngleLL->hide();
    auto* diagram = new QFrame(this);
    diagram->setObjectName(QStringLiteral("PanelPhasor"));
    diagram->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(diagram);
    v->addWidget(new QLabel(tr("Phasor Diagram"), diagram));
    PaintBoxPA = new PhasorPaintBox(diagram, QStringLiteral("PaintBoxPA"),
                                    [this](QWidget* box, QPainter& canvas) { PaintBoxPAPaint(box, canvas); });
    PaintBoxPA->setMinimumSize(320, 260);
    v->addWidget(PaintBoxPA, 1);
    AddToContent(diagram, 1);
}

// The words passed in are not used; the decoded angles come from the form. Both panels are filled,
// the hidden one too, so its texts are current when the wiring changes.
void TFrameQB_PhaseAngle::ShowAngles(const QList<uint16_t>&)
{
    if (!Form)
        return;
    const QString zero = DornixFormat::FormatAngle(0);
    SetValue(Value(QStringLiteral("LabelPA_Va_Va")), zero);
    SetValue(Value(QStringLiteral("LabelPA_Vab_Vab")), zero);
    for (int i = 0; i < 8; ++i)
        SetValue(Value(QString::fromLatin1(kAngleLabels[i])), DornixFormat::FormatAngle(Form->PhaseAngles[i]));
}

void TFrameQB_PhaseAngle::PaintBoxPAPaint(QWidget* box, QPainter& canvas)
{
    if (!Form || !Form->PhaseAnglesValid)
        return;
    const int h = box->height();
    // The centre is h / 2 on both axes, so the diagram fills a square at the left of the box
    // whatever its width. At a height of 260 the centre is 130 and the radius int(128 / 1.2) =
    // 106, which leaves a margin outside the circle.
    const int c = h / 2;
    const int r = int((h / 2 - 2) / 1.2);
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(QPoint(c, c), r, r);
    const auto& a = Form->PhaseAngles;
    const QColor yellow = QColor(Qt::yellow).darker(110);
    // Angles are held in tenths and drawn negated: 1205 becomes -120.5. The division by 10.0 keeps
    // the tenth. The first voltage is the reference at 0, and all phasors have the full radius, so
    // only their angles carry information.
    const QList<Phasors::PhasorLine> phasors =
        Form->LineToLineWiring ? QList<Phasors::PhasorLine>{{tr("V AB"), Qt::black, 2, 0, double(r)},
                                                            {tr("V BC"), Qt::black, 2, -a[5] / 10.0, double(r)},
                                                            {tr("I A"), yellow, 1, -a[6] / 10.0, double(r)},
                                                            {tr("I C"), Qt::red, 1, -a[7] / 10.0, double(r)}}
                               : QList<Phasors::PhasorLine>{{tr("V A"), Qt::black, 2, 0, double(r)},
                                                            {tr("V B"), Qt::black, 2, -a[0] / 10.0, double(r)},
                                                            {tr("V C"), Qt::black, 2, -a[1] / 10.0, double(r)},
                                                            {tr("I A"), yellow, 1, -a[2] / 10.0, double(r)},
                                                            {tr("I B"), QColor(0, 255, 0), 1, -a[3] / 10.0, double(r)},
                                                            {tr("I C"), Qt::red, 1, -a[4] / 10.0, double(r)}};
    Phasors::DrawPhasors(canvas, c, phasors, kDornixPhasors);
}
