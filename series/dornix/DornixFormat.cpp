/*
 * Turns raw register words of a classic meter into display text, and typed text back into register
 * values. A parameter type leads through the table to a conversion, which picks the scaling both
 * ways: FormatConversion passes it to RegisterText with the PT and CT ratios, and ParseParameter
 * switches on it to a Parse method. Those methods end in ParseEntry, which drops the unit, undoes
 * the scaling and saturates. The ratios must be set before a value they scale is converted; while
 * a needed one is unknown, formatting gives an empty text and parsing fails.
 */
#include "series/dornix/DornixFormat.h"

#include "foundation/glbMain.h"
#include "device/RegisterValueText.h"

#include <cmath>
#include <limits>

namespace {

using Q = MeterQuantity;

// The row index is the parameter type number that alarm rules hold, so the order of the rows is
// fixed: type 9 is "I A" and scales as a current. The array size is explicit, so a row left out
// would still compile, as a last entry with null texts.
const DornixParameterType kParameterTypes[DornixFormat::ParameterTypeCount] = {
    {"Frequency", " (Hz)", DornixConversion::Frequency},
    {"Volts AN", " (V)", DornixConversion::Voltage},
    {"Volts BN", " (V)", DornixConversion::Voltage},
    {"Volts CN", " (V)", DornixConversion::Voltage},
    {"Volts LN Average", " (V)", DornixConversion::Voltage},
    {"Volts AB", " (V)", DornixConversion::Voltage},
    {"Volts BC", " (V)", DornixConversion::Voltage},
    {"Volts CA", " (V)", DornixConversion::Voltage},
    {"Volts LL Average", " (V)", DornixConversion::Voltage},
    {"I A", " (A)", DornixConversion::Current},
    {"I B", " (A)", DornixConversion::Current},
    {"I C", " (A)", DornixConversion::Current},
    {"I Average", " (A)", DornixConversion::Current},
    {"I N", " (A)", DornixConversion::Current},
    {"Watt A", " (kW)", DornixConversion::ActivePower},
    {"Watt B", " (kW)", DornixConversion::ActivePower},
    {"Watt C", " (kW)", DornixConversion::ActivePower},
    {"Watt Total", " (kW)", DornixConversion::ActivePower},
    {"VAR A", " (kvar)", DornixConversion::ReactivePower},
    {"VAR B", " (kvar)", DornixConversion::ReactivePower},
    {"VAR C", " (kvar)", DornixConversion::ReactivePower},
    {"VAR Total", " (kvar)", DornixConversion::ReactivePower},
    {"VA A", " (kVA)", DornixConversion::ApparentPower},
    {"VA B", " (kVA)", DornixConversion::ApparentPower},
    {"VA C", " (kVA)", DornixConversion::ApparentPower},
    {"VA Total", " (kVA)", DornixConversion::ApparentPower},
    {"Pwr Factor A", "", DornixConversion::PowerFactor},
    {"Pwr Factor B", "", DornixConversion::PowerFactor},
    {"Pwr Factor C", "", DornixConversion::PowerFactor},
    {"Pwr Factor Total", "", DornixConversion::PowerFactor},
    {"Unbalance V", " (%)", DornixConversion::Percent},
    {"Unbalance I", " (%)", DornixConversion::Percent},
    {"Watt Demand", " (kW)", DornixConversion::ActivePower},
    {"VAR Demand", " (kvar)", DornixConversion::ReactivePower},
    {"VA Demand", " (kVA)", DornixConversion::ApparentPower},
};

// The limits are tested before the cast because converting a double outside the range of qint32 is
// undefined. Both limits are exact as doubles, so the comparisons lose nothing.
qint32 Saturate(double value)
{
    // NaN compares false with both limits and would otherwise reach the cast.
    if (std::isnan(value))
        return 0;
    // So 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
    if (rounded >= static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(rounded);
}

// The number an entry holds, its unit dropped, turned into a register value by convert.
template <typename Convert>
qint32 ParseEntry(const QString& text, bool* ok, Convert convert)
{
    double value = 0;
    bool valid = false;
    // A text without a number makes ParseFloatLoose throw; the exception ends here and the caller
    // sees only *ok false and 0.
    try {
        value = ParseFloatLoose(text);
        valid = std::isfinite(value);
    } catch (const ConversionError&) {
    }
    if (ok)
        *ok = valid;
    // The conversion runs only on a finite number, but a small ratio can still push its result
    // past 32 bits, hence the saturation.
    return valid ? Saturate(convert(value)) : 0;
}

// A text a ratio the meter has not reported would convert: no number.
qint32 NoRatioEntry(bool* ok)
{
    if (ok)
        *ok = false;
    return 0;
}

}  // namespace

const DornixParameterType* DornixFormat::ParameterType(int type)
{
    if (type < 0 || type >= ParameterTypeCount)
        return nullptr;
    return &kParameterTypes[type];
}

bool DornixFormat::IsSignedConversion(DornixConversion conversion) { return IsSignedQuantity(conversion); }

QString DornixFormat::CharCodeText(double value) { return CharacterOfCodeText(CharCodeDigits(value)); }

// The quantities without a ratio read the same on every meter.
QString DornixFormat::FormatPowerFactor(quint16 raw) { return RegisterText(Q::PowerFactor, raw, true); }
QString DornixFormat::FormatPowerFactorSetpoint(quint16 raw) { return RegisterText(Q::PowerFactor, raw, false); }
QString DornixFormat::FormatFrequency(quint16 raw) { return RegisterText(Q::Frequency, raw, true); }
QString DornixFormat::FormatFrequencySetpoint(quint16 raw) { return RegisterText(Q::Frequency, raw, false); }
QString DornixFormat::FormatPercent(quint16 raw) { return RegisterText(Q::Percent, raw, true); }
QString DornixFormat::FormatPercentSetpoint(quint16 raw) { return RegisterText(Q::Percent, raw, false); }
QString DornixFormat::FormatCharCode(quint16 raw) { return RegisterText(Q::CharCode, raw, true); }
QString DornixFormat::FormatPercent2(quint16 raw) { return RegisterText(Q::Percent2, raw, true); }
QString DornixFormat::FormatThousandths(quint16 raw) { return RegisterText(Q::Thousandths, raw, true); }
QString DornixFormat::FormatTenths(quint16 raw) { return RegisterText(Q::Tenths, raw, true); }

QString DornixFormat::FormatAngle(qint32 raw)
{
    return FiniteFixedText(raw / 10.0, 1) + QLatin1Char(' ') + DegreeSymbol();
}

QString DornixFormat::FormatTemperature(quint16 raw)
{
    // The cast brings back the sign: 0xFFF6 is -10 and reads -1.0, where the unsigned word would
    // read 6552.6.
    return FiniteFixedText(static_cast<qint16>(raw) / 10.0, 1) + QLatin1Char(' ') + DegreeCelsius();
}

QString DornixFormat::FormatConversion(DornixConversion conversion, quint16 raw, bool withUnit) const
{
    // The empty text keeps a reading without its ratio from showing as a wrong number;
    // FormatParameter and the logging decoder get it through this call.
    if (!ScalingRatiosKnown(conversion, PtRatio, CtRatio))
        return QString();
    return RegisterText(conversion, raw, withUnit, PtRatio, CtRatio);
}

QString DornixFormat::FormatParameterWithUnit(int type, quint16 raw) const
{
    const DornixParameterType* row = ParameterType(type);
    // A type outside the table has no conversion to apply, so its word goes to
    // UnnamedParameterText, while FormatParameter leaves such a type empty.
    return row ? FormatConversion(row->conversion, raw, true) : UnnamedParameterText(raw);
}

QString DornixFormat::FormatParameter(int type, quint16 raw) const
{
    const DornixParameterType* row = ParameterType(type);
    return row ? FormatConversion(row->conversion, raw, false) : QString();
}

QString DornixFormat::HeldParameterText(int type, quint16 raw) const
{
    const DornixParameterType* row = ParameterType(type);
    // Only a ratio can make the shown decimals too coarse to lead back to the same word, so the
    // other quantities, and those whose ratio is missing, keep the usual text.
    if (!row || !IsRatioScaledQuantity(row->conversion) || !ScalingRatiosKnown(row->conversion, PtRatio, CtRatio))
        return FormatParameter(type, raw);
    // Widened the way ParseParameter returns it, so the two compare equal: 0xFFFF is -1 for a
    // signed conversion and 65535 for an unsigned one.
    const qint32 word = IsSignedConversion(row->conversion) ? qint32(qint16(raw)) : qint32(raw);
    // A text is accepted only if it parses back to the word. With a CT ratio of 30, word 3334 is
    // 100.02 A; "100.0" parses to 3333 and is rejected, "100.02" gives 3334. Testing ok as well
    // matters for word 0, since a failed parse also returns 0.
    return HeldRegisterText(row->conversion, raw, PtRatio, CtRatio, [&](const QString& text) {
        bool ok = false;
        return ParseParameter(type, text, &ok) == word && ok;
    });
}

qint32 DornixFormat::ParseVoltage(const QString& text, bool* ok) const
{
    // An unknown ratio is not finite, so dividing by it would give NaN or 0 and end as a
    // valid-looking 0; the entry is refused instead.
    if (!RatioKnown(PtRatio))
        return NoRatioEntry(ok);
    // The register counts tenths of a volt before the PT ratio: 11000 V at a ratio of 100 gives
    // 1100.
    return ParseEntry(text, ok, [this](double v) { return v / PtRatio * 10; });
}

qint32 DornixFormat::ParseCurrent(const QString& text, bool* ok) const
{
    if (!RatioKnown(CtRatio))
        return NoRatioEntry(ok);
    // The register counts thousandths of an ampere before the CT ratio: 150 A at a ratio of 30
    // gives 5000.
    return ParseEntry(text, ok, [this](double v) { return v / CtRatio * 1000; });
}

qint32 DornixFormat::ParsePower(const QString& text, bool* ok) const
{
    if (!RatioKnown(PtRatio) || !RatioKnown(CtRatio))
        return NoRatioEntry(ok);
    // Power is scaled by both ratios, so either one missing refuses the entry: 600 kW at PT 100
    // and CT 30 gives 200.
    return ParseEntry(text, ok, [this](double v) { return v / PtRatio / CtRatio * 1000; });
}

qint32 DornixFormat::ParsePowerFactor(const QString& text, bool* ok)
{
    return ParseEntry(text, ok, [](double v) { return v * 1000; });
}

qint32 DornixFormat::ParseFrequency(const QString& text, bool* ok)
{
    return ParseEntry(text, ok, [](double v) { return v * 100; });
}

qint32 DornixFormat::ParsePercent(const QString& text, bool* ok)
{
    return ParseEntry(text, ok, [](double v) { return v * 10; });
}

qint32 DornixFormat::ParseTenths(const QString& text, bool* ok)
{
    return ParseEntry(text, ok, [](double v) { return v * 10; });
}

bool DornixFormat::ParsesParameter(int type)
{
    const DornixParameterType* row = ParameterType(type);
    if (!row)
        return false;
    // These cases must match the switch in ParseParameter. That one returns 0 with *ok true for a
    // conversion it lacks, so a caller can tell such a 0 from a typed zero only by asking here.
    switch (row->conversion) {
    case DornixConversion::Frequency:
    case DornixConversion::Voltage:
    case DornixConversion::Current:
    case DornixConversion::ActivePower:
    case DornixConversion::ReactivePower:
    case DornixConversion::ApparentPower:
    case DornixConversion::PowerFactor:
    case DornixConversion::Percent:
        return true;
    default:
        return false;
    }
}

qint32 DornixFormat::ParseParameter(int type, const QString& text, bool* ok) const
{
    // Set first because the early return and the default case leave ok alone; the Parse methods
    // overwrite it with their own result.
    if (ok)
        *ok = true;
    const DornixParameterType* row = ParameterType(type);
    if (!row || text.trimmed().isEmpty())
        return 0;
    switch (row->conversion) {
    case DornixConversion::Frequency:
        return ParseFrequency(text, ok);
    case DornixConversion::Voltage:
        return ParseVoltage(text, ok);
    case DornixConversion::Current:
        return ParseCurrent(text, ok);
    // Active, reactive and apparent power share one register scale, so one parser serves all
    // three.
    case DornixConversion::ActivePower:
    case DornixConversion::ReactivePower:
    case DornixConversion::ApparentPower:
        return ParsePower(text, ok);
    case DornixConversion::PowerFactor:
        return ParsePowerFactor(text, ok);
    case DornixConversion::Percent:
        return ParsePercent(text, ok);
    default:
        return 0;
    }
}
