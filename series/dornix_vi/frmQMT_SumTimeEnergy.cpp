/*
 * Builds the current month's energy page by handing the shared page its layout.
 */
#include "series/dornix_vi/frmQMT_SumTimeEnergy.h"

TFrameQMT_SumTimeEnergy::TFrameQMT_SumTimeEnergy(TFormDornixVI* owner)
    : TFrameQMT_TimeEnergyPage(owner, {"Current Month TOU (Accumulated)", "Current Month TOU (Incremental)", "Maximum Demand", 0x7200, 0x34, 0x7300, 0x7500, true})
{
}
