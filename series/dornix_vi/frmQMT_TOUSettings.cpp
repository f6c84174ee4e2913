/*
 * Passes the shared time-of-use editor this page's variant and time-format hint.
 */
#include "series/dornix_vi/frmQMT_TOUSettings.h"

#include "series/dornix_vi/frmDornixVI.h"

TFrameQMT_TOUSettings::TFrameQMT_TOUSettings(TFormDornixVI* owner)
    : TOUEditorPage(owner, TOUSettingsEditor::Variant{true, tr("Format: HH:MM TT")})
{
}
