/*
 * Turns the meter's 16-bit register words into display texts, and entered texts back into numbers
 * and dates. The float formatters join two words into a single and pass it to a digits function
 * before the unit is added, while energies are joined as a signed count of tenths. Number texts
 * follow the default locale, so what is written here can be read back under the same locale. The
 * strict readers throw ConversionError instead of returning a substitute. The form's members at
 * the end forward to the static functions and supply the number of power decimals.
 */
#include "series/selvar680/Selvar680Format.h"

#include "foundation/glbMain.h"
#include "device/DateTimeEntry.h"
#include "device/EntryCheck.h"
#include "device/RegisterValueText.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QLocale>
#include <QRegularExpression>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// Group separators are left out because NumberOf rejects them: with grouping, 12345.6 would become
// "12,345.6" in an English locale and could not be read back.
QString Fixed(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

// A float register pair through its digits; a NaN or infinity shows nothing.
template <typename Digits>
QString FloatText(quint16 high, quint16 low, Digits digits, const char* unit)
{
    // The words 0x4366 and 0x0000 give 230.0, which the voltage formatter shows as "230.0 V" in an
    // English locale.
    const double value = Selvar680Format::RegistersToSingle(high, low);
    if (!std::isfinite(value))
        return {};
    // The unit is added only here, so a digits function must return the bare value. An unknown
    // load type is empty and has an empty unit, and so stays empty.
    return digits(value) + QLatin1String(unit);
}

QString EnergyText(quint16 high, quint16 low, const char* unit)
{
    // The cast to a signed type has to come before the division: 0xFFFF and 0xFFF6 are -10 and
    // show as "-1.0", where the unsigned count would show 429496728.6.
    const auto count = static_cast<int32_t>((uint32_t(high) << 16) | low);
    return Fixed(count / 10.0, 1) + QLatin1String(unit);
}

// Pads but never cuts: 5 becomes "05", while 123 keeps its three digits.
QString TwoDigits(int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }

}  // namespace

QString Selvar680Format::VoltageDigits(double value) { return Fixed(value, 1); }
QString Selvar680Format::CurrentDigits(double value) { return Fixed(value, 3); }
// The decimals come from a meter register: the powers are singles, shown to the digits they carry.
QString Selvar680Format::PowerDigits(double value, int decimals) { return Fixed(value, SingleDecimals(value, decimals)); }
QString Selvar680Format::PowerFactorDigits(double value) { return Fixed(value, 3); }
QString Selvar680Format::FrequencyDigits(double value) { return Fixed(value, 2); }
QString Selvar680Format::PercentDigits(double value)
{
    // Only the exact value drops its decimals: register 1000 divided by 10.0 is exactly 100 and
    // shows "100", but 99.96 is rounded by Fixed and shows "100.0".
    return value == 100.0 ? QStringLiteral("100") : Fixed(value, 1);
}
QString Selvar680Format::Percent2Digits(double value)
{
    // Register 10000 divided by 100.0 meets this test exactly; 9999 shows "99.99".
    return value == 100.0 ? QStringLiteral("100") : Fixed(value, 2);
}

QString Selvar680Format::VoltageText(double value) { return VoltageDigits(value) + QStringLiteral(" V"); }
QString Selvar680Format::CurrentText(double value) { return CurrentDigits(value) + QStringLiteral(" A"); }
QString Selvar680Format::ActivePowerText(double value, int decimals)
{
    return PowerDigits(value, decimals) + QStringLiteral(" kW");
}
QString Selvar680Format::ReactivePowerText(double value, int decimals)
{
    return PowerDigits(value, decimals) + QStringLiteral(" kvar");
}
QString Selvar680Format::ApparentPowerText(double value, int decimals)
{
    return PowerDigits(value, decimals) + QStringLiteral(" kVA");
}
QString Selvar680Format::FrequencyText(double value) { return FrequencyDigits(value) + QStringLiteral(" Hz"); }
QString Selvar680Format::PercentText(double value) { return PercentDigits(value) + QStringLiteral(" %"); }
QString Selvar680Format::Percent2Text(double value) { return Percent2Digits(value) + QStringLiteral(" %"); }

QString Selvar680Format::LoadTypeText(double value)
{
    // Must stay ahead of the cast below, since converting a NaN or an infinity to an integer is
    // undefined.
    if (!std::isfinite(value))
        return {};
    // In the default rounding mode a half goes to the even neighbour, so 1.5 and 2.5 both give "L"
    // and 0.5 gives no letter.
    switch (static_cast<long long>(std::nearbyint(value))) {
    case 1: return QStringLiteral("R");
    case 2: return QStringLiteral("L");
    case 3: return QStringLiteral("C");
    default: return {};
    }
}

QString Selvar680Format::FormatPercent(quint16 value) { return PercentText(value / 10.0); }
QString Selvar680Format::FormatPercent2(quint16 value) { return Percent2Text(value / 100.0); }
QString Selvar680Format::FormatThousandths(quint16 value) { return Fixed(value / 1000.0, 3); }
QString Selvar680Format::FormatTenths(quint16 value) { return Fixed(value / 10.0, 1); }

float Selvar680Format::RegistersToSingle(quint16 high, quint16 low)
{
    // Reinterprets the bits rather than converting the number: 0x3F80 and 0x0000 are 1.0. The high
    // word is widened first so that the shift works on an unsigned 32-bit value.
    return std::bit_cast<float>((uint32_t(high) << 16) | low);
}

QString Selvar680Format::FormatFloatVoltage(quint16 high, quint16 low)
{
    return FloatText(high, low, &VoltageDigits, " V");
}
QString Selvar680Format::FormatFloatCurrent(quint16 high, quint16 low)
{
    return FloatText(high, low, &CurrentDigits, " A");
}
QString Selvar680Format::FormatFloatActivePower(quint16 high, quint16 low, int decimals)
{
    // FloatText calls its digits function with the value alone, so the lambda carries the decimals
    // along.
    return FloatText(high, low, [decimals](double v) { return PowerDigits(v, decimals); }, " kW");
}
QString Selvar680Format::FormatFloatReactivePower(quint16 high, quint16 low, int decimals)
{
    return FloatText(high, low, [decimals](double v) { return PowerDigits(v, decimals); }, " kvar");
}
QString Selvar680Format::FormatFloatApparentPower(quint16 high, quint16 low, int decimals)
{
    return FloatText(high, low, [decimals](double v) { return PowerDigits(v, decimals); }, " kVA");
}
QString Selvar680Format::FormatFloatPowerFactor(quint16 high, quint16 low)
{
    return FloatText(high, low, &PowerFactorDigits, "");
}
QString Selvar680Format::FormatFloatFrequency(quint16 high, quint16 low)
{
    return FloatText(high, low, &FrequencyDigits, " Hz");
}
QString Selvar680Format::FormatFloatLoadType(quint16 high, quint16 low)
{
    return FloatText(high, low, &LoadTypeText, "");
}
QString Selvar680Format::FormatFloatTwoDecimals(quint16 high, quint16 low)
{
    // Borrows the frequency digits for their two decimals; the empty unit keeps "Hz" out.
    return FloatText(high, low, &FrequencyDigits, "");
}

QString Selvar680Format::FormatEnergyKWh(quint16 high, quint16 low) { return EnergyText(high, low, " kWh"); }
QString Selvar680Format::FormatEnergyKvarh(quint16 high, quint16 low) { return EnergyText(high, low, " kvarh"); }
QString Selvar680Format::FormatEnergyKVAh(quint16 high, quint16 low) { return EnergyText(high, low, " kVAh"); }

// "12.25" in an English locale is 122.5 tenths and gives 122, while "12.75" is 127.5 and gives
// 128.
qint64 Selvar680Format::ParseTenths(const QString& text)
{
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    return static_cast<qint64>(std::nearbyint(ParseFloatLoose(text) * 10.0));
}

// 0x170C and 0x1900 give 2023-12-25. The low byte of b plays no part here, as RegistersToTime
// takes the hour from it.
QDate Selvar680Format::RegistersToDate(quint16 a, quint16 b)
{
    // Bytes that form no date (a schedule never set holds zeros) are none, which goes back as zeros.
    const QDate date(2000 + (a >> 8), a & 0xFF, b >> 8);
    return date.isValid() ? date : QDate();
}

QTime Selvar680Format::RegistersToTime(quint16 b, quint16 c)
{
    // With b = 0x1907 and c = 0x1E0F this is 07:30:15; the high byte of b is the day and is masked
    // off.
    return QTime(b & 0xFF, c >> 8, c & 0xFF);
}

QString Selvar680Format::FormatRegisterTimestamp(quint16 a, quint16 b, quint16 c)
{
    return FormatPackedDateTime(a, b, c);
}

qint64 Selvar680Format::IntegerOf(const QString& text)
{
    // Allows one optional sign and ASCII digits only, so an empty text, a decimal point or an
    // inner blank is refused before any conversion.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    bool ok = integer.match(trimmed).hasMatch();
    // A text of digits too long for 64 bits passes the pattern but clears ok here, and so throws
    // below.
    const qint64 value = ok ? trimmed.toLongLong(&ok) : 0;
    // The result is 64 bits wide but is held to the signed 32-bit range: "2147483647" passes and
    // "2147483648" throws.
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

double Selvar680Format::NumberOf(const QString& text)
{
    QLocale locale;
    // Without this option "1,234" in an English locale would be read as 1234; now it throws.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // QLocale also reads "inf" and "nan" as numbers, which the finite test turns away.
    if (!ok || !std::isfinite(value))
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

QString Selvar680Format::FormatSeasonEntry(int first, int second, int third)
{
    return TwoDigits(first) + QLatin1Char('-') + TwoDigits(second) + QLatin1Char(' ') + TwoDigits(third);
}

QString Selvar680Format::FormatScheduleEntry(int first, int second, int third)
{
    return TwoDigits(first) + QLatin1Char(':') + TwoDigits(second) + QLatin1Char(' ') + TwoDigits(third);
}

QString Selvar680Format::NormalizeDateTimeText(const QString& text)
{
    return NormalizeDateTimeEntry(text, EmptyDateTimeFields::Zero);
}

QString Selvar680Format::HolidayDateTextToBytes(const QString& text, const QString& field)
{
    return HolidayDateBytes(text, field);
}

// The bytes are shown as they stand, without a calendar check: 0x0C19 and 0x1700 give
// "12/25/2023", and zeros give "00/00/2000". The low byte of second is ignored here; the holiday
// decoder reads the code from it.
QString Selvar680Format::FormatRegisterUSDate(quint16 first, quint16 second)
{
    return TwoDigits(first >> 8) + QLatin1Char('/') + TwoDigits(first & 0xFF) + QLatin1Char('/')
        + QString::number(2000 + (second >> 8));
}

QDate Selvar680Format::ParseUSDate(const QString& text)
{
    // Month and day must be padded to two digits, as FormatUSDate writes them: in "1/5/2024" the
    // month part would be "1/", which IntegerOf refuses.
    const QDate date(static_cast<int>(IntegerOf(text.mid(6, 4))), static_cast<int>(IntegerOf(text.mid(0, 2))),
                     static_cast<int>(IntegerOf(text.mid(3, 2))));
    if (!date.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

QString Selvar680Format::FormatUSDate(const QDate& date)
{
    return TwoDigits(date.month()) + QLatin1Char('/') + TwoDigits(date.day()) + QLatin1Char('/')
        + QString::number(date.year());
}

// --- the logic form's formatters ---------------------------------------------------------------

using F = Selvar680Format;
using Form = TFormSelvar680Form;

// Counts inputs from 0 and gives null when the meter has reported no kinds or n is outside its
// list. The pointer leads into Meter.DiKinds, so it must not be kept after that list is replaced.
const Selvar680MeterReports::DiKind* Form::ReportedDiKind(int n) const
{
    return Meter.DiKinds && n >= 0 && n < int(Meter.DiKinds->size()) ? &(*Meter.DiKinds)[size_t(n)] : nullptr;
}

// False means either a state input or an unreported one; a caller that must tell them apart asks
// ReportedDiKind first, as DiLogsCount does.
bool Form::DiCounts(int n) const
{
    const Selvar680MeterReports::DiKind* kind = ReportedDiKind(n);
    return kind && !kind->IsState;
}

bool Form::DiLogsCount(int n) const
{
    // The meter's own report outranks the settings, even where it says the input is a state. The
    // configured type, with 1 taken as counting, is used only without a report.
    if (ReportedDiKind(n))
        return DiCounts(n);
    return n >= 0 && n < int(Settings.DiTypes.size()) && Settings.DiTypes[size_t(n)] == 1;
}

// Until the meter has reported its decimals the default stands in, so the power formatters below
// can be called at any time.
int Form::ShownPowerDecimals() const { return Meter.PowerDecimals.value_or(Selvar680DefaultPowerDecimals); }

QString Form::PowerDigits(double value) const { return F::PowerDigits(value, ShownPowerDecimals()); }
QString Form::ActivePowerText(double value) const { return F::ActivePowerText(value, ShownPowerDecimals()); }
QString Form::ReactivePowerText(double value) const { return F::ReactivePowerText(value, ShownPowerDecimals()); }
QString Form::ApparentPowerText(double value) const { return F::ApparentPowerText(value, ShownPowerDecimals()); }
QString Form::FormatFloatVoltage(quint16 high, quint16 low) const { return F::FormatFloatVoltage(high, low); }
QString Form::FormatFloatCurrent(quint16 high, quint16 low) const { return F::FormatFloatCurrent(high, low); }
QString Form::FormatFloatActivePower(quint16 high, quint16 low) const
{
    return F::FormatFloatActivePower(high, low, ShownPowerDecimals());
}
QString Form::FormatFloatReactivePower(quint16 high, quint16 low) const
{
    return F::FormatFloatReactivePower(high, low, ShownPowerDecimals());
}
QString Form::FormatFloatApparentPower(quint16 high, quint16 low) const
{
    return F::FormatFloatApparentPower(high, low, ShownPowerDecimals());
}
QString Form::FormatFloatPowerFactor(quint16 high, quint16 low) const { return F::FormatFloatPowerFactor(high, low); }
QString Form::FormatFloatFrequency(quint16 high, quint16 low) const { return F::FormatFloatFrequency(high, low); }
QString Form::FormatFloatLoadType(quint16 high, quint16 low) const { return F::FormatFloatLoadType(high, low); }
QString Form::FormatEnergyKWh(quint16 high, quint16 low) const { return F::FormatEnergyKWh(high, low); }
QString Form::FormatEnergyKvarh(quint16 high, quint16 low) const { return F::FormatEnergyKvarh(high, low); }
QString Form::FormatEnergyKVAh(quint16 high, quint16 low) const { return F::FormatEnergyKVAh(high, low); }
int Form::ParseTenths(const QString& text) { return int(F::ParseTenths(text)); }
