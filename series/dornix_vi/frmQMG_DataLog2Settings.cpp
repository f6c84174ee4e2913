/*
 * Creates the shared settings page for log index 1.
 */
#include "series/dornix_vi/frmQMG_DataLog2Settings.h"

TFrameQMG_DataLog2Settings::TFrameQMG_DataLog2Settings(TFormDornixVI* owner)
    : ViDataLogSettingsPage(owner, 1)
{
}
