#pragma once

#include "series/dornix_vi/DornixVITOUAccess.h"
#include "series/dornix_vi/frmQM_Page.h"
#include "series/tou/TOUEditors.h"

// The Dornix VIT's ten-year holiday page ("Ten Years Holiday"): the shared editor over the
// series' logic form.
class TFrameQMT_TOUHolidaySettings : public TOUEditorPage<TFrameQM_Page, TenYearHolidayEditor, DornixVITOUAccess> {
    Q_OBJECT
public:
    explicit TFrameQMT_TOUHolidaySettings(TFormDornixVI* owner);
};
