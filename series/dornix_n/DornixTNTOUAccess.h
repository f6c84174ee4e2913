#pragma once

#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/tou/TOUSettingsAccess.h"

// The time-of-use editors' view of a Dornix-N logic form: its settings model by key (the
// ten-year button state is its "HoliSetMakeEnabled"), its TOU writers in the register map of
// its firmware, and its date routines.
class DornixTNTOUAccess : public TOUFormAccess<TFormDornixTNForm, DornixTNFormat> {
public:
    explicit DornixTNTOUAccess(TFormDornixTNForm& form);

    QString Text(const QString& key) const override;
    void SetText(const QString& key, const QString& value) override;
    int Choice(const QString& key) const override;
    void SetChoice(const QString& key, int value) override;
    bool Flag(const QString& key) const override;
    void SetFlag(const QString& key, bool value) override;
    // The parameter block's write, then the reads of the schedule blocks but daylight saving.
    QStringList TOURestoreRequests(const QString& parameterData) const override;
};
