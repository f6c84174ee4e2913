#pragma once

#include "series/dornix_vi/DornixVIParse.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/tou/TOUSettingsAccess.h"

// The time-of-use editors' view of a Dornix VI logic form: its settings model by key, the TOU
// fault text and the ten-year button state, its TOU writers and date routines.
class DornixVITOUAccess : public TOUFormAccess<TFormDornixVIForm, DornixVIParse> {
public:
    explicit DornixVITOUAccess(TFormDornixVIForm& form);

    QString Text(const QString& key) const override;
    void SetText(const QString& key, const QString& value) override;
    int Choice(const QString& key) const override;
    void SetChoice(const QString& key, int value) override;
    bool Flag(const QString& key) const override;
    void SetFlag(const QString& key, bool value) override;
    // "01,10,78,00,00,0E,1C" + data, then the parameter block, DST, seasons, the 14 schedules,
    // both holiday blocks and, from firmware "3.50", the alternative weekends.
    QStringList TOURestoreRequests(const QString& parameterData) const override;
};
