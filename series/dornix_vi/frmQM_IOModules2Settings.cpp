/*
 * Builds the group 2 settings page, then fills it from the model.
 */
#include "series/dornix_vi/frmQM_IOModules2Settings.h"

TFrameQM_IOModules2Settings::TFrameQM_IOModules2Settings(TFormDornixVI* owner)
    : ViIOModuleSettingsPage(owner, 2)
{
    UpdateFromModel();
}
