/*
 * Sets up the shared ten-year holiday editor for this series by passing it a variant with its
 * button names and its invalid-schedule message.
 */
#include "series/selvar680/frmSv680_TenYearHoliday.h"

#include "series/selvar680/frmSelvar680.h"

TFrameSv680_TenYearHoliday::TFrameSv680_TenYearHoliday(TFormSelvar680* owner)
    : TOUEditorPage(owner, TenYearHolidayEditor::Variant{true, QStringLiteral("ButtonUpdateDevice"),
                                                         QStringLiteral("ButtonUpdateDevice"),
                                                         QStringLiteral("In %1, the extra holiday schedules is invalid.")})
{
}
