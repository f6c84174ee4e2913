#include "series/dornix_n/frmQNT_TOUSettings.h"

#include "series/dornix_n/frmDornixTN.h"

#include <QVBoxLayout>

TFrameQNT_TOUSettings::TFrameQNT_TOUSettings(TFormDornixTN* owner)
    : TFrameQN_Page(owner), m_access(*Form())
{
    Editor = new TOUSettingsEditor(m_access, {false, tr("Format: HH:MM ID")}, this);
    Content->insertWidget(0, Editor, 1);
}
