#include "series/dornix/DornixSettings.h"

#include "app/IniFile.h"
#include "app/SettingsFileValues.h"
#include "app/glbMain.h"
#include "device/EntryCheck.h"

#include <functional>

namespace {

const QString kSection = QStringLiteral("Dornix");

using S = DornixSettings;

using Type = EntryCheck::RegisterType;

DornixGeneralField Text(const char* key, int word, QString S::*field, Type type = Type::Unsigned16, int scale = 1,
                        bool floatEntry = false)
{
    return {key, word, type, field, nullptr, scale, floatEntry};
}

DornixGeneralField Choice(const char* key, int word, int S::*field)
{
    return {key, word, Type::Unsigned16, nullptr, field, 1, false};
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

// Collects the words of one group; the first refusal stops the group.
class WordWriter {
public:
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString bytes() const { return WordsToQueryBytes(m_words); }

    // The words of an encoder, or its refusal.
    void put(const std::function<QList<WireWord>()>& encode)
    {
        if (failed())
            return;
        try {
            m_words += encode();
        } catch (const ConversionError& error) {
            m_error = error.message();
        }
    }

    void putChoice(int value, const QString& field)
    {
        put([&] { return QList<WireWord>{EntryCheck::ChoiceWord(value, field)}; });
    }

    void putRaw(quint16 value) { m_words << WireWord::Bits(value); }

private:
    QList<WireWord> m_words;
    QString m_error;
};

void PutGeneralField(WordWriter& writer, const DornixSettings& settings, const DornixGeneralField& field,
                     const QString& meterPassword)
{
    const QString name = QLatin1String(field.key);
    if (field.choice)
        return writer.putChoice(settings.*field.choice, name);
    const QString text = settings.*field.text;
    if (field.text == &S::Password)
        return writer.put([&] { return QList<WireWord>{EntryCheck::PasswordWord(text, meterPassword, name)}; });
    writer.put([&] {
        // A scaled entry is rounded to the nearest register value before the division.
        const qint64 entry = field.floatEntry
            ? EntryCheck::ScaledWithUnit(text, 1, EntryCheck::Rounding::Nearest, name)
            : EntryCheck::Integer(text, name);
        // A negative entry has no register form even where the division would make it 0.
        if (field.type == Type::Unsigned16 && entry < 0)
            throw ConversionError(EntryCheck::OutOfRangeMessage(text, name));
        return EntryCheck::Words(field.type, entry / field.scale, text, name);
    });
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
        Text("PT1", 5, &S::PT1, Type::Signed32, 1, true),
        Text("PT2", 7, &S::PT2, Type::Unsigned16, 1, true),
        Text("CT1", 8, &S::CT1),
        Choice("DOWorking", 9, &S::DOWorking),
        Choice("DO1Output", 10, &S::DO1Output),
        Choice("DO2Output", 11, &S::DO2Output),
        Text("PulseWidth", 12, &S::PulseWidth, Type::Unsigned16, 20),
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
        } else if (field.type == Type::Signed32) {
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

DornixWrite BuildGeneralSettingsWrite(const DornixSettings& settings, const QString& password, bool plusModel,
                                      const QString& meterPassword)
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
        PutGeneralField(field.word < 0 ? demand : block, sent, field, meterPassword);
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
        const DornixParameterType* type = DornixFormat::ParameterType(rule.Items);
        const bool isSigned = type && DornixFormat::IsSignedConversion(type->conversion);
        writer.put([&] {
            if (!ok)
                throw ConversionError(EntryCheck::NotANumberMessage(rule.TargetValue, name));
            return EntryCheck::Words(isSigned ? Type::Signed16 : Type::Unsigned16, setpoint, rule.TargetValue, name);
        });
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
