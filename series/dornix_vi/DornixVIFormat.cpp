#include "series/dornix_vi/DornixVIFormat.h"

#include "foundation/glbMain.h"
#include "device/RegisterValueText.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {

using Q = MeterQuantity;

// The plain float formatters show nothing for a reading the meter could not take.
template <typename Text>
QString Finite(quint16 high, quint16 low, Text text)
{
    const double value = DornixVIFormat::RegistersToSingle(high, low);
    return std::isfinite(value) ? text(value) : QString();
}

}  // namespace

bool DornixVIFormat::FirmwareFrom(const char* version) const { return FirmwareAtLeast(FirmwareVersion, version); }

float DornixVIFormat::RegistersToSingle(quint16 high, quint16 low) { return RegisterPairSingle(high, low); }

QString DornixVIFormat::CharCodeText(double value) { return CharacterOfCodeText(CharCodeDigits(value)); }

QString DornixVIFormat::AnalogValueText(double value, bool currentInput)
{
    return WithUnitText(AnalogDigits(value), currentInput ? " mA" : " V");
}

QString DornixVIFormat::FormatAngle(int value) const
{
    return NamedFixedText(value / 10.0, 1) + QLatin1Char(' ') + DegreeSymbol();
}

// Exported energy runs negative from firmware "3.01"; earlier meters count it unsigned.
bool DornixVIFormat::CounterIsSigned(MeterEnergy energy, bool) const
{
    return energy != MeterEnergy::KVAh && FirmwareFrom("3.01");
}

QString DornixVIFormat::FormatInt32(quint16 high, quint16 low) const
{
    return QString::number(RegisterPairUnsigned(high, low));
}

// The powers come in W and show in kW, the percentages as fractions.
QString DornixVIFormat::FloatReadingText(MeterQuantity quantity, double value)
{
    if (IsPowerQuantity(quantity))
        return FloatQuantityText(quantity, value / 1000);
    return FloatQuantityText(quantity, quantity == Q::Percent ? value * 100 : value);
}

QString DornixVIFormat::FormatFloatAnalogValue(quint16 high, quint16 low, bool currentInput) const
{
    return Finite(high, low, [currentInput](double v) { return AnalogValueText(v, currentInput); });
}

QString DornixVIFormat::FormatAnalogOutputMA(int count) const { return NamedFixedText(count / 204.8, 3); }
QString DornixVIFormat::FormatAnalogOutputVolts(int count) const { return NamedFixedText(count / 819.2, 3); }

QString DornixVIFormat::FormatAnalogOutputValue(int outputType, int count) const
{
    if (outputType == 0 || outputType == 1)
        return FormatAnalogOutputMA(count);
    if (outputType == 2 || outputType == 3)
        return FormatAnalogOutputVolts(count);
    // A type no list names: the count as it stands, so that it goes back as read.
    return QString::number(count);
}

QString DornixVIFormat::FormatAlarmDelay(int value) const { return QString::number(qint64(value) * 10); }

QString DornixVIFormat::FormatOnOff(bool on) const
{
    return on ? QCoreApplication::translate("DornixVIFormat", "ON")
              : QCoreApplication::translate("DornixVIFormat", "OFF");
}

// Frequency registers count 0.1 Hz with frequency option 3, else 0.01 Hz.
QString DornixVIFormat::FormatConversion(DornixVIConversion conversion, int value, bool withUnit) const
{
    switch (conversion) {
    case Q::Integer:
        return QString::number(value);
    case Q::Angle:
        return withUnit ? FormatAngle(value) : QString::number(value);
    case Q::OnOff:
        return withUnit ? FormatOnOff(value != 0) : QString::number(value);
    case Q::Frequency:
        // A frequency option not known scales to no number.
        if (FrequencyOption < 0)
            return {};
        [[fallthrough]];
    default:
        return RegisterText(conversion, value, withUnit, PtRatio, CtRatio, FrequencyOption == 3 ? 10.0 : 100.0);
    }
}

QString DornixVIFormat::FormatParameterWithUnit(int code, int value) const
{
    const DornixVIParameterCode* row = DornixVICatalogue::ParameterCode(code);
    // A code the meter's firmware does not name: the number it recorded.
    if (!row || !FirmwareFrom(row->fromFirmware))
        return UnnamedParameterText(quint16(value));
    return FormatConversion(row->conversion, value, true);
}

QString DornixVIFormat::FormatParameter(int code, int value) const
{
    const DornixVIParameterCode* row = DornixVICatalogue::ParameterCode(code);
    // A code no list names: the register as it stands, so that it goes back as read.
    if (!row || !FirmwareFrom(row->fromFirmware))
        return UnnamedParameterText(quint16(value));
    return FormatConversion(row->conversion, value, false);
}

QString DornixVIFormat::FormatTwoDigits(int value)
{
    const QString text = QString::number(value);
    return text.size() == 1 ? QLatin1Char('0') + text : text;
}

QString DornixVIFormat::FormatSeasonEntry(int month, int day, int schedule)
{
    return FormatTwoDigits(month) + QLatin1Char('-') + FormatTwoDigits(day) + QLatin1Char(' ')
        + FormatTwoDigits(schedule);
}

QString DornixVIFormat::FormatScheduleEntry(int hour, int minute, int tariff)
{
    return FormatTwoDigits(hour) + QLatin1Char(':') + FormatTwoDigits(minute) + QLatin1Char(' ')
        + FormatTwoDigits(tariff);
}

QString DornixVIFormat::WordsToCommaText(const QList<quint16>& words)
{
    QStringList texts;
    for (quint16 word : words)
        texts.append(FormatTwoDigits(word));
    return texts.join(QLatin1Char(','));
}

QString DornixVIFormat::FormatRegisterUSDate(quint16 first, quint16 second)
{
    return FormatTwoDigits(first >> 8) + QLatin1Char('/') + FormatTwoDigits(first & 0xFF) + QLatin1Char('/')
        + QString::number((second >> 8) + 2000);
}

QDate DornixVIFormat::RegistersToDate(quint16 a, quint16 b)
{
    // The year byte counts from 2000 (a byte of 100 or more is a year past 2099, shown as held). A
    // date never set (zero bytes) or none at all is no date: the page shows 2000-01-01.
    const QDate date(2000 + (a >> 8), a & 0xFF, b >> 8);
    return date.isValid() ? date : QDate();
}

QTime DornixVIFormat::RegistersToTime(quint16 b, quint16 c)
{
    // A stamp the meter has never set reads back as anything; the reply handler must not fail on it.
    const QTime time(b & 0xFF, c >> 8, c & 0xFF);
    return time.isValid() ? time : QTime(0, 0);
}
