#pragma once

#include "series/dornix_vi/DornixVIParse.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/tou/TOUSettingsAccess.h"

// The time-of-use editors' view of a Dornix VI logic form: its settings model by key, the TOU
// fault text and the ten-year button state, its TOU writers and date routines. Restore to
// Defaults is "01,10,78,00,00,0E,1C" + data, then the reads of the parameter block, DST,
// seasons, the 14 schedules, both holiday blocks and, from firmware "3.50", the alternative
// weekends.
class DornixVITOUAccess : public TOUKeyedFormAccess<TFormDornixVIForm, DornixVIParse> {
public:
    explicit DornixVITOUAccess(TFormDornixVIForm& form);
};
