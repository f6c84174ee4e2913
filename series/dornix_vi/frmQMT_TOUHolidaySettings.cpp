/*
 * Passes the shared ten-year holiday editor this page's variant: a flag, two button names and the
 * message for invalid extra holiday schedules, %1 left open.
 */
#include "series/dornix_vi/frmQMT_TOUHolidaySettings.h"

#include "series/dornix_vi/frmDornixVI.h"

TFrameQMT_TOUHolidaySettings::TFrameQMT_TOUHolidaySettings(TFormDornixVI* owner)
    : TOUEditorPage(owner, TenYearHolidayEditor::Variant{false, QStringLiteral("ButtonSetTOUHolidaySetting"),
                                                         QStringLiteral("ButtonSetTOUHolidayCodeDefSettings"),
                                                         QStringLiteral("In %1, the extra holiday schedules is invalid")})
{
}
