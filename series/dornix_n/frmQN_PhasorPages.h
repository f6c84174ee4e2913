#pragma once

// The phasor pages of the Dornix-N view from firmware "3.01": phase angles with their diagram,
// and the sequence components with a diagram per sequence. The values live in the logic form.

#include "series/dornix_n/frmQN_ViewPage.h"

#include <QPoint>
#include <QPolygon>
#include <QSize>

#include <functional>

class QPainter;
class QTabWidget;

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

}  // namespace DornixTNPhasors

class TFrameQN9_PhaseAngle : public QNViewPage {
    Q_OBJECT
public:
    explicit TFrameQN9_PhaseAngle(TFormDornixTN* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    void PaintBoxPAPaint(QPainter& canvas);

    QNPaintBox* PaintBoxPA = nullptr;
};

class TFrameQN9_PhaseSequence : public QNViewPage {
    Q_OBJECT
public:
    explicit TFrameQN9_PhaseSequence(TFormDornixTN* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void PaintBoxPosPaint(QPainter& canvas) { PaintSequence(0, canvas); }
    void PaintBoxNegPaint(QPainter& canvas) { PaintSequence(1, canvas); }
    void PaintBoxZeroPaint(QPainter& canvas) { PaintSequence(2, canvas); }
    // One diagram, and the magnitude and angle labels of the tab that holds the paint box.
    void DrawSequencePhasors(QNPaintBox& box, QPainter& canvas, int referenceAngle, int angleB, int angleC,
                             int voltageRe, int voltageIm, int currentRe, int currentIm);

    QTabWidget* PageControl1 = nullptr;
    QNPaintBox* PaintBoxPos = nullptr;
    QNPaintBox* PaintBoxNeg = nullptr;
    QNPaintBox* PaintBoxZero = nullptr;

private:
    void PaintSequence(int sequence, QPainter& canvas);
};
