/*
 * Sets up the shared ten-year holiday editor with this page's button names and its message for
 * invalid extra schedules, where %1 is a placeholder.
 */
#include "series/dornix_n/frmQNT_TOUHolidaySettings.h"

#include "series/dornix_n/frmDornixTN.h"

TFrameQNT_TOUHolidaySettings::TFrameQNT_TOUHolidaySettings(TFormDornixTN* owner)
    : TOUEditorPage(owner, TenYearHolidayEditor::Variant{false, QStringLiteral("ButtonSetTOUHolidaySetting"),
                                                         QStringLiteral("ButtonSetTOUHolidayCodeDefSettings"),
                                                         QStringLiteral("In %1,the extra holiday schedules is invalid")})
{
}
