#pragma once

#include "series/selvar680/Selvar680TOUAccess.h"
#include "series/selvar680/frmSv680_Page.h"
#include "series/tou/TOUEditors.h"

// The ten-year holiday page ("Ten Years Holiday"): the shared editor over the series' logic form.
class TFrameSv680_TenYearHoliday : public TOUEditorPage<TFrameSv680_Page, TenYearHolidayEditor, Selvar680TOUAccess> {
    Q_OBJECT
public:
    explicit TFrameSv680_TenYearHoliday(TFormSelvar680* owner);
};
