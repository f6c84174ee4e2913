#include "series/dornix_n/DornixTNSettingsFile.h"

#include "app/DeviceSettingsFile.h"
#include "app/IniFile.h"
#include "app/SettingsFileValues.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QLocale>

#include <cmath>

namespace {

using K = DornixTNFieldKind;
using Filing = DornixTNFiling;

const QString kSectionTN = QStringLiteral("Dornix-TN");
const QString kSectionN = QStringLiteral("Dornix-N");
const QString kSectionPulse = QStringLiteral("DornixTN_PulseInput");
constexpr int kIPTextWidth = 15;

const QStringList& SecretKeys()
{
    static const QStringList keys = {QStringLiteral("Password"), QStringLiteral("MNet_Password"),
                                     QStringLiteral("MNet_SMTPUserPassword")};
    return keys;
}

bool IsIPAddressKey(const QString& key)
{
    static const QStringList keys = {QStringLiteral("MNet_IPAddr"), QStringLiteral("MNet_SubnetMask"),
                                     QStringLiteral("MNet_Gateway"), QStringLiteral("MNet_DNS1"),
                                     QStringLiteral("MNet_DNS2")};
    return keys.contains(key);
}

QList<QPair<QString, QString>> SecretFileKeys()
{
    QList<QPair<QString, QString>> keys;
    for (const QString& key : SecretKeys())
        keys.append({kSectionTN, key});
    keys.append({kSectionN, QStringLiteral("Password")});
    return keys;
}

void WriteField(IniFile& file, const QString& section, const DornixTNField& field, const TDornixTNSettings& s)
{
    const QString& key = field.key;
    switch (field.kind) {
    case K::Text:
        WriteSettingsText(file, section, key, s.Text(key), DornixTNKeyIsSecret(key));
        break;
    case K::Integer:
        file.writeInteger(section, key, s.Integer(key));
        break;
    case K::Flag:
        file.writeBool(section, key, s.Flag(key));
        break;
    case K::Float:
        file.writeString(section, key, DornixTNNumberText(s.Number(key)));
        break;
    }
}

void ReadField(const IniFile& file, const QString& section, const DornixTNField& field, TDornixTNSettings& s)
{
    const QString& key = field.key;
    switch (field.kind) {
    case K::Text: {
        std::optional<QString> read = ReadSettingsText(file, section, key, DornixTNKeyIsSecret(key));
        if (!read)
            break;
        QString text = *read;
        // The blanks in front of a first octet below 100 were lost on reading.
        if (IsIPAddressKey(key))
            text = text.rightJustified(kIPTextWidth, QLatin1Char(' '));
        s.SetText(key, text);
        break;
    }
    case K::Integer:
        s.SetInteger(key, file.readInteger(section, key, 0));
        break;
    case K::Flag:
        s.SetFlag(key, file.readBool(section, key, false));
        break;
    case K::Float:
        s.SetNumber(key, ParseDornixTNNumber(file.readString(section, key)).value_or(field.defaultNumber));
        break;
    }
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

DornixTNFileLayout DornixTNSettingsLayout(const QString& firmwareVersion, int modelIndex)
{
    auto from = [&firmwareVersion](const char* version) {
        return QString::compare(firmwareVersion, QLatin1String(version), Qt::CaseSensitive) >= 0;
    };
    if (from("2.01") || modelIndex == 2 || modelIndex == 3)
        return {DornixTNLayout::TN, from("3.01")};
    return {DornixTNLayout::N, false};
}

QList<QPair<QString, const DornixTNField*>> DornixTNFileKeys(const DornixTNFileLayout& layout)
{
    QList<QPair<QString, const DornixTNField*>> keys;
    for (const DornixTNField& field : TDornixTNSettings::Fields()) {
        if (layout.layout == DornixTNLayout::N) {
            if (field.inLayoutN)
                keys.append({kSectionN, &field});
            continue;
        }
        switch (field.filing) {
        case Filing::Main: keys.append({kSectionTN, &field}); break;
        case Filing::Main301:
            if (layout.from301)
                keys.append({kSectionTN, &field});
            break;
        case Filing::PulseInput: keys.append({kSectionPulse, &field}); break;
        case Filing::None: break;
        }
    }
    return keys;
}

bool DornixTNKeyIsWrittenOnly(const QString& key) { return key == QLatin1String("Address"); }

bool DornixTNKeyIsSecret(const QString& key) { return SecretKeys().contains(key); }

QString DornixTNNumberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

std::optional<double> ParseDornixTNNumber(const QString& text) { return ParseRegionalNumber(text); }

void WriteDornixTNSettings(IniFile& file, const DornixTNFileLayout& layout, const TDornixTNSettings& settings)
{
    for (const auto& [section, field] : DornixTNFileKeys(layout))
        WriteField(file, section, *field, settings);
}

void ReadDornixTNSettings(const IniFile& file, const DornixTNFileLayout& layout, TDornixTNSettings& settings)
{
    for (const auto& [section, field] : DornixTNFileKeys(layout))
        if (!DornixTNKeyIsWrittenOnly(field->key))
            ReadField(file, section, *field, settings);
}

QList<TInputColumn> DornixTNPulseInputColumns(const TDornixTNSettings& settings)
{
    QList<TInputColumn> columns;
    for (int n = 1; n <= 4; ++n) {
        const QString di = QStringLiteral("DI%1").arg(n);
        TInputColumn column;
        if (settings.Integer(di + QStringLiteral("Type")) != 0)
            column.Name = settings.Text(di + QStringLiteral("_Name"));
        column.Category = settings.Text(di + QStringLiteral("_Category"));
        column.Ratio = DornixTNNumberText(settings.Number(di + QStringLiteral("_Ratio")));
        column.Unit = settings.Text(di + QStringLiteral("_Unit"));
        columns.append(column);
    }
    return columns;
}

bool ImportDornixTNSettingsFile(const QString& fileName, const DornixTNFileLayout& layout,
                                TDornixTNSettings& settings, QList<TInputColumn>& pulseColumns, QString* error)
{
    IniFile file;
    if (!file.load(fileName)) {
        SetError(error, QStringLiteral("Cannot read the file '%1': %2").arg(fileName, file.errorString()));
        return false;
    }
    ReadDornixTNSettings(file, layout, settings);
    if (layout.layout == DornixTNLayout::TN)
        pulseColumns = DornixTNPulseInputColumns(settings);
    return true;
}

bool ExportDornixTNSettingsFile(const QString& fileName, const DornixTNFileLayout& layout,
                                const TDornixTNSettings& settings, QString* error)
{
    return ExportDeviceSettingsFile(
        fileName, [&](IniFile& file) { WriteDornixTNSettings(file, layout, settings); }, SecretFileKeys(), error);
}

bool TFormDornixTNForm::ImportSettings(const QString& fileName)
{
    // A file that cannot be read leaves the model as it is; the caller reports it.
    if (!ImportDornixTNSettingsFile(fileName, DornixTNSettingsLayout(FirmwareVersion, ModelIndex), Settings,
                                    PulseInputColumns))
        return false;
    return TFormDeviceLogic::ImportSettings(fileName);
}

void TFormDornixTNForm::ExportSettings(const QString& fileName, bool takeVisiblePage)
{
    TFormDeviceLogic::ExportSettings(fileName, takeVisiblePage);
    // A file that cannot be written stays as it was, which the caller sees and reports.
    ExportDornixTNSettingsFile(fileName, DornixTNSettingsLayout(FirmwareVersion, ModelIndex), Settings);
}
