#pragma once

// The phasor diagrams of the phase-angle and sequence pages. Angles are in degrees,
// counter-clockwise from the positive x axis; y grows downwards on the canvas.

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace Phasors {

// Brought into 0 <= angle < 360.
double NormalizeAngle(double degrees);
double VectorLength(double x, double y);

// How a series draws its phasors: pixel positions rounded half away from zero (else half to
// even), and the arrow head outlined thin (else in the phasor's pen).
struct PhasorStyle {
    bool roundHalfAway = false;
    bool thinArrow = true;
};

// A filled triangle at (x, y) pointing outwards from a tip, or at the origin when atOrigin.
QPolygon PhasorArrow(int x, int y, bool atOrigin, double size, double halfAngle, double angle,
                     bool roundHalfAway = false);
// Where a label of w x h goes beside the arrow point of a phasor at angle: above, left of,
// below or right of it by the direction the phasor points in.
QPoint PhasorLabelPosition(double angle, QPoint point, int w, int h);

// Where a phasor from (x, y) goes: its end, the point its arrow head sits on (the end, or the
// origin when atOrigin), the head and the label's box.
struct PhasorLayout {
    double angle = 0;  // brought into 0..360
    QPoint end;
    QPoint point;
    int headLength = 0;
    QPolygon arrow;
    QRect label;
};
PhasorLayout LayOutPhasor(int x, int y, double length, double angle, bool atOrigin, QSize labelSize,
                          bool roundHalfAway = false);

// The head filled in the pen's colour.
void DrawPhasorArrow(QPainter& canvas, int x, int y, bool atOrigin, double size, double halfAngle, double angle,
                     bool roundHalfAway = false);
// A phasor from (x, y) in the painter's pen with its head and, in the pen's colour, its label.
void DrawPhasor(QPainter& canvas, int x, int y, const QString& label, bool atOrigin, double length, double angle,
                const PhasorStyle& style = {});

// One phasor of a diagram drawn from its centre, in its colour and pen width.
struct PhasorLine {
    QString label;
    QColor colour;
    int width;
    double angle;
    double length;
};
// Draws the phasors in turn and leaves the pen black.
void DrawPhasors(QPainter& canvas, int centre, const QList<PhasorLine>& phasors, const PhasorStyle& style = {});

// The angle of a complex value, 0 <= angle < 360 (0 for zero).
double AngleOf(double re, double im);
// The angle from a sequence voltage to its current, clockwise and rounded to a tenth: 360 for a
// current exactly in phase, 0 when either is zero.
double SequenceAngle(double voltageRe, double voltageIm, double currentRe, double currentIm);

// The three sequence components in their tab order: the labels' suffix, the tab and diagram
// captions, and how far phases B and C lie clockwise behind phase A.
struct SequenceComponent {
    const char* suffix;
    const char* tab;
    const char* diagram;
    int offsetB, offsetC;
};
extern const SequenceComponent kSequenceComponents[3];

// The value labels of a phase-angle page: each voltage and current against V AN (line to
// neutral) or V AB (line to line), the reference first.
struct PhaseAngleLabel {
    const char* name;
    const char* caption;
};
const QList<PhaseAngleLabel>& PhaseAngleLabels(bool lineToLine);

}  // namespace Phasors

// A widget whose painting is its page's, antialiased, so that a diagram follows the logic form.
class PhasorPaintBox : public QWidget {
    Q_OBJECT
public:
    PhasorPaintBox(QWidget* parent, const QString& name, std::function<void(QWidget*, QPainter&)> paint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QWidget*, QPainter&)> m_paint;
};
