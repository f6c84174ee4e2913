#include "series/dornix_n/DornixTNTOUAccess.h"

#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/DornixTNTOU.h"
#include "series/dornix_n/frmDornixTNForm.h"

namespace {

QString ModelKey(const QString& key)
{
    return key == QLatin1String("HolidaySettingEnabled") ? QStringLiteral("HoliSetMakeEnabled") : key;
}

}  // namespace

DornixTNTOUAccess::DornixTNTOUAccess(TFormDornixTNForm& form)
    : TOUFormAccess(form)
{
}

QString DornixTNTOUAccess::Text(const QString& key) const { return m_form.Settings.Text(key); }
void DornixTNTOUAccess::SetText(const QString& key, const QString& value) { m_form.Settings.SetText(key, value); }
int DornixTNTOUAccess::Choice(const QString& key) const { return m_form.Settings.Integer(key); }
void DornixTNTOUAccess::SetChoice(const QString& key, int value) { m_form.Settings.SetInteger(key, value); }
bool DornixTNTOUAccess::Flag(const QString& key) const { return m_form.Settings.Flag(ModelKey(key)); }
void DornixTNTOUAccess::SetFlag(const QString& key, bool value) { m_form.Settings.SetFlag(ModelKey(key), value); }

QStringList DornixTNTOUAccess::TOURestoreRequests(const QString& parameterData) const
{
    const bool from301 = m_form.FirmwareFrom("3.01");
    const QList<DornixTNSettingsBlock>& blocks = DornixTNTOUScheduleBlocks();
    QStringList requests = {DornixTNWriteRequest(0x10, blocks.first().start(from301), 14, parameterData)};
    // The meter restores its daylight saving with the rest, but this series does not read it back.
    for (const DornixTNSettingsBlock& block : blocks)
        if (block.name != QLatin1String("daylight saving"))
            requests << DornixTNReadRequest(block.start(from301), block.read);
    return requests;
}

