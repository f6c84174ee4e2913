#pragma once

// The drawing of the Dornix-N phasor pages: the paint box, and the phasors, arrows, circles and
// phase colours of the diagrams.

#include <QColor>
#include <QPoint>
#include <QPolygon>
#include <QSize>
#include <QWidget>

#include <functional>

class QPainter;

// A drawing surface whose painting is the page's.
class QNPaintBox : public QWidget {
    Q_OBJECT
public:
    QNPaintBox(QWidget* parent, const QString& name, int size, std::function<void(QNPaintBox&, QPainter&)> paint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QNPaintBox&, QPainter&)> m_paint;
};

namespace DornixTNPhasors {

double VectorLength(double x, double y);
// An angle in degrees brought into [0, 360).
double NormalizeAngle(double angle);

// Where a phasor from (x, y) of a length at an angle ends, its arrow head and the top left of
// its label of the size given.
struct PhasorShape {
    QPoint end;
    QPolygon head;
    QPoint labelTopLeft;
};
PhasorShape Phasor(int x, int y, double length, double angle, bool arrowAtOrigin, const QSize& labelSize);
QPolygon PhasorArrow(int x, int y, bool arrowAtOrigin, int size, double halfAngle, double angle);

void DrawPhasorArrow(QPainter& canvas, int x, int y, bool arrowAtOrigin, int size, double halfAngle, double angle);
void DrawPhasor(QPainter& canvas, int x, int y, const QString& label, bool arrowAtOrigin, double length, double angle);

// The angle between a sequence current and its voltage as shown: above 0 up to 360, or 0 when
// either is zero.
double SequenceAngle(double voltageRe, double voltageIm, double currentRe, double currentIm);


void DrawCircle(QPainter& canvas, double centre, double radius);
void SetPen(QPainter& canvas, const QColor& color, int width, Qt::PenStyle style = Qt::SolidLine);

// Phases A, B and C.
extern const QColor kPhaseColors[3];

}  // namespace DornixTNPhasors
