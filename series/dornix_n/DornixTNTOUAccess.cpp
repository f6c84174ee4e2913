/*
 * Connects the keyed time-of-use editor access to one form by handing its base a set of callbacks.
 * Text, integer and flag callbacks go straight to the form's settings, with flag keys translated
 * first, and the last one turns parameter data into the restore requests.
 */
#include "series/dornix_n/DornixTNTOUAccess.h"

#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/DornixTNTOU.h"
#include "series/dornix_n/frmDornixTNForm.h"

namespace {

// Used by both the flag getter and setter, so a read and a write reach the same model flag; other
// keys pass unchanged.
QString ModelKey(const QString& key)
{
    return key == QLatin1String("HolidaySettingEnabled") ? QStringLiteral("HoliSetMakeEnabled") : key;
}

QStringList RestoreRequests(const TFormDornixTNForm& form, const QString& parameterData)
{
    const bool from301 = form.FirmwareFrom("3.01");
    const QList<DornixTNSettingsBlock>& blocks = DornixTNTOUScheduleBlocks();
    // Relies on the parameters being the first row and on parameterData holding exactly its 14
    // registers.
    QStringList requests = {DornixTNWriteRequest(0x10, blocks.first().start(from301), 14, parameterData)};
    // The meter restores its daylight saving with the rest, but this series does not read it back.
    for (const DornixTNSettingsBlock& block : blocks)
        if (block.name != QLatin1String("daylight saving"))
            requests << DornixTNReadRequest(block.start(from301), block.read);
    return requests;
}

}  // namespace

// The callbacks are matched by position and capture the form by reference, so the form must
// outlive them.
DornixTNTOUAccess::DornixTNTOUAccess(TFormDornixTNForm& form)
    : TOUKeyedFormAccess(form,
                         {
                             [&form](const QString& key) { return form.Settings.Text(key); },
                             [&form](const QString& key, const QString& value) { form.Settings.SetText(key, value); },
                             [&form](const QString& key) { return form.Settings.Integer(key); },
                             [&form](const QString& key, int value) { form.Settings.SetInteger(key, value); },
                             [&form](const QString& key) { return form.Settings.Flag(ModelKey(key)); },
                             [&form](const QString& key, bool value) { form.Settings.SetFlag(ModelKey(key), value); },
                             [&form](const QString& data) { return RestoreRequests(form, data); },
                         })
{
}

