/*
 * Draws phase angles and sequence components as phasor diagrams and shows the same figures as
 * text. An arriving block leads to values in the logic form, a flag that marks them as present, a
 * repaint and new label texts. The painters read only the form, never the block, so the window
 * system can call them at any moment, and they draw nothing until the flag is set. The geometry
 * helpers take degrees counted counterclockwise from the right and turn them into pixels, where y
 * grows downwards.
 */
#include "series/dornix_n/frmQN_PhasorPages.h"

#include "app/glbMain.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

QNPaintBox::QNPaintBox(QWidget* parent, const QString& name, int size,
                       std::function<void(QNPaintBox&, QPainter&)> paint)
    : QWidget(parent)
    , m_paint(std::move(paint))
{
    setObjectName(name);
    // The box stays square, so the painters can take both centre and radius from its height alone.
    setFixedSize(size, size);
}

void QNPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a paint function the box stays blank, where calling an empty std::function would
    // throw.
    if (m_paint)
        m_paint(*this, painter);
}

namespace DornixTNPhasors {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// The integer nearest to x, halves to the even one.
int Nearest(double x) { return int(std::nearbyint(x)); }

}  // namespace

double VectorLength(double x, double y) { return std::sqrt(x * x + y * y); }

// Brings an angle into the range from 0 up to but not including 360 by adding or taking off whole
// turns: -30 becomes 330, and 360 becomes 0. The label placement in Phasor relies on this range.
double NormalizeAngle(double angle)
{
    while (angle < 0)
        angle += 360;
    while (angle >= 360)
        angle -= 360;
    return angle;
}

QPolygon PhasorArrow(int x, int y, bool arrowAtOrigin, int size, double halfAngle, double angle)
{
    // The direction from the tip back to the base of the head. A head at the far end looks back
    // along the line, hence the half turn; a head at the origin has its base on the line itself
    // and so points into the origin.
    const double back = arrowAtOrigin ? angle : angle + 180;
    QPolygon head;
    // The tip comes first, then two flanks at halfAngle to either side. For angle 0, size 8 and
    // halfAngle 15, the flanks lie at 195 and 165 degrees, that is at (x - 8, y + 2) and (x - 8, y
    // - 2).
    head << QPoint(x, y);
    for (double flank : {NormalizeAngle(back + halfAngle), NormalizeAngle(back - halfAngle)})
        head << QPoint(x + Nearest(std::cos(Radians(flank)) * size), y - Nearest(std::sin(Radians(flank)) * size));
    return head;
}

PhasorShape Phasor(int x, int y, double length, double angle, bool arrowAtOrigin, const QSize& labelSize)
{
    const double a = NormalizeAngle(angle);
    PhasorShape shape;
    // The sine is subtracted because pixel rows count downwards: from (112, 112), length 50 at 90
    // degrees ends at (112, 62).
    shape.end = QPoint(x + Nearest(std::cos(Radians(a)) * length), y - Nearest(std::sin(Radians(a)) * length));
    const QPoint p = arrowAtOrigin ? QPoint(x, y) : shape.end;
    // A line of 10 pixels or less gets the smaller head, which would otherwise hide most of it.
    // DrawPhasor draws its head with the same numbers, so both places have to change together.
    shape.head = PhasorArrow(p.x(), p.y(), arrowAtOrigin, length > 10 ? 8 : 4, 15, a);
    const int w = labelSize.width();
    const int h = labelSize.height();
    // Above, left of, below or right of the point, by the direction it points in.
    if (a >= 45 && a <= 135)
        shape.labelTopLeft = QPoint(p.x() - w / 2, p.y() - 3 - h);
    else if (a > 135 && a < 225)
        shape.labelTopLeft = QPoint(p.x() - 3 - w, p.y() - h / 2);
    else if (a >= 225 && a <= 315)
        shape.labelTopLeft = QPoint(p.x() - w / 2, p.y() + 3);
    else
        shape.labelTopLeft = QPoint(p.x() + 3, p.y() - h / 2);
    return shape;
}

// Fills the head with the pen's colour, so line and head match. The caller's brush is put back
// afterwards, which keeps a NoBrush setting in force for outlines drawn later.
void DrawPhasorArrow(QPainter& canvas, int x, int y, bool arrowAtOrigin, int size, double halfAngle, double angle)
{
    const QBrush brush = canvas.brush();
    canvas.setBrush(canvas.pen().color());
    canvas.drawPolygon(PhasorArrow(x, y, arrowAtOrigin, size, halfAngle, angle));
    canvas.setBrush(brush);
}

void DrawPhasor(QPainter& canvas, int x, int y, const QString& label, bool arrowAtOrigin, double length, double angle)
{
    const QFontMetrics metrics(canvas.font());
    // The label is measured with the canvas font, the one it is drawn with, so that the computed
    // rectangle fits the text.
    const QSize labelSize(metrics.horizontalAdvance(label), metrics.height());
    const PhasorShape shape = Phasor(x, y, length, angle, arrowAtOrigin, labelSize);
    canvas.drawLine(QPoint(x, y), shape.end);
    const QPoint p = arrowAtOrigin ? QPoint(x, y) : shape.end;
    DrawPhasorArrow(canvas, p.x(), p.y(), arrowAtOrigin, length > 10 ? 8 : 4, 15, NormalizeAngle(angle));
    if (label.isEmpty())
        return;
    // The text is drawn with a plain pen of the same colour. The old pen must come back, because
    // callers set it once and then draw several phasors, such as the three voltages at width 2.
    const QPen pen = canvas.pen();
    canvas.setPen(pen.color());
    canvas.drawText(QRect(shape.labelTopLeft, labelSize), Qt::AlignLeft | Qt::AlignTop, label);
    canvas.setPen(pen);
}

// Gives the angle by which the current lags the voltage, in degrees to one decimal. With the
// voltage at (100, 0) and the current at (0, -10), the angles are 0 and 270, the difference is
// 270, and the result is 360 - 270 = 90.
double SequenceAngle(double voltageRe, double voltageIm, double currentRe, double currentIm)
{
    const double v = VectorLength(voltageRe, voltageIm);
    const double i = VectorLength(currentRe, currentIm);
    // A zero vector has no direction, and its length would be a divisor below.
    if (v == 0 || i == 0)
        return 0;
    const auto angleOf = [](double re, double im, double length) {
        // Rounding can push the ratio slightly past 1, where acos gives no number, hence the
        // clamp. acos covers only 0 to 180 degrees; the sign of the imaginary part selects the
        // lower half.
        const double t = std::acos(std::clamp(re / length, -1.0, 1.0)) * 180.0 / kPi;
        return im < 0 ? 360 - t : t;
    };
    // Rounded before it is normalized, so that a tiny negative difference becomes 0 instead of
    // nearly a full turn.
    const double d = std::nearbyint((angleOf(currentRe, currentIm, i) - angleOf(voltageRe, voltageIm, v)) * 10) / 10;
    // Shown in [0, 360): a current in phase with its voltage is 0, not 360.
    return NormalizeAngle(360 - NormalizeAngle(d));
}

}  // namespace DornixTNPhasors

namespace P = DornixTNPhasors;

namespace {

// One centre value serves for x and y, which holds only in a square box. A centre of 112 with
// radius 91.67 gives the corners 20 and 204.
void DrawCircle(QPainter& canvas, double centre, double radius)
{
    const int from = int(std::nearbyint(centre - radius));
    const int to = int(std::nearbyint(centre + radius));
    canvas.drawEllipse(QRect(QPoint(from, from), QPoint(to, to)));
}

void SetPen(QPainter& canvas, const QColor& color, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color);
    pen.setWidth(width);
    pen.setStyle(style);
    canvas.setPen(pen);
}

// Indexed by phase A, B, C and used for the currents; the voltages are drawn in black.
const QColor kPhaseColors[] = {QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0)};

}  // namespace

// --- phase angles --------------------------------------------------------------------------------

TFrameQN9_PhaseAngle::TFrameQN9_PhaseAngle(TFormDornixTN* owner)
    : QNViewPage(owner)
{
    // This panel and the next differ in the voltage named as reference. ShowBlock writes the same
    // six texts into both.
    AddValuePanel(QStringLiteral("PanelPhaseAngleLN"),
                  {{"Ph Angle V AN (V AN)", "LabelPA_Va_Va"}, {"Ph Angle V BN (V AN)", "LabelPA_Va_Vb"},
                   {"Ph Angle V CN (V AN)", "LabelPA_Va_Vc"}, {"Ph Angle I A (V AN)", "LabelPA_Va_Ia"},
                   {"Ph Angle I B (V AN)", "LabelPA_Va_Ib"}, {"Ph Angle I C (V AN)", "LabelPA_Va_Ic"}},
                  3);
    AddValuePanel(QStringLiteral("PanelPhaseAngleLL"),
                  {{"Ph Angle V AB (V AB)", "LabelPA_Vab_Vab"}, {"Ph Angle V BC (V AB)", "LabelPA_Vab_Vbc"},
                   {"Ph Angle V CA (V AB)", "LabelPA_Vab_Vca"}, {"Ph Angle I A (V AB)", "LabelPA_Vab_Ia"},
                   {"Ph Angle I B (V AB)", "LabelPA_Vab_Ib"}, {"Ph Angle I C (V AB)", "LabelPA_Vab_Ic"}},
                  3);
    auto* diagram = new QFrame(this);
    diagram->setObjectName(QStringLiteral("Panel142"));
    auto* column = new QVBoxLayout(diagram);
    column->addWidget(new QLabel(tr("Phasor Diagram"), diagram));
    PaintBoxPA = new QNPaintBox(diagram, QStringLiteral("PaintBoxPA"), 224,
                                [this](QNPaintBox&, QPainter& canvas) { PaintBoxPAPaint(canvas); });
    column->addWidget(PaintBoxPA);
    AddToContent(diagram);
}

void TFrameQN9_PhaseAngle::ShowBlock(uint16_t start, const QList<uint16_t>&)
{
    if (start != 0x238C)
        return;
    // The logic form has stored the angles already.
    TFormDornixTNForm* form = Form();
    // Has to be set before the repaint, which draws at once and would leave the diagram empty
    // without it.
    form->PhaseAnglesShown = true;
    PaintBoxPA->repaint();
    const DornixTNFormat format = form->Format();
    const char* const ln[] = {"LabelPA_Va_Va", "LabelPA_Va_Vb", "LabelPA_Va_Vc", "LabelPA_Va_Ia", "LabelPA_Va_Ib", "LabelPA_Va_Ic"};
    const char* const ll[] = {"LabelPA_Vab_Vab", "LabelPA_Vab_Vbc", "LabelPA_Vab_Vca",
                              "LabelPA_Vab_Ia",  "LabelPA_Vab_Ib",  "LabelPA_Vab_Ic"};
    // Six labels share five stored angles, because the first voltage is the reference and always
    // shows 0. Label 3, the current of phase A, therefore takes PhaseAngles[2], the same entry the
    // painter uses.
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
    // In a box of 224 pixels this is 110 / 1.2, about 92 pixels, which leaves room outside the
    // circle for the labels at the tips.
    const double length = (PaintBoxPA->height() / 2.0 - 2) / 1.2;
    canvas.setBrush(Qt::NoBrush);
    SetPen(canvas, Qt::black, 1, Qt::DotLine);
    DrawCircle(canvas, c, length);
    const int centre = int(std::nearbyint(c));
    // The wiring changes only the voltage captions; the angles are drawn the same way in both
    // cases.
    const bool lineToLine = form->LineToLineWiring;
    const QStringList voltages = lineToLine ? QStringList{tr("V AB"), tr("V BC"), tr("V CA")}
                                            : QStringList{tr("V A"), tr("V B"), tr("V C")};
    SetPen(canvas, Qt::black, 2);
    // The stored angles are tenths of a degree and are negated for the counterclockwise drawing:
    // 1200 becomes -120, which points to the lower left.
    for (int v = 0; v < 3; ++v)
        P::DrawPhasor(canvas, centre, centre, voltages[v], false, length, v == 0 ? 0 : -form->PhaseAngles[v - 1] / 10.0);
    const QStringList currents = {tr("I A"), tr("I B"), tr("I C")};
    // The currents follow the two voltage angles, at entries 2 to 4. They are drawn as long as the
    // voltages, so this diagram shows direction only, not size.
    for (int i = 0; i < 3; ++i) {
        SetPen(canvas, kPhaseColors[i], 1);
        P::DrawPhasor(canvas, centre, centre, currents[i], false, length, -form->PhaseAngles[2 + i] / 10.0);
    }
    SetPen(canvas, Qt::black, 1);
}

// --- sequence components -----------------------------------------------------------------------

namespace {

// These suffixes complete the label names. Their order is shared with the tabs, the paint boxes,
// the angle table and the value pairs in the block, so one index serves them all.
const char* const kSequenceKeys[] = {"pos", "neg", "zero"};

}  // namespace

TFrameQN9_PhaseSequence::TFrameQN9_PhaseSequence(TFormDornixTN* owner)
    : QNViewPage(owner)
{
    AddValuePanel(QStringLiteral("Panel5"), {{"Unbalance V", "LabelU_unbl_seq"}, {"Unbalance I", "LabelI_unbl_seq"}}, 2);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel6"));
    auto* panelLayout = new QVBoxLayout(panel);
    PageControl1 = new QTabWidget(panel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    panelLayout->addWidget(PageControl1);
    const char* const tabs[] = {"Positive Sequence", "Negative Sequence", "Zero Sequence"};
    const char* const boxes[] = {"PaintBoxPos", "PaintBoxNeg", "PaintBoxZero"};
    // Addresses of the member pointers, so that the loop can fill the three fields. Each paint
    // function captures its own copy of s and so keeps drawing its own sequence.
    QNPaintBox** boxFields[] = {&PaintBoxPos, &PaintBoxNeg, &PaintBoxZero};
    for (int s = 0; s < 3; ++s) {
        auto* sheet = new QWidget(PageControl1);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(s + 1));
        auto* line = new QHBoxLayout(sheet);
        auto* left = new QVBoxLayout;
        *boxFields[s] = new QNPaintBox(sheet, QLatin1String(boxes[s]), 322,
                                       [this, s](QNPaintBox&, QPainter& canvas) { PaintSequence(s, canvas); });
        left->addWidget(*boxFields[s]);
        auto* caption = new QLabel(tr(tabs[s]) + tr(" Diagram"), sheet);
        caption->setAlignment(Qt::AlignCenter);
        left->addWidget(caption);
        line->addLayout(left);
        auto* values = new QGridLayout;
        const QString key = QLatin1String(kSequenceKeys[s]);
        const struct {
            const char* caption;
            const char* stem;
        } rows[] = {{"Phasor V A:", "LabelPS_Ua_"}, {"Phasor I A:", "LabelPS_Ia_"}, {"Volts A =", "LabelPS_UaM_"},
                    {"I A        =", "LabelPS_IaM_"}, {"\u03C6uaia  =", "LabelPS_UIa_"}};
        for (int r = 0; r < 5; ++r) {
            values->addWidget(new QLabel(tr(rows[r].caption), sheet), r, 0);
            auto* value = new QLabel(sheet);
            // The stem and suffix together give names such as LabelPS_Ua_pos. ShowBlock fills the
            // first two rows, while the last three are filled when the diagram is painted.
            value->setObjectName(QLatin1String(rows[r].stem) + key);
            SetTextColor(value, ValueColor());
            values->addWidget(value, r, 1);
        }
        // Row 5 is empty and takes the spare height, which keeps the five value rows together at
        // the top.
        values->setRowStretch(5, 1);
        line->addLayout(values, 1);
        PageControl1->addTab(sheet, tr(tabs[s]));
    }
    AddToContent(panel);
}

void TFrameQN9_PhaseSequence::ShowBlock(uint16_t start, const QList<uint16_t>& w)
{
    if (start == 0x2020) {
        const DornixTNFormat format = Form()->Format();
        // Reads two words without a size test; this relies on the frame passing a block only with
        // its exact word count.
        Frame()->SetLabel(QStringLiteral("LabelU_unbl_seq"), format.FormatPercent(w[0]));
        Frame()->SetLabel(QStringLiteral("LabelI_unbl_seq"), format.FormatPercent(w[1]));
        return;
    }
    if (start != 0x2380)
        return;
    TFormDornixTNForm* form = Form();
    // The words are signed: 0xFFF6 is stored as -10. Reading them as unsigned would turn the
    // negative parts into large positive ones.
    for (int k = 0; k < 12 && k < w.size(); ++k)
        form->SequenceComponents[k] = qint16(w[k]);
    form->SequenceComponentsShown = true;
    // A box on a hidden tab is not painted now. It draws from the stored values once its tab is
    // opened, and its magnitude and angle labels are filled only then.
    for (QNPaintBox* box : {PaintBoxPos, PaintBoxNeg, PaintBoxZero})
        box->repaint();
    const auto complex = [](double re, double im, int decimals) {
        return QStringLiteral("%L1").arg(re, 6, 'f', decimals) + QStringLiteral(" + ")
               + QStringLiteral("%L1").arg(im, 6, 'f', decimals) + u'j';
    };
    const auto& c = form->SequenceComponents;
    // Entries 0 to 5 hold the voltages as real and imaginary pairs in tenths, and 6 to 11 the
    // currents in thousandths. The negative sequence (s = 1) uses 2 and 3 for the voltage, 8 and 9
    // for the current.
    for (int s = 0; s < 3; ++s) {
        const QString key = QLatin1String(kSequenceKeys[s]);
        Frame()->SetLabel(QStringLiteral("LabelPS_Ua_") + key, complex(c[2 * s] / 10.0, c[2 * s + 1] / 10.0, 1));
        Frame()->SetLabel(QStringLiteral("LabelPS_Ia_") + key,
                          complex(c[6 + 2 * s] / 1000.0, c[6 + 2 * s + 1] / 1000.0, 3));
    }
}

void TFrameQN9_PhaseSequence::PaintSequence(int sequence, QPainter& canvas)
{
    const TFormDornixTNForm* form = Form();
    if (!form || !form->SequenceComponentsShown)
        return;
    // Angles of phases A, B and C: the negative sequence swaps B and C, and in the zero sequence
    // all three point the same way.
    const int angles[3][3] = {{0, 120, 240}, {0, 240, 120}, {0, 0, 0}};
    QNPaintBox* boxes[] = {PaintBoxPos, PaintBoxNeg, PaintBoxZero};
    const auto& c = form->SequenceComponents;
    DrawSequencePhasors(*boxes[sequence], canvas, angles[sequence][0], angles[sequence][1], angles[sequence][2],
                        c[2 * sequence], c[2 * sequence + 1], c[6 + 2 * sequence], c[6 + 2 * sequence + 1]);
}

void TFrameQN9_PhaseSequence::DrawSequencePhasors(QNPaintBox& box, QPainter& canvas, int referenceAngle, int angleB,
                                                  int angleC, int voltageRe, int voltageIm, int currentRe,
                                                  int currentIm)
{
    // The lengths stay in the units of the block and are divided only for display: parts of 300
    // and 400 give 500, shown as 50.0 V.
    const double voltage = P::VectorLength(voltageRe, voltageIm);
    const double current = P::VectorLength(currentRe, currentIm);
    const double phi = P::SequenceAngle(voltageRe, voltageIm, currentRe, currentIm);
    QString key;
    // The box passed in tells which sequence is being painted, and with it which labels to write.
    for (int s = 0; s < 3; ++s)
        if (&box == (s == 0 ? PaintBoxPos : s == 1 ? PaintBoxNeg : PaintBoxZero))
            key = QLatin1String(kSequenceKeys[s]);
    Frame()->SetLabel(QStringLiteral("LabelPS_UaM_") + key, QStringLiteral("%L1 V").arg(voltage / 10, 0, 'f', 1));
    Frame()->SetLabel(QStringLiteral("LabelPS_IaM_") + key, QStringLiteral("%L1 A").arg(current / 1000, 0, 'f', 3));
    Frame()->SetLabel(QStringLiteral("LabelPS_UIa_") + key,
                      QStringLiteral("%L1 ").arg(phi, 0, 'f', 1) + DegreeSymbol());

    const double c = box.height() / 2.0;
    const double radius = box.height() / 2.0 - 1;
    const TFormDornixTNForm* form = Form();
    // Rated secondary values reach the outer circle; unscaled until the settings are read.
    const double voltageLength = form->PTSecondary != 0 ? voltage / (form->PTSecondary * 1.2 * 10) * radius : voltage;
    // The factors 10 and 1000 bring the rated values to the units of the block. With CTSecondary
    // 5, a current of 5000 gives 5000 / 6000 * 160, about 133 pixels, which is the radius of the
    // outer circle. The test for zero avoids a division by zero.
    const double currentLength = form->CTSecondary != 0 ? current / (form->CTSecondary * 1.2 * 1000) * radius : current;
    canvas.setBrush(Qt::NoBrush);
    SetPen(canvas, Qt::black, 1, Qt::DotLine);
    // The circles mark 100, 80, 60 and 40 percent of the rated value.
    for (double scale : {1.0, 0.8, 0.6, 0.4})
        DrawCircle(canvas, c, radius / 1.2 * scale);
    const int centre = int(std::nearbyint(c));
    SetPen(canvas, Qt::black, 2);
    // B and C are negated to run clockwise from A, so 120 is drawn at 240 degrees. The reference
    // needs no sign, being 0 in each sequence.
    const int voltageAngles[] = {referenceAngle, -angleB, -angleC};
    const QStringList voltages = {tr("V A"), tr("V B"), tr("V C")};
    for (int v = 0; v < 3; ++v)
        P::DrawPhasor(canvas, centre, centre, voltages[v], false, voltageLength, voltageAngles[v]);
    const int phaseAngles[] = {referenceAngle, angleB, angleC};
    const QStringList currents = {tr("I A"), tr("I B"), tr("I C")};
    for (int i = 0; i < 3; ++i) {
        SetPen(canvas, kPhaseColors[i], 1);
        // Adding phi before the negation turns each current clockwise from its voltage. With phi
        // 30 in the positive sequence, current B is drawn at -150, or 210 degrees, 30 behind
        // voltage B at 240.
        P::DrawPhasor(canvas, centre, centre, currents[i], false, currentLength, -(phaseAngles[i] + phi));
    }
    SetPen(canvas, Qt::black, 1);
}
