#pragma once

#include "device/PhasorDrawing.h"

// The phasor drawing of the phase-angle and sequence-component pages: pixel positions rounded
// half to even, thin arrow heads.
namespace DornixVIPhasors {

using Phasors::DrawPhasor;
using Phasors::DrawPhasorArrow;
using Phasors::DrawPhasors;
using Phasors::PhasorLine;
using Phasors::NormalizeAngle;
using Phasors::VectorLength;

// Where a label of w x h goes beside the arrow point (x, y) of a phasor at angle.
inline QPoint LabelPosition(double angle, int x, int y, int w, int h)
{
    return Phasors::PhasorLabelPosition(angle, QPoint(x, y), w, h);
}

}  // namespace DornixVIPhasors
