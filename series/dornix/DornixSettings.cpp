#include "series/dornix/DornixSettings.h"

#include "app/IniFile.h"
#include "app/SettingsFileValues.h"
#include "app/glbMain.h"
#include "device/EntryCheck.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString kSection = QStringLiteral("Dornix");

using S = DornixSettings;

DornixGeneralField Text(const char* key, int word, QString S::*field, int width = 1, int scale = 1,
                        bool floatEntry = false)
{
    return {key, word, width, field, nullptr, scale, floatEntry};
}

DornixGeneralField Choice(const char* key, int word, int S::*field)
{
    return {key, word, 1, nullptr, field, 1, false};
}

// Rules of one alarm rule in file order: the key after "AlarmRule<n>".
struct AlarmRuleKey {
    const char* suffix;
    bool DornixAlarmRule::*flag;
    int DornixAlarmRule::*choice;
    QString DornixAlarmRule::*text;
};

const AlarmRuleKey kAlarmRuleKeys[] = {
    {"Enabled", &DornixAlarmRule::Enabled, nullptr, nullptr},
    {"Items", nullptr, &DornixAlarmRule::Items, nullptr},
    {"Operator", nullptr, &DornixAlarmRule::Operator, nullptr},
    {"TargetValue", nullptr, nullptr, &DornixAlarmRule::TargetValue},
    {"ToDO1", &DornixAlarmRule::ToDO1, nullptr, nullptr},
    {"ToDO2", &DornixAlarmRule::ToDO2, nullptr, nullptr},
};

QString AlarmKey(int rule, const char* suffix)
{
    return QStringLiteral("AlarmRule%1%2").arg(rule + 1).arg(QLatin1String(suffix));
}

// Register ranges an entry must fit: a value outside would be cut to other bits and sent.
constexpr qint64 kWordMax = 0xFFFF;
constexpr qint64 kInt16Min = std::numeric_limits<qint16>::min();
constexpr qint64 kInt16Max = std::numeric_limits<qint16>::max();
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();

using EntryCheck::NoChoiceMessage;
using EntryCheck::NotANumberMessage;
using EntryCheck::OutOfRangeMessage;

// Collects the words of one group; the first refusal stops the group.
class WordWriter {
public:
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString bytes() const { return m_bytes; }

    void fail(const QString& message)
    {
        if (!failed())
            m_error = message;
    }

    // A register value that must lie in [min, max]; the text is what the user typed.
    void put(qint64 value, qint64 min, qint64 max, const QString& text, const QString& field, int width = 1)
    {
        if (failed())
            return;
        if (value < min || value > max)
            return fail(OutOfRangeMessage(text, field));
        m_bytes += width == 2 ? DWordToQueryBytes(value) : WordToQueryBytes(value);
    }

    void putChoice(int value, const QString& field)
    {
        if (failed())
            return;
        if (value < 0)
            return fail(NoChoiceMessage(field));
        put(value, 0, kWordMax, QString::number(value), field);
    }

    void putRaw(quint16 value) { m_bytes += WordToQueryBytes(value); }

private:
    QString m_bytes;
    QString m_error;
};

std::optional<qint64> IntegerEntry(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> RoundedEntry(const QString& text)
{
    try {
        const double value = std::nearbyint(ParseFloatLoose(text));
        // Beyond 64 bits the value cannot be compared exactly; it fits no register anyway.
        if (!std::isfinite(value) || std::fabs(value) > 9.0e18)
            return std::numeric_limits<qint64>::max();
        return static_cast<qint64>(value);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

void PutGeneralField(WordWriter& writer, const DornixSettings& settings, const DornixGeneralField& field)
{
    const QString name = QLatin1String(field.key);
    if (field.choice)
        return writer.putChoice(settings.*field.choice, name);
    const QString text = settings.*field.text;
    const std::optional<qint64> entry = field.floatEntry ? RoundedEntry(text) : IntegerEntry(text);
    if (!entry)
        return writer.fail(NotANumberMessage(text, name));
    if (field.width == 2)
        return writer.put(*entry, kInt32Min, kInt32Max, text, name, 2);
    // A negative entry has no register form even where the division would make it 0.
    if (*entry < 0)
        return writer.fail(OutOfRangeMessage(text, name));
    writer.put(*entry / field.scale, 0, kWordMax, text, name);
}

}  // namespace

const QList<DornixGeneralField>& DornixGeneralFields()
{
    static const QList<DornixGeneralField> fields = {
        Text("Password", 0, &S::Password),
        Text("Address", 1, &S::Address),
        Text("Baudrate", 2, &S::Baudrate),
        Choice("VoltageWiring", 3, &S::VoltageWiring),
        Choice("CurrentWiring", 4, &S::CurrentWiring),
        Text("PT1", 5, &S::PT1, 2, 1, true),
        Text("PT2", 7, &S::PT2, 1, 1, true),
        Text("CT1", 8, &S::CT1),
        Choice("DOWorking", 9, &S::DOWorking),
        Choice("DO1Output", 10, &S::DO1Output),
        Choice("DO2Output", 11, &S::DO2Output),
        Text("PulseWidth", 12, &S::PulseWidth, 1, 20),
        Text("PulseConst", 13, &S::PulseConst),
        Choice("RO1Output", 14, &S::RO1Output),
        Text("RO1OnTime", 15, &S::RO1OnTime),
        Choice("RO2Output", 16, &S::RO2Output),
        Text("RO2OnTime", 17, &S::RO2OnTime),
        Text("BacklightTime", 18, &S::BacklightTime),
        Text("DemandWndInterval", -1, &S::DemandWndInterval),
    };
    return fields;
}

void DecodeGeneralBlock(DornixSettings& settings, const QList<uint16_t>& words)
{
    if (words.size() != DornixBlocks::General.count)
        return;
    for (const DornixGeneralField& field : DornixGeneralFields()) {
        if (field.word < 0)
            continue;
        const uint16_t word = words[field.word];
        if (field.choice) {
            settings.*field.choice = word;
        } else if (field.width == 2) {
            const qint32 value = static_cast<qint32>((static_cast<quint32>(word) << 16) | words[field.word + 1]);
            settings.*field.text = QString::number(value);
        } else {
            settings.*field.text = QString::number(static_cast<qint64>(word) * field.scale);
        }
    }
    settings.Password = settings.Password.rightJustified(4, QLatin1Char('0'));
}

void DecodeDemandBlock(DornixSettings& settings, const QList<uint16_t>& words)
{
    if (words.size() == DornixBlocks::Demand.count)
        settings.DemandWndInterval = QString::number(words[0]);
}

void DecodeAlarmBlock(DornixSettings& settings, const QList<uint16_t>& words, const DornixFormat& format)
{
    if (words.size() != DornixBlocks::Alarm.count)
        return;
    settings.AlarmDelay = words[1];
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        DornixAlarmRule& rule = settings.AlarmRule[n];
        rule.Enabled = words[0] & (1u << n);
        rule.ToDO1 = words[2] & (1u << n);
        rule.ToDO2 = words[3] & (1u << n);
        rule.Items = words[4 + 3 * n];
        rule.Operator = words[5 + 3 * n];
        rule.TargetValue = format.FormatParameter(rule.Items, words[6 + 3 * n]);
    }
}

DornixWrite BuildGeneralSettingsWrite(const DornixSettings& settings, const QString& password, bool plusModel)
{
    DornixWrite result;
    bool ok = false;
    const int address = settings.Address.trimmed().toInt(&ok);
    if (!ok || address < 1 || address > 247) {
        result.error = QStringLiteral("Invalid device address");
        result.addressRefused = true;
        return result;
    }

    DornixSettings sent = settings;
    sent.Password = password;
    WordWriter block;
    WordWriter demand;
    for (const DornixGeneralField& field : DornixGeneralFields())
        PutGeneralField(field.word < 0 ? demand : block, sent, field);
    if (block.failed() || demand.failed()) {
        result.error = block.failed() ? block.error() : demand.error();
        return result;
    }

    result.address = address;
    result.requests << QStringLiteral("01,10,01,00,00,13,26") + block.bytes()
                    << DornixBlocks::General.Read();
    if (plusModel)
        result.requests << QStringLiteral("01,10,01,13,00,01,02") + demand.bytes()
                        << DornixBlocks::Demand.Read();
    return result;
}

DornixWrite BuildAlarmSettingsWrite(const DornixSettings& settings, const DornixFormat& format)
{
    quint16 enabled = 0, toDO1 = 0, toDO2 = 0;
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        const DornixAlarmRule& rule = settings.AlarmRule[n];
        enabled |= rule.Enabled ? 1u << n : 0;
        toDO1 |= rule.ToDO1 ? 1u << n : 0;
        toDO2 |= rule.ToDO2 ? 1u << n : 0;
    }

    WordWriter head;
    WordWriter tail;
    head.putRaw(enabled);
    head.putChoice(settings.AlarmDelay, QStringLiteral("AlarmDelay"));
    head.putRaw(toDO1);
    head.putRaw(toDO2);
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        const DornixAlarmRule& rule = settings.AlarmRule[n];
        WordWriter& writer = n < 4 ? head : tail;
        writer.putChoice(rule.Items, AlarmKey(n, "Items"));
        writer.putChoice(rule.Operator, AlarmKey(n, "Operator"));
        const QString name = AlarmKey(n, "TargetValue");
        bool ok = true;
        const qint32 setpoint = format.ParseParameter(rule.Items, rule.TargetValue, &ok);
        if (!ok) {
            writer.fail(NotANumberMessage(rule.TargetValue, name));
            continue;
        }
        const DornixParameterType* type = DornixFormat::ParameterType(rule.Items);
        const bool isSigned = type && DornixFormat::IsSignedConversion(type->conversion);
        writer.put(setpoint, isSigned ? kInt16Min : 0, isSigned ? kInt16Max : kWordMax, rule.TargetValue, name);
    }

    DornixWrite result;
    if (head.failed() || tail.failed()) {
        result.error = head.failed() ? head.error() : tail.error();
        return result;
    }
    result.requests << QStringLiteral("01,10,03,30,00,10,20") + head.bytes()
                    << QStringLiteral("01,10,03,40,00,0F,1E") + tail.bytes()
                    << DornixBlocks::Alarm.Read();
    return result;
}

void WriteDornixSection(IniFile& file, const DornixSettings& settings)
{
    for (const DornixGeneralField& field : DornixGeneralFields()) {
        const QString key = QLatin1String(field.key);
        if (field.text == &S::Password)
            file.writeString(kSection, key, QString());
        else if (field.choice)
            file.writeInteger(kSection, key, settings.*field.choice);
        else if (field.floatEntry)
            WriteSettingsDecimal(file, kSection, key, settings.*field.text);
        else
            file.writeString(kSection, key, settings.*field.text);
    }
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        const DornixAlarmRule& rule = settings.AlarmRule[n];
        for (const AlarmRuleKey& k : kAlarmRuleKeys) {
            const QString key = AlarmKey(n, k.suffix);
            if (k.flag)
                file.writeBool(kSection, key, rule.*k.flag);
            else if (k.choice)
                file.writeInteger(kSection, key, rule.*k.choice);
            else  // the setpoint, a decimal text
                WriteSettingsDecimal(file, kSection, key, rule.*k.text);
        }
    }
    file.writeInteger(kSection, QStringLiteral("AlarmDelay"), settings.AlarmDelay);
}

void ReadDornixSection(const IniFile& file, DornixSettings& settings)
{
    // A key the file lacks keeps the value the model holds.
    const auto holds = [&file](const QString& key) { return SettingsFileHoldsKey(file, kSection, key); };
    for (const DornixGeneralField& field : DornixGeneralFields()) {
        const QString key = QLatin1String(field.key);
        if (field.text == &S::Address || !holds(key))
            continue;
        if (field.choice) {
            settings.*field.choice = file.readInteger(kSection, key, 0);
        } else if (field.text == &S::Password) {
            const QString password = file.readString(kSection, key, QString());
            if (!password.isEmpty())
                settings.Password = password;
        } else if (field.floatEntry) {
            settings.*field.text = ReadSettingsDecimal(file, kSection, key).value_or(settings.*field.text);
        } else {
            settings.*field.text = file.readString(kSection, key, QString());
        }
    }
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        DornixAlarmRule& rule = settings.AlarmRule[n];
        for (const AlarmRuleKey& k : kAlarmRuleKeys) {
            const QString key = AlarmKey(n, k.suffix);
            if (!holds(key))
                continue;
            if (k.flag)
                rule.*k.flag = file.readBool(kSection, key, false);
            else if (k.choice)
                rule.*k.choice = file.readInteger(kSection, key, 0);
            else
                rule.*k.text = ReadSettingsDecimal(file, kSection, key).value_or(rule.*k.text);
        }
    }
    if (holds(QStringLiteral("AlarmDelay")))
        settings.AlarmDelay = file.readInteger(kSection, QStringLiteral("AlarmDelay"), 0);
}
