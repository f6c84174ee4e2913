// Stand-ins for the settings groups, the value formatting and the settings file while they are
// built in their own units; each unit that lands takes its definitions out of here.
#include "series/selvar680/frmSelvar680Form.h"

#include "app/glbMain.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Formats with a fixed number of decimals and then swaps the point for the default locale's
// decimal sign, so 1.5 with 2 decimals reads "1,50" under a German locale. The largest double has
// 309 digits before the point, which the buffer holds with room for sign and decimals.
QString Fixed(double value, int decimals)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    QString text = QString::fromLatin1(buffer);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

// Joins two registers, high word first, into the bits of an IEEE single: 0x3F80 and 0x0000 give
// 1.0. The bits are copied with memcpy because reading them through a float pointer would break
// the aliasing rules.
float Single(quint16 high, quint16 low)
{
    const quint32 bits = (quint32(high) << 16) | low;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The joined 32 bits are taken as signed tenths: 0x0001 and 0x0002 make 65538, thus 6553.8, and
// 0xFFFF twice makes -0.1. The high word is widened before the shift so that its top bit does not
// overflow an int.
double Energy(quint16 high, quint16 low) { return qint32((quint32(high) << 16) | low) / 10.0; }

} // namespace

QList<Selvar680Block> Selvar680SettingsBlocks() { return {}; }
QList<Selvar680Block> Selvar680TOUBlocks() { return {}; }
QList<Selvar680Block> Selvar680HolidayBlocks() { return {}; }

// --- value formatting ---
QString TFormSelvar680Form::VoltageDigits(double value) { return Fixed(value, 1); }
QString TFormSelvar680Form::CurrentDigits(double value) { return Fixed(value, 3); }
// The decimals come from the form's settings, so this method and the power texts built on it need
// an instance, and their output changes with PowerDecimals.
QString TFormSelvar680Form::PowerDigits(double value) const { return Fixed(value, Settings.PowerDecimals); }
QString TFormSelvar680Form::PowerFactorDigits(double value) { return Fixed(value, 3); }
QString TFormSelvar680Form::FrequencyDigits(double value) { return Fixed(value, 2); }
// Only a value of exactly 100 loses its decimals; 99.96 is rounded by Fixed and reads "100.0".
QString TFormSelvar680Form::PercentDigits(double value) { return value == 100.0 ? QStringLiteral("100") : Fixed(value, 1); }
QString TFormSelvar680Form::Percent2Digits(double value) { return value == 100.0 ? QStringLiteral("100") : Fixed(value, 2); }
QString TFormSelvar680Form::VoltageText(double value) { return VoltageDigits(value) + QStringLiteral(" V"); }
QString TFormSelvar680Form::CurrentText(double value) { return CurrentDigits(value) + QStringLiteral(" A"); }
QString TFormSelvar680Form::ActivePowerText(double value) const { return PowerDigits(value) + QStringLiteral(" kW"); }
QString TFormSelvar680Form::ReactivePowerText(double value) const { return PowerDigits(value) + QStringLiteral(" kvar"); }
QString TFormSelvar680Form::ApparentPowerText(double value) const { return PowerDigits(value) + QStringLiteral(" kVA"); }
QString TFormSelvar680Form::FrequencyText(double value) { return FrequencyDigits(value) + QStringLiteral(" Hz"); }
QString TFormSelvar680Form::PercentText(double value) { return PercentDigits(value) + QStringLiteral(" %"); }
QString TFormSelvar680Form::Percent2Text(double value) { return Percent2Digits(value) + QStringLiteral(" %"); }
QString TFormSelvar680Form::LoadTypeText(double value)
{
    // The code arrives as a float, so it is rounded to the nearest integer before the match: 1.9
    // counts as 2 and gives "L". Any code outside 1 to 3 gives an empty text.
    switch (int(std::lround(value))) {
    case 1: return QStringLiteral("R");
    case 2: return QStringLiteral("L");
    case 3: return QStringLiteral("C");
    default: return {};
    }
}
// The register holds tenths of a percent: 955 gives "95.5 %" and 1000 gives "100 %".
QString TFormSelvar680Form::FormatPercent(quint16 value) const { return PercentText(value / 10.0); }
// Here the register holds hundredths: 9550 gives "95.50 %" and 10000 gives "100 %".
QString TFormSelvar680Form::FormatPercent2(quint16 value) const { return Percent2Text(value / 100.0); }
QString TFormSelvar680Form::FormatThousandths(quint16 value) const { return Fixed(value / 1000.0, 3); }
QString TFormSelvar680Form::FormatTenths(quint16 value) const { return Fixed(value / 10.0, 1); }

// Defines one member that decodes a register pair and passes it to the given text function. NaN
// and infinity give an empty text, and the check comes first because LoadTypeText could not round
// them to an integer.
#define SELVAR_FLOAT_FORMAT(name, text)                                   \
    QString TFormSelvar680Form::name(quint16 high, quint16 low) const     \
    {                                                                     \
        const float v = Single(high, low);                                \
        return std::isfinite(v) ? text(v) : QString();                    \
    }
// The second argument decides whether a unit is shown: the Text functions add one where the
// quantity has it, while the Digits functions return the bare number, as for the power factor.
SELVAR_FLOAT_FORMAT(FormatFloatVoltage, VoltageText)
SELVAR_FLOAT_FORMAT(FormatFloatCurrent, CurrentText)
SELVAR_FLOAT_FORMAT(FormatFloatActivePower, ActivePowerText)
SELVAR_FLOAT_FORMAT(FormatFloatReactivePower, ReactivePowerText)
SELVAR_FLOAT_FORMAT(FormatFloatApparentPower, ApparentPowerText)
SELVAR_FLOAT_FORMAT(FormatFloatPowerFactor, PowerFactorDigits)
SELVAR_FLOAT_FORMAT(FormatFloatFrequency, FrequencyText)
SELVAR_FLOAT_FORMAT(FormatFloatLoadType, LoadTypeText)
SELVAR_FLOAT_FORMAT(FormatFloatTwoDecimals, FrequencyDigits)
#undef SELVAR_FLOAT_FORMAT

QString TFormSelvar680Form::FormatEnergyKWh(quint16 high, quint16 low) const
{
    return Fixed(Energy(high, low), 1) + QStringLiteral(" kWh");
}
QString TFormSelvar680Form::FormatEnergyKvarh(quint16 high, quint16 low) const
{
    return Fixed(Energy(high, low), 1) + QStringLiteral(" kvarh");
}
QString TFormSelvar680Form::FormatEnergyKVAh(quint16 high, quint16 low) const
{
    return Fixed(Energy(high, low), 1) + QStringLiteral(" kVAh");
}
int TFormSelvar680Form::ParseTenths(const QString& text) { return int(std::nearbyint(ParseFloatLoose(text) * 10)); }
QDate TFormSelvar680Form::RegistersToDate(quint16 first, quint16 second)
{
    // Year since 2000 and month are the two bytes of first, and the day is the high byte of
    // second: 0x1803 and 0x0F00 give 15 March 2024. The low byte of second is ignored. An
    // impossible date, such as month 0, becomes 1 January 2000 instead of an error.
    const QDate date(2000 + (first >> 8), first & 0xFF, second >> 8);
    return date.isValid() ? date : QDate(2000, 1, 1);
}
QTime TFormSelvar680Form::RegistersToTime(quint16 first, quint16 second)
{
    // The hour is the low byte of first, the half that RegistersToDate ignores in its second
    // register, so one register can carry both day and hour. 0x000E and 0x1E05 give 14:30:05.
    const int hour = first & 0xFF, minute = second >> 8, sec = second & 0xFF;
    // Unlike an invalid date, an out-of-range time is not replaced but thrown, so callers must be
    // ready for ConversionError.
    if (hour > 23 || minute > 59 || sec > 59)
        throw ConversionError(QStringLiteral("'%1:%2:%3' is not a valid time").arg(hour).arg(minute).arg(sec));
    return QTime(hour, minute, sec);
}
QString TFormSelvar680Form::FormatRegisterTimestamp(quint16 r1, quint16 r2, quint16 r3)
{
    return FormatPackedDateTime(r1, r2, r3);
}
QString TFormSelvar680Form::ByteToQueryByte(int value)
{
    // Two is a minimum width, so the value should lie in 0 to 255: 10 gives ",0A", while 0x1FF
    // would give three digits.
    return QStringLiteral(",") + QStringLiteral("%1").arg(quint16(value), 2, 16, QLatin1Char('0')).toUpper();
}

// --- settings groups ---
void TFormSelvar680Form::SendGeneralSettings() {}
void TFormSelvar680Form::SendUserAndCTSettings() {}
void TFormSelvar680Form::SendDIROEventSettings() {}
// The qualified name calls the base class version directly; an unqualified call would come back to
// this method and recurse without end.
void TFormSelvar680Form::F10Response(uint16_t startAddr, uint16_t count) { TFormDeviceLogic::F10Response(startAddr, count); }
void TFormSelvar680Form::SendAllSettings() { TFormDeviceLogic::SendAllSettings(); }
QString TFormSelvar680Form::AlarmGroupName(int) { return {}; }
int TFormSelvar680Form::AlarmGroupIndex(const QString&) { return 0; }
QString TFormSelvar680Form::AlarmParameterName(int, bool) const { return {}; }
void TFormSelvar680Form::FillAlarmParameterList(QComboBox*, QComboBox*) const {}
// The result goes out through index, which is set to 0 whatever the group and name, so the caller
// never reads an unset value.
void TFormSelvar680Form::AlarmParameterIndex(int, const QString&, int& index) const { index = 0; }
// The register is read as a signed 16-bit number, so 0xFFFF shows as -1 and not 65535. The
// parameter index does not affect the text, and no unit is added.
QString TFormSelvar680Form::FormatAlarmSetpoint(int, quint16 value) const { return QString::number(qint16(value)); }
void TFormSelvar680Form::SendAlarmSettings() {}
quint16 TFormSelvar680Form::IPTextHighWord(const QString&) { return 0; }
quint16 TFormSelvar680Form::IPTextLowWord(const QString&) { return 0; }
void TFormSelvar680Form::SendNetModuleSettings() {}
void TFormSelvar680Form::SendNetModule2Settings() {}
bool TFormSelvar680Form::ImportSettings(const QString& fileName) { return TFormDeviceLogic::ImportSettings(fileName); }
void TFormSelvar680Form::ExportSettings(const QString& fileName, bool takeVisiblePage)
{
    TFormDeviceLogic::ExportSettings(fileName, takeVisiblePage);
}
QString TFormSelvar680Form::EncodeModulePassword(const QString&) { return {}; }
QString TFormSelvar680Form::DecodeModulePassword(const QString&) { return {}; }
void TFormSelvar680Form::SendTOUSettings() {}
QString TFormSelvar680Form::KeepDigits(const QString&) { return {}; }
QString TFormSelvar680Form::TOUEntryTextToWords(const QString&) { return {}; }
QString TFormSelvar680Form::FormatSeasonEntry(int, int, int) { return {}; }
QString TFormSelvar680Form::FormatScheduleEntry(int, int, int) { return {}; }
void TFormSelvar680Form::SendTOUHolidaySettings() {}
QString TFormSelvar680Form::NormalizeDateTimeText(const QString&) { return {}; }
QString TFormSelvar680Form::HolidayDateTextToBytes(const QString&) { return {}; }
QString TFormSelvar680Form::FormatRegisterUSDate(quint16, quint16) { return {}; }
// A default QDate is invalid, so callers can tell it from a real date with isValid().
QDate TFormSelvar680Form::ParseUSDate(const QString&) { return {}; }
QString TFormSelvar680Form::FormatUSDate(const QDate&) { return {}; }
