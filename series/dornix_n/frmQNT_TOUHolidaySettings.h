#pragma once

#include "series/dornix_n/DornixTNTOUAccess.h"
#include "series/dornix_n/frmQN_Page.h"
#include "series/tou/TOUEditors.h"

// The Dornix-TN's ten-year holiday page ("TOU Holiday"): the shared editor over the series' logic
// form.
class TFrameQNT_TOUHolidaySettings : public TOUEditorPage<TFrameQN_Page, TenYearHolidayEditor, DornixTNTOUAccess> {
    Q_OBJECT
public:
    explicit TFrameQNT_TOUHolidaySettings(TFormDornixTN* owner);
};
