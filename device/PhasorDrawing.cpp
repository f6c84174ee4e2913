/*
 * Works out phasor geometry in whole pixels and paints it. LayOutPhasor places end, head and label
 * box without needing a painter; DrawPhasor measures the label, asks for that layout and paints
 * it, and DrawPhasors does so for a list from one centre. The complex-value helpers yield angles
 * in the same degrees. PhasorPaintBox passes its paint events to a callback that receives the
 * painter.
 */
#include "device/PhasorDrawing.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Phasors {

namespace {

// The modes differ only at halves: 2.5 becomes 3 with halfAway, else 2 under the default
// floating-point rounding mode.
int Rounded(double v, bool halfAway) { return int(halfAway ? std::lround(v) : std::nearbyint(v)); }

QPoint PolarPoint(int x, int y, double length, double degrees, bool halfAway)
{
    const double a = degrees * M_PI / 180.0;
    // The offset is rounded before the origin is added, so a phasor's shape doesn't depend on
    // where it starts. The sine is subtracted because y grows downwards.
    return {x + Rounded(length * std::cos(a), halfAway), y - Rounded(length * std::sin(a), halfAway)};
}

}  // namespace

double NormalizeAngle(double degrees)
{
    while (degrees < 0)
        degrees += 360;
    // Must follow the first loop: a tiny negative angle plus 360 can round to exactly 360, which
    // this brings to 0.
    while (degrees >= 360)
        degrees -= 360;
    return degrees;
}

double VectorLength(double x, double y) { return std::sqrt(x * x + y * y); }

QPolygon PhasorArrow(int x, int y, bool atOrigin, double size, double halfAngle, double angle, bool roundHalfAway)
{
    // The base corners lie behind a tip but ahead of an origin. For angle 0 and halfAngle 15 they
    // are at 195 and 165 degrees, or at 15 and 345 with atOrigin.
    const double back = atOrigin ? angle : angle + 180;
    return QPolygon{QPoint(x, y), PolarPoint(x, y, size, NormalizeAngle(back + halfAngle), roundHalfAway),
                    PolarPoint(x, y, size, NormalizeAngle(back - halfAngle), roundHalfAway)};
}

QPoint PhasorLabelPosition(double angle, QPoint p, int w, int h)
{
    const double a = NormalizeAngle(angle);
    if (a >= 45 && a <= 135)
        return {p.x() - w / 2, p.y() - h - 3};
    if (a > 135 && a < 225)
        return {p.x() - w - 3, p.y() - h / 2};
    if (a >= 225 && a <= 315)
        return {p.x() - w / 2, p.y() + 3};
    // What is left is the sector through 0, below 45 or above 315; the diagonals themselves went
    // to above and below.
    return {p.x() + 3, p.y() - h / 2};
}

PhasorLayout LayOutPhasor(int x, int y, double length, double angle, bool atOrigin, QSize labelSize,
                          bool roundHalfAway)
{
    PhasorLayout l;
    l.angle = NormalizeAngle(angle);
    l.end = PolarPoint(x, y, length, l.angle, roundHalfAway);
    l.point = atOrigin ? QPoint(x, y) : l.end;
    l.headLength = length > 10 ? 8 : 4;
    // From (100, 100) with length 50 and angle 90, the tip is (100, 50) and the base corners are
    // (102, 58) and (98, 58).
    l.arrow = PhasorArrow(l.point.x(), l.point.y(), atOrigin, l.headLength, 15, l.angle, roundHalfAway);
    l.label = QRect(PhasorLabelPosition(l.angle, l.point, labelSize.width(), labelSize.height()), labelSize);
    return l;
}

void DrawPhasorArrow(QPainter& canvas, int x, int y, bool atOrigin, double size, double halfAngle, double angle,
                     bool roundHalfAway)
{
    canvas.save();
    canvas.setBrush(canvas.pen().color());
    canvas.drawPolygon(PhasorArrow(x, y, atOrigin, size, halfAngle, angle, roundHalfAway));
    canvas.restore();
}

void DrawPhasor(QPainter& canvas, int x, int y, const QString& label, bool atOrigin, double length, double angle,
                const PhasorStyle& style)
{
    const QFontMetrics metrics = canvas.fontMetrics();
    const QSize labelSize(metrics.horizontalAdvance(label), metrics.height());
    const PhasorLayout l = LayOutPhasor(x, y, length, angle, atOrigin, labelSize, style.roundHalfAway);
    canvas.drawLine(QPoint(x, y), l.end);
    canvas.save();
    // Only the head's outline is thinned, since a wide pen would swell an 8 or 4 pixel head; the
    // shaft is already drawn and the restore gives the label the caller's pen.
    if (style.thinArrow) {
        QPen thin = canvas.pen();
        thin.setWidth(1);
        canvas.setPen(thin);
    }
    canvas.setBrush(canvas.pen().color());
    canvas.drawPolygon(l.arrow);
    canvas.restore();
    if (label.isEmpty())
        return;
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.drawText(l.label, Qt::AlignLeft | Qt::AlignTop, label);
    canvas.restore();
}

// centre serves as both x and y, so the origin lies on the canvas diagonal.
void DrawPhasors(QPainter& canvas, int centre, const QList<PhasorLine>& phasors, const PhasorStyle& style)
{
    for (const PhasorLine& p : phasors) {
        canvas.setPen(QPen(p.colour, p.width));
        DrawPhasor(canvas, centre, centre, p.label, false, p.length, p.angle, style);
    }
    canvas.setPen(Qt::black);
}

double AngleOf(double re, double im)
{
    const double length = VectorLength(re, im);
    if (length == 0)
        return 0;
    // Rounding can push the ratio just past 1, where acos gives NaN, hence the clamp. acos covers
    // only 0 to 180, so the sign of im picks the half: (0, -1) gives 90, then 270.
    const double theta = std::acos(std::clamp(re / length, -1.0, 1.0)) * 180.0 / M_PI;
    return im < 0 ? 360 - theta : theta;
}

double SequenceAngle(double voltageRe, double voltageIm, double currentRe, double currentIm)
{
    if (VectorLength(voltageRe, voltageIm) == 0 || VectorLength(currentRe, currentIm) == 0)
        return 0;
    // Rounded before normalizing, so a difference of -0.04 counts as in phase and gives 360, not
    // 0.04. Voltage at 30 and current at 0 give -30, then 330, and a result of 30.
    const double phi = std::nearbyint((AngleOf(currentRe, currentIm) - AngleOf(voltageRe, voltageIm)) * 10) / 10;
    return 360 - NormalizeAngle(phi);
}

const SequenceComponent kSequenceComponents[3] = {
    {"pos", "Positive Sequence", "Positive Sequence Diagram", 120, 240},
    {"neg", "Negative Sequence", "Negative Sequence Diagram", 240, 120},
    {"zero", "Zero Sequence", "Zero Sequence Diagram", 0, 0},
};

// Both lists are built on the first call and live until the program ends, so the returned
// reference may be kept.
const QList<PhaseAngleLabel>& PhaseAngleLabels(bool lineToLine)
{
    static const QList<PhaseAngleLabel> lineToNeutral = {
        {"LabelPA_Va_Va", "Ph Angle V AN (V AN)"}, {"LabelPA_Va_Vb", "Ph Angle V BN (V AN)"},
        {"LabelPA_Va_Vc", "Ph Angle V CN (V AN)"}, {"LabelPA_Va_Ia", "Ph Angle I A (V AN)"},
        {"LabelPA_Va_Ib", "Ph Angle I B (V AN)"},  {"LabelPA_Va_Ic", "Ph Angle I C (V AN)"},
    };
    static const QList<PhaseAngleLabel> lineToLineLabels = {
        {"LabelPA_Vab_Vab", "Ph Angle V AB (V AB)"}, {"LabelPA_Vab_Vbc", "Ph Angle V BC (V AB)"},
        {"LabelPA_Vab_Vca", "Ph Angle V CA (V AB)"}, {"LabelPA_Vab_Ia", "Ph Angle I A (V AB)"},
        {"LabelPA_Vab_Ib", "Ph Angle I B (V AB)"},   {"LabelPA_Vab_Ic", "Ph Angle I C (V AB)"},
    };
    return lineToLine ? lineToLineLabels : lineToNeutral;
}

}  // namespace Phasors

// The callback is kept as long as the widget, so whatever it captures must stay valid while the
// widget can still paint.
PhasorPaintBox::PhasorPaintBox(QWidget* parent, const QString& name, std::function<void(QWidget*, QPainter&)> paint)
    : QWidget(parent)
    , m_paint(std::move(paint))
{
    setObjectName(name);
}

void PhasorPaintBox::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing);
    // Calling an empty std::function would throw, so a box without a callback draws nothing here.
    if (m_paint)
        m_paint(this, canvas);
}
