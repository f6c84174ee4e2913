#include "series/dornix_vi/frmQMT_TOUHolidaySettings.h"

#include "series/dornix_vi/frmDornixVI.h"

#include <QVBoxLayout>

TFrameQMT_TOUHolidaySettings::TFrameQMT_TOUHolidaySettings(TFormDornixVI* owner)
    : TFrameQM_Page(owner), m_access(*Form())
{
    Editor = new TenYearHolidayEditor(m_access,
                                      {false, QStringLiteral("ButtonSetTOUHolidaySetting"),
                                       QStringLiteral("ButtonSetTOUHolidayCodeDefSettings"),
                                       QStringLiteral("In %1, the extra holiday schedules is invalid")},
                                      this);
    Content->insertWidget(0, Editor, 1);
}
