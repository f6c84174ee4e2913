#include "series/dornix_vi/frmQMT_TOUSettings.h"

#include "series/dornix_vi/frmDornixVI.h"

#include <QVBoxLayout>

TFrameQMT_TOUSettings::TFrameQMT_TOUSettings(TFormDornixVI* owner)
    : TFrameQM_Page(owner), m_access(*Form())
{
    Editor = new TOUSettingsEditor(m_access, {true, tr("Format: HH:MM TT")}, this);
    Content->insertWidget(0, Editor, 1);
}
