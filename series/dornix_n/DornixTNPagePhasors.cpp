/*
 * Adapts the shared Phasors layout and drawing to the form these pages use, and adds circles, pens
 * and phase colours.
 */
#include "series/dornix_n/DornixTNPagePhasors.h"

#include <QPainter>

#include <cmath>

namespace DornixTNPhasors {

PhasorShape Phasor(int x, int y, double length, double angle, bool arrowAtOrigin, const QSize& labelSize)
{
    const Phasors::PhasorLayout l = Phasors::LayOutPhasor(x, y, length, angle, arrowAtOrigin, labelSize);
    return {l.end, l.arrow, l.label.topLeft()};
}

void DrawPhasor(QPainter& canvas, int x, int y, const QString& label, bool arrowAtOrigin, double length, double angle)
{
    Phasors::DrawPhasor(canvas, x, y, label, arrowAtOrigin, length, angle, {false, false});
}

double SequenceAngle(double voltageRe, double voltageIm, double currentRe, double currentIm)
{
    // Shown in [0, 360): a current in phase with its voltage is 0, not 360.
    return NormalizeAngle(Phasors::SequenceAngle(voltageRe, voltageIm, currentRe, currentIm));
}

void DrawCircle(QPainter& canvas, double centre, double radius)
{
    // The one centre serves both x and y. Halves round to even in the default rounding mode:
    // centre 100 and radius 62.5 give 38 and 162, and as QRect takes both corners in, the box is
    // 125 wide.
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

// The header's extern declaration gives this const array external linkage.
const QColor kPhaseColors[] = {QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0)};

}  // namespace DornixTNPhasors
