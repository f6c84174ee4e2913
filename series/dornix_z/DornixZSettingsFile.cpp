#include "series/dornix_z/DornixZSettingsFile.h"

#include "foundation/DeviceSettingsFile.h"
#include "foundation/IniFile.h"
#include "foundation/SettingsFileValues.h"
#include "device/UnreportedFields.h"
#include "series/dornix_z/DornixZSettings.h"


namespace {

QString Key(const char* pattern, int n) { return QString::fromLatin1(pattern).arg(n); }

QStringList BuildKeys()
{
    QStringList keys = {
        // General
        "Password", "Address", "Baudrate", "VoltageWiring", "CurrentWiring", "PT1", "PT2", "CT1", "IaDirection",
        "IbDirection", "IcDirection", "BacklightTime",
        // Digital I/O
        "DOType", "DO1Output", "DO2Output", "DOPulseWidth", "DOPulseConst", "ROType", "RO1Output",
        "RO1MomentaryOnTime", "RO2Output", "RO2MomentaryOnTime",
        // Demand
        "DemandPeriod", "DemandSubperiod", "DemandCalculationMethod", "DISyncDemandSelect", "DISyncDemandCondition",
        // Energy
        "EnergyMode", "PowerSCalculationMethod", "EnergyFreezeMode", "EnergyFreezeAssignedTime", "EnabledTOU",
        "TOUMonthlyBalanceMode", "TOUMonthlyBalanceAssignedDay", "TOUMonthlyBalanceAssignedTime", "TOUClearMode",
        "TOUClearAssignedMonth", "TOUClearAssignedDay", "TOUClearAssignedTime",
    };
    for (int n = 1; n <= 4; ++n) {
        const QString season = Key("TOUSeason%1", n);
        for (const char* part : {"Enabled", "FromMonth", "FromDay", "FromTime", "ToMonth", "ToDay", "ToTime"})
            keys << season + QLatin1String(part);
        for (int s = 1; s <= 8; ++s)
            for (const char* part : {"Enabled", "FromTime", "ToTime", "Tariff"})
                keys << season + Key("Sector%1", s) + QLatin1String(part);
    }
    keys << "AlarmEnabled" << "BacklightFlickerEnabled";
    for (int k = 1; k <= 16; ++k)
        for (const char* part : {"Enabled", "Items", "Operator", "TargetValue", "Delay", "ToDO1", "ToDO2", "ToRO1",
                                 "ToRO2", "CaptureWaveform"})
            keys << Key("AlarmRule%1", k) + QLatin1String(part);
    for (int k = 1; k <= 15; k += 2)
        keys << QStringLiteral("AlarmRule%1And%2").arg(k).arg(k + 1);
    for (int n = 1; n <= 4; ++n)
        keys << Key("DI%1TriggerWaveformCapture", n);
    keys << "UaEligibleUpperLimit" << "UaEligibleLowerLimit" << "UbEligibleUpperLimit" << "UbEligibleLowerLimit"
         << "UcEligibleUpperLimit" << "UcEligibleLowerLimit" << "VoltageEligibilityClearMode"
         << "VoltageEligibilityClearAssignedDate" << "VoltageEligibilityClearAssignedTime"
         << "VoltageEligibilityFreezeMode" << "VoltageEligibilityFreezeAssignedDate"
         << "VoltageEligibilityFreezeAssignedTime";
    keys << "MaxMinStatisticMode" << "TrendRecordTimeInterval";
    return keys;
}

// A list of the meter's codes is filed as its item's place, as such files always held it; a code
// no item stands for as -2 minus the code, so that it comes back. A "+1" list (months, operators,
// the DI sync condition) files the code less one, the meter's 0 as -1.
int FiledInteger(const QString& key, int value)
{
    const ZSettingsField* field = DornixZSettings::FieldOf(key);
    if (!field || field->Codes().isEmpty())
        return value;
    return field->Codec == ZCodec::PlusOne ? FiledPlusOneCode(value) : FiledCodePlace(value, field->Codes());
}

int IntegerOfFiled(const QString& key, int filed)
{
    const ZSettingsField* field = DornixZSettings::FieldOf(key);
    if (!field || field->Codes().isEmpty())
        return filed;
    return field->Codec == ZCodec::PlusOne ? CodeOfFiledPlusOne(filed)
                                           : CodeOfFiledPlace(filed, field->Codes());
}

// Texts of numbers with decimals, which the pages show in the user's form.
bool IsDecimalText(const QString& key)
{
    const ZSettingsField* field = DornixZSettings::FieldOf(key);
    if (!field)
        return false;
    switch (field->Codec) {
    case ZCodec::PT1:
    case ZCodec::PT2:
    case ZCodec::AlarmSetpoint:
    case ZCodec::VoltageLimit:
        return true;
    default:
        return false;
    }
}

// The fields whose words the file keeps beside their texts ("TOUSeason1FromTimeWords"): the times
// and dates, whose texts hold no bytes of no time of day and no date never set, and the mode of a
// date's schedule, with which a date never set goes back. Each goes back through the file as the
// meter held it while its text is still what its words decode to; a file without them (an older
// one) reads as before.
bool FilesWords(const QString& key)
{
    const ZSettingsField* field = DornixZSettings::FieldOf(key);
    return field && (field->Codec == ZCodec::Time || field->Codec == ZCodec::Date || DornixZSettings::InDateSchedule(key));
}

QString WordsKey(const QString& key) { return key + QLatin1String("Words"); }

// What a field's words give it through the file: a time or date they form none of is filed as the
// stand-in the page shows.
QVariant FiledValueOfWords(const QString& key, const QList<quint16>& words)
{
    const QVariant value = DornixZSettings::ValueOfWords(key, words);
    switch (DornixZFileKind(key)) {
    case ZFileKind::Time:
        return value.toTime().isValid() ? value.toTime() : SettingsDefaultTime();
    case ZFileKind::Date:
        return value.toDate().isValid() ? value.toDate() : SettingsDefaultDate();
    default:
        return value;
    }
}

} // namespace

QString DornixZSettingsSection() { return QStringLiteral("Dornix-Z"); }

const QStringList& DornixZSettingsFileKeys()
{
    static const QStringList keys = BuildKeys();
    return keys;
}

ZFileKind DornixZFileKind(const QString& key)
{
    const ZSettingsField* field = DornixZSettings::FieldOf(key);
    if (!field)
        return ZFileKind::Text;
    switch (field->Codec) {
    case ZCodec::AsIs:
    case ZCodec::PlusOne:
    case ZCodec::DemandMethod:
        return ZFileKind::Integer;
    case ZCodec::Flag:
        return ZFileKind::Flag;
    case ZCodec::Bits:
        return field->Width == 1 ? ZFileKind::Flag : ZFileKind::Integer;
    case ZCodec::Time:
        return ZFileKind::Time;
    case ZCodec::Date:
        return ZFileKind::Date;
    default:
        return ZFileKind::Text;
    }
}

bool DornixZKeyIsWrittenOnly(const QString& key) { return key == QLatin1String("Address"); }

bool DornixZKeyIsSecret(const QString& key) { return key == QLatin1String("Password"); }

QList<BlockWordField> DornixZBlockWordFields()
{
    // Each field with the read of its group that decodes it: a register another group's read
    // brings along is not decoded into the field.
    QList<BlockWordField> fields;
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
        for (const ZSettingsField& field : group.Fields) {
            if (DornixZKeyIsWrittenOnly(field.Key) || DornixZKeyIsSecret(field.Key))
                continue;
            for (const ZSettingsBlock& block : group.Reads)
                if (field.Register >= block.Start && field.Register + field.Registers() <= block.Start + block.DecodeCount)
                    fields.append({field.Key, block.Start, block.Count, true});
        }
    return fields;
}

bool DornixZHoldsDefault(const DornixZSettings& settings, const QString& key)
{
    static const DornixZSettings defaults;
    switch (DornixZFileKind(key)) {
    case ZFileKind::Text: return settings.Text(key) == defaults.Text(key);
    case ZFileKind::Integer: return settings.Int(key) == defaults.Int(key);
    case ZFileKind::Flag: return settings.Flag(key) == defaults.Flag(key);
    case ZFileKind::Time: return settings.Time(key) == defaults.Time(key);
    case ZFileKind::Date: return settings.Date(key) == defaults.Date(key);
    }
    return false;
}

void WriteDornixZSettings(IniFile& file, DornixZSettings& settings, const QStringList& notReported)
{
    const QString section = DornixZSettingsSection();
    for (const QString& key : DornixZSettingsFileKeys()) {
        switch (DornixZFileKind(key)) {
        case ZFileKind::Text:
            if (IsDecimalText(key))
                WriteSettingsDecimal(file, section, key, settings.Text(key));
            else
                WriteSettingsText(file, section, key, settings.Text(key), DornixZKeyIsSecret(key));
            break;
        case ZFileKind::Integer:
            file.writeInteger(section, key, FiledInteger(key, settings.Int(key)));
            break;
        case ZFileKind::Flag:
            file.writeBool(section, key, settings.Flag(key));
            break;
        case ZFileKind::Time: {
            const QTime time = settings.Time(key);
            file.writeString(section, key, SettingsTimeOrDefaultText(time));
            break;
        }
        case ZFileKind::Date: {
            const QDate date = settings.Date(key);
            file.writeString(section, key, SettingsDateOrDefaultText(date));
            break;
        }
        }
        if (FilesWords(key))
            WriteFiledWords(file, section, WordsKey(key), settings.Record, key, settings.Value(key));
    }
    FileBlank(file, section, notReported);
}

QStringList ReadDornixZSettings(const IniFile& file, DornixZSettings& settings)
{
    SettingsFileReader reader(file);
    const QString section = DornixZSettingsSection();
    for (const QString& key : DornixZSettingsFileKeys()) {
        if (DornixZKeyIsWrittenOnly(key) || !SettingsFileHoldsKey(file, section, key))
            continue;
        // A field of the meter's registers filed blank while its block was not reported gives
        // nothing (no word gives one a blank); the secret's blank keeps the model's as well. An
        // alarm setpoint is filed blank from the meter's words too (of ratios not known): it gives
        // nothing only with the parameter type it is read by filed blank.
        if (const ZSettingsField* field = DornixZSettings::FieldOf(key);
            field && !DornixZKeyIsSecret(key) && FiledBlank(file, section, key)
            && (field->ItemsKey.isEmpty() || FiledBlank(file, section, field->ItemsKey)))
            continue;
        // The file's value is encoded when sent, not taken for the words this meter sent; a bit
        // field keeps its record, which stands for the bits of its word no field takes.
        if (const ZSettingsField* field = DornixZSettings::FieldOf(key); !field || field->Codec != ZCodec::Bits)
            settings.Record.Forget(key);
        bool taken = true;
        switch (DornixZFileKind(key)) {
        case ZFileKind::Text: {
            const std::optional<QString> text = IsDecimalText(key)
                                                    ? ReadSettingsDecimal(file, section, key)
                                                    : ReadSettingsText(file, section, key, DornixZKeyIsSecret(key));
            if (text)
                settings.SetText(key, *text);
            break;
        }
        case ZFileKind::Integer:
            settings.SetInt(key, IntegerOfFiled(key, file.readInteger(section, key, 0)));
            break;
        case ZFileKind::Flag:
            settings.SetFlag(key, file.readBool(section, key, false));
            break;
        case ZFileKind::Time:
            if (const std::optional<QTime> time = reader.Time(section, key, SettingsDefaultTime()))
                settings.SetTime(key, *time);
            else
                taken = false;
            break;
        case ZFileKind::Date:
            if (const std::optional<QDate> date = reader.Date(section, key, SettingsDefaultDate()))
                settings.SetDate(key, *date);
            else
                taken = false;
            break;
        }
        // What the file gave the field is no edit of the user's: a number goes as its nearest word.
        if (taken)
            settings.Record.NoteFiled(key, settings.Value(key));
        // The meter's words filed beside a text still as they decode: the field goes back as them.
        if (taken && FilesWords(key) && SettingsFileHoldsKey(file, section, WordsKey(key)))
            RecordFiledWords(settings.Record, key, file.readString(section, WordsKey(key)),
                             DornixZSettings::FieldOf(key)->Registers(), settings.Value(key),
                             [&key](const QList<quint16>& words) { return FiledValueOfWords(key, words); });
    }
    return reader.UnreadableKeys();
}

bool ImportDornixZSettingsFile(const QString& fileName, DornixZSettings& settings, QString* error,
                               QStringList* unreadable)
{
    return ImportDeviceSettingsFile(
        fileName, DornixZSettingsSection(),
        [&](const IniFile& file) {
            const QStringList notRead = ReadDornixZSettings(file, settings);
            if (unreadable)
                *unreadable = notRead;
        },
        error, QStringLiteral("VoltageWiring"));
}

bool ExportDornixZSettingsFile(const QString& fileName, DornixZSettings& settings, QString* error,
                               const QStringList& notReported)
{
    // The shared writer loads the file first, so its other sections stay.
    return ExportDeviceSettingsFile(
        fileName, [&](IniFile& file) { WriteDornixZSettings(file, settings, notReported); },
        {{DornixZSettingsSection(), QStringLiteral("Password")}}, error);
}
