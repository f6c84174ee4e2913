#include "series/falko350/Falko350Settings.h"

#include "foundation/IniFile.h"
#include "foundation/SettingsFileValues.h"
#include "foundation/glbMain.h"
#include "device/EntryCheck.h"
#include "device/RegisterEntries.h"
#include "device/SeriesRequests.h"
#include "device/UnreportedFields.h"
#include "series/falko350/Falko350Format.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

using S = Falko350Settings;
using K = Falko350FieldKind;
using F = Falko350Format;

Falko350Field Text(const char* key, uint16_t reg, QString S::*field, K kind = K::Decimal)
{
    return {key, reg, kind, field, nullptr, nullptr, 0};
}

Falko350Field Choice(const char* key, uint16_t reg, int S::*field)
{
    return {key, reg, K::Choice, nullptr, field, nullptr, 0};
}

Falko350Field Single(const char* key, uint16_t reg, QString S::*field, K kind, int S::*selector)
{
    return {key, reg, kind, field, nullptr, selector, 0};
}

Falko350Field DIBit(const char* key, uint16_t reg, int S::*field, int bit)
{
    return {key, reg, K::DIBit, nullptr, field, nullptr, bit};
}

// The data-log keys of the "Falko 380" section, after its general fields.
enum class FileKind { Boolean, Text, Integer, Date, Time };
struct DataLogKey {
    const char* key;
    FileKind kind;
    bool S::*flag = nullptr;
    QString S::*text = nullptr;
    int S::*choice = nullptr;
    QDate S::*date = nullptr;
    QTime S::*time = nullptr;
};

const DataLogKey kDataLogKeys[] = {
    {"DataLogEnabled", FileKind::Boolean, &S::DataLogEnabled},
    {"LoggingDestSet", FileKind::Text, nullptr, &S::LoggingDestSet},
    {"LoggingMode", FileKind::Integer, nullptr, nullptr, &S::LoggingMode},
    {"LoggingInterval", FileKind::Text, nullptr, &S::LoggingInterval},
    {"LogStartTime.Date", FileKind::Date, nullptr, nullptr, nullptr, &S::LogStartDate},
    {"LogStartTime.Time", FileKind::Time, nullptr, nullptr, nullptr, nullptr, &S::LogStartTime},
    {"LogEndTime.Date", FileKind::Date, nullptr, nullptr, nullptr, &S::LogEndDate},
    {"LogEndTime.Time", FileKind::Time, nullptr, nullptr, nullptr, nullptr, &S::LogEndTime},
    {"LogScheduling.Time", FileKind::Time, nullptr, nullptr, nullptr, nullptr, &S::LogSchedulingTime},
};

// Texts of numbers with decimals, which the pages show in the user's form: setpoints and limits.
bool IsDecimalField(const Falko350Field& field)
{
    return field.kind == K::Setpoint || field.kind == K::AOLimit;
}

// Dates and times in the file are numbers: days since 1899-12-30, time as a fraction of a day.
const QDate kDayZero(1899, 12, 30);
constexpr double kDefaultDateNumber = 36526;  // 2000-01-01


// Day 0 is the date the meter never had (its zero bytes), filed as 0 by NumberOfDate: it comes
// back as no date, so the meter gets its zero bytes again. So does a number beyond any calendar.
QDate DateOfNumber(double number)
{
    const double days = std::floor(number);
    if (days == 0 || std::fabs(days) > 3.0e6)
        return QDate();
    return kDayZero.addDays(static_cast<qint64>(days));
}

double NumberOfDate(const QDate& date) { return date.isValid() ? double(kDayZero.daysTo(date)) : 0.0; }

QTime TimeOfNumber(double number)
{
    const double fraction = number - std::floor(number);
    const int seconds = static_cast<int>(std::lround(fraction * 86400.0)) % 86400;
    return QTime(0, 0).addSecs(seconds);
}

double NumberOfTime(const QTime& time) { return time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0; }

// The register words of one field through its type's encoder (throws ConversionError naming the
// field); a bit of a shared register comes as its mask.
struct EncodedField {
    QList<WireWord> words;
    qint64 bits = 0;
};

EncodedField EncodeField(const S& settings, const Falko350Field& field, const QString& password,
                         const QString& meterPassword)
{
    // Refusals name the field as its page shows it.
    const QString key = field.caption ? QLatin1String(field.caption) : QLatin1String(field.key);
    switch (field.kind) {
    case K::Password:
        // Four digits, as over the network, where the meter checks a 4-character entry; the
        // password the meter holds goes back as it is.
        return {{EntryCheck::PasswordWord(password, meterPassword, key)}};
    case K::Decimal:
        return {{EntryCheck::Unsigned16(settings.*field.text, key)}};
    case K::LooseDecimal:
    case K::DividerOutput: {
        // The number before the unit the page shows ("100 mV").
        const QString text = settings.*field.text;
        return {{EntryCheck::Unsigned16(EntryCheck::IntegerWithUnit(text, key), text.trimmed(), key)}};
    }
    case K::Choice:
        return {{EntryCheck::ChoiceWord(settings.*field.choice, key)}};
    case K::DIBit:
        return {{}, EntryCheck::Choice(settings.*field.choice, key, 1) << field.bit};
    case K::Setpoint:
    case K::AOLimit: {
        const QString text = settings.*field.text;
        const int quantity = settings.*field.selector;
        float value = 0;
        try {
            value = field.kind == K::Setpoint ? F::ParseAlarmSetpoint(quantity, text) : F::ParseAOLimit(quantity, text);
        } catch (const ConversionError&) {
            throw ConversionError(EntryCheck::NotANumberMessage(text, key));
        }
        return {EntryCheck::Single(value, text, key).words()};
    }
    }
    return {};
}

// The model's value of a field, as its record keeps it, and what its text was decoded with.
QVariant ValueOf(const S& settings, const Falko350Field& field)
{
    return field.text ? QVariant(settings.*field.text) : QVariant(settings.*field.choice);
}

// What a field's text was decoded under: the quantity it selects (a setpoint's, a limit's), or the
// divider output kind of a field in the divider's unit (as the option block gave it, or lacking).
QVariantList ContextOf(const S& settings, const Falko350Field& field, int dividerOutputKind)
{
    if (field.kind == K::DividerOutput)
        return {dividerOutputKind};
    return field.selector ? QVariantList{settings.*field.selector} : QVariantList{};
}

quint16 MaskOf(const Falko350Field& field)
{
    return field.kind == K::DIBit ? quint16(1u << field.bit) : quint16(0xFFFF);
}

// The bits of a shared register the fields take.
quint16 AllBitsOf(const QList<Falko350Field>& fields, uint16_t reg)
{
    quint16 mask = 0;
    for (const Falko350Field& field : fields)
        if (field.reg == reg)
            mask |= MaskOf(field);
    return mask;
}

// A field still holding what its words decoded to (in the quantity it was decoded in) goes back
// as those words; the password goes as the write gate has it.
EncodedField HeldOrEncoded(const S& settings, const Falko350Field& field, const QString& password,
                           const QString& meterPassword)
{
    const QString key = QLatin1String(field.key);
    // A text in the divider's unit was decoded under the kind its record holds; the text itself
    // says the unit, or the bare word where there was none to say.
    const QVariantList context = field.kind == K::DividerOutput ? settings.Record.Context(key)
                                                                : ContextOf(settings, field, DividerOutputUnknown);
    if (field.kind != K::Password)
        if (const auto held = settings.Record.Held(key, ValueOf(settings, field), context)) {
            if (field.kind == K::DIBit)
                return {{}, held->value(0) & MaskOf(field)};
            EncodedField result;
            for (quint16 word : *held)
                result.words << WireWord::Bits(word);
            return result;
        }
    return EncodeField(settings, field, password, meterPassword);
}

void DecodeFieldValue(S& settings, const Falko350Field& field, const QList<uint16_t>& words, int at,
                      int dividerOutputKind);

// The field's value from its words, which the record keeps with it.
void DecodeField(S& settings, const Falko350Field& field, const QList<uint16_t>& words, int at,
                 int dividerOutputKind)
{
    DecodeFieldValue(settings, field, words, at, dividerOutputKind);
    settings.Record.Record(QLatin1String(field.key), QList<quint16>(words.begin() + at, words.begin() + at + field.width()),
                           ValueOf(settings, field), ContextOf(settings, field, dividerOutputKind), MaskOf(field));
}

void DecodeFieldValue(S& settings, const Falko350Field& field, const QList<uint16_t>& words, int at,
                      int dividerOutputKind)
{
    const uint16_t w = words[at];
    switch (field.kind) {
    case K::Password:
        settings.*field.text = QString::number(w).rightJustified(4, QLatin1Char('0'));
        break;
    case K::Decimal:
    case K::LooseDecimal:
        settings.*field.text = QString::number(w);
        break;
    case K::DividerOutput:
        // Until the meter reported its kind, the value shows blank and converts nothing; it goes
        // back as the meter's word while untouched, and is decoded again when the kind comes. A
        // meter that lacks the option block gives no unit: the word shows as it is.
        if (dividerOutputKind == DividerOutputLacking)
            settings.*field.text = QString::number(w);
        else if (dividerOutputKind < 0)
            settings.*field.text = QString();
        else if (dividerOutputKind == 0)
            settings.*field.text = QStringLiteral("0");
        else if (dividerOutputKind == 1)
            settings.*field.text = QString::number(w) + QStringLiteral(" mV");
        else if (dividerOutputKind == 2 || dividerOutputKind == 3)
            settings.*field.text = QString::number(w) + QStringLiteral(" V");
        else
            settings.*field.text = QString::number(w) + QStringLiteral(" mA");
        break;
    case K::Choice:
        settings.*field.choice = w;
        break;
    case K::DIBit:
        settings.*field.choice = (w >> field.bit) & 1;
        break;
    case K::Setpoint:
        settings.*field.text = F::FormatAlarmSetpoint(settings.*field.selector, w, words[at + 1]);
        break;
    case K::AOLimit:
        settings.*field.text = F::FormatAOLimit(settings.*field.selector, w, words[at + 1]);
        break;
    }
}

QString WriteRequest(uint16_t first, int count, const QString& bytes)
{
    return DataWriteRequestText(0x10, first, count, bytes);
}

// One write of a group: the registers it covers.
struct GroupWrite {
    uint16_t first;
    int count;
};

int ValidAddress(const QString& text)
{
    bool ok = false;
    const int address = text.trimmed().toInt(&ok);
    return ok && address >= 1 && address <= 247 ? address : 0;
}

// The captions the general settings pages show for the fields (group box, row), which refusals name.
QList<Falko350Field> WithCaptions(QList<Falko350Field> fields, const QHash<QString, const char*>& captions)
{
    for (Falko350Field& field : fields)
        field.caption = captions.value(QLatin1String(field.key), field.key);
    return fields;
}

const QHash<QString, const char*>& SharedCaptions()
{
    static const QHash<QString, const char*> captions = {
        {"Password", "Security, Password"},
        {"Address", "Communication, Address"},
        {"Baudrate", "Communication, Baud Rate"},
        {"RO1Output", "RO1 Output Mode"},
        {"RO1MomentaryOnTime", "RO1 Output Mode, On Time"},
        {"RO2Output", "RO2 Output Mode"},
        {"RO2MomentaryOnTime", "RO2 Output Mode, On Time"},
    };
    return captions;
}

const QHash<QString, const char*>& Captions360()
{
    static const QHash<QString, const char*> captions = [] {
        QHash<QString, const char*> c = SharedCaptions();
        c.insert({
            {"Imax", "Current Divider, Input I-max"},
            {"Umax", "Current Divider, Output U-max"},
            {"VSensorInput", "Voltage Sensor, Input"},
            {"VSensorOutput", "Voltage Sensor, Output"},
            {"AOObject", "Raw Channel of AO, Channel"},
            {"HighLimit", "Raw Channel of AO, Hight Limit"},
            {"LowLimit", "Raw Channel of AO, Low Limit"},
            {"BacklightTime", "Other, Turn On the Backlight"},
            {"AlarmItems", "Alarm Limit, Alarm Channel"},
            {"AlarmOperator", "Alarm Limit, Setting"},
            {"AlarmSetpoint", "Alarm Limit, Setpoint"},
            {"AlarmDelay", "Alarm Limit, Delay (sec)"},
            {"AlarmOutput", "Alarm Limit, ==>>"},
        });
        return c;
    }();
    return captions;
}

const QHash<QString, const char*>& Captions380()
{
    static const QHash<QString, const char*> captions = [] {
        QHash<QString, const char*> c = SharedCaptions();
        c.insert({
            {"Parity", "Communication, Parity"},
            {"VMaxInput", "Voltage, Rated Input"},
            {"VSensorType", "Voltage, Sensor Type"},
            {"IMaxInput", "Current, Rated Input"},
            {"IDividerOutput", "Current, Divider Output"},
            {"ISensorType", "Current, Sensor Type"},
            {"RO1OutputObject", "RO1 Output Mode, Output"},
            {"RO1DOPulseWidth", "RO1 Output Mode, Pulse Width"},
            {"RO1DOPulseConst", "RO1 Output Mode, Pulse Constant"},
            {"RO2OutputObject", "RO2 Output Mode, Output"},
            {"RO2DOPulseWidth", "RO2 Output Mode, Pulse Width"},
            {"RO2DOPulseConst", "RO2 Output Mode, Pulse Constant"},
            {"RO1AlarmVar", "RO Alarm Limit, RO1"},
            {"RO1AlarmOperator", "RO Alarm Limit, RO1, Setting"},
            {"RO1AlarmSetpoint", "RO Alarm Limit, RO1, Setpoint"},
            {"RO1AlarmDelay", "RO Alarm Limit, RO1, Delay"},
            {"RO2AlarmVar", "RO Alarm Limit, RO2"},
            {"RO2AlarmOperator", "RO Alarm Limit, RO2, Setting"},
            {"RO2AlarmSetpoint", "RO Alarm Limit, RO2, Setpoint"},
            {"RO2AlarmDelay", "RO Alarm Limit, RO2, Delay"},
            {"DI1Type", "DI 1 Type"},
            {"DI2Type", "DI 2 Type"},
            {"AO1Channel", "Raw Channel of AO1, Channel"},
            {"AO1HLOpt", "Raw Channel of AO1, Hight Limit"},
            {"AO1HighLimit", "Raw Channel of AO1, Hight Limit (%)"},
            {"AO1LLOpt", "Raw Channel of AO1, Low Limit"},
            {"AO1LowLimit", "Raw Channel of AO1, Low Limit (%)"},
            {"AO2Channel", "Raw Channel of AO2, Channel"},
            {"AO2HLOpt", "Raw Channel of AO2, Hight Limit"},
            {"AO2HighLimit", "Raw Channel of AO2, Hight Limit (%)"},
            {"AO2LLOpt", "Raw Channel of AO2, Low Limit"},
            {"AO2LowLimit", "Raw Channel of AO2, Low Limit (%)"},
            {"BacklightTime", "Other, Backlight Adjustment"},
        });
        return c;
    }();
    return captions;
}

}  // namespace

const QList<Falko350Field>& Falko360Fields()
{
    static const QList<Falko350Field> fields = WithCaptions({
        Text("Password", 0x0100, &S::Password, K::Password),
        Text("Address", 0x0101, &S::Address),
        Text("Baudrate", 0x0102, &S::Baudrate),
        Text("Imax", 0x0103, &S::Imax),
        Text("Umax", 0x0104, &S::Umax, K::DividerOutput),
        Text("VSensorInput", 0x0117, &S::VSensorInput),
        Text("VSensorOutput", 0x0118, &S::VSensorOutput),
        Choice("RO1Output", 0x0105, &S::RO1Output),
        Text("RO1MomentaryOnTime", 0x0106, &S::RO1MomentaryOnTime),
        Choice("RO2Output", 0x0107, &S::RO2Output),
        Text("RO2MomentaryOnTime", 0x0108, &S::RO2MomentaryOnTime),
        Choice("AOObject", 0x0109, &S::AOObject),
        Single("HighLimit", 0x0113, &S::HighLimit, K::AOLimit, &S::AOObject),
        Single("LowLimit", 0x0111, &S::LowLimit, K::AOLimit, &S::AOObject),
        Text("BacklightTime", 0x010A, &S::BacklightTime),
        Choice("AlarmItems", 0x010B, &S::AlarmItems),
        Choice("AlarmOperator", 0x010C, &S::AlarmOperator),
        Single("AlarmSetpoint", 0x010F, &S::AlarmSetpoint, K::Setpoint, &S::AlarmItems),
        Text("AlarmDelay", 0x010D, &S::AlarmDelay),
        Choice("AlarmOutput", 0x010E, &S::AlarmOutput),
    }, Captions360());
    return fields;
}

const QList<Falko350Field>& Falko380Fields()
{
    static const QList<Falko350Field> fields = WithCaptions({
        Text("Password", 0x0100, &S::Password, K::Password),
        Text("Address", 0x0101, &S::Address),
        Text("Baudrate", 0x0102, &S::Baudrate),
        Choice("Parity", 0x0103, &S::Parity),
        Text("VMaxInput", 0x0107, &S::VMaxInput),
        Choice("VSensorType", 0x0108, &S::VSensorType),
        Text("IMaxInput", 0x0104, &S::IMaxInput),
        Text("IDividerOutput", 0x0105, &S::IDividerOutput),
        Choice("ISensorType", 0x0106, &S::ISensorType),
        Choice("RO1Output", 0x0113, &S::RO1Output),
        Text("RO1MomentaryOnTime", 0x0114, &S::RO1MomentaryOnTime),
        Choice("RO1OutputObject", 0x012A, &S::RO1OutputObject),
        Text("RO1DOPulseWidth", 0x012B, &S::RO1DOPulseWidth),
        Text("RO1DOPulseConst", 0x012C, &S::RO1DOPulseConst),
        Choice("RO2Output", 0x011A, &S::RO2Output),
        Text("RO2MomentaryOnTime", 0x011B, &S::RO2MomentaryOnTime),
        Choice("RO2OutputObject", 0x012D, &S::RO2OutputObject),
        Text("RO2DOPulseWidth", 0x012E, &S::RO2DOPulseWidth),
        Text("RO2DOPulseConst", 0x012F, &S::RO2DOPulseConst),
        Choice("RO1AlarmVar", 0x0115, &S::RO1AlarmVar),
        Choice("RO1AlarmOperator", 0x0116, &S::RO1AlarmOperator),
        Single("RO1AlarmSetpoint", 0x0118, &S::RO1AlarmSetpoint, K::Setpoint, &S::RO1AlarmVar),
        Text("RO1AlarmDelay", 0x0117, &S::RO1AlarmDelay),
        Choice("RO2AlarmVar", 0x011C, &S::RO2AlarmVar),
        Choice("RO2AlarmOperator", 0x011D, &S::RO2AlarmOperator),
        Single("RO2AlarmSetpoint", 0x011F, &S::RO2AlarmSetpoint, K::Setpoint, &S::RO2AlarmVar),
        Text("RO2AlarmDelay", 0x011E, &S::RO2AlarmDelay),
        DIBit("DI1Type", 0x0125, &S::DI1Type, 0),
        DIBit("DI2Type", 0x0125, &S::DI2Type, 1),
        Choice("AO1Channel", 0x0109, &S::AO1Channel),
        Choice("AO1HLOpt", 0x010C, &S::AO1HLOpt),
        Text("AO1HighLimit", 0x010D, &S::AO1HighLimit, K::LooseDecimal),
        Choice("AO1LLOpt", 0x010A, &S::AO1LLOpt),
        Text("AO1LowLimit", 0x010B, &S::AO1LowLimit, K::LooseDecimal),
        Choice("AO2Channel", 0x010E, &S::AO2Channel),
        Choice("AO2HLOpt", 0x0111, &S::AO2HLOpt),
        Text("AO2HighLimit", 0x0112, &S::AO2HighLimit, K::LooseDecimal),
        Choice("AO2LLOpt", 0x010F, &S::AO2LLOpt),
        Text("AO2LowLimit", 0x0110, &S::AO2LowLimit, K::LooseDecimal),
        Text("BacklightTime", 0x0121, &S::BacklightTime),
    }, Captions380());
    return fields;
}

const QList<Falko350Field>& FalkoGeneralFields(int modelIndex)
{
    return modelIndex == 0 ? Falko360Fields() : Falko380Fields();
}

void DecodeSettingsBlock(Falko350Settings& settings, const QList<Falko350Field>& fields, uint16_t start,
                         const QList<uint16_t>& words, int dividerOutputKind)
{
    // Choices first: the setpoints and limits are read in the quantity they select.
    for (bool choicesPass : {true, false}) {
        for (const Falko350Field& field : fields) {
            const bool isChoice = field.kind == K::Choice || field.kind == K::DIBit;
            const int at = field.reg - start;
            if (isChoice != choicesPass || field.reg < start || at + field.width() > words.size())
                continue;
            DecodeField(settings, field, words, at, dividerOutputKind);
        }
    }
}

std::optional<int> DecodedDividerKind(const Falko350Settings& settings, const QList<Falko350Field>& fields,
                                      QString Falko350Settings::*text)
{
    for (const Falko350Field& field : fields) {
        if (field.kind != K::DividerOutput || field.text != text)
            continue;
        const QVariantList context = settings.Record.Context(QLatin1String(field.key));
        if (context.size() == 1 && context[0].toInt() != DividerOutputUnknown)
            return context[0].toInt();
    }
    return std::nullopt;
}

bool DividerFieldsChanged(const Falko350Settings& settings, const QList<Falko350Field>& fields)
{
    return std::any_of(fields.begin(), fields.end(), [&settings](const Falko350Field& field) {
        const QString key = QLatin1String(field.key);
        return field.kind == K::DividerOutput
               && !settings.Record.Held(key, ValueOf(settings, field), settings.Record.Context(key));
    });
}

void DecodeDividerOutputAgain(Falko350Settings& settings, const QList<Falko350Field>& fields, int dividerOutputKind,
                               const std::function<std::optional<quint16>(uint16_t)>& reported)
{
    for (const Falko350Field& field : fields) {
        if (field.kind != K::DividerOutput)
            continue;
        if (const std::optional<QList<quint16>> words =
                settings.Record.ReadByCame(QLatin1String(field.key), ValueOf(settings, field), reported(field.reg)))
            DecodeField(settings, field, *words, 0, dividerOutputKind);
    }
}

namespace {

// The record of a data-log key: a stamp's date and time share one, as they share its words.
QString DataLogRecordKey(const QString& fileKey)
{
    if (fileKey.startsWith(QLatin1String("LogStartTime")))
        return QStringLiteral("LogStartTime");
    if (fileKey.startsWith(QLatin1String("LogEndTime")))
        return QStringLiteral("LogEndTime");
    return fileKey;
}

QVariant StartStamp(const S& settings) { return QVariantList{settings.LogStartDate, settings.LogStartTime}; }
QVariant EndStamp(const S& settings) { return QVariantList{settings.LogEndDate, settings.LogEndTime}; }

// A stamp's date (bytes year from 2000, month / day), none where they form no date; a time of day
// of an hour and minute, 00:00 where they form none (the page shows no second).
QDate StampDate(uint16_t yearMonth, uint16_t dayHour)
{
    const QDate date(2000 + (yearMonth >> 8), yearMonth & 0xFF, dayHour >> 8);
    return date.isValid() ? date : QDate();
}
QTime DayTime(int hour, int minute)
{
    const QTime time(hour, minute, 0);
    return time.isValid() ? time : QTime(0, 0);
}
// What a stamp's three words (date, hour / minute, second) and the daily time's word decode to.
QVariant StampOf(const QList<quint16>& w) { return QVariantList{StampDate(w[0], w[1]), DayTime(w[1] & 0xFF, w[2] >> 8)}; }
QVariant SchedulingOf(const QList<quint16>& w) { return DayTime(w[0] >> 8, w[0] & 0xFF); }

// The data-log fields whose words the settings file keeps beside their dates and times: the file's
// texts hold no second and no bytes of no date or time of day, the words hold the meter's.
struct FiledStamp {
    const char* record;
    const char* fileKey;
    qsizetype words;
    QVariant (*value)(const S&);
    QVariant (*decode)(const QList<quint16>&);
};
const FiledStamp kFiledStamps[] = {
    {"LogStartTime", "LogStartTime.Words", 3, &StartStamp, &StampOf},
    {"LogEndTime", "LogEndTime.Words", 3, &EndStamp, &StampOf},
    {"LogScheduling.Time", "LogScheduling.Words", 1, [](const S& s) { return QVariant(s.LogSchedulingTime); }, &SchedulingOf},
};

QString HeldText(const S& settings, const QString& key, const QVariant& value)
{
    QString text;
    if (const auto held = settings.Record.Held(key, value))
        for (quint16 word : *held)
            text += WordToQueryBytes(WireWord::Bits(word));
    return text;
}

}  // namespace

QString DecodeDataLogBlock(Falko350Settings& settings, const QList<uint16_t>& words)
{
    if (words.size() != Falko350Blocks::DataLogCount)
        return QString();
    auto high = [&](int i) { return words[i] >> 8; };
    auto low = [&](int i) { return words[i] & 0xFF; };
    settings.DataLogEnabled = words[0] != 0;
    settings.LoggingMode = words[1];
    settings.LoggingInterval = QString::number(words[2]);
    settings.LogStartDate = StampDate(words[3], words[4]);
    settings.LogStartTime = DayTime(low(4), high(5));
    settings.LogEndDate = StampDate(words[6], words[7]);
    settings.LogEndTime = DayTime(low(7), high(8));
    settings.LogSchedulingTime = DayTime(high(9), low(9));

    // Word 10 counts the registers listed after it (two an item); a register no item takes is
    // listed under its number, so the list holds every one.
    const int listed = std::clamp<int>(words[10], 0, 2 * Falko350Blocks::DataLogItemSlots);
    settings.LoggingDestSet = DataLogLabelsText(F::DataLogEntries(words.mid(11, listed)));
    // Each stamp's words, and the words past the list's count, go back as read while their fields
    // are as they were decoded.
    settings.Record.Record(QStringLiteral("DataLogEnabled"), words.mid(0, 1), settings.DataLogEnabled);
    settings.Record.Record(QStringLiteral("LoggingMode"), words.mid(1, 1), settings.LoggingMode);
    settings.Record.Record(QStringLiteral("LogStartTime"), words.mid(3, 3), StartStamp(settings));
    settings.Record.Record(QStringLiteral("LogEndTime"), words.mid(6, 3), EndStamp(settings));
    settings.Record.Record(QStringLiteral("LogScheduling.Time"), words.mid(9, 1), settings.LogSchedulingTime);
    settings.Record.Record(QStringLiteral("LoggingDestSet"), words.mid(10), settings.LoggingDestSet);

    QList<WireWord> read;
    for (const uint16_t w : words)
        read << WireWord::Bits(quint16(w));
    return WordsToQueryBytes(read);
}

QString EncodeSettingsRange(const Falko350Settings& settings, const QList<Falko350Field>& fields, uint16_t first,
                            int count, const QString& password, QString* error, const QString& meterPassword)
{
    QList<WireWord> words(count, ProgramWord(0));
    QList<qint64> bits(count, 0);
    try {
        for (const Falko350Field& field : fields) {
            const int at = field.reg - first;
            if (field.reg < first || at >= count)
                continue;
            const EncodedField encoded = HeldOrEncoded(settings, field, password, meterPassword);
            bits[at] |= encoded.bits;
            for (int i = 0; i < encoded.words.size() && at + i < count; ++i)
                words[at + i] = encoded.words[i];
        }
    } catch (const ConversionError& refusal) {
        if (error)
            *error = refusal.message();
        return QString();
    }
    // The input bits share their register; its bits no field takes stay as read.
    for (const Falko350Field& field : fields) {
        const int at = field.reg - first;
        if (field.kind == K::DIBit && field.reg >= first && at < count)
            words[at] = ProgramWord((settings.Record.Words(QLatin1String(field.key)).value(0, 0) & ~AllBitsOf(fields, field.reg)) | bits[at]);
    }
    return WordsToQueryBytes(words);
}

namespace {

// Every write of the group is built before anything is queued, so a refused field leaves no
// part of the group behind.
Falko350Write BuildGroup(const Falko350Settings& settings, const QList<Falko350Field>& fields, const QString& password,
                         const QString& meterPassword, const QList<GroupWrite>& writes,
                         const QList<int>& readBackAfter, const QList<GroupWrite>& readBacks)
{
    Falko350Write result;
    result.address = ValidAddress(settings.Address);
    if (!result.address) {
        result.error = InvalidAddressMessage(QStringLiteral("Communication, Address"));
        result.addressRefused = true;
        return result;
    }
    for (int i = 0; i < writes.size(); ++i) {
        QString error;
        const QString bytes =
            EncodeSettingsRange(settings, fields, writes[i].first, writes[i].count, password, &error, meterPassword);
        if (!error.isEmpty()) {
            result.requests.clear();
            result.error = error;
            return result;
        }
        result.requests << WriteRequest(writes[i].first, writes[i].count, bytes);
        const qsizetype readBack = readBackAfter.indexOf(i);
        if (readBack >= 0)
            result.requests << ReadRequestText(readBacks[readBack].first, readBacks[readBack].count);
    }
    return result;
}

bool FirmwareFrom(const QString& firmware, const char* version)
{
    return !(firmware < QLatin1String(version));
}

}  // namespace

Falko350Write BuildGeneralSettings360Write(const Falko350Settings& settings, const QString& password,
                                           const QString& meterPassword)
{
    return BuildGroup(settings, Falko360Fields(), password, meterPassword, {{0x0100, 17}, {0x0111, 4}, {0x0117, 2}}, {1, 2},
                      {{0x0100, Falko350Blocks::General360Count}, {0x0117, 2}});
}

Falko350Write BuildGeneralSettings380Write(const Falko350Settings& settings, const QString& password,
                                           const QString& firmware, const QString& meterPassword)
{
    QList<GroupWrite> writes = {{0x0100, 9}, {0x0109, 25}};
    QList<int> after = {1};
    QList<GroupWrite> readBacks = {{0x0100, Falko350Blocks::General380Count}};
    if (FirmwareFrom(firmware, "2.01")) {
        writes << GroupWrite{0x0125, 1};
        after << 2;
        readBacks << GroupWrite{0x0125, 1};
    }
    if (FirmwareFrom(firmware, "2.11")) {
        writes << GroupWrite{0x012A, 6};
        after << int(writes.size() - 1);
        readBacks << GroupWrite{0x012A, 6};
    }
    return BuildGroup(settings, Falko380Fields(), password, meterPassword, writes, after, readBacks);
}

QString BuildDataLogBlockText(const Falko350Settings& settings, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return QString();
    };
    WireWord mode;
    WireWord interval;
    QString start;
    QString end;
    try {
        mode = EntryCheck::ChoiceWord(settings.LoggingMode, QStringLiteral("Logging Mode, Mode"));
        interval = EntryCheck::Unsigned16(settings.LoggingInterval, QStringLiteral("Logging Mode, Interval"));
        // Each stamp goes back as read while it and the mode are unchanged: an edit of one moves none
        // of the other's bytes. Once the mode changed, both go as the page shows them (a date never
        // set as the 2000-01-01 its picker shows).
        const bool modeKept = !settings.Record.Has(QStringLiteral("LoggingMode"))
            || settings.Record.Held(QStringLiteral("LoggingMode"), settings.LoggingMode).has_value();
        if (modeKept)
            start = HeldText(settings, QStringLiteral("LogStartTime"), StartStamp(settings));
        if (start.isEmpty())
            start = F::DateTimeToQueryBytes(settings.LogStartDate, settings.LogStartTime, QStringLiteral("Logging Mode, Start Time"));
        if (modeKept)
            end = HeldText(settings, QStringLiteral("LogEndTime"), EndStamp(settings));
        if (end.isEmpty())
            end = F::DateTimeToQueryBytes(settings.LogEndDate, settings.LogEndTime, QStringLiteral("Logging Mode, End Time"));
    } catch (const ConversionError& refusal) {
        return fail(refusal.message());
    }

    const QString scheduling = HeldText(settings, QStringLiteral("LogScheduling.Time"), settings.LogSchedulingTime);
    const QString enabled = HeldText(settings, QStringLiteral("DataLogEnabled"), settings.DataLogEnabled);
    QString text = (enabled.isEmpty() ? WordToQueryBytes(ProgramWord(settings.DataLogEnabled ? 1 : 0)) : enabled)
                   + WordToQueryBytes(mode)
                   + WordToQueryBytes(interval) + start + end
                   + (scheduling.isEmpty() ? F::HourMinuteToQueryBytes(settings.LogSchedulingTime) : scheduling);
    // The meter's own list, untouched, goes back as read.
    if (const QString list = HeldText(settings, QStringLiteral("LoggingDestSet"), settings.LoggingDestSet); !list.isEmpty())
        return text + list;

    // Every other list goes whole or not at all: one the meter cannot take whole (an edited or
    // foreign file: a label of a register no item takes, more than its 13 items) is refused naming
    // what is wrong, never sent with entries left out. An item named again goes again, as the
    // meter holds such a list, taking two more of the 26 registers.
    constexpr int kListRegisters = 2 * Falko350Blocks::DataLogItemSlots;
    const QStringList labels = DataLogLabels(settings.LoggingDestSet);
    const RegisterListLimits limits{
        .logs = [](const QString& label) { return !F::DataLogRegisterName(F::DataLogItemRegister(label)).isEmpty(); },
        .registersOf = [](const QString& label) { return IsUnnamedEntry(label) ? 1 : F::DataLogItemSize(F::DataLogItemRegister(label)); },
        .mostRegisters = kListRegisters};
    if (const QString refusal = RegisterListRefusal(QStringLiteral("Data Log"), labels, limits); !refusal.isEmpty())
        return fail(refusal);
    // Catalogue items take their two registers; a register of no name goes as the meter listed it.
    QList<quint16> registers;
    for (const QString& label : labels) {
        if (IsUnnamedEntry(label)) {
            if (const std::optional<uint16_t> reg = RegisterOfEntry(label))
                registers << *reg;
            continue;
        }
        const quint16 reg = F::DataLogItemRegister(label);
        registers << reg << quint16(reg + 1);
    }
    text += WordToQueryBytes(ProgramWord(registers.size()));
    for (quint16 reg : registers)
        text += WordToQueryBytes(ProgramWord(reg));
    for (qsizetype i = registers.size(); i < kListRegisters; ++i)
        text += WordToQueryBytes(ProgramWord(F::EmptyItemSlot));
    return text;
}

QStringList DataLogLabels(const QString& loggingDestSet)
{
    QStringList labels;
    QString current;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < loggingDestSet.size(); ++i) {
        const QChar c = loggingDestSet[i];
        if (quoted) {
            if (c == u'"' && i + 1 < loggingDestSet.size() && loggingDestSet[i + 1] == u'"') {
                current += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = wasQuoted = true;
        } else if (c == u',') {
            labels << (wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty() || wasQuoted)
        labels << (wasQuoted ? current : current.trimmed());
    labels.removeAll(QString());
    return labels;
}

QString DataLogLabelsText(const QStringList& labels)
{
    QStringList quoted;
    for (const QString& label : labels) {
        QString text = label;
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        quoted << (label.contains(u' ') || label.contains(u',') || label.contains(u'"') ? u'"' + text + u'"' : text);
    }
    return quoted.join(u',');
}

QString FalkoSettingsSection(int modelIndex)
{
    return modelIndex == 0 ? QStringLiteral("KM734") : QStringLiteral("Falko 380");
}

QList<QPair<QString, QString>> FalkoSecretKeys()
{
    return {{FalkoSettingsSection(0), QStringLiteral("Password")}, {FalkoSettingsSection(1), QStringLiteral("Password")}};
}

QList<BlockWordField> FalkoBlockWordFields(int modelIndex)
{
    QList<BlockWordField> fields;
    for (const Falko350Field& field : FalkoGeneralFields(modelIndex))
        if (field.kind != K::Password && field.text != &S::Address)
            fields.append({QLatin1String(field.key), field.reg, field.width()});
    return fields;
}

QVariant DataLogValue(const S& settings, const DataLogKey& k)
{
    switch (k.kind) {
    case FileKind::Boolean: return settings.*k.flag;
    case FileKind::Text: return settings.*k.text;
    case FileKind::Integer: return settings.*k.choice;
    case FileKind::Date: return settings.*k.date;
    case FileKind::Time: return settings.*k.time;
    }
    return {};
}

// The data-log keys give nothing when the first of them, a flag no words leave blank, is filed
// blank: the block was not reported (its list may be empty from the meter).
const char* const kDataLogLeadKey = "DataLogEnabled";

QStringList FalkoFieldsNotReported(const TFormDeviceLogic& form, int modelIndex, const Falko350Settings& settings)
{
    static const Falko350Settings defaults;
    QList<BlockWordField> fields = FalkoBlockWordFields(modelIndex);
    if (modelIndex != 0)
        for (const DataLogKey& k : kDataLogKeys)
            fields.append({QLatin1String(k.key), Falko350Blocks::DataLog, Falko350Blocks::DataLogCount});
    return FieldsOfBlocksNotReported(form, fields, settings.Record, [&](const QString& key) {
        for (const Falko350Field& field : FalkoGeneralFields(modelIndex))
            if (key == QLatin1String(field.key))
                return ValueOf(settings, field) == ValueOf(defaults, field);
        for (const DataLogKey& k : kDataLogKeys)
            if (key == QLatin1String(k.key))
                return DataLogValue(settings, k) == DataLogValue(defaults, k);
        return false;
    });
}

void WriteFalkoSection(IniFile& file, int modelIndex, const Falko350Settings& settings, const QStringList& notReported)
{
    const QString section = FalkoSettingsSection(modelIndex);
    for (const Falko350Field& field : FalkoGeneralFields(modelIndex)) {
        const QString key = QLatin1String(field.key);
        if (field.kind == K::Password)
            file.writeString(section, key, QString());
        else if (field.choice)
            file.writeInteger(section, key, settings.*field.choice);
        else if (IsDecimalField(field))
            WriteSettingsDecimal(file, section, key, settings.*field.text);
        else
            file.writeString(section, key, settings.*field.text);
    }
    if (modelIndex == 0) {
        FileBlank(file, section, notReported);
        return;
    }
    for (const DataLogKey& k : kDataLogKeys) {
        const QString key = QLatin1String(k.key);
        switch (k.kind) {
        case FileKind::Boolean:
            file.writeBool(section, key, settings.*k.flag);
            break;
        case FileKind::Text:
            file.writeString(section, key, settings.*k.text);
            break;
        case FileKind::Integer:
            file.writeInteger(section, key, settings.*k.choice);
            break;
        case FileKind::Date:
            file.writeString(section, key, SettingsNumberText(NumberOfDate(settings.*k.date)));
            break;
        case FileKind::Time:
            file.writeString(section, key, SettingsNumberText(NumberOfTime(settings.*k.time)));
            break;
        }
    }
    // A stamp or daily time as the meter held it: its words beside its texts.
    for (const FiledStamp& stamp : kFiledStamps)
        WriteFiledWords(file, section, QLatin1String(stamp.fileKey), settings.Record, QLatin1String(stamp.record),
                        stamp.value(settings));
    FileBlank(file, section, notReported);
}

namespace {

// A field filed blank while its block was not reported gives nothing (no word gives one a blank).
// A setpoint or limit is filed blank from the meter's words too (a single of no number): it gives
// nothing only with the quantity it is read in filed blank as well.
bool FiledBlankWhileNotReported(const IniFile& file, const QString& section, int modelIndex, const Falko350Field& field)
{
    if (field.kind == K::Password || !FiledBlank(file, section, QLatin1String(field.key)))
        return false;
    if (!field.selector)
        return true;
    for (const Falko350Field& quantity : FalkoGeneralFields(modelIndex))
        if (quantity.choice == field.selector)
            return FiledBlank(file, section, QLatin1String(quantity.key));
    return false;
}

}  // namespace

QStringList ReadFalkoSection(const IniFile& file, int modelIndex, Falko350Settings& settings)
{
    SettingsFileReader reader(file);
    const QString section = FalkoSettingsSection(modelIndex);
    for (const Falko350Field& field : FalkoGeneralFields(modelIndex)) {
        const QString key = QLatin1String(field.key);
        if (field.text == &S::Address || !SettingsFileHoldsKey(file, section, key) || FiledBlankWhileNotReported(file, section, modelIndex, field))
            continue;
        // The file's value is encoded when sent, not taken for the words this meter sent; an input
        // bit keeps its record, which stands for the bits of its word no field takes.
        if (field.kind != K::DIBit)
            settings.Record.Forget(key);
        if (field.kind == K::Password) {
            const QString password = file.readString(section, key, QString());
            if (!password.isEmpty())
                settings.Password = password;
        } else if (field.choice) {
            settings.*field.choice = file.readInteger(section, key, 0);
        } else if (IsDecimalField(field)) {
            settings.*field.text = ReadSettingsDecimal(file, section, key).value_or(settings.*field.text);
        } else {
            settings.*field.text = file.readString(section, key, QString());
        }
        // A choice the file gave is no default the window holds (a text given blank is filed so).
        if (field.choice)
            settings.Record.NoteFiled(key, ValueOf(settings, field));
    }
    if (modelIndex == 0)
        return reader.UnreadableKeys();
    // A data-log key filed blank while the block was not reported gives nothing; the list, which
    // the meter may report empty, only with the enable flag filed blank beside it.
    const bool dataLogNotReported = FiledBlank(file, section, QLatin1String(kDataLogLeadKey));
    const auto givesNothing = [&](const DataLogKey& k) {
        return FiledBlank(file, section, QLatin1String(k.key)) && (k.text != &S::LoggingDestSet || dataLogNotReported);
    };
    for (const DataLogKey& k : kDataLogKeys) {
        const QString key = QLatin1String(k.key);
        if (!SettingsFileHoldsKey(file, section, key) || givesNothing(k))
            continue;
        settings.Record.Forget(DataLogRecordKey(key));
        switch (k.kind) {
        case FileKind::Boolean:
            settings.*k.flag = file.readBool(section, key, false);
            break;
        case FileKind::Text:
            settings.*k.text = file.readString(section, key, QString());
            break;
        case FileKind::Integer:
            settings.*k.choice = file.readInteger(section, key, 0);
            break;
        // A number that reads in no form leaves the field as it was; the reader notes the key.
        case FileKind::Date:
            if (const std::optional<double> number = reader.Number(section, key, kDefaultDateNumber))
                settings.*k.date = DateOfNumber(*number);
            break;
        case FileKind::Time:
            if (const std::optional<double> number = reader.Number(section, key, 0))
                settings.*k.time = TimeOfNumber(*number);
            break;
        }
        // A flag, choice, date or time the file gave is no default the window holds.
        if (k.kind != FileKind::Text)
            settings.Record.NoteFiled(key, DataLogValue(settings, k));
    }
    if (dataLogNotReported)
        return reader.UnreadableKeys();
    // The mode's number is its word: the file's mode is the one the stamps filed beside it were
    // held with, so they go back as those words until the mode is changed again.
    if (SettingsFileHoldsKey(file, section, QStringLiteral("LoggingMode"))
        && !FiledBlank(file, section, QStringLiteral("LoggingMode")) && settings.LoggingMode >= 0
        && settings.LoggingMode <= 0xFFFF)
        settings.Record.Record(QStringLiteral("LoggingMode"), {quint16(settings.LoggingMode)}, settings.LoggingMode);
    // A stamp or daily time whose texts are still what the meter's words filed beside them show
    // goes back as those words; a file without them (an older one) reads as before.
    for (const FiledStamp& stamp : kFiledStamps)
        if (SettingsFileHoldsKey(file, section, QLatin1String(stamp.fileKey)))
            RecordFiledWords(settings.Record, QLatin1String(stamp.record),
                             file.readString(section, QLatin1String(stamp.fileKey), QString()), stamp.words,
                             stamp.value(settings), stamp.decode);
    return reader.UnreadableKeys();
}
