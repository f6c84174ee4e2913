#include "series/dornix_n/DornixTNPagePhasors.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

QNPaintBox::QNPaintBox(QWidget* parent, const QString& name, int size,
                       std::function<void(QNPaintBox&, QPainter&)> paint)
    : QWidget(parent)
    , m_paint(std::move(paint))
{
    setObjectName(name);
    setFixedSize(size, size);
}

void QNPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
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
    const double back = arrowAtOrigin ? angle : angle + 180;
    QPolygon head;
    head << QPoint(x, y);
    for (double flank : {NormalizeAngle(back + halfAngle), NormalizeAngle(back - halfAngle)})
        head << QPoint(x + Nearest(std::cos(Radians(flank)) * size), y - Nearest(std::sin(Radians(flank)) * size));
    return head;
}

PhasorShape Phasor(int x, int y, double length, double angle, bool arrowAtOrigin, const QSize& labelSize)
{
    const double a = NormalizeAngle(angle);
    PhasorShape shape;
    shape.end = QPoint(x + Nearest(std::cos(Radians(a)) * length), y - Nearest(std::sin(Radians(a)) * length));
    const QPoint p = arrowAtOrigin ? QPoint(x, y) : shape.end;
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
    const QSize labelSize(metrics.horizontalAdvance(label), metrics.height());
    const PhasorShape shape = Phasor(x, y, length, angle, arrowAtOrigin, labelSize);
    canvas.drawLine(QPoint(x, y), shape.end);
    const QPoint p = arrowAtOrigin ? QPoint(x, y) : shape.end;
    DrawPhasorArrow(canvas, p.x(), p.y(), arrowAtOrigin, length > 10 ? 8 : 4, 15, NormalizeAngle(angle));
    if (label.isEmpty())
        return;
    const QPen pen = canvas.pen();
    canvas.setPen(pen.color());
    canvas.drawText(QRect(shape.labelTopLeft, labelSize), Qt::AlignLeft | Qt::AlignTop, label);
    canvas.setPen(pen);
}

double SequenceAngle(double voltageRe, double voltageIm, double currentRe, double currentIm)
{
    const double v = VectorLength(voltageRe, voltageIm);
    const double i = VectorLength(currentRe, currentIm);
    if (v == 0 || i == 0)
        return 0;
    const auto angleOf = [](double re, double im, double length) {
        const double t = std::acos(std::clamp(re / length, -1.0, 1.0)) * 180.0 / kPi;
        return im < 0 ? 360 - t : t;
    };
    const double d = std::nearbyint((angleOf(currentRe, currentIm, i) - angleOf(voltageRe, voltageIm, v)) * 10) / 10;
    // Shown in [0, 360): a current in phase with its voltage is 0, not 360.
    return NormalizeAngle(360 - NormalizeAngle(d));
}


void DrawCircle(QPainter& canvas, double centre, double radius)
{
    const int from = int(std::nearbyint(centre - radius));
    const int to = int(std::nearbyint(centre + radius));
    canvas.drawEllipse(QRect(QPoint(from, from), QPoint(to, to)));
}

void SetPen(QPainter& canvas, const QColor& color, int width, Qt::PenStyle style)
{
    QPen pen(color);
    pen.setWidth(width);
    pen.setStyle(style);
    canvas.setPen(pen);
}

const QColor kPhaseColors[] = {QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0)};

}  // namespace DornixTNPhasors
