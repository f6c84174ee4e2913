#include "series/dornix_n/frmQNT_TOUSettings.h"

#include "series/dornix_n/frmDornixTN.h"

#include <QVBoxLayout>

TFrameQNT_TOUSettings::TFrameQNT_TOUSettings(TFormDornixTN* owner)
    : TFrameQN_Page(owner), m_access(*Form())
{
    Editor = new TOUSettingsEditor(m_access, {false, tr("Format: HH:MM ID")}, this);
    Content->insertWidget(0, Editor, 1);
}

TFrameQNT_TOUHolidaySettings::TFrameQNT_TOUHolidaySettings(TFormDornixTN* owner)
    : TFrameQN_Page(owner), m_access(*Form())
{
    Editor = new TenYearHolidayEditor(m_access,
                                      {false, QStringLiteral("ButtonSetTOUHolidaySetting"),
                                       QStringLiteral("ButtonSetTOUHolidayCodeDefSettings"),
                                       QStringLiteral("In %1,the extra holiday schedules is invalid")},
                                      this);
    Content->insertWidget(0, Editor, 1);
}
