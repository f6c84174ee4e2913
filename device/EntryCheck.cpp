#include "device/EntryCheck.h"

#include "foundation/glbMain.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace EntryCheck {

namespace {

// The origin of the innermost OriginScope of this thread.
thread_local Origin t_origin = Origin::Edit;

}  // namespace

Origin CurrentOrigin() { return t_origin; }

OriginScope::OriginScope(Origin origin)
    : m_outer(t_origin)
{
    t_origin = origin;
}

OriginScope::~OriginScope() { t_origin = m_outer; }

QString NoChoiceMessage(const QString& field)
{
    return QStringLiteral("No value is chosen for %1").arg(field);
}

QString OutOfRangeMessage(const QString& text, const QString& field)
{
    return QStringLiteral("'%1' is out of range for %2").arg(text, field);
}

QString NotANumberMessage(const QString& text, const QString& field)
{
    return QStringLiteral("'%1' is not a valid number for %2").arg(text, field);
}

QString TooLongMessage(const QString& field, int capacity)
{
    return QStringLiteral("%1 takes at most %2 characters").arg(field).arg(capacity);
}

QString NotAnItemMessage(const QString& text, const QString& field)
{
    return QStringLiteral("'%1' is not an item of %2").arg(text, field);
}

void Item(const QString& text, const QStringList& items, const QString& field)
{
    if (!items.contains(text))
        throw ConversionError(NotAnItemMessage(text, field));
}

qint64 Choice(int value, const QString& field, qint64 max)
{
    if (value < 0)
        throw ConversionError(NoChoiceMessage(field));
    return Range(value, 0, max, field);
}

qint64 Range(qint64 value, qint64 min, qint64 max, const QString& text, const QString& field)
{
    if (value < min || value > max)
        throw ConversionError(OutOfRangeMessage(text, field));
    return value;
}

qint64 Range(qint64 value, qint64 min, qint64 max, const QString& field)
{
    return Range(value, min, max, QString::number(value), field);
}

qint64 Byte(qint64 value, const QString& field) { return Range(value, 0, 0xFF, field); }
qint64 Word(qint64 value, const QString& field) { return Range(value, 0, 0xFFFF, field); }

qint64 Int16(qint64 value, const QString& field)
{
    return Range(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), field);
}

qint64 DWord(qint64 value, const QString& field) { return Range(value, 0, 0xFFFFFFFFLL, field); }

qint64 Int32(qint64 value, const QString& field)
{
    return Range(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), field);
}

qint64 Integer(const QString& text, const QString& field)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw ConversionError(NotANumberMessage(text, field));
    return value;
}

qint64 IntegerBeforeUnit(const QString& text, const QString& field)
{
    const QString entry = text.trimmed();
    const qsizetype blank = entry.indexOf(u' ');
    bool ok = false;
    const qint64 value = (blank < 0 ? entry : entry.left(blank)).toLongLong(&ok, 10);
    if (!ok)
        throw ConversionError(NotANumberMessage(text, field));
    return value;
}

qint64 Integer(const QString& text, qint64 min, qint64 max, const QString& field)
{
    return Range(Integer(text, field), min, max, text, field);
}

QString NotLatin1Message(const QString& text, const QString& field)
{
    return QStringLiteral("'%1' holds a character %2 cannot store").arg(text, field);
}

QString Text(const QString& text, int capacity, const QString& field)
{
    if (text.size() > capacity)
        throw ConversionError(TooLongMessage(field, capacity));
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            throw ConversionError(NotLatin1Message(text, field));
    return text;
}

QString TextBytes(const QString& text, int registers, const QString& field)
{
    return TextToQueryBytes(Text(text, 2 * registers, field), registers);
}

WireByte UnsignedByte(qint64 value, const QString& text, const QString& field)
{
    return WireByte::Bits(quint8(Range(value, 0, 0xFF, text, field)));
}

WireWord Unsigned16(qint64 value, const QString& text, const QString& field)
{
    return WireWord::Bits(quint16(Range(value, 0, 0xFFFF, text, field)));
}

WireWord Signed16(qint64 value, const QString& text, const QString& field)
{
    const qint64 v = Range(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), text, field);
    return WireWord::Bits(quint16(qint16(v)));
}

namespace {

WirePair PairOf(quint32 bits)
{
    return {WireWord::Bits(quint16(bits >> 16)), WireWord::Bits(quint16(bits & 0xFFFF))};
}

}  // namespace

WirePair Unsigned32(qint64 value, const QString& text, const QString& field)
{
    return PairOf(quint32(Range(value, 0, 0xFFFFFFFFLL, text, field)));
}

WirePair Signed32(qint64 value, const QString& text, const QString& field)
{
    const qint64 v = Range(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), text, field);
    return PairOf(quint32(qint32(v)));
}

WirePair Single(double value, const QString& text, const QString& field)
{
    const float single = static_cast<float>(value);
    if (!std::isfinite(single))
        throw ConversionError(OutOfRangeMessage(text, field));
    return PairOf(std::bit_cast<quint32>(single));
}

WireByte UnsignedByte(qint64 value, const QString& field) { return UnsignedByte(value, QString::number(value), field); }
WireWord Unsigned16(qint64 value, const QString& field) { return Unsigned16(value, QString::number(value), field); }
WireWord Signed16(qint64 value, const QString& field) { return Signed16(value, QString::number(value), field); }
WirePair Unsigned32(qint64 value, const QString& field) { return Unsigned32(value, QString::number(value), field); }
WirePair Signed32(qint64 value, const QString& field) { return Signed32(value, QString::number(value), field); }

WireWord RangeWord(qint64 value, qint64 min, qint64 max, const QString& text, const QString& field)
{
    return Unsigned16(Range(value, min, max, text, field), text, field);
}

WireByte UnsignedByte(const QString& text, const QString& field) { return UnsignedByte(Integer(text, field), text, field); }
WireWord Unsigned16(const QString& text, const QString& field) { return Unsigned16(Integer(text, field), text, field); }
WireWord Signed16(const QString& text, const QString& field) { return Signed16(Integer(text, field), text, field); }
WirePair Unsigned32(const QString& text, const QString& field) { return Unsigned32(Integer(text, field), text, field); }
WirePair Signed32(const QString& text, const QString& field) { return Signed32(Integer(text, field), text, field); }

WireWord PasswordWord(const QString& text, const QString& meterPassword, const QString& field)
{
    const qint64 value = Integer(text, field);
    bool read = false;
    const qint64 held = meterPassword.trimmed().toLongLong(&read, 10);
    if (read && value == held)
        return Unsigned16(value, text, field);
    if (value < 0 || value > 9999)
        throw ConversionError(QStringLiteral("'%1' is out of range for %2: a password is 0000 to 9999").arg(text, field));
    return Unsigned16(value, text, field);
}

int RegisterCount(RegisterType type)
{
    return type == RegisterType::Unsigned32 || type == RegisterType::Signed32 ? 2 : 1;
}

QList<WireWord> Words(RegisterType type, qint64 value, const QString& text, const QString& field)
{
    switch (type) {
    case RegisterType::UnsignedByte:
        return {RangeWord(value, 0, 0xFF, text, field)};
    case RegisterType::Unsigned16:
        return {Unsigned16(value, text, field)};
    case RegisterType::Signed16:
        return {Signed16(value, text, field)};
    case RegisterType::Unsigned32:
        return Unsigned32(value, text, field).words();
    case RegisterType::Signed32:
        return Signed32(value, text, field).words();
    }
    return {};
}

QList<WireWord> StepWords(RegisterType type, const QString& text, double step, const QString& field, Typed typed,
                          Origin origin)
{
    qint64 min = 0;
    qint64 max = 0xFFFF;
    switch (type) {
    case RegisterType::UnsignedByte: max = 0xFF; break;
    case RegisterType::Unsigned16: break;
    case RegisterType::Signed16: min = -32768; max = 32767; break;
    case RegisterType::Unsigned32: max = std::numeric_limits<quint32>::max(); break;
    case RegisterType::Signed32:
        min = std::numeric_limits<qint32>::min();
        max = std::numeric_limits<qint32>::max();
        break;
    }
    return Words(type, StepValue(text, step, min, max, field, typed, origin), text.trimmed(), field);
}

qint32 UnnamedSetpoint(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return 0;
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

WireWord UnnamedSetpointWord(const QString& text, const QString& field)
{
    return Unsigned16(UnnamedSetpoint(text), text.trimmed(), field);
}

WireWord OffsetChoiceWord(int value, int offset, const QString& field)
{
    const qint64 word = qint64(value) + offset;
    if (word < 0)
        throw ConversionError(NoChoiceMessage(field));
    return Unsigned16(word, field);
}

WireWord ChoiceWord(int value, const QString& field, qint64 max)
{
    return WireWord::Bits(quint16(Choice(value, field, std::min<qint64>(max, 0xFFFF))));
}

double Decimal(const QString& text, const QString& field)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        throw ConversionError(NotANumberMessage(text, field));
    return value;
}

double DecimalWithUnit(const QString& text, const QString& field)
{
    try {
        const double value = ParseFloatLoose(text);
        if (std::isfinite(value))
            return value;
    } catch (const ConversionError&) {
    }
    throw ConversionError(NotANumberMessage(text, field));
}

qint64 IntegerWithUnit(const QString& text, const QString& field)
{
    try {
        return ParseIntLoose(text);
    } catch (const ConversionError&) {
        throw ConversionError(NotANumberMessage(text, field));
    }
}

QString NotWholeMessage(const QString& text, const QString& field)
{
    return QStringLiteral("'%1' is not a whole number for %2").arg(text, field);
}

QString NotHeldMessage(const QString& text, const QString& field, const QString& nearest)
{
    return QStringLiteral("'%1' is not a value the meter holds for %2: the nearest is %3").arg(text.trimmed(), field, nearest);
}

namespace {

// The number part of an entry as the loose parsers take it: trimmed, anything after the last digit cut.
QString TypedNumber(const QString& text)
{
    QString number = text.trimmed();
    while (!number.isEmpty() && !number.back().isDigit())
        number.chop(1);
    return number;
}

// Whether held lies within tolerance of the number typed, the tolerance being the part the typed
// text leaves open; none for a text of no number.
std::optional<bool> HeldWithin(const QString& text, double held, double tolerance)
{
    double typed = 0;
    try {
        typed = ParseFloatLoose(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
    // Binary fractions: "0.1" and a tenth computed from a word differ in their last bits.
    const double slack = 1e-9 * std::max(std::fabs(typed), std::fabs(held)) + 1e-12;
    return std::isfinite(held) && std::fabs(typed - held) <= tolerance + slack;
}

void CheckHeldWithin(const QString& text, double held, double tolerance, const QString& nearest, const QString& field)
{
    // A text of no number: the encoder has refused it already, or the field shows no number.
    if (const std::optional<bool> within = HeldWithin(text, held, tolerance); within && !*within)
        throw ConversionError(NotHeldMessage(text, field, nearest));
}

// How far the number of a text may lie past an end of its register's range: half a unit of the
// text's last digit, the precision it is written to.
double EndTolerance(const QString& text, double number, double end)
{
    // Binary fractions: an end computed from a word differs from a decimal text in its last bits.
    return 0.5 * TypedDigitUnit(text) + 1e-12 * std::max(std::fabs(number), std::fabs(end)) + 1e-12;
}

bool PastLow(const QString& text, double number, double low) { return number < low - EndTolerance(text, number, low); }
bool PastHigh(const QString& text, double number, double high) { return number > high + EndTolerance(text, number, high); }

}  // namespace

double TypedDigitUnit(const QString& text)
{
    const QString number = TypedNumber(text);
    const qsizetype e = std::max(number.indexOf(u'e'), number.indexOf(u'E'));
    const QString mantissa = e < 0 ? number : number.left(e);
    const qsizetype point = mantissa.indexOf(QLocale().decimalPoint());
    const qint64 decimals = point < 0 ? 0 : mantissa.size() - point - 1;
    // A number in exponent form is judged as the number written out: the exponent moves the point,
    // leaving the mantissa's decimals less the exponent, and none where it moves the point past the
    // last digit ("1e4" is "10000", whose last digit is the units; "6.5535e3" is "6553.5").
    // An exponent too long to read is no number a register holds; the range refuses it.
    const qint64 exponent = e < 0 ? 0 : std::clamp<qint64>(number.mid(e + 1).toLongLong(), -1000, 1000);
    return std::pow(10.0, -double(std::max<qint64>(0, decimals - exponent)));
}

void CheckNearHeld(const QString& text, double held, const QString& nearest, const QString& field, Origin origin)
{
    if (origin == Origin::Held)
        return;
    CheckHeldWithin(text, held, 0.5 * TypedDigitUnit(text), nearest, field);
}

void CheckNearHeldText(const QString& text, const QString& heldText, const QString& field, Origin origin)
{
    double held = 0;
    try {
        held = ParseFloatLoose(heldText);
    } catch (const ConversionError&) {
        return;  // a word of no number to show: nothing to judge against
    }
    CheckNearHeld(text, held, heldText, field, origin);
}

namespace {

// Whether the number of a text lies past an end of a register's range (end: the number of the end
// word) by more than the precision the text is written to. A text of no number is not (its field's
// parser has judged it), nor is any past an end of no number.
bool PastEnd(const QString& text, bool low, double end)
{
    double number = 0;
    try {
        number = ParseFloatLoose(text);
    } catch (const ConversionError&) {
        return false;
    }
    if (!std::isfinite(end))
        return false;
    return low ? PastLow(text, number, end) : PastHigh(text, number, end);
}

// The register value within [min, max] of a number whose nearest register value is nearest: that
// value inside the range. At or past an end it is the end, where the end is its nearest value (a
// held text) or lies within the precision it is written to; else the number is out of range
// (endValue: the number an end stands for).
qint64 WithinEnds(const QString& text, double nearest, qint64 min, qint64 max,
                  const std::function<double(qint64)>& endValue, const QString& field, Origin origin)
{
    if (!std::isfinite(nearest))
        throw ConversionError(OutOfRangeMessage(text.trimmed(), field));
    if (nearest > double(min) && nearest < double(max))
        return qint64(nearest);
    const qint64 end = nearest <= double(min) ? min : max;
    const bool pastTheEnd = nearest != double(end);
    if ((pastTheEnd || origin == Origin::Edit) && PastEnd(text, end == min, endValue(end)))
        throw ConversionError(OutOfRangeMessage(text.trimmed(), field));
    return end;
}

}  // namespace

WireWord NearestWord(const QString& text, qint64 rounded, const StepRegister& steps, const QString& field, Origin origin)
{
    const qint64 min = steps.isSigned ? -32768 : 0;
    const qint64 max = steps.isSigned ? 32767 : 0xFFFF;
    const auto endValue = [&](qint64 end) {
        if (steps.value)
            return steps.value(end);
        try {
            return ParseFloatLoose(steps.heldText(end));
        } catch (const ConversionError&) {
            return std::numeric_limits<double>::quiet_NaN();
        }
    };
    const qint64 value = WithinEnds(text, double(rounded), min, max, endValue, field, origin);
    // The nearest word lies within half a step of the number: a held text goes, an edit is judged
    // by the text of that word.
    CheckNearHeldText(text, steps.heldText(value), field, origin);
    return steps.isSigned ? Signed16(value, text.trimmed(), field) : Unsigned16(value, text.trimmed(), field);
}

bool NearHeld(const QString& text, double held)
{
    return HeldWithin(text, held, 0.5 * TypedDigitUnit(text)).value_or(false);
}

bool NearHeldText(const QString& text, const QString& heldText)
{
    try {
        return NearHeld(text, ParseFloatLoose(heldText));
    } catch (const ConversionError&) {
        return false;
    }
}

QString TextOfWord(const QString& shown, const std::function<QString(int)>& withDecimals,
                   const std::function<bool(const QString&)>& goesBack)
{
    if (goesBack(shown))
        return shown;
    const QString number = TypedNumber(shown);
    const qsizetype point = std::max(number.indexOf(u'.'), number.indexOf(QLocale().decimalPoint()));
    const int shownDecimals = point < 0 ? 0 : int(number.size() - point - 1);
    for (int decimals = shownDecimals + 1; decimals <= 6; ++decimals)
        if (const QString text = withDecimals(decimals); goesBack(text))
            return text;
    return shown;
}

namespace {

// The decimals a step's text shows: none for whole steps (20 ms), one for tenths, three for thousandths.
int StepDecimals(double step)
{
    int decimals = 0;
    for (double unit = 1; decimals < 6 && std::fabs(step / unit - std::nearbyint(step / unit)) > 1e-9; unit /= 10)
        ++decimals;
    return decimals;
}

// How many steps a number is: a step below 1 is taken as its inverse whole count (tenths as
// times 10), as 0.1 has no exact binary form.
double InSteps(double number, double step)
{
    if (step < 1) {
        const double perUnit = std::nearbyint(1 / step);
        if (std::fabs(perUnit * step - 1) < 1e-12)
            return number * perUnit;
    }
    return number / step;
}

}  // namespace

QString StepText(qint64 value, double step)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // The product's last bits fall far below the decimals shown.
    return locale.toString(double(value) * step, 'f', StepDecimals(step));
}

qint64 StepValue(const QString& text, double step, qint64 min, qint64 max, const QString& field, Typed typed,
                 Origin origin)
{
    const double number = typed == Typed::WithUnit ? DecimalWithUnit(text, field) : Decimal(text, field);
    const double steps = InSteps(number, step);
    // nearbyint: to nearest, a half to even ("15" ms of 10 ms steps: the nearest named is 20).
    const double nearest = std::nearbyint(steps);
    const qint64 value =
        WithinEnds(text, nearest, min, max, [&](qint64 end) { return double(end) * step; }, field, origin);
    // Binary fractions: 1.6 times 10 is 16 to its last bits, not a step apart. Between two steps an
    // edit is refused naming the nearest, a held text goes as it; a number past an end within the
    // precision it is written to goes as the end.
    const double slack = std::max(1e-9, std::fabs(steps) * 1e-13);
    if (double(value) == nearest && std::fabs(steps - nearest) > slack && origin == Origin::Edit)
        throw ConversionError(NotHeldMessage(text, field, StepText(value, step)));
    return value;
}

qint64 ScaledWithUnit(const QString& text, double factor, Rounding rounding, const QString& field)
{
    return ScaledValue(DecimalWithUnit(text, field) * factor, rounding, text, field);
}

qint64 WholeNumber(const QString& text, const QString& field)
{
    const double value = Decimal(text, field);
    if (value != std::trunc(value))
        throw ConversionError(NotWholeMessage(text, field));
    return ScaledValue(value, Rounding::TowardZero, text, field);
}

qint64 ScaledValue(double value, Rounding rounding, const QString& text, const QString& field)
{
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const double rounded = rounding == Rounding::Nearest ? std::nearbyint(value) : std::trunc(value);
    // Beyond 2^53 a double holds no exact integer, and no register holds such a value anyway.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 9.0e15)
        throw ConversionError(OutOfRangeMessage(text, field));
    return static_cast<qint64>(rounded);
}

qint64 Scaled(const QString& text, double factor, Rounding rounding, const QString& field)
{
    // A field of whole units holds no fraction: "12.5" is refused, not sent as 12 or 13.
    if (factor == 1)
        return WholeNumber(text, field);
    return ScaledValue(Decimal(text, field) * factor, rounding, text, field);
}

QDate Date(int year, int month, int day, const QString& text, const QString& field)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid date for %2").arg(text, field));
    return date;
}

QTime Time(int hour, int minute, int second, const QString& text, const QString& field)
{
    if (!QTime::isValid(hour, minute, second))
        throw ConversionError(QStringLiteral("'%1' is not a valid time for %2").arg(text, field));
    return QTime(hour, minute, second);
}

namespace {

int IpOctet(const QString& ip, int octet)
{
    const QString piece = ip.mid(4 * octet, 3);
    bool ok = false;
    const int value = piece.trimmed().toInt(&ok, 10);
    // The refusal quotes the address as typed, not the piece of it that holds no number.
    if (!ok || value < 0 || value > 255)
        throw ConversionError(QStringLiteral("'%1' is not a valid IP address").arg(TypedIpText(ip)));
    return value;
}

}  // namespace

quint16 IpTextHighWord(const QString& ip) { return quint16(IpOctet(ip, 0) * 256 + IpOctet(ip, 1)); }

quint16 IpTextLowWord(const QString& ip) { return quint16(IpOctet(ip, 2) * 256 + IpOctet(ip, 3)); }

QList<WireWord> IpTextWords(const QString& ip, const QString& field)
{
    int octets[4];
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        octets[k] = ip.mid(4 * k, 3).trimmed().toInt(&ok, 10);
        if (!ok || octets[k] < 0 || octets[k] > 255)
            throw ConversionError(
                QStringLiteral("'%1' is not a valid IP address for %2: four numbers of 0 to 255").arg(TypedIpText(ip), field));
    }
    return {WireWord::Bits(quint16(octets[0] * 256 + octets[1])), WireWord::Bits(quint16(octets[2] * 256 + octets[3]))};
}

QString TypedIpText(const QString& ip)
{
    QStringList octets = ip.split(u'.');
    for (QString& octet : octets)
        octet = octet.trimmed();
    return octets.join(u'.');
}

}  // namespace EntryCheck
