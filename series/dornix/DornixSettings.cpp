#include "series/dornix/DornixSettings.h"

#include "foundation/IniFile.h"
#include "foundation/SettingsFileValues.h"
#include "foundation/glbMain.h"
#include "device/EntryCheck.h"
#include "device/RegisterValueText.h"
#include "device/UnreportedFields.h"

#include <QLocale>
#include <QSet>

#include <cmath>
#include <functional>
#include <optional>

namespace {

const QString kSection = QStringLiteral("Dornix");

using S = DornixSettings;

using Type = EntryCheck::RegisterType;

DornixGeneralField Text(const char* key, const char* caption, int word, QString S::*field,
                        Type type = Type::Unsigned16, int scale = 1, bool floatEntry = false)
{
    return {key, word, type, field, nullptr, scale, floatEntry, caption};
}

DornixGeneralField Choice(const char* key, const char* caption, int word, int S::*field)
{
    return {key, word, Type::Unsigned16, nullptr, field, 1, false, caption};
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

    void putRaw(quint16 value) { m_words << WireWord::Bits(value); }

private:
    QList<WireWord> m_words;
    QString m_error;
};

// A field's words as the user set it: refusals name the field by its caption on the page.
QList<WireWord> EncodeGeneralField(const DornixSettings& settings, const DornixGeneralField& field,
                                   const QString& meterPassword)
{
    const QString name = QLatin1String(field.caption);
    if (field.choice)
        return {EntryCheck::ChoiceWord(settings.*field.choice, name)};
    const QString text = settings.*field.text;
    if (field.text == &S::Password)
        return {EntryCheck::PasswordWord(text, meterPassword, name)};
    // A register of steps (whole units of a ratio read as a decimal number, 20 ms pulses) takes only
    // its steps: another number is refused naming the nearest, not rounded or cut to a step.
    if (field.floatEntry || field.scale != 1)
        return EntryCheck::StepWords(field.type, text, field.scale, name,
                                     field.floatEntry ? EntryCheck::Typed::WithUnit : EntryCheck::Typed::Plain);
    return EntryCheck::Words(field.type, EntryCheck::Integer(text, name), text, name);
}

// An untouched field goes back as the words it was read from.
void PutGeneralField(WordWriter& writer, const DornixSettings& settings, const DornixGeneralField& field,
                     const QString& meterPassword)
{
    const QVariant value = field.choice ? QVariant(settings.*field.choice) : QVariant(settings.*field.text);
    writer.put([&] {
        return WordsOf(settings.AsRead, QLatin1String(field.key), value,
                       [&] { return EncodeGeneralField(settings, field, meterPassword); });
    });
}

}  // namespace

const QList<DornixGeneralField>& DornixGeneralFields()
{
    static const QList<DornixGeneralField> fields = {
        Text("Password", "Password", 0, &S::Password),
        Text("Address", "Address", 1, &S::Address),
        Text("Baudrate", "Baud Rate", 2, &S::Baudrate),
        Choice("VoltageWiring", "Wiring, Voltage", 3, &S::VoltageWiring),
        Choice("CurrentWiring", "Wiring, Current", 4, &S::CurrentWiring),
        Text("PT1", "PT1", 5, &S::PT1, Type::Signed32, 1, true),
        Text("PT2", "PT2", 7, &S::PT2, Type::Unsigned16, 1, true),
        Text("CT1", "CT1", 8, &S::CT1),
        Choice("DOWorking", "DO Type", 9, &S::DOWorking),
        Choice("DO1Output", "DO 1 Output", 10, &S::DO1Output),
        Choice("DO2Output", "DO 2 Output", 11, &S::DO2Output),
        Text("PulseWidth", "Pulse Width", 12, &S::PulseWidth, Type::Unsigned16, 20),
        Text("PulseConst", "1 Pulse =", 13, &S::PulseConst),
        Choice("RO1Output", "RO1 Output Mode", 14, &S::RO1Output),
        Text("RO1OnTime", "RO1 Output Mode, On Time", 15, &S::RO1OnTime),
        Choice("RO2Output", "RO2 Output Mode", 16, &S::RO2Output),
        Text("RO2OnTime", "RO2 Output Mode, On Time", 17, &S::RO2OnTime),
        Text("BacklightTime", "Turn On the Backlight", 18, &S::BacklightTime),
        Text("DemandWndInterval", "Averaging Interval Window", -1, &S::DemandWndInterval),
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
        QList<quint16> read = {word};
        QVariant decoded;
        if (field.choice) {
            settings.*field.choice = word;
            decoded = settings.*field.choice;
        } else {
            QString& text = settings.*field.text;
            if (field.type == Type::Signed32) {
                read << words[field.word + 1];
                text = QString::number(static_cast<qint32>((static_cast<quint32>(word) << 16) | words[field.word + 1]));
            } else {
                text = QString::number(static_cast<qint64>(word) * field.scale);
            }
            if (field.text == &S::Password)
                text = text.rightJustified(4, QLatin1Char('0'));
            decoded = text;
        }
        settings.AsRead.Record(QLatin1String(field.key), read, decoded);
    }
}

void DecodeDemandBlock(DornixSettings& settings, const QList<uint16_t>& words)
{
    if (words.size() != DornixBlocks::Demand.count)
        return;
    settings.DemandWndInterval = QString::number(words[0]);
    settings.AsRead.Record(QStringLiteral("DemandWndInterval"), {words[0]}, settings.DemandWndInterval);
}

namespace {

// What a setpoint's text was decoded with: the rule's parameter type and the ratios.
QVariantList SetpointContext(int type, const DornixFormat& format)
{
    // A ratio not known enters as not known, so that two contexts without it compare equal.
    const auto known = [](double ratio) { return RatioKnown(ratio) ? QVariant(ratio) : FieldWords::NotKnown(); };
    return {type, known(format.PtRatio), known(format.CtRatio)};
}

}  // namespace

void DecodeAlarmBlock(DornixSettings& settings, const QList<uint16_t>& words, const DornixFormat& format)
{
    if (words.size() != DornixBlocks::Alarm.count)
        return;
    settings.AlarmDelay = words[1];
    settings.AsRead.Record(QStringLiteral("AlarmDelay"), {words[1]}, settings.AlarmDelay);
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        DornixAlarmRule& rule = settings.AlarmRule[n];
        rule.Enabled = words[0] & (1u << n);
        rule.ToDO1 = words[2] & (1u << n);
        rule.ToDO2 = words[3] & (1u << n);
        rule.Items = words[4 + 3 * n];
        rule.Operator = words[5 + 3 * n];
        const uint16_t setpoint = words[6 + 3 * n];
        settings.AsRead.Record(AlarmKey(n, "Items"), {words[4 + 3 * n]}, rule.Items);
        settings.AsRead.Record(AlarmKey(n, "Operator"), {words[5 + 3 * n]}, rule.Operator);
        // A setpoint in steps of ratios not known (not reported yet, or formed none) shows blank;
        // its word goes back as the meter sent it, and it is decoded again once they come.
        const DornixParameterType* type = DornixFormat::ParameterType(rule.Items);
        rule.TargetValue = type ? format.HeldParameterText(rule.Items, setpoint) : UnnamedParameterText(setpoint);
        settings.AsRead.Record(AlarmKey(n, "TargetValue"), {setpoint}, rule.TargetValue,
                               SetpointContext(rule.Items, format));
    }
}

bool DecodeSetpointsAgain(DornixSettings& settings, const DornixFormat& format,
                          const std::function<std::optional<uint16_t>(uint16_t)>& reportedWord)
{
    bool again = false;
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        DornixAlarmRule& rule = settings.AlarmRule[n];
        const QString key = AlarmKey(n, "TargetValue");
        const QVariantList context = SetpointContext(rule.Items, format);
        const std::optional<QList<quint16>> words = settings.AsRead.CameSince(
            key, rule.TargetValue, context, reportedWord(uint16_t(DornixBlocks::Alarm.start + 6 + 3 * n)));
        if (!words)
            continue;
        rule.TargetValue = DornixFormat::ParameterType(rule.Items) ? format.HeldParameterText(rule.Items, words->first())
                                                                    : UnnamedParameterText(words->first());
        settings.AsRead.Record(key, *words, rule.TargetValue, context);
        again = true;
    }
    return again;
}

DornixFormat RatiosOfModel(const DornixSettings& settings, const DornixFormat& format, double ctSecondary)
{
    DornixFormat ratios = format;
    bool primaryOk = false, secondaryOk = false, ctOk = false;
    const double primary = settings.PT1.trimmed().toDouble(&primaryOk);
    const double secondary = settings.PT2.trimmed().toDouble(&secondaryOk);
    const double ct = settings.CT1.trimmed().toDouble(&ctOk);
    // As the meter's block is decoded: the PT ratio of whole volts, the CT primary a whole number;
    // a PT secondary of 0 forms none, whatever the meter held before.
    const bool pt = primaryOk && secondaryOk;
    const bool ctKnown = ctOk && ctSecondary != 0;
    // A ratio the model leaves as it was is the meter's, known only where the meter reported it.
    if (pt)
        ratios.PtRatio = ReportedRatio(double(qint32(std::round(primary))), std::round(secondary));
    if (ctKnown)
        ratios.CtRatio = double(qint64(ct)) / ctSecondary;
    return ratios;
}

std::pair<std::optional<RatioState>, std::optional<RatioState>> RatioStatesOfModel(const DornixSettings& settings,
                                                                                  double ctSecondary)
{
    const auto number = [](const QString& text) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    };
    const std::optional<double> primary = number(settings.PT1);
    const std::optional<double> secondary = number(settings.PT2);
    const std::optional<double> ct = number(settings.CT1);
    return {WrittenRatioState(primary ? std::optional<double>(std::round(*primary)) : std::nullopt,
                              secondary ? std::optional<double>(std::round(*secondary)) : std::nullopt),
            ctSecondary != 0 ? WrittenRatioState(ct, ctSecondary) : std::nullopt};
}

RatiosNeeded AlarmRatiosNeeded(const DornixSettings& settings, const DornixFormat& format)
{
    RatiosNeeded needed;
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        const DornixAlarmRule& rule = settings.AlarmRule[n];
        const DornixParameterType* type = DornixFormat::ParameterType(rule.Items);
        if (type
            && !settings.AsRead.Held(AlarmKey(n, "TargetValue"), rule.TargetValue, SetpointContext(rule.Items, format)))
            needed.Add(type->conversion);
    }
    return needed;
}

DornixWrite BuildGeneralSettingsWrite(const DornixSettings& settings, const QString& password, bool plusModel,
                                      const QString& meterPassword)
{
    DornixWrite result;
    bool ok = false;
    const int address = settings.Address.trimmed().toInt(&ok);
    if (!ok || address < 1 || address > 247) {
        result.error = InvalidAddressMessage(QStringLiteral("Communication, Address"));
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

    // Each field as read while untouched (and, for a setpoint, while its type and the ratios are
    // those it was shown with).
    const auto put = [&settings](WordWriter& writer, const QString& key, const QVariant& value,
                                 const QVariantList& context, const std::function<QList<WireWord>()>& encode) {
        writer.put([&] { return WordsOf(settings.AsRead, key, value, context, encode); });
    };
    const auto choice = [](int value, const QString& caption) {
        return [value, caption] { return QList<WireWord>{EntryCheck::ChoiceWord(value, caption)}; };
    };
    WordWriter head;
    WordWriter tail;
    head.putRaw(enabled);
    put(head, QStringLiteral("AlarmDelay"), settings.AlarmDelay, {},
        choice(settings.AlarmDelay, QStringLiteral("Alarm Delay")));
    head.putRaw(toDO1);
    head.putRaw(toDO2);
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        const DornixAlarmRule& rule = settings.AlarmRule[n];
        WordWriter& writer = n < 4 ? head : tail;
        const QString row = QStringLiteral("Alarm rule %1, ").arg(n + 1);
        put(writer, AlarmKey(n, "Items"), rule.Items, {}, choice(rule.Items, row + QStringLiteral("Alarm Channel")));
        put(writer, AlarmKey(n, "Operator"), rule.Operator, {}, choice(rule.Operator, row + QStringLiteral("Setting")));
        put(writer, AlarmKey(n, "TargetValue"), rule.TargetValue, SetpointContext(rule.Items, format), [&] {
            const QString name = row + QStringLiteral("Setpoint");
            const DornixParameterType* type = DornixFormat::ParameterType(rule.Items);
            // A type the table lacks shows its setpoint as the register's number.
            if (!type)
                return QList<WireWord>{EntryCheck::UnnamedSetpointWord(rule.TargetValue, name)};
            bool ok = true;
            const qint32 setpoint = format.ParseParameter(rule.Items, rule.TargetValue, &ok);
            if (!ok)
                throw ConversionError(EntryCheck::NotANumberMessage(rule.TargetValue, name));
            const bool isSigned = DornixFormat::IsSignedConversion(type->conversion);
            // A quantity the parser has no conversion for goes as 0 whatever is typed.
            if (!format.ParsesParameter(rule.Items))
                return EntryCheck::Words(isSigned ? Type::Signed16 : Type::Unsigned16, setpoint, rule.TargetValue, name);
            // A value goes as the nearest word only where that lies within the precision typed,
            // judged as every series judges it: against the text that word shows and is filed as
            // (a frequency in hundredths, a power factor in thousandths: only as their steps);
            // further off it is refused naming that text, not sent as another value; a text the
            // meter or a file gave it goes as the nearest word, an end of the register as the kit
            // takes it.
            EntryCheck::StepRegister steps{
                isSigned, [&](qint64 word) { return format.HeldParameterText(rule.Items, quint16(word)); }};
            if (IsRatioScaledQuantity(type->conversion))
                steps.value = [&](qint64 word) {
                    return ScaledReading(type->conversion, int(quint16(word)), format.PtRatio, format.CtRatio);
                };
            return QList<WireWord>{EntryCheck::NearestWord(rule.TargetValue, setpoint, steps, name)};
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

QList<BlockWordField> DornixBlockWordFields()
{
    QList<BlockWordField> fields;
    for (const DornixGeneralField& field : DornixGeneralFields()) {
        // The password is never filed and the address is filed for the reader only.
        if (field.text == &S::Password || field.text == &S::Address)
            continue;
        if (field.word < 0)
            fields.append({QLatin1String(field.key), DornixBlocks::Demand.start, DornixBlocks::Demand.count, true});
        else
            fields.append({QLatin1String(field.key), DornixBlocks::General.start, DornixBlocks::General.count, true});
    }
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n)
        for (const AlarmRuleKey& k : kAlarmRuleKeys)
            fields.append({AlarmKey(n, k.suffix), DornixBlocks::Alarm.start, DornixBlocks::Alarm.count, true});
    fields.append({QStringLiteral("AlarmDelay"), DornixBlocks::Alarm.start, DornixBlocks::Alarm.count, true});
    return fields;
}

QVariant DornixFieldValue(const DornixSettings& settings, const QString& key)
{
    for (const DornixGeneralField& field : DornixGeneralFields())
        if (key == QLatin1String(field.key))
            return field.choice ? QVariant(settings.*field.choice) : QVariant(settings.*field.text);
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        const DornixAlarmRule& rule = settings.AlarmRule[n];
        for (const AlarmRuleKey& k : kAlarmRuleKeys)
            if (key == AlarmKey(n, k.suffix))
                return k.flag ? QVariant(rule.*k.flag) : k.choice ? QVariant(rule.*k.choice) : QVariant(rule.*k.text);
    }
    return key == QLatin1String("AlarmDelay") ? QVariant(settings.AlarmDelay) : QVariant();
}

void WriteDornixSection(IniFile& file, const DornixSettings& settings, const QStringList& notReported)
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
    FileBlank(file, kSection, notReported);
}

void ReadDornixSection(const IniFile& file, DornixSettings& settings)
{
    // A key the file lacks keeps the value the model holds, as does a field of the meter's blocks
    // filed blank while its block was not reported (no word gives it a blank). A setpoint is filed
    // blank from the meter's words too (of ratios not known): it gives nothing only with its rule's
    // parameter type filed blank, else it reads as before.
    static const QSet<QString> blockWordKeys = [] {
        QSet<QString> keys;
        for (const BlockWordField& field : DornixBlockWordFields())
            keys.insert(field.key);
        return keys;
    }();
    const auto holds = [&file](const QString& key, const QString& readWith = {}) {
        return SettingsFileHoldsKey(file, kSection, key)
               && !(blockWordKeys.contains(key) && FiledBlank(file, kSection, key)
                    && (readWith.isEmpty() || FiledBlank(file, kSection, readWith)));
    };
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
        // What the file gave the field is no edit of the user's: a number goes as its nearest word.
        settings.AsRead.NoteFiled(key, field.choice ? QVariant(settings.*field.choice) : QVariant(settings.*field.text));
    }
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        DornixAlarmRule& rule = settings.AlarmRule[n];
        for (const AlarmRuleKey& k : kAlarmRuleKeys) {
            const QString key = AlarmKey(n, k.suffix);
            if (!holds(key, k.text ? AlarmKey(n, "Items") : QString()))
                continue;
            if (k.flag)
                rule.*k.flag = file.readBool(kSection, key, false);
            else if (k.choice)
                rule.*k.choice = file.readInteger(kSection, key, 0);
            else
                rule.*k.text = ReadSettingsDecimal(file, kSection, key).value_or(rule.*k.text);
            settings.AsRead.NoteFiled(key, DornixFieldValue(settings, key));
        }
    }
    if (holds(QStringLiteral("AlarmDelay"))) {
        settings.AlarmDelay = file.readInteger(kSection, QStringLiteral("AlarmDelay"), 0);
        settings.AsRead.NoteFiled(QStringLiteral("AlarmDelay"), settings.AlarmDelay);
    }
}
