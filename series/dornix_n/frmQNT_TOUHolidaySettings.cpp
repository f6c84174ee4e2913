#include "series/dornix_n/frmQNT_TOUHolidaySettings.h"

#include "series/dornix_n/frmDornixTN.h"

#include <QVBoxLayout>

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
