#include "device/SettingsWrite.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/DornixTNSettingsFile.h"
#include "series/dornix_n/DornixTNTOU.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_n/frmQN_SettingsPage.h"

#include "foundation/IniFile.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/ChannelAddresses.h"
#include "device/EntryCheck.h"
#include "device/FieldWords.h"
#include "device/UnreportedFields.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>
#include <optional>
#include <span>

// The general and digital I/O settings groups: their registers as rows that both the decoders
// and the writers walk, the decoders of their blocks and the writers SendGeneralSettings,
// SendGeneralSettingsShort and SendIOSettings.

namespace {

using F = TFormDornixTNForm;
using Fmt = DornixTNFormat;
using Words = QList<uint16_t>;

const QString kChannelTwoWarning = QStringLiteral(
    "Warning: If you are using the communication channel 2, it will lose the communication connection. Are you "
    "sure you want to continue?");
const QString kResetEnergy = QStringLiteral("Are you sure you want to reset energy?");

// How a register holds its field.
enum class Coding {
    Number,      // decimal text
    Code,        // integer (list position or code)
    Tenths32,    // two registers, high word first: text with one decimal of value / 10
    Tenths,      // text with one decimal of value / 10
    Zero,        // written 0, not decoded
    SealBits,    // bits 0..4: the five seal flags
    WiringCheck, // 10 enabled, anything else disabled
    PowerFactor, // signed thousandths, "%.3f"
    Thousandths, // shortest decimal text of value / 1000
    PulseWidth,  // milliseconds, the register counts 20 ms (from firmware "3.12" milliseconds)
    AlarmDelay,  // milliseconds, the register counts 300 ms
    Setpoint,    // by the parameter type held in the row's companion field
    DITypes,     // bits 0..3: DI1Type..DI4Type
    Plus1,       // written + 1, read - 1
};

struct Row {
    uint16_t reg;
    const char* key;
    Coding coding;
    const char* companion = nullptr;  // Setpoint: the parameter type's field
};

const char* const kSeals[] = {"SealsCommCh1", "SealsCommCh2", "SealsDeviceRunTime", "SealsDICounters",
                              "SealsClockandTOU"};

// Registers 0x0100..0x0113: the 13-, 19- and 20-register layouts below firmware "3.01".
const Row kOldGeneral[] = {
    {0x0100, "Password", Coding::Number},
    {0x0101, "Address", Coding::Number},
    {0x0102, "Baudrate", Coding::Number},
    {0x0103, "VoltageWiring", Coding::Code},
    {0x0104, "CurrentWiring", Coding::Code},
    {0x0105, "PT1", Coding::Tenths32},
    {0x0107, "PT2", Coding::Tenths},
    {0x0108, "CT1", Coding::Number},
    {0x0109, "CT2", Coding::Number},
    {0x010A, "PowerQCalculationMethod", Coding::Code},
    {0x010B, "BacklightTime", Coding::Number},
    {0x010C, "DemandWndInterval", Coding::Number},
    {0x010D, nullptr, Coding::Zero},
    {0x010E, nullptr, Coding::Zero},
    {0x010F, nullptr, Coding::Zero},
    {0x0110, nullptr, Coding::Zero},
    {0x0111, nullptr, Coding::Zero},
    {0x0112, "Parity", Coding::Code},
    {0x0113, "VARPF", Coding::Code},
};

// Blocks 0x1000 (45 registers) and 0x1080 (6) from firmware "3.01".
const Row kNewGeneral[] = {
    {0x1000, "Password", Coding::Number},
    {0x1001, "Address", Coding::Number},
    {0x1002, "Baudrate", Coding::Number},
    {0x1003, "Parity", Coding::Code},
    {0x1004, "VoltageWiring", Coding::Code},
    {0x1005, "CurrentWiring", Coding::Code},
    {0x1006, "PT1", Coding::Tenths32},
    {0x1008, "PT2", Coding::Tenths},
    {0x1009, "CT1", Coding::Number},
    {0x100A, "CT2", Coding::Number},
    {0x100B, "CT41", Coding::Number},
    {0x100C, "CT42", Coding::Number},
    {0x100D, "INValueType", Coding::Code},
    {0x100E, "PowerQCalculationMethod", Coding::Code},
    {0x100F, nullptr, Coding::SealBits},
    {0x1010, "IaDirection", Coding::Code},
    {0x1011, "IbDirection", Coding::Code},
    {0x1012, "IcDirection", Coding::Code},
    {0x1013, "EnergyReadingType", Coding::Code},
    {0x1014, "DemandType", Coding::Code},
    {0x1015, "DemandWndInterval", Coding::Number},
    {0x1016, "DemandSubCycle", Coding::Number},
    {0x1017, "VARPF", Coding::Code},
    {0x1025, "BacklightTime", Coding::Number},
    {0x1026, nullptr, Coding::Zero},
    {0x1027, "Address2", Coding::Number},
    {0x1028, "Baudrate2", Coding::Number},
    {0x1029, "Parity2", Coding::Code},
    {0x102A, "WiringCheckEnabled", Coding::WiringCheck},
    {0x102B, "WiringCheckLoadType", Coding::Code},  // the letter as the meter holds it
    {0x102C, "WiringCheckPF", Coding::PowerFactor},
    {0x1080, "RatedU", Coding::Number},
    {0x1081, "SAGLevel", Coding::Number},
    {0x1082, "VFailLevel", Coding::Number},
    {0x1083, "RatedI", Coding::Thousandths},
    {0x1084, "OverILevel", Coding::Number},
    {0x1085, "SAGHalfcycle", Coding::Number},
};

// Digital I/O below firmware "3.01": 0x03C0..0x03D1.
const Row kOldIO[] = {
    {0x03C0, "DO1Type", Coding::Code},
    {0x03C1, "DO2Type", Coding::Code},
    {0x03C2, "DOPulseConst", Coding::Number},
    {0x03C3, "DOPulseWidth", Coding::PulseWidth},
    {0x03C4, "DO1Output", Coding::Code},
    {0x03C5, "DO2Output", Coding::Code},
    {0x03C6, "DOAlarmDelay", Coding::AlarmDelay},
    {0x03C7, "DO1AlarmItems", Coding::Code},
    {0x03C8, "DO1AlarmOperator", Coding::Code},
    {0x03C9, "DO1AlarmSetpoint", Coding::Setpoint, "DO1AlarmItems"},
    {0x03CA, "DO2AlarmItems", Coding::Code},
    {0x03CB, "DO2AlarmOperator", Coding::Code},
    {0x03CC, "DO2AlarmSetpoint", Coding::Setpoint, "DO2AlarmItems"},
    {0x03CD, "Baudrate2", Coding::Number},
    {0x03CE, "Parity2", Coding::Code},
    {0x03CF, "AlarmBacklight", Coding::Code},
    {0x03D0, nullptr, Coding::DITypes},
    {0x03D1, "DIPulseConst", Coding::Number},
};

// Digital I/O from firmware "3.01": 0x1900..0x1912 (0x1902 is the counter reset command).
const Row kNewIO[] = {
    {0x1900, nullptr, Coding::DITypes},
    {0x1901, "DIPulseConst", Coding::Number},
    {0x1903, "DO1Type", Coding::Code},
    {0x1904, "DO2Type", Coding::Code},
    {0x1905, "DOPulseConst", Coding::Number},
    {0x1906, "DOPulseWidth", Coding::PulseWidth},
    {0x1907, "DO1Output", Coding::Code},
    {0x1908, "DO2Output", Coding::Code},
    {0x1909, "DOAlarmDelay", Coding::AlarmDelay},
    {0x190A, "DO1AlarmItems", Coding::Code},
    {0x190B, "DO1AlarmOperator", Coding::Code},
    {0x190C, "DO1AlarmSetpoint", Coding::Setpoint, "DO1AlarmItems"},
    {0x190D, "DO2AlarmItems", Coding::Code},
    {0x190E, "DO2AlarmOperator", Coding::Code},
    {0x190F, "DO2AlarmSetpoint", Coding::Setpoint, "DO2AlarmItems"},
    {0x1910, "AlarmBacklight", Coding::Code},
    {0x1912, "ROOutput", Coding::Plus1},
};

int Width(const Row& row) { return row.coding == Coding::Tenths32 ? 2 : 1; }
QString Key(const char* key) { return QLatin1String(key); }
QString DIType(int n) { return QStringLiteral("DI%1Type").arg(n); }

// The conversions of the rows with the meter's ratios and firmware as they are now.
struct Context {
    Fmt format;
    bool pulseWidthInMs = false;  // firmware "3.12" and later
    QString meterPassword;        // the password as read, which goes back as it is
    bool from301 = false;         // the register map, for the captions a refusal names
    bool from201 = true;          // the pulse constant counted per kWh, for its caption
    // The states of the PT, CT and neutral CT ratios a general write of the same send sets (none
    // where it sets none).
    F::WrittenRatios written;
    // The CT ratios are made by the current-input code of a hardware block refused as lacking.
    bool ctByDefault = false;
};

Context ContextOf(const F& form)
{
    return {form.Format(), form.FirmwareFrom("3.12"), form.MeterPassword, form.FirmwareFrom("3.01"),
            form.FirmwareFrom("2.01"), {}, form.InputCodeByDefault};
}

// What a refusal calls the field of key.
QString Caption(const QString& key, const Context& c) { return DornixTNFieldCaption(key, c.from301, c.from201); }

// What a row's decoding used besides its words: a setpoint's parameter and the ratios it was
// scaled by, the unit of a pulse width.
QVariantList RowContext(const Row& row, const TDornixTNSettings& s, const Context& c)
{
    switch (row.coding) {
    case Coding::Setpoint:
    {
        // A ratio not known enters as not known, so that two contexts without it compare equal; a
        // CT ratio made by the default of a refused hardware block as made by default, so that the
        // setpoint is made again from its word once the meter reports the block.
        const auto known = [](double ratio) { return RatioKnown(ratio) ? QVariant(ratio) : FieldWords::NotKnown(); };
        // (Below "3.01" no neutral CT ratio is made: it stays 1.)
        const auto ct = [&](double ratio, bool made) {
            return made && c.ctByDefault && RatioKnown(ratio) ? FieldWords::MadeByDefault(ratio) : known(ratio);
        };
        return {s.Integer(Key(row.companion)), known(c.format.PTRatio), ct(c.format.CTRatio, true),
                ct(c.format.NeutralCTRatio, c.from301)};
    }
    case Coding::PulseWidth: return {c.pulseWidthInMs};
    default: return {};
    }
}

// The fields that share one word, each its bit: the seal flags, the input types.
QStringList BitKeys(const Row& row)
{
    QStringList keys;
    if (row.coding == Coding::SealBits)
        for (const char* seal : kSeals)
            keys << Key(seal);
    if (row.coding == Coding::DITypes)
        for (int n = 1; n <= 4; ++n)
            keys << DIType(n);
    return keys;
}

QList<WireWord> EncodeValue(const Row& row, const TDornixTNSettings& s, const Context& c);

// The words of a row: those the meter sent while the field and its context are as decoded (a
// word of bits keeps the meter's bits outside the fields'), else its value encoded.
QList<WireWord> Encode(const Row& row, const TDornixTNSettings& s, const Context& c)
{
    if (const QStringList keys = BitKeys(row); !keys.isEmpty())
        return {WireWord::Bits(BitFieldsWord(s.Words, keys, EncodeValue(row, s, c).value(0).bits()))};
    if (!row.key || row.coding == Coding::Zero)
        return EncodeValue(row, s, c);
    const QString key = Key(row.key);
    return WordsOf(s.Words, key, s.Value(key), RowContext(row, s, c), [&] { return EncodeValue(row, s, c); });
}

// The words of a row's value as its register type holds them; a value the type cannot hold is refused.
QList<WireWord> EncodeValue(const Row& row, const TDornixTNSettings& s, const Context& c)
{
    using EntryCheck::RegisterType;
    using EntryCheck::Typed;
    using EntryCheck::Unsigned16;
    const QString key = row.key ? Key(row.key) : QString();
    const QString named = row.key ? Caption(key, c) : QString();
    const QString text = row.key && TDornixTNSettings::Field(key).kind == DornixTNFieldKind::Text ? s.Text(key) : QString();
    switch (row.coding) {
    case Coding::Number:
        if (key == QLatin1String("Password"))
            return {EntryCheck::PasswordWord(text, c.meterPassword, named)};
        return {Unsigned16(EntryCheck::WholeNumber(s.Text(key), named), text, named)};
    case Coding::Code: return {EntryCheck::ChoiceWord(s.Integer(key), named)};
    // Registers of fixed steps take only their steps: another number is refused naming the nearest.
    case Coding::Tenths32: return EntryCheck::StepWords(RegisterType::Unsigned32, text, 0.1, named, Typed::Plain);
    case Coding::Tenths: return EntryCheck::StepWords(RegisterType::Unsigned16, text, 0.1, named, Typed::Plain);
    case Coding::Zero: return {ProgramWord(0)};
    case Coding::SealBits: {
        int bits = 0;
        for (int i = 0; i < 5; ++i)
            bits |= s.Flag(Key(kSeals[i])) ? 1 << i : 0;
        return {ProgramWord(bits)};
    }
    case Coding::WiringCheck: return {ProgramWord(s.Flag(key) ? 10 : 0)};
    case Coding::PowerFactor: return EntryCheck::StepWords(RegisterType::Signed16, text, 0.001, named, Typed::Plain);
    case Coding::Thousandths: return EntryCheck::StepWords(RegisterType::Unsigned16, text, 0.001, named, Typed::Plain);
    case Coding::PulseWidth:
        // Below firmware 3.12 the register counts 20 ms steps, from it milliseconds.
        return EntryCheck::StepWords(RegisterType::Unsigned16, text, c.pulseWidthInMs ? 1 : 20, named, Typed::Plain);
    case Coding::AlarmDelay: return EntryCheck::StepWords(RegisterType::Unsigned16, text, 300, named, Typed::Plain);
    case Coding::Setpoint: {
        const QString channel = Caption(Key(row.companion), c);
        const int code = int(EntryCheck::Choice(s.Integer(Key(row.companion)), channel));
        // The setpoint is read in its channel's unit: a refusal names both.
        const QString setpoint = QStringLiteral("%1 (%2)").arg(named, channel.section(QStringLiteral(", "), -1));
        const qint64 value = EntryCheck::ForField(setpoint, [&] { return c.format.ParseParameter(code, text); });
        if (c.format.CodeQuantity(code) == DornixTNQuantity::None)
            return {Unsigned16(value, text, setpoint)};
        // A value of a named quantity goes as the nearest word only where that lies within the
        // precision typed (one of fixed steps, a frequency in hundredths, only as its steps);
        // further off it is refused naming the nearest, not sent as another value. A text the
        // meter or a file gave it goes as the nearest word, an end of the register as the kit takes it.
        EntryCheck::StepRegister steps{c.format.ParameterIsSigned(code),
                                       [&](qint64 word) { return c.format.HeldParameterText(code, int(word)); }};
        if (c.format.ParameterIsScaled(code))
            steps.value = [&](qint64 word) { return c.format.ParameterValue(code, int(word)); };
        return {EntryCheck::NearestWord(text, value, steps, setpoint)};
    }
    case Coding::DITypes: {
        int bits = 0;
        for (int n = 1; n <= 4; ++n)
            bits |= EntryCheck::Choice(s.Integer(DIType(n)), Caption(DIType(n), c)) != 0 ? 1 << (n - 1) : 0;
        return {ProgramWord(bits)};
    }
    case Coding::Plus1: return {EntryCheck::OffsetChoiceWord(s.Integer(key), 1, named)};
    }
    return {};
}

void Decode(const Row& row, TDornixTNSettings& s, const Context& c, const Words& w, int i)
{
    const QString key = row.key ? Key(row.key) : QString();
    const uint16_t word = w[i];
    switch (row.coding) {
    case Coding::Number: s.SetText(key, QString::number(word)); break;
    case Coding::Code: s.SetInteger(key, word); break;
    case Coding::Tenths32:  // "%.1f"
        s.SetText(key, Fmt::EnergyDigits(((quint32(word) << 16) | w[i + 1]) / 10.0));
        break;
    case Coding::Tenths: s.SetText(key, Fmt::EnergyDigits(word / 10.0)); break;
    case Coding::Zero: break;
    case Coding::SealBits:
        for (int b = 0; b < 5; ++b)
            s.SetFlag(Key(kSeals[b]), (word >> b) & 1);
        break;
    case Coding::WiringCheck: s.SetFlag(key, word == 10); break;
    case Coding::PowerFactor: s.SetText(key, Fmt::PowerFactorDigits(qint16(word) / 1000.0)); break;
    case Coding::Thousandths: s.SetText(key, DornixTNNumberText(word / 1000.0)); break;
    case Coding::PulseWidth: s.SetText(key, QString::number(c.pulseWidthInMs ? word : word * 20)); break;
    case Coding::AlarmDelay: s.SetText(key, Fmt::FormatAlarmDelay(word)); break;
    case Coding::Setpoint:
        // In steps of a ratio not known (not reported yet, or formed none) it shows blank; its word
        // goes back as the meter sent it, and it is decoded again once the ratio comes.
        s.SetText(key, c.format.HeldParameterText(s.Integer(Key(row.companion)), word));
        break;
    case Coding::DITypes:
        for (int n = 1; n <= 4; ++n)
            s.SetInteger(DIType(n), (word >> (n - 1)) & 1);
        break;
    case Coding::Plus1: s.SetInteger(key, word - 1); break;
    }
    // What the field was decoded from, for its write.
    if (const QStringList keys = BitKeys(row); !keys.isEmpty()) {
        for (qsizetype b = 0; b < keys.size(); ++b)
            s.Words.Record(keys[b], {word}, s.Value(keys[b]), {}, quint16(1u << b));
    } else if (row.key && row.coding != Coding::Zero) {
        s.Words.Record(key, w.mid(i, Width(row)), s.Value(key), RowContext(row, s, c));
    }
}

// The request data of registers start .. start + count - 1; every register has its row.
template <size_t N>
QString Data(const Row (&rows)[N], uint16_t start, int count, const TDornixTNSettings& s, const Context& c)
{
    QString data;
    for (const Row& row : rows)
        if (row.reg >= start && row.reg < start + count)
            data += WordsToQueryBytes(Encode(row, s, c));
    return data;
}

template <size_t N>
QString Write(const Row (&rows)[N], uint16_t start, int count, const TDornixTNSettings& s, const Context& c)
{
    return DornixTNWriteRequest(0x10, start, count, Data(rows, start, count, s, c));
}

// Decodes the rows of a reply that starts at start, but those of the keys skipped.
template <size_t N>
void DecodeRows(const Row (&rows)[N], uint16_t start, const Words& w, TDornixTNSettings& s, const Context& c,
                const QStringList& skipped = {})
{
    for (const Row& row : rows)
        if (row.reg >= start && row.reg + Width(row) <= start + w.size()
            && !(row.key && skipped.contains(Key(row.key))))
            Decode(row, s, c, w, row.reg - start);
}

bool IsMilliOrMilliampereInput(qint32 code) { return code == 100 || code == 333 || code == 200 || code == 668; }

// The ratio of primary / secondary. A primary or secondary of 0 forms no ratio: it is not known
// (not the one in force before, nor 1), so what it scales waits for one the meter reports; the
// settings still show the meter's value.
void Derive(double primary, double secondary, double& storedSecondary, double& ratio)
{
    storedSecondary = secondary;
    ratio = ReportedRatio(primary, secondary, false);
}

// The register value of a ratio field's text as the general writer sends it (a text the meter or a
// file gave it as its nearest step); nothing when it holds no number.
std::optional<qint64> RatioRegister(const TDornixTNSettings& s, const char* key, double scale)
{
    try {
        return EntryCheck::StepValue(s.Text(Key(key)), 1 / scale, 0, std::numeric_limits<quint32>::max(), Key(key),
                                     EntryCheck::Typed::Plain, s.Words.OriginOf(Key(key), s.Value(Key(key))));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// The ratio primary / secondary of two ratio fields as the meter takes them once written, as the
// decoder derives it from their registers (a secondary of 1 for a milli input), and its state: a
// primary or secondary of 0 forms none. Where either is no number the ratio stays as it is, and
// no state.
std::optional<RatioState> RatioOfModel(const TDornixTNSettings& s, const char* primary, const char* secondary,
                                       double scale, bool unitSecondary, double& ratio)
{
    const std::optional<qint64> p = RatioRegister(s, primary, scale);
    const std::optional<qint64> q = RatioRegister(s, secondary, scale);
    if (!p || !(q || unitSecondary))
        return std::nullopt;
    const double second = unitSecondary ? 1.0 : *q / scale;
    double stored = 0;
    Derive(*p / scale, second, stored, ratio);
    return WrittenRatioState(*p / scale, second, false);
}

// The conversions of the rows of a write: a setpoint is scaled with the PT and CT ratios the meter
// holds, or, where the same send queued the general write before it, with the ratios the model's
// PT and CT words set ("Import and Update" scales the file's setpoints with the file's ratios). A
// PT or CT typed but not sent (a general write refused, an export, an import without update)
// scales nothing: the meter keeps its own ratios. Which CT divisor counts is the meter's
// current-input code: while it has not reported it, the CT ratios the write sets are not known, and
// nothing converts by them (never by a default).
Context WriteContext(const F& form, const TDornixTNSettings& s)
{
    Context c = ContextOf(form);
    if (!form.SendingNewRatios)
        return c;
    // A ratio the model's words leave as it was is the meter's: known only when it reported it.
    c.written[0] = RatioOfModel(s, "PT1", "PT2", 10, false, c.format.PTRatio);
    const std::optional<int> code = form.ReportedInputCode();
    if (!code) {
        c.format.CTRatio = std::numeric_limits<double>::quiet_NaN();
        c.written[1] = RatioState::NotReported;
        if (form.FirmwareFrom("3.01")) {
            c.format.NeutralCTRatio = std::numeric_limits<double>::quiet_NaN();
            c.written[2] = RatioState::NotReported;
        }
        return c;
    }
    const bool unitCT = form.FirmwareFrom("2.01") && IsMilliOrMilliampereInput(*code);
    c.written[1] = RatioOfModel(s, "CT1", "CT2", 1, unitCT, c.format.CTRatio);
    if (form.FirmwareFrom("3.01"))
        c.written[2] = RatioOfModel(s, "CT41", "CT42", 1, unitCT, c.format.NeutralCTRatio);
    return c;
}

// Password as read: four digits; over the network the model keeps none, the meter's is kept.
void DecodePassword(F& form, uint16_t word)
{
    const QString password = QString::number(word).rightJustified(4, QLatin1Char('0'));
    form.MeterPassword = password;
    form.Settings.SetText(QStringLiteral("Password"), form.IsNetworkConnection() ? QString() : password);
    form.Settings.Words.Record(QStringLiteral("Password"), {word}, form.Settings.Text(QStringLiteral("Password")));
}

// The 0x0100 layout by firmware and model: 13, 19 or 20 registers; 0 from "3.01".
int OldGeneralCount(const F& form)
{
    if (form.FirmwareFrom("3.01"))
        return 0;
    if (form.FirmwareFrom("2.01") || form.ModelIndex == 2)
        return 20;
    return form.ModelIndex == 0 || form.ModelIndex == 1 ? 13 : 19;
}

// The alarm setpoints an I/O block brought before the ratios that scale them were known, decoded
// again now they are (those the user changed since keep their values).
void DecodeSetpointsAgain(F& form)
{
    const Context c = ContextOf(form);
    // The same setpoint fields in both register maps; the map the meter reported them in decides.
    for (const auto& rows : {std::span<const Row>(kOldIO), std::span<const Row>(kNewIO)}) {
        for (const Row& row : rows) {
            if (row.coding != Coding::Setpoint)
                continue;
            const QString key = Key(row.key);
            const std::optional<QList<quint16>> words = form.Settings.Words.CameSince(
                key, form.Settings.Value(key), RowContext(row, form.Settings, c), form.ReportedWord(row.reg));
            if (words)
                Decode(row, form.Settings, c, *words, 0);
        }
    }
}

void DecodeGeneral0100(F& form, const Words& w)
{
    const int layout = OldGeneralCount(form);
    if (layout == 0 || w.size() != layout)
        return;
    const int wiring = w[3];
    form.LineToLineWiring = layout == 13 ? wiring == 2 || wiring == 3 : wiring == 1 || wiring == 2;
    form.DeriveRatios(w, std::nullopt);
    DecodeRows(kOldGeneral, 0x0100, w, form.Settings, ContextOf(form),
               layout == 19 ? QStringList{QStringLiteral("DemandWndInterval")} : QStringList());
    DecodePassword(form, w[0]);
}

void DecodeGeneral1000(F& form, const Words& w)
{
    if (w.size() != 45)
        return;
    const int wiring = w[4];
    form.LineToLineWiring = wiring == 1 || wiring == 2;
    form.MeterAddress = w[1];
    form.MeterAddress2 = w[0x27];
    form.DeriveRatios(w, std::nullopt);
    DecodeRows(kNewGeneral, 0x1000, w, form.Settings, ContextOf(form));
    DecodePassword(form, w[0]);
}

void DecodeGeneral1080(F& form, const Words& w)
{
    if (w.size() == 6)
        DecodeRows(kNewGeneral, 0x1080, w, form.Settings, ContextOf(form));
}

// An input counted as pulses is logged as its counter under its name; a state input is not.
void UpdateDILogging(F& form)
{
    for (int n = 1; n <= F::PulseInputCount; ++n) {
        const bool counter = form.Settings.Integer(DIType(n)) != 0;
        if (n - 1 < form.PulseInputColumns.size())
            form.PulseInputColumns[n - 1].Name = counter ? form.Settings.Text(QStringLiteral("DI%1_Name").arg(n)) : QString();
        if (n - 1 < form.LogCounterIsCounter.size())
            form.LogCounterIsCounter[n - 1] = counter;
    }
}


void DecodeIO03C0(F& form, const Words& w)
{
    if (w.size() == 13 || w.size() == 14)
        DecodeRows(kOldIO, 0x03C0, w, form.Settings, ContextOf(form));
}

void DecodeIO03CD(F& form, const Words& w)
{
    if (w.size() == 3)
        DecodeRows(kOldIO, 0x03CD, w, form.Settings, ContextOf(form));
}

void DecodeIO03D0(F& form, const Words& w)
{
    if (w.size() != 2)
        return;
    DecodeRows(kOldIO, 0x03D0, w, form.Settings, ContextOf(form));
    UpdateDILogging(form);
}

void DecodeIO1900(F& form, const Words& w)
{
    if (w.size() != 17)
        return;
    DecodeRows(kNewIO, 0x1900, w, form.Settings, ContextOf(form));
    UpdateDILogging(form);
}

void DecodeIO1912(F& form, const Words& w)
{
    if (w.size() == 1)
        DecodeRows(kNewIO, 0x1912, w, form.Settings, ContextOf(form));
}

// An address field's number, refused naming the field's caption when it holds none.
qint32 AddressOf(const F& form, const TDornixTNSettings& s, const char* key)
{
    return EntryCheck::ForField(DornixTNFieldCaption(Key(key), form.FirmwareFrom("3.01")),
                                [&] { return Fmt::ParseInteger(s.Text(Key(key))); });
}

// The address the general writers send, refused outside 1..247 (the text holding no number
// throws ConversionError first).
bool AddressAccepted(const F& form, const TDornixTNSettings& s, qint32& address)
{
    address = AddressOf(form, s, "Address");
    if (F::IsValidAddress(address))
        return true;
    ReportInvalidAddress(form, DornixTNFieldCaption(Key("Address"), form.FirmwareFrom("3.01")));
    return false;
}

// The model as the general writers send it: over the network the meter's own password, which
// the model does not hold there.
TDornixTNSettings GeneralModel(const F& form)
{
    TDornixTNSettings s = form.Settings;
    if (form.IsNetworkConnection())
        s.SetText(QStringLiteral("Password"), form.MeterPassword);
    return s;
}

QStringList NewGeneralRequests(const F& form, const TDornixTNSettings& s)
{
    const Context c = ContextOf(form);
    QStringList requests{Write(kNewGeneral, 0x1000, 4, s, c), Write(kNewGeneral, 0x1004, 16, s, c),
                         Write(kNewGeneral, 0x1025, 1, s, c)};
    const int m = form.ModelIndex;
    if (m >= 0 && m <= 2)
        requests << Write(kNewGeneral, 0x1014, 4, s, c) << Write(kNewGeneral, 0x1026, 4, s, c)
                 << Write(kNewGeneral, 0x102A, 3, s, c);
    if (m == 1 || m == 2)
        requests << Write(kNewGeneral, 0x1080, 6, s, c);
    return requests << DornixTNReadRequest(0x1000, 0x2D) << DornixTNReadRequest(0x1080, 6);
}

}  // namespace

std::optional<int> TFormDornixTNForm::ReportedInputCode(const std::optional<QList<uint16_t>>& hardware) const
{
    // Below "2.01" the meters have no hardware block: their CT inputs have a secondary of their own.
    if (!hardware && !FirmwareFrom("2.01"))
        return 0;
    // A block refused as lacking counts as reported with its default (code 0, a 5 A input).
    const std::optional<QList<uint16_t>> words = hardware ? hardware : KnownWords(HardwareBlock(), HardwareBlockCount);
    if (!words || words->size() != HardwareBlockCount)
        return std::nullopt;
    return (*words)[HardwareBlockCount - 1];
}

void TFormDornixTNForm::DeriveRatios(const std::optional<QList<uint16_t>>& general,
                                     const std::optional<QList<uint16_t>>& hardware)
{
    const std::optional<int> code = ReportedInputCode(hardware);
    CurrentInputCode = code.value_or(0);
    InputCodeReported = code.has_value();
    // Neither the block that came now nor one the meter reported: the default of a refused one.
    InputCodeByDefault = code && FirmwareFrom("2.01") && !hardware && !ReportedWords(HardwareBlock(), HardwareBlockCount);
    const bool newMap = FirmwareFrom("3.01");
    const int layout = newMap ? GeneralBlockCount : OldGeneralCount(*this);
    const std::optional<QList<uint16_t>> w =
        general ? general : layout > 0 ? ReportedWords(newMap ? GeneralBlock : uint16_t(0x0100), layout) : std::nullopt;
    // Until the general block came no ratio is known.
    if (!w || w->size() != layout) {
        RatiosReported = false;
        return;
    }
    const double none = std::numeric_limits<double>::quiet_NaN();
    // A CT input of mV or mA has no CT secondary of its own: its divisors count as 1.
    const bool unitCT = IsMilliOrMilliampereInput(CurrentInputCode) && (newMap || (layout == 20 && FirmwareFrom("2.01")));
    const int at = newMap ? 6 : 5;  // PT1 (two words), PT2, CT1, CT2 and, from "3.01", CT41, CT42
    Derive(((quint32((*w)[at]) << 16) | (*w)[at + 1]) / 10.0, (*w)[at + 2] / 10.0, PTSecondary, PTRatio);
    Derive((*w)[at + 3], unitCT ? 1.0 : (*w)[at + 4], CTSecondary, CTRatio);
    if (newMap)
        Derive((*w)[at + 5], unitCT ? 1.0 : (*w)[at + 6], NeutralCTSecondary, NeutralCTRatio);
    // The CT ratios wait for the current input: which divisor counts is not known before it.
    if (!InputCodeReported) {
        CTRatio = none;
        if (newMap)
            NeutralCTRatio = none;
    }
    RatiosReported = true;
    DecodeSetpointsAgain(*this);
}

namespace {

// Each field of the general and digital I/O blocks with the register its word is read from (a
// field read in two layouts has a row in each).
const QList<BlockWordField>& BlockWordFields()
{
    static const QList<BlockWordField> fields = [] {
        QList<BlockWordField> t;
        const auto add = [&t](const auto& rows) {
            for (const Row& row : rows) {
                if (row.key)
                    t.append({Key(row.key), row.reg});
                else if (row.coding == Coding::DITypes)
                    for (int n = 1; n <= 4; ++n)
                        t.append({DIType(n), row.reg});
            }
        };
        add(kOldGeneral);
        add(kNewGeneral);
        add(kOldIO);
        add(kNewIO);
        return t;
    }();
    return fields;
}

// The fields of the meter's other blocks (net module, time-of-use, holidays), found from their
// decoders; passwords go to no file as words.
const DecodedFields& DecodedBlockFields()
{
    static const DecodedFields found = FindKeyedDecodedFields<F>(
        DornixTNBlocks(), [](const QString& key) { return DornixTNKeyIsSecret(key) || DornixTNKeyIsWrittenOnly(key); });
    return found;
}

// The fields of each block: the general and digital I/O fields by their registers, the others by
// the read of their block.
const QList<BlockWordField>& AllBlockFields()
{
    static const QList<BlockWordField> fields = [] {
        QList<BlockWordField> all = BlockWordFields();
        QSet<QString> byRegister;
        for (const BlockWordField& field : all)
            byRegister.insert(field.key);
        for (const BlockWordField& field : DecodedBlockFields().fields)
            if (!byRegister.contains(field.key))
                all.append(field);
        return all;
    }();
    return fields;
}

}  // namespace

bool DornixTNFieldOfBlockWords(const QString& key)
{
    static const QSet<QString> keys = [] {
        QSet<QString> all;
        for (const BlockWordField& field : BlockWordFields())
            all.insert(field.key);
        return all;
    }();
    return keys.contains(key) || DecodedBlockFields().NeverBlankFromTheMeter(key);
}

bool DornixTNTextMayBeBlankFromTheMeter(const QString& key) { return DecodedBlockFields().mayBeBlank.contains(key); }

bool DornixTNFiledBlankGivesNothing(const IniFile& file, const QString& section, const QString& key)
{
    const auto blank = [&](const QString& filed) { return file.readString(section, filed).trimmed().isEmpty(); };
    if (!DornixTNFieldOfBlockWords(key) || !blank(key))
        return false;
    for (const auto& rows : {std::span<const Row>(kOldIO), std::span<const Row>(kNewIO)})
        for (const Row& row : rows)
            if (row.coding == Coding::Setpoint && Key(row.key) == key)
                return blank(Key(row.companion));
    return true;
}

QStringList TFormDornixTNForm::SettingsFieldsNotReported() const
{
    return ::FieldsOfBlocksNotReported(*this, AllBlockFields(), Settings.Words,
                                       [this](const QString& key) { return HoldsTheWindowsDefault(Settings, key); });
}

QList<DornixTNBlock> DornixTNSettingsBlocks()
{
    QList<DornixTNBlock> blocks = {
        {0x0100, DecodeGeneral0100}, {0x1000, DecodeGeneral1000}, {0x1080, DecodeGeneral1080},
        {0x03C0, DecodeIO03C0},      {0x03CD, DecodeIO03CD},      {0x03D0, DecodeIO03D0},
        {0x1900, DecodeIO1900},      {0x1912, DecodeIO1912},
    };
    return blocks + DornixTNNetModuleBlocks();
}

void TFormDornixTNForm::SendGeneralSettings()
{
    // Over the network the meter's own password is written back: until it reported it, it is read
    // and the write waits for it.
    if (IsNetworkConnection() && !MeterPasswordFor(tr("General Settings")))
        return;
    qint32 address = 0;
    if (!AddressAccepted(*this, Settings, address))
        return;
    TDornixTNSettings s = GeneralModel(*this);
    QStringList requests;
    ChannelAddressChange change{.followChannel1 = true};
    qint32 address2 = 0;
    if (FirmwareFrom("3.01")) {
        // Whether the energies are reset is decided by the reading the meter it talks to holds.
        const std::optional<int> meterReading = ReportedEnergyReadingFor(tr("General Settings"));
        if (!meterReading)
            return;
        // Converted once before the question, so a text without a number asks nothing.
        s.SetInteger(QStringLiteral("EnergyReadingType"), *meterReading);
        NewGeneralRequests(*this, s);
        // The models with a second channel write its address too: the device follows the
        // channel it is reached through.
        if (ModelIndex >= 0 && ModelIndex <= 2) {
            address2 = AddressOf(*this, s, "Address2");
            change = ChannelAddressChangeOf(DeviceAddress, MeterAddress, MeterAddress2, address, address2);
            if (change.channel2Unclear && !Prompt().confirm(kChannelTwoWarning))
                return;
        }
        // After No the meter keeps its energy reading type; everything else is written.
        const int wanted = int(EntryCheck::Choice(Settings.Integer(QStringLiteral("EnergyReadingType")),
                                                  DornixTNFieldCaption(QStringLiteral("EnergyReadingType"), true)));
        // The read-back of the general block brings the reading the meter then holds.
        const bool resetEnergy = wanted != *meterReading && Prompt().confirm(kResetEnergy);
        s.SetInteger(QStringLiteral("EnergyReadingType"), resetEnergy ? wanted : *meterReading);
        requests = NewGeneralRequests(*this, s);
    } else {
        const int count = FirmwareFrom("2.01") || ModelIndex == 2 ? 20 : 13;
        requests << Write(kOldGeneral, 0x0100, count, s, ContextOf(*this)) << DornixTNReadRequest(0x0100, count);
    }
    QueueWrites(*this, requests);
    PendingAddress = change.Pending(DeviceAddress, address, address2);
    FollowsChannel2 = change.followChannel2;
}

void TFormDornixTNForm::SendGeneralSettingsShort()
{
    if (IsNetworkConnection() && !MeterPasswordFor(tr("General Settings")))
        return;
    qint32 address = 0;
    if (!AddressAccepted(*this, Settings, address))
        return;
    const TDornixTNSettings s = GeneralModel(*this);
    const Context c = ContextOf(*this);
    QueueWrites(*this, QStringList{Write(kOldGeneral, 0x0100, 12, s, c), Write(kOldGeneral, 0x0112, 1, s, c),
                                DornixTNReadRequest(0x0100, 19)});
    PendingAddress = uint8_t(address);
}

void TFormDornixTNForm::SendIOSettings()
{
    // The alarm setpoints go in steps of the ratios the meter holds when it takes them: those the
    // same send's general write sets, else the meter's own, read first when it has not reported them.
    const TDornixTNSettings& s = Settings;
    const Context c = WriteContext(*this, s);
    // A setpoint that goes back as the meter held it converts by nothing.
    QList<int> converted;
    for (const Row& row : kNewIO)
        if (row.coding == Coding::Setpoint
            && !s.Words.Held(Key(row.key), s.Value(Key(row.key)), RowContext(row, s, c)))
            converted << s.Integer(Key(row.companion));
    if (!RatiosReportedFor(tr("Digital I/O Settings"), converted, SendingNewRatios ? &c.format : nullptr, c.written))
        return;
    QStringList requests;
    if (FirmwareFrom("3.01")) {
        requests << Write(kNewIO, 0x1900, 2, s, c) << Write(kNewIO, 0x1903, 6, s, c) << Write(kNewIO, 0x1909, 8, s, c)
                 << DornixTNReadRequest(0x1900, 0x11);
        if (FirmwareFrom("3.12"))
            requests << Write(kNewIO, 0x1912, 1, s, c) << DornixTNReadRequest(0x1912, 1);
        QueueWrites(*this, requests);
        return;
    }
    if (FirmwareFrom("2.01") || ModelIndex == 2) {
        requests << Write(kOldIO, 0x03C0, 13, s, c) << Write(kOldIO, 0x03CD, 3, s, c) << Write(kOldIO, 0x03D0, 2, s, c)
                 << DornixTNReadRequest(0x03D0, 2) << DornixTNReadRequest(0x03C0, 13)
                 << DornixTNReadRequest(0x03CD, 3) << DornixTNReadRequest(0x0100, 0x14);
    } else {
        requests << Write(kOldIO, 0x03C0, 13, s, c) << Write(kOldIO, 0x03CD, 1, s, c)
                 << DornixTNReadRequest(0x03C0, 14);
    }
    QueueWrites(*this, requests);
    // The meter pauses after the write at 0x03CD as after an address change; the device keeps
    // the address it is reached at.
    PendingAddress = DeviceAddress;
}

QString TFormDornixTNForm::MeterPasswordRead() const
{
    const int oldLayout = OldGeneralCount(*this);
    return oldLayout == 0 ? ReadRequest(GeneralBlock, GeneralBlockCount) : ReadRequest(0x0100, uint16_t(oldLayout));
}
