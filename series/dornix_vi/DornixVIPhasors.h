#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

// The phasor drawing of the phase-angle and sequence-component pages. Angles are in degrees,
// counter-clockwise from the positive x axis; y grows downwards on the canvas; pixel positions
// are rounded half to even.
namespace DornixVIPhasors {

// Brought into 0 <= angle < 360.
double NormalizeAngle(double degrees);
double VectorLength(double a, double b);
// A filled arrow head at (x, y): pointing outwards at a tip, or at the origin when atOrigin.
void DrawPhasorArrow(QPainter& canvas, int x, int y, bool atOrigin, int size, double spread, double direction);
// A phasor from the centre in the painter's pen with its arrow head and its label beside the
// arrow point, in the pen's colour.
void DrawPhasor(QPainter& canvas, int x, int y, const QString& label, bool atOrigin, double length, double angle);
// Where a label of w x h goes beside the arrow point (x, y) of a phasor at angle.
QPoint LabelPosition(double angle, int x, int y, int w, int h);

}  // namespace DornixVIPhasors

// A paint box: what it shows is painted by its page.
class ViPaintBox : public QWidget {
    Q_OBJECT
public:
    ViPaintBox(const QString& name, std::function<void(QWidget* box, QPainter& canvas)> paint, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QWidget*, QPainter&)> m_paint;
};
