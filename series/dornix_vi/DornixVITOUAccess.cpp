/*
 * Gives the time-of-use editors keyed access to the form by handing the base class a set of
 * callbacks. Two keys live in form members, the others in the form's settings model, and a restore
 * becomes one write followed by read-backs.
 */
#include "series/dornix_vi/DornixVITOUAccess.h"

#include "series/dornix_vi/DornixVIParse.h"
#include "series/dornix_vi/frmDornixVIForm.h"

namespace {

// Reads and writes of this key must both be diverted to TOUFaultText, or they would disagree.
const QString kFaultKey = QStringLiteral("FaultStatusWord");
const QString kButtonKey = QStringLiteral("HolidaySettingEnabled");

using F = TFormDornixVIForm;

QStringList RestoreRequests(const F& form, const QString& parameterData)
{
    QStringList requests = {F::DataWriteRequest(0x10, 0x7800, 14, parameterData), F::ReadRequest(0x7800, 15),
                            F::ReadRequest(0x7700, 24), F::ReadRequest(0x7820, 36)};
    // Schedules start 42 registers apart; an even k reads one more, so k = 0 covers 0x7844 to
    // 0x786E, where k = 1 starts.
    for (int k = 0; k < 14; ++k)
        requests << F::ReadRequest(uint16_t(0x7844 + k * 0x2A), k % 2 == 0 ? 43 : 42);
    // These two ranges share register 0x7ABD.
    requests << F::ReadRequest(0x7A90, 46) << F::ReadRequest(0x7ABD, 45);
    if (form.FirmwareFrom("3.50"))
        requests << F::ReadRequest(0x7F00, 97);
    return requests;
}

void SetModelText(F& form, const QString& key, const QString& value)
{
    if (key == kFaultKey)
        form.TOUFaultText = value;
    else
        form.Settings.SetText(key, value);
}

void SetModelFlag(F& form, const QString& key, bool value)
{
    if (key == kButtonKey)
        form.HolidayTablesEnabled = value;
    else
        form.Settings.SetFlag(key, value);
}

}  // namespace

// The callbacks capture the form by reference, so it must outlive them.
DornixVITOUAccess::DornixVITOUAccess(TFormDornixVIForm& form)
    : TOUKeyedFormAccess(
          form,
          {
              [&form](const QString& key) { return key == kFaultKey ? form.TOUFaultText : form.Settings.Text(key); },
              [&form](const QString& key, const QString& value) { SetModelText(form, key, value); },
              [&form](const QString& key) { return form.Settings.Choice(key); },
              [&form](const QString& key, int value) { form.Settings.SetChoice(key, value); },
              [&form](const QString& key) { return key == kButtonKey ? form.HolidayTablesEnabled : form.Settings.Flag(key); },
              [&form](const QString& key, bool value) { SetModelFlag(form, key, value); },
              [&form](const QString& data) { return RestoreRequests(form, data); },
          })
{
}

