#include "series/selvar680/frmSv680_TenYearHoliday.h"

#include "series/selvar680/frmSelvar680.h"

#include <QVBoxLayout>

TFrameSv680_TenYearHoliday::TFrameSv680_TenYearHoliday(TFormSelvar680* owner)
    : TFrameSv680_Page(owner), m_access(*Form())
{
    Editor = new TenYearHolidayEditor(m_access,
                                      {true, QStringLiteral("ButtonUpdateDevice"), QStringLiteral("ButtonUpdateDevice"),
                                       QStringLiteral("In %1, the extra holiday schedules is invalid.")},
                                      this);
    Content->insertWidget(0, Editor, 1);
}
