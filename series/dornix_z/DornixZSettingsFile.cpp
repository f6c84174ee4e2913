#include "series/dornix_z/DornixZSettingsFile.h"

#include "app/DeviceSettingsFile.h"
#include "app/IniFile.h"
#include "series/dornix_z/DornixZSettings.h"

#include <QLocale>

namespace {

const QDate kDefaultDate(2000, 1, 1);
const QTime kDefaultTime(0, 0, 0);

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

const QStringList& EligibilityDateKeys()
{
    static const QStringList keys = {QStringLiteral("VoltageEligibilityClearAssignedDate"),
                                     QStringLiteral("VoltageEligibilityFreezeAssignedDate")};
    return keys;
}

// The regional short date, its year in full: a two-digit year would read back a century off.
QString DateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The regional long time without its time zone: a time of day in the file has none.
QString TimeFormat()
{
    QString result;
    bool quoted = false;
    for (const QChar c : QLocale().timeFormat(QLocale::LongFormat)) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            result += c;
    }
    return result.simplified();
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

QString DornixZTimeText(const QTime& time) { return QLocale().toString(time.isValid() ? time : kDefaultTime, TimeFormat()); }

QTime ParseDornixZTime(const QString& text)
{
    const QTime time = QLocale().toTime(text.trimmed(), TimeFormat());
    return time.isValid() ? time : kDefaultTime;
}

QString DornixZDateText(const QDate& date) { return QLocale().toString(date.isValid() ? date : kDefaultDate, DateFormat()); }

QDate ParseDornixZDate(const QString& text)
{
    const QDate date = QLocale().toDate(text.trimmed(), DateFormat());
    return date.isValid() ? date : kDefaultDate;
}

void WriteDornixZSettings(IniFile& file, DornixZSettings& settings)
{
    for (const QString& key : EligibilityDateKeys())
        if (!settings.Date(key).isValid())
            settings.SetDate(key, kDefaultDate);
    const QString section = DornixZSettingsSection();
    for (const QString& key : DornixZSettingsFileKeys()) {
        switch (DornixZFileKind(key)) {
        case ZFileKind::Text:
            file.writeString(section, key, DornixZKeyIsSecret(key) ? QString() : settings.Text(key));
            break;
        case ZFileKind::Integer:
            file.writeInteger(section, key, settings.Int(key));
            break;
        case ZFileKind::Flag:
            file.writeBool(section, key, settings.Flag(key));
            break;
        case ZFileKind::Time:
            file.writeString(section, key, DornixZTimeText(settings.Time(key)));
            break;
        case ZFileKind::Date:
            file.writeString(section, key, DornixZDateText(settings.Date(key)));
            break;
        }
    }
}

void ReadDornixZSettings(const IniFile& file, DornixZSettings& settings)
{
    const QString section = DornixZSettingsSection();
    for (const QString& key : DornixZSettingsFileKeys()) {
        if (DornixZKeyIsWrittenOnly(key))
            continue;
        switch (DornixZFileKind(key)) {
        case ZFileKind::Text: {
            const QString text = file.readString(section, key);
            if (!(DornixZKeyIsSecret(key) && text.isEmpty()))
                settings.SetText(key, text);
            break;
        }
        case ZFileKind::Integer:
            settings.SetInt(key, file.readInteger(section, key, 0));
            break;
        case ZFileKind::Flag:
            settings.SetFlag(key, file.readBool(section, key, false));
            break;
        case ZFileKind::Time:
            settings.SetTime(key, ParseDornixZTime(file.readString(section, key)));
            break;
        case ZFileKind::Date:
            settings.SetDate(key, ParseDornixZDate(file.readString(section, key)));
            break;
        }
    }
}

bool ImportDornixZSettingsFile(const QString& fileName, DornixZSettings& settings, QString* error)
{
    return ImportDeviceSettingsFile(
        fileName, DornixZSettingsSection(), [&settings](const IniFile& file) { ReadDornixZSettings(file, settings); },
        error);
}

bool ExportDornixZSettingsFile(const QString& fileName, DornixZSettings& settings, QString* error)
{
    // The shared writer loads the file first, so its other sections stay.
    return ExportDeviceSettingsFile(
        fileName, [&settings](IniFile& file) { WriteDornixZSettings(file, settings); },
        {{DornixZSettingsSection(), QStringLiteral("Password")}}, error);
}
