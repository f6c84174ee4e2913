#pragma once

// The drawing of the Dornix-N phasor pages: the phasors (positions rounded half to even, heads
// outlined in the phasor's pen), circles and phase colours of the diagrams.

#include "device/PhasorDrawing.h"

#include <QColor>

namespace DornixTNPhasors {

using Phasors::DrawPhasorArrow;
using Phasors::NormalizeAngle;
using Phasors::PhasorArrow;
using Phasors::VectorLength;

// Where a phasor from (x, y) of a length at an angle ends, its arrow head and the top left of
// its label of the size given.
struct PhasorShape {
    QPoint end;
    QPolygon head;
    QPoint labelTopLeft;
};
PhasorShape Phasor(int x, int y, double length, double angle, bool arrowAtOrigin, const QSize& labelSize);
void DrawPhasor(QPainter& canvas, int x, int y, const QString& label, bool arrowAtOrigin, double length, double angle);

// The angle between a sequence current and its voltage as shown: above 0 up to 360, or 0 when
// either is zero.
double SequenceAngle(double voltageRe, double voltageIm, double currentRe, double currentIm);

void DrawCircle(QPainter& canvas, double centre, double radius);
void SetPen(QPainter& canvas, const QColor& color, int width, Qt::PenStyle style = Qt::SolidLine);

// Phases A, B and C.
extern const QColor kPhaseColors[3];

}  // namespace DornixTNPhasors
