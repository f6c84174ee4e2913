/*
 * Converts 16-bit register words to display text and entered text back to words. A table row for
 * each quantity holds sign, ratio powers, divisor, digit writer and unit, so both directions scale
 * by the same row. Numbered parameter types are a list built once; a number picks an entry, whose
 * quantity leads into the same table. Scaling reads the object's PTRatio and CTRatio, so these
 * must be set before scaled values are formatted or parsed. Dates, durations and values held in
 * register pairs bypass the table. Parsing reports bad input by throwing ConversionError.
 */
#include "series/dornix_z/DornixZFormat.h"

#include "foundation/glbMain.h"
#include "device/EntryCheck.h"
#include "device/RegisterValueText.h"

#include <QCoreApplication>
#include <QDate>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

using Digits = QString (*)(double);

// How one quantity goes between register and text: value = raw (signed or not) x PT^ptPower x
// CT^ctPower / divisor; the parse is the inverse.
struct QuantityRow {
    ZQuantity quantity;
    bool isSigned;
    int ptPower;
    int ctPower;
    double divisor;
    // Writes the number alone; the unit stays separate so that setpoint text can leave it out.
    Digits digits;
    // Carries its own leading space, and is empty for a quantity without a unit.
    const char* unit;
};

QString ThreeDecimals(double value) { return DornixZFormat::Fixed(value, 3); }
QString OneDecimal(double value) { return DornixZFormat::Fixed(value, 1); }

// Worked example for ActivePower with PT 10 and CT 20: raw -500 x 10 x 20 / 1000 gives -100 kW,
// and parsing -100 gives -100 / 200 x 1000 = -500 again.
const QuantityRow kQuantities[] = {
    {ZQuantity::Frequency, false, 0, 0, 100, &DornixZFormat::FrequencyDigits, " Hz"},
    {ZQuantity::Voltage, false, 1, 0, 10, &DornixZFormat::VoltageDigits, " V"},
    {ZQuantity::Current, false, 0, 1, 1000, &DornixZFormat::CurrentDigits, " A"},
    {ZQuantity::ActivePower, true, 1, 1, 1000, &DornixZFormat::PowerDigits, " kW"},
    {ZQuantity::ReactivePower, true, 1, 1, 1000, &DornixZFormat::PowerDigits, " kvar"},
    {ZQuantity::ApparentPower, false, 1, 1, 1000, &DornixZFormat::PowerDigits, " kVA"},
    {ZQuantity::PowerFactor, true, 0, 0, 1000, &DornixZFormat::PowerFactorDigits, ""},
    {ZQuantity::Percent, false, 0, 0, 10, &DornixZFormat::PercentDigits, " %"},
    {ZQuantity::CharCode, false, 0, 0, 1, &DornixZFormat::CharCodeDigits, ""},
    {ZQuantity::Percent2, false, 0, 0, 100, &DornixZFormat::Percent2Digits, " %"},
    {ZQuantity::Thousandths, false, 0, 0, 1000, &ThreeDecimals, ""},
    {ZQuantity::Tenths, false, 0, 0, 10, &OneDecimal, ""},
};

const QuantityRow& RowOf(ZQuantity quantity)
{
    for (const QuantityRow& row : kQuantities)
        if (row.quantity == quantity)
            return row;
    // A quantity without a row is treated as the first one, Frequency: unsigned, divided by 100.
    // Keep that in mind when adding a quantity or reordering the table.
    return kQuantities[0];
}

// A power of 0 makes pow return 1 whatever the ratio is, so a ratio that the quantity does not use
// cannot disturb its value.
double RatioFactor(const QuantityRow& row, double pt, double ct)
{
    return std::pow(pt, row.ptPower) * std::pow(ct, row.ctPower);
}

// The cast through qint16 restores the sign: 0xFFFF is -1 in a signed row and 65535 in an unsigned
// one.
double RawValue(const QuantityRow& row, quint16 raw) { return row.isSigned ? double(qint16(raw)) : double(raw); }

QString Tr(const char* text) { return QCoreApplication::translate("DornixZFormat", text); }

QString Ordinal(int n)
{
    const int lastTwo = n % 100;
    const char* suffix = "th";
    // 11, 12 and 13 keep "th" although they end in 1, 2 and 3; 21, 22 and 23 do not.
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(n) + QLatin1String(suffix);
}

// The position in this list is the parameter type number, so the order of the calls matters:
// Frequency is 0, Volts AN is 1, Load Type is 32 and the 2nd harmonic of V A is 41. Inserting or
// moving an entry renumbers everything after it.
QList<ZParameterType> BuildParameterTypes()
{
    QList<ZParameterType> t;
    const auto add = [&t](const QString& name, ZQuantity q) { t.append({name, q}); };
    const auto addAll = [&](std::initializer_list<const char*> names, ZQuantity q) {
        for (const char* name : names)
            add(Tr(name), q);
    };
    addAll({"Frequency"}, ZQuantity::Frequency);
    addAll({"Volts AN", "Volts BN", "Volts CN", "Volts LN Average", "Volts AB", "Volts BC", "Volts CA",
            "Volts LL Average"},
           ZQuantity::Voltage);
    addAll({"I A", "I B", "I C", "I Average", "I N"}, ZQuantity::Current);
    addAll({"Watt A", "Watt B", "Watt C", "Watt Total"}, ZQuantity::ActivePower);
    addAll({"VAR A", "VAR B", "VAR C", "VAR Total"}, ZQuantity::ReactivePower);
    addAll({"VA A", "VA B", "VA C", "VA Total"}, ZQuantity::ApparentPower);
    addAll({"Pwr Factor A", "Pwr Factor B", "Pwr Factor C", "Pwr Factor Total"}, ZQuantity::PowerFactor);
    addAll({"Unbalance V", "Unbalance I"}, ZQuantity::Percent);
    add(Tr("Load Type") + QStringLiteral(" (") + Tr("Integer") + QStringLiteral(")"), ZQuantity::CharCode);
    addAll({"THD Volts AN/AB", "THD Volts BN/CA", "THD Volts CN/BC", "THD Volts Average"}, ZQuantity::Percent2);
    addAll({"THD I A", "THD I B", "THD I C", "THD I Average"}, ZQuantity::Percent2);
    // Per phase: harmonics 2..31, odd and even THD, then crest factor and THFF (voltage) or the
    // K factor (current).
    const auto phaseBlock = [&](const QString& signal, bool voltage) {
        for (int h = 2; h <= 31; ++h)
            add(Ordinal(h) + Tr(" Harmonic ") + signal, ZQuantity::Percent2);
        add(Tr("Odd THD ") + signal, ZQuantity::Percent2);
        add(Tr("Even THD ") + signal, ZQuantity::Percent2);
        if (voltage) {
            add(Tr("Crest Factor ") + signal, ZQuantity::Thousandths);
            add(Tr("THFF ") + signal, ZQuantity::Percent2);
        } else {
            add(Tr("K Factor ") + signal, ZQuantity::Tenths);
        }
    };
    // A voltage phase adds 34 entries (30 harmonics, two THD, crest factor, THFF) and a current
    // phase 33, so the two loops take the list from 41 entries to 242.
    for (const char* phase : {"V A", "V B", "V C"})
        phaseBlock(QLatin1String(phase), true);
    for (const char* phase : {"I A", "I B", "I C"})
        phaseBlock(QLatin1String(phase), false);
    addAll({"Pred. Del. Watt Total", "Pred. Rec. Watt Total"}, ZQuantity::ActivePower);
    addAll({"Pred. Del. VAR Total", "Pred. Rec. VAR Total"}, ZQuantity::ReactivePower);
    addAll({"Pred. VA Total"}, ZQuantity::ApparentPower);
    return t;
}

} // namespace

// Rounds before checking the range, so 2147483647.4 still fits. The check must come before the
// cast, because converting an out-of-range double to an integer is undefined. NaN and infinity are
// rejected too; the text serves only for the error message.
qint32 DornixZFormat::RoundToInt32(double value, const QString& text)
{
    const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<qint32>::min() ||
        rounded > std::numeric_limits<qint32>::max())
        throw ConversionError(QStringLiteral("'%1' is out of range").arg(text.trimmed()));
    return qint32(rounded);
}

// The character of the code's low byte; a zero code has no character to show.
QString DornixZFormat::CharCodeText(double v)
{
    const QString digits = CharCodeDigits(v);
    if (digits.isEmpty())
        return digits;
    // Only the low byte counts: 0x0141 shows as A, and 0x0100 shows as nothing.
    const int code = int(std::llround(v)) & 0xFF;
    return code == 0 ? QString() : QString(QChar(code));
}

// --- register to text ---------------------------------------------------------------------

QString DornixZFormat::FormatQuantity(ZQuantity quantity, quint16 raw) const
{
    // A ratio not known leaves what it scales without text, whatever the other ratio.
    if (!ScalingRatiosKnown(quantity, PTRatio, CTRatio))
        return QString();
    const QuantityRow& row = RowOf(quantity);
    const double value = RawValue(row, raw) * RatioFactor(row, PTRatio, CTRatio) / row.divisor;
    if (quantity == ZQuantity::CharCode)
        return CharCodeText(value);
    return WithUnitText(row.digits(value), row.unit);
}

// Same scaling as FormatQuantity but without the unit, and a CharCode goes through its digit
// writer instead of becoming a character.
QString DornixZFormat::FormatQuantitySetpoint(ZQuantity quantity, quint16 raw) const
{
    if (!ScalingRatiosKnown(quantity, PTRatio, CTRatio))
        return QString();
    return RowOf(quantity).digits(QuantityValue(quantity, raw));
}

// Does not test whether the ratios are known; the formatting methods do that before they call it.
double DornixZFormat::QuantityValue(ZQuantity quantity, quint16 raw) const
{
    const QuantityRow& row = RowOf(quantity);
    return RawValue(row, raw) * RatioFactor(row, PTRatio, CTRatio) / row.divisor;
}

QString DornixZFormat::HeldQuantityText(ZQuantity quantity, quint16 raw, const QString& shown) const
{
    // Widened with the same sign rule that parsing follows, so the comparison below works: 0xFFFE
    // in a signed quantity is -2, which is what ParseQuantity returns for it.
    const qint32 value = QuantityIsSigned(quantity) ? qint32(qint16(raw)) : qint32(raw);
    return EntryCheck::TextOfWord(
        shown.isNull() ? FormatQuantitySetpoint(quantity, raw) : shown,
        [&](int decimals) { return Fixed(QuantityValue(quantity, raw), decimals); },
        [&](const QString& text) {
            try {
                return ParseQuantity(quantity, text) == value;
            } catch (const ConversionError&) {
                // Text that cannot be parsed counts as not standing for the held word, so the
                // exception stops here.
                return false;
            }
        });
}

QString DornixZFormat::FormatAngle(qint32 tenths) { return Fixed(tenths / 10.0, 1) + u' ' + DegreeSymbol(); }

QString DornixZFormat::FormatMeterDateTime(const QList<uint16_t>& words, qsizetype first)
{
    // Fewer than six words from this position on give a shorter list, which the next check turns
    // into empty text.
    const QList<uint16_t> w = words.mid(first, 6);
    if (w.size() < 6)
        return {};
    // A year below 100 counts from 2000, so 24 becomes 2024; larger values are taken as full
    // years.
    const int year = w[0] < 100 ? 2000 + w[0] : w[0];
    if (!QDate(year, w[1], w[2]).isValid())
        return {};
    return FormatDateTimeParts(year, w[1], w[2], w[3], w[4], w[5]);
}

QString DornixZFormat::FormatAlarmDelay(quint16 raw) { return QString::number(int(raw) * 10); }

QString DornixZFormat::FormatEligibilityRatio(quint16 high, quint16 low)
{
    // The pair counts ten-millionths of a percent: 987654321 gives 98.7654321 %, while exactly
    // 1000000000 is written without decimals.
    const qint32 raw = PairToInt32(high, low);
    if (raw == 1000000000)
        return QStringLiteral("100 %");
    return Fixed(raw / 10000000.0, 7) + QStringLiteral(" %");
}

QString DornixZFormat::FormatFloatPowerFactor(quint16 high, quint16 low) { return PowerFactorText(PairToSingle(high, low)); }
QString DornixZFormat::FormatFloatFrequency(quint16 high, quint16 low) { return FrequencyText(PairToSingle(high, low)); }
QString DornixZFormat::FormatFloatPercent(quint16 high, quint16 low)
{
    // The pair holds a fraction, so 0.5 becomes 50 percent.
    return PercentText(double(PairToSingle(high, low)) * 100);
}
QString DornixZFormat::FormatFloatCharCode(quint16 high, quint16 low) { return CharCodeText(PairToSingle(high, low)); }

// A duration that is not a finite count of milliseconds from zero up (a corrupted pair) has no
// time of day to show.
QString DornixZFormat::FormatDuration(quint16 high, quint16 low, bool dayCap)
{
    const double ms = PairToSingle(high, low);
    // The upper limit also keeps the cast to qint64 within range.
    if (!std::isfinite(ms) || ms < 0 || ms > 1e15)
        return QString();
    // Milliseconds are cut off, not rounded. 90061000 ms is 90061 s: 1 day and 3661 s, so the
    // clock part is 01:01:01.
    const qint64 seconds = qint64(ms) / 1000;
    const qint64 days = seconds / 86400;
    const qint64 rest = seconds % 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                              .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(rest % 60, 2, 10, QLatin1Char('0'));
    // With the cap, one day or more shows as 24:00:00; without it, the day count precedes the
    // clock, even when it is 0.
    if (dayCap)
        return days >= 1 ? QStringLiteral("24:00:00") : clock;
    return QString::number(days) + u' ' + Tr("Days") + u' ' + clock;
}

// --- text to register ---------------------------------------------------------------------

bool DornixZFormat::QuantityIsSigned(ZQuantity quantity) { return RowOf(quantity).isSigned; }

qint32 DornixZFormat::ParseQuantity(ZQuantity quantity, const QString& text) const
{
    const QuantityRow& row = RowOf(quantity);
    const double value = ParseFloatLoose(text);
    // Undoes the scaling. A ratio of zero makes the quotient infinite or NaN, which RoundToInt32
    // rejects with an exception.
    return RoundToInt32(value / RatioFactor(row, PTRatio, CTRatio) * row.divisor, text);
}

quint16 DornixZFormat::ParseQuantityWord(ZQuantity quantity, const QString& text) const
{
    const qint32 value = ParseQuantity(quantity, text);
    // The permitted range follows the sign of the quantity, so 40000 fits an unsigned word but not
    // a signed one.
    const bool fits = QuantityIsSigned(quantity) ? value >= -32768 && value <= 32767 : value >= 0 && value <= 0xFFFF;
    if (!fits)
        throw ConversionError(QStringLiteral("'%1' is out of range").arg(text.trimmed()));
    // A negative value keeps its two's complement bits: -2 becomes 0xFFFE, which RawValue reads
    // back as -2.
    return quint16(value);
}

WireWord DornixZFormat::QuantityWord(ZQuantity quantity, const QString& text, const QString& field) const
{
    return WireWord::Bits(EntryCheck::ForField(field, [&] { return ParseQuantityWord(quantity, text); }));
}

// --- parameter types ------------------------------------------------------------------------

const QList<ZParameterType>& DornixZFormat::ParameterTypes()
{
    // Built on the first call and then kept, so the translated names stay in the language active
    // at that moment.
    static const QList<ZParameterType> types = BuildParameterTypes();
    return types;
}

QString DornixZFormat::ParameterName(int type)
{
    // The bound is ParameterTypeCount, not the size of the list, so it must not exceed the number
    // of entries that BuildParameterTypes adds.
    return type >= 0 && type < ParameterTypeCount ? ParameterTypes()[type].Name : QString();
}

QString DornixZFormat::FormatParameterWithUnit(int type, quint16 raw) const
{
    if (type < 0 || type >= ParameterTypeCount)
        return UnnamedParameterText(raw);
    return FormatQuantity(ParameterTypes()[type].Quantity, raw);
}

QString DornixZFormat::FormatParameter(int type, quint16 raw) const
{
    if (type < 0 || type >= ParameterTypeCount)
        return QString();
    return FormatQuantitySetpoint(ParameterTypes()[type].Quantity, raw);
}

qint32 DornixZFormat::ParseParameter(int type, const QString& text) const
{
    // For an unknown type the text is not read at all, so even malformed input gives 0 instead of
    // an exception.
    if (type < 0 || type >= ParameterTypeCount)
        return 0;
    return ParseQuantity(ParameterTypes()[type].Quantity, text);
}

quint16 DornixZFormat::ParseParameterWord(int type, const QString& text) const
{
    if (type < 0 || type >= ParameterTypeCount)
        return 0;
    return ParseQuantityWord(ParameterTypes()[type].Quantity, text);
}

WireWord DornixZFormat::ParameterWord(int type, const QString& text, const QString& field) const
{
    return WireWord::Bits(EntryCheck::ForField(field, [&] { return ParseParameterWord(type, text); }));
}
