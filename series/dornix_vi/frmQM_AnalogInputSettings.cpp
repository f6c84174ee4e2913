/*
 * Opens the shared input naming page in its analog form by passing true.
 */
#include "series/dornix_vi/frmQM_AnalogInputSettings.h"

TFrameQM_AnalogInputSettings::TFrameQM_AnalogInputSettings(TFormDornixVI* owner)
    : ViInputNamingPage(owner, true)
{
}
