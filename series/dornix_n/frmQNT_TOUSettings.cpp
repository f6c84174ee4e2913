/*
 * Gives the shared time-of-use editor its format hint, a time and an ID.
 */
#include "series/dornix_n/frmQNT_TOUSettings.h"

#include "series/dornix_n/frmDornixTN.h"

TFrameQNT_TOUSettings::TFrameQNT_TOUSettings(TFormDornixTN* owner)
    : TOUEditorPage(owner, TOUSettingsEditor::Variant{false, tr("Format: HH:MM ID")})
{
}
