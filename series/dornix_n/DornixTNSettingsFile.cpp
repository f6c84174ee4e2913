#include "series/dornix_n/DornixTNSettingsFile.h"

#include "foundation/DeviceSettingsFile.h"
#include "foundation/IniFile.h"
#include "device/UnreportedFields.h"
#include "foundation/SettingsFileValues.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QLocale>

#include <cmath>

namespace {

using K = DornixTNFieldKind;
using Filing = DornixTNFiling;

const QString kSectionTN = QStringLiteral("Dornix-TN");
const QString kSectionN = QStringLiteral("Dornix-N");
const QString kSectionPulse = QStringLiteral("DornixTN_PulseInput");
// A general key both layouts have, and the key of the firmware the settings were written for.
const QString kGeneralKey = QStringLiteral("VoltageWiring");
const QString kFirmwareKey = QStringLiteral("FirmwareVersion");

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

// Texts of numbers with decimals, which the pages show in the user's form.
bool IsDecimalText(const QString& key)
{
    static const QStringList keys = {QStringLiteral("PT1"),           QStringLiteral("PT2"),
                                     QStringLiteral("RatedI"),        QStringLiteral("WiringCheckPF"),
                                     QStringLiteral("DO1AlarmSetpoint"), QStringLiteral("DO2AlarmSetpoint")};
    return keys.contains(key);
}

// The load type is filed as its list place (0 "R", 1 "L", 2 "C"), as it always was.
const QString kLoadTypeKey = QStringLiteral("WiringCheckLoadType");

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
        if (IsDecimalText(key))
            WriteSettingsDecimal(file, section, key, s.Text(key));
        else
            WriteSettingsText(file, section, key, s.Text(key), DornixTNKeyIsSecret(key));
        break;
    case K::Integer:
        file.writeInteger(section, key, key == kLoadTypeKey ? FiledCodePlace(s.Integer(key), kDornixTNLoadTypeCodes) : s.Integer(key));
        break;
    case K::Flag:
        file.writeBool(section, key, s.Flag(key));
        break;
    case K::Float:
        file.writeString(section, key, SettingsNumberText(s.Number(key)));
        break;
    }
}

void ReadField(SettingsFileReader& reader, const QString& section, const DornixTNField& field, TDornixTNSettings& s)
{
    const IniFile& file = reader.File();
    const QString& key = field.key;
    if (!SettingsFileHoldsKey(file, section, key))
        return;
    // Filed blank while its block was not reported (or a setpoint while its ratios were not): the
    // file gives it nothing.
    if (DornixTNFiledBlankGivesNothing(file, section, key))
        return;
    // The file's value is encoded when sent, not taken for the words this meter sent; a field of
    // some bits of a word keeps its record, which stands for the bits no field takes.
    if (s.Words.Mask(key) == 0xFFFF)
        s.Words.Forget(key);
    switch (field.kind) {
    case K::Text: {
        std::optional<QString> read = IsDecimalText(key) ? ReadSettingsDecimal(file, section, key)
                                                         : ReadSettingsText(file, section, key, DornixTNKeyIsSecret(key));
        if (!read)
            break;
        QString text = *read;
        // The blanks in front of a first octet below 100 were lost on reading.
        if (IsIPAddressKey(key))
            text = PaddedIPAddressText(text);
        s.SetText(key, text);
        break;
    }
    case K::Integer: {
        const int filed = file.readInteger(section, key, 0);
        s.SetInteger(key, key == kLoadTypeKey ? CodeOfFiledPlace(filed, kDornixTNLoadTypeCodes) : filed);
        break;
    }
    case K::Flag:
        s.SetFlag(key, file.readBool(section, key, false));
        break;
    case K::Float:
        if (const std::optional<double> value = reader.Number(section, key, field.defaultNumber))
            s.SetNumber(key, *value);
        break;
    }
    // What the file gave the field is no edit of the user's: a number goes as its nearest word.
    s.Words.NoteFiled(key, s.Value(key));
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

void WriteDornixTNSettings(IniFile& file, const DornixTNFileLayout& layout, const TDornixTNSettings& settings,
                           const QStringList& notReported)
{
    for (const auto& [section, field] : DornixTNFileKeys(layout)) {
        if (notReported.contains(field->key))
            FileBlank(file, section, {field->key}, DornixTNTextMayBeBlankFromTheMeter);
        else
            WriteField(file, section, *field, settings);
    }
}

QStringList ReadDornixTNSettings(const IniFile& file, const DornixTNFileLayout& layout, TDornixTNSettings& settings)
{
    SettingsFileReader reader(file);
    for (const auto& [section, field] : DornixTNFileKeys(layout))
        if (!DornixTNKeyIsWrittenOnly(field->key))
            ReadField(reader, section, *field, settings);
    return reader.UnreadableKeys();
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

bool DornixTNFileHoldsLayout(const IniFile& file, const DornixTNFileLayout& layout)
{
    // "Dornix-TN" is also the section of the holiday rule files and of other series' holiday
    // codes, so the section alone does not make a file of this layout: its general keys do.
    const QString section = layout.layout == DornixTNLayout::TN ? kSectionTN : kSectionN;
    return file.valueExists(section, kGeneralKey);
}

DornixTNFileLayout DornixTNImportLayout(const IniFile& file, const QString& firmware, int modelIndex,
                                        QString* settingsFirmware)
{
    QString chosen = firmware;
    if (chosen.isEmpty()) {
        // Not identified yet (as at start-up): the firmware the settings were written for. A
        // file holding both layouts is read in the one of the later firmware stored (a meter's
        // firmware only grows), in the newer layout when neither or only it stores one.
        const bool holdsTN = file.valueExists(kSectionTN, kGeneralKey);
        const QString firmwareTN = file.readString(kSectionTN, kFirmwareKey).trimmed();
        const QString firmwareN = file.readString(kSectionN, kFirmwareKey).trimmed();
        if (holdsTN && (!firmwareTN.isEmpty() || firmwareN.isEmpty())) {
            // A file of an earlier version stored no firmware: the lowest that has its keys.
            chosen = !firmwareTN.isEmpty()                                ? firmwareTN
                     : file.valueExists(kSectionTN, QStringLiteral("CT41")) ? QStringLiteral("3.01")
                                                                          : QStringLiteral("2.01");
        } else {
            chosen = firmwareN;
        }
    }
    if (settingsFirmware)
        *settingsFirmware = chosen;
    return DornixTNSettingsLayout(chosen, modelIndex);
}

bool ImportDornixTNSettingsFile(const QString& fileName, const DornixTNFileLayout& layout,
                                TDornixTNSettings& settings, QList<TInputColumn>& pulseColumns, QString* error,
                                QStringList* unreadable)
{
    IniFile file;
    if (!file.load(fileName)) {
        SetError(error, QStringLiteral("Cannot read the file '%1': %2").arg(fileName, file.errorString()));
        return false;
    }
    return ReadDornixTNSettingsFile(file, layout, settings, pulseColumns, error, unreadable);
}

bool ReadDornixTNSettingsFile(const IniFile& file, const DornixTNFileLayout& layout, TDornixTNSettings& settings,
                              QList<TInputColumn>& pulseColumns, QString* error, QStringList* unreadable)
{
    if (!DornixTNFileHoldsLayout(file, layout)) {
        SetError(error, QStringLiteral("The file '%1' holds no Dornix-N settings of this model and firmware.")
                            .arg(file.fileName()));
        return false;
    }
    const QStringList notRead = ReadDornixTNSettings(file, layout, settings);
    if (unreadable)
        *unreadable = notRead;
    if (layout.layout == DornixTNLayout::TN)
        pulseColumns = DornixTNPulseInputColumns(settings);
    return true;
}

bool ExportDornixTNSettingsFile(const QString& fileName, const DornixTNFileLayout& layout,
                                const TDornixTNSettings& settings, QString* error, const QString& firmware,
                                const QStringList& notReported)
{
    return ExportDeviceSettingsFile(
        fileName,
        [&](IniFile& file) {
            WriteDornixTNSettings(file, layout, settings, notReported);
            if (!firmware.isEmpty())
                file.writeString(layout.layout == DornixTNLayout::TN ? kSectionTN : kSectionN, kFirmwareKey, firmware);
        },
        SecretFileKeys(), error);
}

bool TFormDornixTNForm::ImportSettings(const QString& fileName)
{
    // A file that cannot be read, or holds another layout, leaves the model as it is.
    IniFile file;
    if (!file.load(fileName))
        return false;
    QString firmware;
    const DornixTNFileLayout layout =
        DornixTNImportLayout(file, ModelFirmware().isEmpty() ? SettingsFirmware : ModelFirmware(), ModelIndex, &firmware);
    QStringList unreadable;
    if (!ReadDornixTNSettingsFile(file, layout, Settings, PulseInputColumns, nullptr, &unreadable))
        return false;
    SettingsFirmware = firmware;
    ReportUnreadableSettings(fileName, unreadable);
    return TFormDeviceLogic::ImportSettings(fileName);
}

void TFormDornixTNForm::ExportSettings(const QString& fileName, bool takeVisiblePage)
{
    TFormDeviceLogic::ExportSettings(fileName, takeVisiblePage);
    // Until the meter has told its firmware, the settings keep the layout they were read in.
    const QString firmware = ModelFirmware().isEmpty() ? SettingsFirmware : ModelFirmware();
    // A file that cannot be written stays as it was, which the caller sees and reports.
    ExportDornixTNSettingsFile(fileName, DornixTNSettingsLayout(firmware, ModelIndex), Settings, nullptr, firmware,
                               SettingsFieldsNotReported());
}
