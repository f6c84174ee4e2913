/*
 * Converts register values to text and typed text back to register values. One table row per
 * quantity holds the divisor, the sign, the ratios and the print functions; FormatQuantity applies
 * the row in one direction and ParseQuantity in the other. Parameter codes first go through a
 * range table, chosen by firmware, to find their quantity. The PT, CT and neutral-CT ratios are
 * state of the format object and must be known first: without them a scaled quantity prints as
 * empty text and parsing it throws ConversionError. Dates, times, bit patterns and radio pairs are
 * handled apart from the table.
 */
#include "series/dornix_n/DornixTNFormat.h"

#include "foundation/glbMain.h"
#include "device/DateTimeEntry.h"
#include "device/EntryCheck.h"
#include "device/RegisterValueText.h"
#include "device/SettingsControls.h"

#include <QAbstractButton>
#include <QLocale>
#include <QRadioButton>
#include <QStringList>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using Q = DornixTNQuantity;

// Takes the low 16 bits as two's complement: 65535 gives -1, and a value that is already -1 stays
// -1.
int Signed16(int value) { return static_cast<qint16>(value & 0xFFFF); }
int Hi(quint16 word) { return word >> 8; }
int Lo(quint16 word) { return word & 0xFF; }

// One row per quantity: how a register becomes its engineering value and how that prints.
struct QuantityRow {
    Q quantity;
    // Register counts per unit: with 10, a register of 2301 stands for 230.1.
    double divisor;
    // Set where the word is two's complement; otherwise the value is used as passed, without
    // masking.
    bool signedRegister;
    int ratio;  // bit 0 PT, bit 1 CT, bit 2 neutral CT
    // Prints the number alone, for setpoints that are edited and parsed again.
    QString (*digits)(double);
    // Prints the number with its unit, for readings.
    QString (*text)(double);
};

constexpr int kPT = 1, kCT = 2, kNeutral = 4;

// Angle has no row, because its two texts follow different rules; FormatQuantity and ParseQuantity
// treat it before they look here. A divisor changed here must also change in the parse functions
// that carry their own factor, such as ParseFrequency.
const QuantityRow kQuantities[] = {
    {Q::Frequency, 100, false, 0, DornixTNFormat::FrequencyDigits, DornixTNFormat::FrequencyText},
    {Q::Voltage, 10, false, kPT, DornixTNFormat::VoltageDigits, DornixTNFormat::VoltageText},
    {Q::Current, 1000, false, kCT, DornixTNFormat::CurrentDigits, DornixTNFormat::CurrentText},
    {Q::NeutralCurrent, 1000, false, kNeutral, DornixTNFormat::CurrentDigits, DornixTNFormat::CurrentText},
    {Q::ActivePower, 1000, true, kPT | kCT, DornixTNFormat::PowerDigits, DornixTNFormat::ActivePowerText},
    {Q::ReactivePower, 1000, true, kPT | kCT, DornixTNFormat::PowerDigits, DornixTNFormat::ReactivePowerText},
    {Q::ApparentPower, 1000, false, kPT | kCT, DornixTNFormat::PowerDigits, DornixTNFormat::ApparentPowerText},
    {Q::PowerFactor, 1000, true, 0, DornixTNFormat::PowerFactorDigits, DornixTNFormat::PowerFactorText},
    {Q::Percent, 10, false, 0, DornixTNFormat::PercentDigits, DornixTNFormat::PercentText},
    {Q::Percent2, 100, false, 0, DornixTNFormat::Percent2Digits, DornixTNFormat::Percent2Text},
};

// Null for Angle and None, so a caller has to test the result before using it.
const QuantityRow* RowOf(Q quantity)
{
    for (const QuantityRow& row : kQuantities)
        if (row.quantity == quantity)
            return &row;
    return nullptr;
}

// A register's value in its quantity's unit, scaled by the ratios that scale it.
double ScaledValue(const QuantityRow& row, int value, const DornixTNFormat& format)
{
    // The sign is settled before the division: a power factor word of 65036 is -500 and gives
    // -0.5, not 65.036. An active power word of 1500 with PT 10 and CT 20 gives 1.5 * 10 * 20 =
    // 300.
    double scaled = (row.signedRegister ? Signed16(value) : value) / row.divisor;
    if (row.ratio & kPT)
        scaled *= format.PTRatio;
    if (row.ratio & kCT)
        scaled *= format.CTRatio;
    if (row.ratio & kNeutral)
        scaled *= format.NeutralCTRatio;
    return scaled;
}

// Whether the ratios that scale the row are known (the kit's RatioKnown): each quantity asks only
// its own, a voltage the PT ratio, a phase current the CT ratio, the neutral current the
// neutral-CT ratio, a power the PT and CT ratios.
bool RowRatiosKnown(const QuantityRow& row, const DornixTNFormat& format)
{
    // A row without ratio bits passes every test, so frequency, power factor and percentages never
    // wait for a ratio.
    return (!(row.ratio & kPT) || RatioKnown(format.PTRatio)) && (!(row.ratio & kCT) || RatioKnown(format.CTRatio))
        && (!(row.ratio & kNeutral) || RatioKnown(format.NeutralCTRatio));
}

// Codes by range: {first, last, quantity}.
struct CodeRange {
    int first;
    // Inclusive; a single code has first equal to last.
    int last;
    Q quantity;
};

// Ranges are grouped by quantity rather than sorted, which is fine as long as they do not overlap.
// Together they cover codes 0-34.
const CodeRange kOldCodes[] = {
    {0, 0, Q::Frequency},      {1, 6, Q::Voltage},        {7, 10, Q::Current},        {28, 30, Q::Current},
    {11, 14, Q::ActivePower},  {26, 26, Q::ActivePower},  {15, 18, Q::ReactivePower}, {27, 27, Q::ReactivePower},
    {19, 19, Q::ApparentPower}, {31, 34, Q::ApparentPower}, {20, 23, Q::PowerFactor},  {24, 25, Q::Percent},
};

// Covers codes 1-51, and the numbers do not carry over from the older table: code 1 is a frequency
// here and a voltage there, code 20 an active power here and a power factor there.
const CodeRange kNewCodes[] = {
    {1, 1, Q::Frequency},       {2, 9, Q::Voltage},          {10, 12, Q::Current},       {15, 16, Q::Current},
    {38, 40, Q::Current},       {13, 14, Q::NeutralCurrent}, {41, 41, Q::NeutralCurrent}, {17, 20, Q::ActivePower},
    {35, 35, Q::ActivePower},   {21, 24, Q::ReactivePower},  {36, 36, Q::ReactivePower}, {25, 28, Q::ApparentPower},
    {37, 37, Q::ApparentPower}, {29, 32, Q::PowerFactor},    {33, 34, Q::Percent},       {42, 50, Q::Percent2},
    {51, 51, Q::Angle},
};

// Returns the first range that holds the code, or None. Taking the array by reference keeps its
// size, so both tables can be walked without a separate count.
template <size_t N>
Q Lookup(const CodeRange (&ranges)[N], int code)
{
    for (const CodeRange& range : ranges)
        if (code >= range.first && code <= range.last)
            return range.quantity;
    return Q::None;
}

[[noreturn]] void NotAnInteger(const QString& text)
{
    throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

}  // namespace

bool DornixTNFormat::FirmwareFrom(const char* version) const { return FirmwareAtLeast(FirmwareVersion, version); }

float DornixTNFormat::RegistersToSingle(quint16 high, quint16 low) { return RegisterPairSingle(high, low); }

QString DornixTNFormat::CharCodeText(double value)
{
    // Converting a NaN or an infinity to an integer is undefined, so those end here as empty text.
    if (!std::isfinite(value))
        return QString();
    // Only the low byte counts after rounding: 321 is 0x141, which leaves 0x41, the letter A.
    const int code = static_cast<int>(static_cast<qint64>(std::nearbyint(value)) & 0xFF);
    // A zero byte would end the text wherever it is shown.
    return code == 0 ? QString() : QString(QChar(char16_t(code)));
}

// The reading formatters, with units. The decoders' field tables point to many of them as
// WordFormatter, so their signature must stay QString(int) const. Logged values are read back from
// these texts, so a change to the decimals also changes what is logged.
QString DornixTNFormat::FormatVoltage(int value) const { return FormatQuantity(Q::Voltage, value, true); }
QString DornixTNFormat::FormatCurrent(int value) const { return FormatQuantity(Q::Current, value, true); }
QString DornixTNFormat::FormatNeutralCurrent(int value) const
{
    return FormatQuantity(Q::NeutralCurrent, value, true);
}
QString DornixTNFormat::FormatActivePower(int value) const { return FormatQuantity(Q::ActivePower, value, true); }
QString DornixTNFormat::FormatReactivePower(int value) const
{
    return FormatQuantity(Q::ReactivePower, value, true);
}
QString DornixTNFormat::FormatApparentPower(int value) const
{
    return FormatQuantity(Q::ApparentPower, value, true);
}
QString DornixTNFormat::FormatPowerFactor(int value) const { return FormatQuantity(Q::PowerFactor, value, true); }
QString DornixTNFormat::FormatFrequency(int value) const { return FormatQuantity(Q::Frequency, value, true); }
QString DornixTNFormat::FormatPercent(int value) const { return FormatQuantity(Q::Percent, value, true); }
QString DornixTNFormat::FormatPercent2(int value) const { return FormatQuantity(Q::Percent2, value, true); }
QString DornixTNFormat::FormatCharCode(int value) const { return CharCodeText(value); }
// Has no table row and no ratio: the value is divided as passed, without a sign conversion, and
// 1234 prints as 1.234 in the regional format.
QString DornixTNFormat::FormatThousandths(int value) const { return RegionalFixedText(value / 1000.0, 3); }
QString DornixTNFormat::FormatTenths(int value) const { return RegionalFixedText(value / 10.0, 1); }
// Takes tenths of a degree that already carry their sign. DecodePhaseAngles converts its words to
// qint16 first; a raw word of 65526 would print as 6552.6 instead of -1.0.
QString DornixTNFormat::FormatAngle(int value) const
{
    return RegionalFixedText(value / 10.0, 1) + QLatin1Char(' ') + DegreeSymbol();
}

// The energy kind makes no difference: fine counters are signed on every firmware, the others from
// "3.01" on.
bool DornixTNFormat::CounterIsSigned(MeterEnergy, bool fine) const { return fine || FirmwareFrom("3.01"); }

// The powers come in W and show in kW, the percentages as fractions; the digits are those of
// the register readings.
QString DornixTNFormat::FloatReadingText(MeterQuantity quantity, double value)
{
    if (quantity == MeterQuantity::CharCode)
        return CharCodeText(value);
    // A float of 1500 is handed on as 1.5 here; a Percent of 0.125 goes on as 12.5 below.
    if (IsPowerQuantity(quantity))
        return QuantityText(quantity, value * (1.0 / 1000), true);
    return QuantityText(quantity, quantity == MeterQuantity::Percent ? value * 100.0 : value, true);
}

// The setpoint formatters print digits without a unit, so that the matching parse function can
// take the text back. They too give empty text while a needed ratio is unknown.
QString DornixTNFormat::FormatVoltageSetpoint(int value) const { return FormatQuantity(Q::Voltage, value, false); }
QString DornixTNFormat::FormatCurrentSetpoint(int value) const { return FormatQuantity(Q::Current, value, false); }
QString DornixTNFormat::FormatNeutralCurrentSetpoint(int value) const
{
    return FormatQuantity(Q::NeutralCurrent, value, false);
}
QString DornixTNFormat::FormatActivePowerSetpoint(int value) const
{
    return FormatQuantity(Q::ActivePower, value, false);
}
QString DornixTNFormat::FormatReactivePowerSetpoint(int value) const
{
    return FormatQuantity(Q::ReactivePower, value, false);
}
QString DornixTNFormat::FormatApparentPowerSetpoint(int value) const
{
    return FormatQuantity(Q::ApparentPower, value, false);
}
QString DornixTNFormat::FormatPowerFactorSetpoint(int value) const
{
    return FormatQuantity(Q::PowerFactor, value, false);
}
QString DornixTNFormat::FormatFrequencySetpoint(int value) const
{
    return FormatQuantity(Q::Frequency, value, false);
}
QString DornixTNFormat::FormatPercentSetpoint(int value) const { return FormatQuantity(Q::Percent, value, false); }
QString DornixTNFormat::FormatPercent2Setpoint(int value) const
{
    return FormatQuantity(Q::Percent2, value, false);
}

qint32 DornixTNFormat::ParseVoltage(const QString& text) const { return ParseQuantity(Q::Voltage, text); }
qint32 DornixTNFormat::ParseCurrent(const QString& text) const { return ParseQuantity(Q::Current, text); }
qint32 DornixTNFormat::ParseNeutralCurrent(const QString& text) const
{
    return ParseQuantity(Q::NeutralCurrent, text);
}
// Serves all three powers: their rows share the divisor and the ratios, and the sign flag, the one
// conversion setting that differs, plays no part in parsing.
qint32 DornixTNFormat::ParsePower(const QString& text) const { return ParseQuantity(Q::ActivePower, text); }
// This and the next parsers need no ratio and carry their factor themselves. It has to equal the
// divisor in kQuantities, or a shown setpoint would go back as another value.
qint32 DornixTNFormat::ParsePowerFactor(const QString& text)
{
    return RoundToRegister(ParseFloatLoose(text) * 1000, text);
}
qint32 DornixTNFormat::ParseFrequency(const QString& text) { return RoundToRegister(ParseFloatLoose(text) * 100, text); }
qint32 DornixTNFormat::ParsePercent(const QString& text) { return RoundToRegister(ParseFloatLoose(text) * 10, text); }
qint32 DornixTNFormat::ParsePercent2(const QString& text) { return RoundToRegister(ParseFloatLoose(text) * 100, text); }
qint32 DornixTNFormat::ParseTenths(const QString& text) { return RoundToRegister(ParseFloatLoose(text) * 10, text); }
qint32 DornixTNFormat::ParseThousandths(const QString& text)
{
    return RoundToRegister(ParseFloatLoose(text) * 1000, text);
}

DornixTNQuantity DornixTNFormat::OldCodeQuantity(int code) { return Lookup(kOldCodes, code); }
DornixTNQuantity DornixTNFormat::NewCodeQuantity(int code) { return Lookup(kNewCodes, code); }

// False as well for codes without a table row, the angle included.
bool DornixTNFormat::ParameterIsSigned(int code) const
{
    const QuantityRow* row = RowOf(CodeQuantity(code));
    return row && row->signedRegister;
}

// The firmware decides what a code means: 7 is a current below "3.01" and a voltage from there on.
DornixTNQuantity DornixTNFormat::CodeQuantity(int code) const
{
    return FirmwareFrom("3.01") ? NewCodeQuantity(code) : OldCodeQuantity(code);
}

QString DornixTNFormat::FormatParameter(int code, int value) const
{
    // A code no quantity stands for (an unlisted one, "None") has no unit to scale to: the
    // register's number, which goes back as typed.
    if (CodeQuantity(code) == Q::None)
        return UnnamedParameterText(quint16(value));
    return FormatQuantity(CodeQuantity(code), value, false);
}

bool DornixTNFormat::ParameterIsScaled(int code) const
{
    const QuantityRow* row = RowOf(CodeQuantity(code));
    return row && row->ratio != 0;
}

// A code without a row has no ratio to wait for and counts as known.
bool DornixTNFormat::ParameterRatiosKnown(int code) const
{
    const QuantityRow* row = RowOf(CodeQuantity(code));
    return !row || RowRatiosKnown(*row, *this);
}

// The scaled number behind the text. An angle is returned unscaled and an unlisted code gives 0.
// The ratios are not checked here, so ask ParameterRatiosKnown first, as HeldParameterText does.
double DornixTNFormat::ParameterValue(int code, int value) const
{
    const QuantityRow* row = RowOf(CodeQuantity(code));
    if (!row)
        return CodeQuantity(code) == Q::Angle ? value : 0;
    return ScaledValue(*row, value, *this);
}

// Gives EntryCheck::TextOfWord the usual text, a way to print the value with another number of
// decimals, and a test whether a text parses back to the held word. Parameters without a ratio, or
// with one still unknown, keep the usual text.
QString DornixTNFormat::HeldParameterText(int code, int value) const
{
    const QString shown = FormatParameter(code, value);
    if (!ParameterIsScaled(code) || !ParameterRatiosKnown(code))
        return shown;
    // Has to take the form ParseParameter returns, or the comparison fails for negative values:
    // 0xFF9C in a signed parameter is -100, not 65436.
    const qint32 word = ParameterIsSigned(code) ? Signed16(value) : value & 0xFFFF;
    return EntryCheck::TextOfWord(
        shown, [&](int decimals) { return RegionalFixedText(ParameterValue(code, value), decimals); },
        [&](const QString& text) {
            try {
                return ParseParameter(code, text) == word;
            } catch (const ConversionError&) {
                // A candidate that cannot be parsed is merely no match; the exception must not
                // leave the test.
                return false;
            }
        });
}

// Always uses the newer code table, whatever the firmware, so the code must come from that
// numbering; FormatParameter picks the table by firmware instead.
QString DornixTNFormat::FormatParameterWithUnit(int code, int value) const
{
    // A code no quantity stands for: the number the meter recorded.
    if (NewCodeQuantity(code) == Q::None)
        return UnnamedParameterText(quint16(value));
    return FormatQuantity(NewCodeQuantity(code), value, true);
}

qint32 DornixTNFormat::ParseParameter(int code, const QString& text) const
{
    // The register's number goes back as typed; a text that is no number goes as 0.
    if (CodeQuantity(code) == Q::None)
        return EntryCheck::UnnamedSetpoint(text);
    return ParseQuantity(CodeQuantity(code), text);
}

QString DornixTNFormat::FormatQuantity(DornixTNQuantity quantity, int value, bool withUnit) const
{
    // With a unit the value is read as tenths of a degree, without one it is printed as it stands:
    // 125 gives 12.5 degrees or plain "125". ParseQuantity takes the plain form back as an
    // integer.
    if (quantity == Q::Angle)
        return withUnit ? FormatAngle(value) : QString::number(value);
    const QuantityRow* row = RowOf(quantity);
    // Empty text keeps an unscaled number from passing for a real reading.
    if (!row || !RowRatiosKnown(*row, *this))
        return QString();
    const double scaled = ScaledValue(*row, value, *this);
    return withUnit ? row->text(scaled) : row->digits(scaled);
}

// Undoes ScaledValue: with a PT ratio of 100, a voltage typed as 23010 becomes 230.1 and then
// register value 2301. Quantities without a row give 0, and text that does not convert ends in a
// ConversionError.
qint32 DornixTNFormat::ParseQuantity(DornixTNQuantity quantity, const QString& text) const
{
    if (quantity == Q::Angle)
        return ParseInteger(text);
    const QuantityRow* row = RowOf(quantity);
    if (!row)
        return 0;
    // Throws instead of returning a number, because any value computed without the ratio could be
    // written to the meter as a wrong setpoint.
    if (!RowRatiosKnown(*row, *this))
        throw ConversionError(QStringLiteral("The meter has not reported the ratio that converts '%1'.").arg(text));
    double number = ParseFloatLoose(text);
    if (row->ratio & kPT)
        number /= PTRatio;
    if (row->ratio & kCT)
        number /= CTRatio;
    if (row->ratio & kNeutral)
        number /= NeutralCTRatio;
    // Rounding removes the small errors the divisions leave. The result is a signed 32-bit number
    // and is not narrowed to a register here, so a negative entry stays negative.
    return RoundToRegister(number * row->divisor, text);
}

// Widened before multiplying, since 10000000 * 300 would already overflow 32 bits.
QString DornixTNFormat::FormatAlarmDelay(int value) { return QString::number(qint64(value) * 300); }

QString DornixTNFormat::NormalizeDateTimeText(const QString& text)
{
    return NormalizeDateTimeEntry(text, EmptyDateTimeFields::Skip);
}

QString DornixTNFormat::HolidayDateTextToBytes(const QString& text, const QString& field)
{
    return HolidayDateBytes(text, field);
}

// Packed bytes: year - 2000 and month in the first word, day in the high byte of the second.
// 0x1803 and 0x0F00 give 2024-03-15. The last low byte is not used.
QString DornixTNFormat::FormatRegisterDate(quint16 first, quint16 second)
{
    return QString::number(Hi(first) + 2000) + QLatin1Char('-') + FormatTwoDigits(Lo(first)) + QLatin1Char('-')
        + FormatTwoDigits(Hi(second));
}

// Hour in the low byte of the first word, minute and second in the second word: 0x000D and 0x1E05
// give 13:30:05. The first high byte is ignored.
QString DornixTNFormat::FormatRegisterTime(quint16 first, quint16 second)
{
    return FormatTwoDigits(Lo(first)) + QLatin1Char(':') + FormatTwoDigits(Hi(second)) + QLatin1Char(':')
        + FormatTwoDigits(Lo(second));
}

// Byte order differs from FormatRegisterDate: month and day come first, the year in the second
// word's high byte. 0x030F and 0x1800 give 03/15/2024.
QString DornixTNFormat::FormatRegisterUSDate(quint16 first, quint16 second)
{
    return FormatTwoDigits(Hi(first)) + QLatin1Char('/') + FormatTwoDigits(Lo(first)) + QLatin1Char('/')
        + QString::number(Hi(second) + 2000);
}

QString DornixTNFormat::FormatSeasonEntry(int month, int day, int schedule)
{
    return FormatTwoDigits(month) + QLatin1Char('-') + FormatTwoDigits(day) + QLatin1Char(' ')
        + FormatTwoDigits(schedule);
}

QString DornixTNFormat::FormatScheduleEntry(int hour, int minute, int tariff)
{
    return FormatTwoDigits(hour) + QLatin1Char(':') + FormatTwoDigits(minute) + QLatin1Char(' ')
        + FormatTwoDigits(tariff);
}

QString DornixTNFormat::TimePickerToWords(const QTime& time) { return TimeToQueryWords(time); }
QString DornixTNFormat::DatePickerToWords(const QDate& date) { return DateToQueryWords(date); }

QDate DornixTNFormat::ParseUSDate(const QString& text)
{
    // Reads fixed columns, MM/DD/YYYY, without looking at the separators. A month typed with one
    // digit shifts the columns, and "3/" then fails as an integer.
    const QDate date(ParseInteger(text.mid(6, 4)), ParseInteger(text.mid(0, 2)), ParseInteger(text.mid(3, 2)));
    // Catches numbers that parse but name no day, such as 02/30/2024.
    if (!date.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

QString DornixTNFormat::FormatUSDate(const QDate& date)
{
    return FormatTwoDigits(date.month()) + QLatin1Char('/') + FormatTwoDigits(date.day()) + QLatin1Char('/')
        + QString::number(date.year());
}

void DornixTNFormat::SetRadioPair(int value, QAbstractButton* first, QAbstractButton* second)
{
    // Leaves before anything is touched, so both the buttons and the value noted for them stay as
    // they are.
    if (SettingsRecord::KeepsChange(first))
        return;
    if (value == 0)
        first->setChecked(true);
    else if (value > 0)
        second->setChecked(true);
    if (value >= 0) {
        // Notes the value as read, not the button's 0 or 1: a value of 5 checks the second button
        // and is still noted as 5.
        NoteRadioPair(first, second, value);
        return;
    }
    // A meter's word 0 read as word - 1: neither button, and it goes back as read.
    ClearRadioButtons({qobject_cast<QRadioButton*>(first), qobject_cast<QRadioButton*>(second)});
    NoteRadioButtons({first, second}, value);
}

int DornixTNFormat::GetRadioPair(const QAbstractButton* first, const QAbstractButton* second)
{
    // Passes on 0 for the first button, 1 for the second and -1 when neither is checked, the state
    // SetRadioPair leaves after a negative value.
    return RadioPairValue(first, first->isChecked() ? 0 : second->isChecked() ? 1 : -1);
}

// Pads a single digit and never shortens: 7 gives "07", 123 stays "123".
QString DornixTNFormat::FormatTwoDigits(int value)
{
    const QString text = QString::number(value);
    return text.size() == 1 ? QLatin1Char('0') + text : text;
}

// Highest bit first, so 5 ends in 0101 after twelve zeros. The mask keeps the text at 16
// characters.
QString DornixTNFormat::FormatBits16(quint32 value)
{
    return QStringLiteral("%1").arg(value & 0xFFFF, 16, 2, QLatin1Char('0'));
}

qint32 DornixTNFormat::RoundToRegister(double value, const QString& text)
{
    // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // Must come before the cast, since converting a NaN or a double outside the qint32 range is
    // undefined.
    if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<qint32>::min())
        || rounded > double(std::numeric_limits<qint32>::max()))
        throw ConversionError(QStringLiteral("'%1' is out of range").arg(text));
    return static_cast<qint32>(rounded);
}

// Accepts surrounding spaces but no group separators or decimals; "1,000" and empty text throw.
qint32 DornixTNFormat::ParseInteger(const QString& text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok)
        NotAnInteger(text);
    return value;
}
