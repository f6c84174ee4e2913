#include "series/dornix_vi/DornixVITOUAccess.h"

#include "series/dornix_vi/DornixVIParse.h"
#include "series/dornix_vi/frmDornixVIForm.h"

namespace {

const QString kFaultKey = QStringLiteral("FaultStatusWord");
const QString kButtonKey = QStringLiteral("HolidaySettingEnabled");

}  // namespace

DornixVITOUAccess::DornixVITOUAccess(TFormDornixVIForm& form)
    : TOUFormAccess(form)
{
}

QString DornixVITOUAccess::Text(const QString& key) const
{
    return key == kFaultKey ? m_form.TOUFaultText : m_form.Settings.Text(key);
}

void DornixVITOUAccess::SetText(const QString& key, const QString& value)
{
    if (key == kFaultKey)
        m_form.TOUFaultText = value;
    else
        m_form.Settings.SetText(key, value);
}

int DornixVITOUAccess::Choice(const QString& key) const { return m_form.Settings.Choice(key); }
void DornixVITOUAccess::SetChoice(const QString& key, int value) { m_form.Settings.SetChoice(key, value); }

bool DornixVITOUAccess::Flag(const QString& key) const
{
    return key == kButtonKey ? m_form.HolidayTablesEnabled : m_form.Settings.Flag(key);
}

void DornixVITOUAccess::SetFlag(const QString& key, bool value)
{
    if (key == kButtonKey)
        m_form.HolidayTablesEnabled = value;
    else
        m_form.Settings.SetFlag(key, value);
}

QStringList DornixVITOUAccess::TOURestoreRequests(const QString& parameterData) const
{
    using F = TFormDornixVIForm;
    QStringList requests = {F::DataWriteRequest(0x10, 0x7800, 14, parameterData), F::ReadRequest(0x7800, 15),
                            F::ReadRequest(0x7700, 24), F::ReadRequest(0x7820, 36)};
    for (int k = 0; k < 14; ++k)
        requests << F::ReadRequest(uint16_t(0x7844 + k * 0x2A), k % 2 == 0 ? 43 : 42);
    requests << F::ReadRequest(0x7A90, 46) << F::ReadRequest(0x7ABD, 45);
    if (m_form.FirmwareFrom("3.50"))
        requests << F::ReadRequest(0x7F00, 97);
    return requests;
}

