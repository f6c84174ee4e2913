/*
 * Sets up the shared spectrum page for the three voltages, line-to-neutral or line-to-line.
 */
#include "series/dornix_vi/frmQM_THD_V.h"

TFrameQM_THD_V::TFrameQM_THD_V(TFormDornixVI* owner)
    : TFrameQM_SpectrumPage(owner, {"Panel17", 0x4062, 34, 0x4500, {{"Va", "Volts AN/AB", nullptr}, {"Vb", "Volts BN/CA", nullptr}, {"Vc", "Volts CN/BC", nullptr}}})
{
}
