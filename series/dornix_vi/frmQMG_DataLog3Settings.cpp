/*
 * Creates the shared settings page for log index 2.
 */
#include "series/dornix_vi/frmQMG_DataLog3Settings.h"

TFrameQMG_DataLog3Settings::TFrameQMG_DataLog3Settings(TFormDornixVI* owner)
    : ViDataLogSettingsPage(owner, 2)
{
}
