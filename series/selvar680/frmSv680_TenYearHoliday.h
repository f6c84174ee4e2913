#pragma once

#include "series/selvar680/Selvar680TOUAccess.h"
#include "series/selvar680/frmSv680_Page.h"
#include "series/tou/TOUEditors.h"

// The ten-year holiday page ("Ten Years Holiday"): the shared editor over the series' logic form.
class TFrameSv680_TenYearHoliday : public TFrameSv680_Page {
    Q_OBJECT
public:
    explicit TFrameSv680_TenYearHoliday(TFormSelvar680* owner);
    void UpdateFromModel() override { Editor->UpdateFromModel(); }
    void StoreToModel() override { Editor->StoreToModel(); }

    TenYearHolidayEditor* Editor = nullptr;

private:
    Selvar680TOUAccess m_access;
};
