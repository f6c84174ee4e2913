/*
 * Draws a phasor as a line with a small filled arrow head and an optional label, in whole pixels.
 * DrawPhasor brings the angle into 0 to below 360, finds the tip with PolarPoint and passes the
 * head's point to DrawPhasorArrow and LabelPosition. Angles run counter-clockwise from the right,
 * so y is subtracted because screen y grows downward. The paint box widget leaves its content to
 * the callback given at construction.
 */
#include "series/dornix_vi/DornixVIPhasors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace DornixVIPhasors {

namespace {

// nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2, 3.5 gives
// 4.
int Rounded(double v) { return int(std::nearbyint(v)); }

QPoint PolarPoint(int x, int y, double length, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return {x + Rounded(length * std::cos(a)), y - Rounded(length * std::sin(a))};
}

}  // namespace

double NormalizeAngle(double degrees)
{
    // -30 becomes 330 and 360 becomes 0.
    while (degrees < 0)
        degrees += 360;
    while (degrees >= 360)
        degrees -= 360;
    return degrees;
}

double VectorLength(double a, double b) { return std::sqrt(a * a + b * b); }

void DrawPhasorArrow(QPainter& canvas, int x, int y, bool atOrigin, int size, double spread, double direction)
{
    // The triangle's point is (x, y) and its two back corners lie at d plus and minus spread. At
    // the tip they must lie back along the line, hence the half turn.
    const double d = atOrigin ? direction : direction + 180;
    const QPolygon triangle{QPoint(x, y), PolarPoint(x, y, size, NormalizeAngle(d + spread)),
                            PolarPoint(x, y, size, NormalizeAngle(d - spread))};
    canvas.save();
    canvas.setBrush(canvas.pen().color());
    canvas.drawPolygon(triangle);
    canvas.restore();
}

QPoint LabelPosition(double angle, int x, int y, int w, int h)
{
    const double a = NormalizeAngle(angle);
    // The diagonals 45, 135, 225 and 315 belong to the above and below cases.
    if (a >= 45 && a <= 135)
        return {x - w / 2, y - h - 3};
    if (a > 135 && a < 225)
        return {x - w - 3, y - h / 2};
    if (a >= 225 && a <= 315)
        return {x - w / 2, y + 3};
    return {x + 3, y - h / 2};
}

void DrawPhasor(QPainter& canvas, int x, int y, const QString& label, bool atOrigin, double length, double angle)
{
    const double a = NormalizeAngle(angle);
    const QPoint tip = PolarPoint(x, y, length, a);
    canvas.drawLine(QPoint(x, y), tip);
    const QPoint head = atOrigin ? QPoint(x, y) : tip;
    canvas.save();
    QPen thin = canvas.pen();
    thin.setWidth(1);
    canvas.setPen(thin);
    DrawPhasorArrow(canvas, head.x(), head.y(), atOrigin, length > 10 ? 8 : 4, 15, a);
    canvas.restore();
    if (label.isEmpty())
        return;
    const QFontMetrics metrics = canvas.fontMetrics();
    const int w = metrics.horizontalAdvance(label);
    const int h = metrics.height();
    const QPoint at = LabelPosition(a, head.x(), head.y(), w, h);
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.drawText(QRect(at, QSize(w, h)), Qt::AlignLeft | Qt::AlignTop, label);
    canvas.restore();
}

}  // namespace DornixVIPhasors

ViPaintBox::ViPaintBox(const QString& name, std::function<void(QWidget*, QPainter&)> paint, QWidget* parent)
    : QWidget(parent)
    , m_paint(std::move(paint))
{
    setObjectName(name);
}

void ViPaintBox::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing);
    if (m_paint)
        m_paint(this, canvas);
}
