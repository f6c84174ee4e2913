#pragma once

#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/tou/TOUSettingsAccess.h"

// The time-of-use editors' view of a Dornix-N logic form: its settings model by key (the
// ten-year button state is its "HoliSetMakeEnabled"), its TOU writers in the register map of
// its firmware, and its date routines. Restore to Defaults writes the parameter block, then
// reads the schedule blocks but daylight saving.
class DornixTNTOUAccess : public TOUKeyedFormAccess<TFormDornixTNForm, DornixTNFormat> {
public:
    explicit DornixTNTOUAccess(TFormDornixTNForm& form);
};
