/*
 * Sets up the shared time-of-use energy page for the prior month, purely through its constructor
 * arguments.
 */
#include "series/dornix_vi/frmQMT_UltimoTimeEnergy.h"

TFrameQMT_UltimoTimeEnergy::TFrameQMT_UltimoTimeEnergy(TFormDornixVI* owner)
    : TFrameQMT_TimeEnergyPage(owner, {"Prior Month TOU (Accumulated)", "Prior Month TOU (Incremental)", "Prior Month Maximum Demand", 0x7232, 0x32, 0x7332, 0x7600, false})
{
}
