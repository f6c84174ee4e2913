/*
 * Sets up the shared spectrum page for the three phase currents.
 */
#include "series/dornix_vi/frmQM_THD_I.h"

TFrameQM_THD_I::TFrameQM_THD_I(TFormDornixVI* owner)
    : TFrameQM_SpectrumPage(owner, {"Panel18", 0x40C8, 33, 0x4560, {{"Ia", "I A", nullptr}, {"Ib", "I B", nullptr}, {"Ic", "I C", "SeriesTHD_RIC"}}})
{
}
