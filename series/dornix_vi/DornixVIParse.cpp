#include "series/dornix_vi/DornixVIParse.h"

#include "foundation/glbMain.h"
#include "device/DateTimeEntry.h"
#include "device/EntryCheck.h"
#include "device/ScaledReading.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/DornixVIFormat.h"

#include <QAbstractButton>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

using C = DornixVIConversion;

QString Two(int value) { return DornixVIFormat::FormatTwoDigits(value); }

// A decimal field of an entry text; the field must hold a number.
int EntryField(const QString& text, int position, int length)
{
    const QString field = text.mid(position, length);
    bool ok = false;
    const int value = field.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(field));
    return value;
}

// The two-digit fields at the positions given, each turned into request text by its encoder.
template <typename ToQuery>
QString EntryFields(const QString& text, std::initializer_list<int> positions, const QString& name, ToQuery toQuery)
{
    QString query;
    for (int position : positions) {
        const int value = EntryCheck::ForField(name, [&] { return EntryField(text, position, 2); });
        query += toQuery(value, text.mid(position, 2), name);
    }
    return query;
}

}  // namespace

bool DornixVIParse::FirmwareFrom(const char* version) const
{
    return QString::compare(FirmwareVersion, QLatin1String(version), Qt::CaseSensitive) >= 0;
}

qint32 DornixVIParse::RoundToRegister(double value, const QString& text)
{
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const double rounded = std::nearbyint(value);
    if (!std::isfinite(rounded) || rounded > double(std::numeric_limits<qint32>::max())
        || rounded < double(std::numeric_limits<qint32>::min()))
        throw ConversionError(QStringLiteral("'%1' is out of range").arg(text.trimmed()));
    return static_cast<qint32>(rounded);
}

qint32 DornixVIParse::ParseVoltage(const QString& text) const
{
    return RoundToRegister(ParseFloatLoose(text) / PtRatio * 10, text);
}

qint32 DornixVIParse::ParseCurrent(const QString& text) const
{
    return RoundToRegister(ParseFloatLoose(text) / CtRatio * 1000, text);
}

qint32 DornixVIParse::ParsePower(const QString& text) const
{
    return RoundToRegister(ParseFloatLoose(text) / PtRatio / CtRatio * 1000, text);
}

qint32 DornixVIParse::ParseFrequency(const QString& text) const
{
    // Which step the register counts is not known: nothing is converted by a default.
    if (FrequencyOption < 0)
        throw ConversionError(QStringLiteral("The meter has not reported its frequency option yet."));
    return RoundToRegister(ParseFloatLoose(text) * (FrequencyOption == 3 ? 10 : 100), text);
}

qint32 DornixVIParse::ParsePowerFactor(const QString& text) { return RoundToRegister(ParseFloatLoose(text) * 1000, text); }
qint32 DornixVIParse::ParsePercent(const QString& text) { return RoundToRegister(ParseFloatLoose(text) * 10, text); }
qint32 DornixVIParse::ParseCharCode(const QString& text) { return RoundToRegister(ParseFloatLoose(text), text); }
qint32 DornixVIParse::ParseInteger(const QString& text) { return RoundToRegister(ParseFloatLoose(text), text); }
qint32 DornixVIParse::ParseTenths(const QString& text) { return RoundToRegister(ParseFloatLoose(text) * 10, text); }
qint32 DornixVIParse::ParseThousandths(const QString& text) { return RoundToRegister(ParseFloatLoose(text) * 1000, text); }
qint32 DornixVIParse::ParsePercent2(const QString& text) { return RoundToRegister(ParseFloatLoose(text) * 100, text); }

qint32 DornixVIParse::ParseAnalogOutputMA(const QString& text)
{
    return RoundToRegister(ParseFloatLoose(text) * 204.8, text);
}

qint32 DornixVIParse::ParseAnalogOutputVolts(const QString& text)
{
    return RoundToRegister(ParseFloatLoose(text) * 819.2, text);
}

qint32 DornixVIParse::ParseParameter(int code, const QString& text) const
{
    const DornixVIParameterCode* row = DornixVICatalogue::ParameterCode(code);
    // A code the firmware does not name has no unit: its setpoint is the register as it stands
    // (a text that is no number goes as 0).
    if (!row || !FirmwareFrom(row->fromFirmware))
        return EntryCheck::UnnamedSetpoint(text);
    switch (row->conversion) {
    case C::Frequency:
        return ParseFrequency(text);
    case C::Voltage:
        return ParseVoltage(text);
    case C::Current:
        return ParseCurrent(text);
    case C::ActivePower:
    case C::ReactivePower:
    case C::ApparentPower:
        return ParsePower(text);
    case C::PowerFactor:
        return ParsePowerFactor(text);
    case C::Percent:
        return ParsePercent(text);
    case C::CharCode:
        return ParseCharCode(text);
    case C::Percent2:
        return ParsePercent2(text);
    case C::Integer:
        return ParseInteger(text);
    case C::Angle:
    case C::OnOff:
        // These setpoints are plain integers as typed: no unit to cut.
        return PlainInteger(text);
    case C::Thousandths:
    case C::Tenths:
        break;
    }
    return 0;
}

qint32 DornixVIParse::ParseAnalogOutputValue(int outputType, const QString& text)
{
    if (outputType == 0 || outputType == 1)
        return ParseAnalogOutputMA(text);
    if (outputType == 2 || outputType == 3)
        return ParseAnalogOutputVolts(text);
    // A type no list names shows the plain count: a whole number goes back as typed, a text of
    // none (empty, as older settings files hold it) as 0.
    return EntryCheck::UnnamedSetpoint(text);
}

qint32 DornixVIParse::PlainInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

WireWord DornixVIParse::ParameterWord(int code, const QString& text, const QString& field) const
{
    const qint64 value = EntryCheck::ForField(field, [&] { return ParseParameter(code, text); });
    const DornixVIParameterCode* row = DornixVICatalogue::ParameterCode(code);
    const bool isSigned = row && IsSignedQuantity(row->conversion);
    // A value of a named quantity goes as the nearest word only where that lies within the
    // precision typed (one of fixed steps, a frequency in hundredths or a power factor in
    // thousandths, only as its steps); further off it is refused naming the nearest, not sent as
    // another value; a text the meter or a file gave it goes as the nearest word, an end of the
    // register as the kit takes it. (A tenths or thousandths code goes as 0 whatever is typed.)
    if (!row || !FirmwareFrom(row->fromFirmware) || row->conversion == C::Tenths || row->conversion == C::Thousandths)
        return isSigned ? EntryCheck::Signed16(value, text.trimmed(), field)
                        : EntryCheck::Unsigned16(value, text.trimmed(), field);
    EntryCheck::StepRegister steps{isSigned, [&](qint64 word) { return HeldParameterText(code, quint16(word)); }};
    if (IsRatioScaledQuantity(row->conversion))
        steps.value = [&](qint64 word) { return ScaledReading(row->conversion, int(quint16(word)), PtRatio, CtRatio); };
    return EntryCheck::NearestWord(text, value, steps, field);
}

QString DornixVIParse::HeldParameterText(int code, quint16 word) const
{
    DornixVIFormat format;
    format.PtRatio = PtRatio;
    format.CtRatio = CtRatio;
    format.FirmwareVersion = FirmwareVersion;
    format.FrequencyOption = FrequencyOption;
    const DornixVIParameterCode* row = DornixVICatalogue::ParameterCode(code);
    if (!row || !FirmwareFrom(row->fromFirmware) || !IsRatioScaledQuantity(row->conversion))
        return format.FormatParameter(code, word);
    const qint32 value = IsSignedQuantity(row->conversion) ? qint32(qint16(word)) : qint32(word);
    return DornixVIFormat::HeldRegisterText(row->conversion, word, PtRatio, CtRatio, [&](const QString& text) {
        try {
            return ParseParameter(code, text) == value;
        } catch (const ConversionError&) {
            return false;
        }
    });
}

WireWord DornixVIParse::AlarmDelayWord(const QString& text, const QString& field)
{
    // Milliseconds in the register's 10 ms steps: "15" is refused naming 20, not sent as 10 or 20.
    return EntryCheck::StepWords(EntryCheck::RegisterType::Unsigned16, text, 10, field).value(0);
}

WireWord DornixVIParse::AnalogOutputWord(int outputType, const QString& text, const QString& field)
{
    const qint64 value = EntryCheck::ForField(field, [&] { return ParseAnalogOutputValue(outputType, text); });
    if (!DornixVIFormat::AnalogOutputTypeNamed(outputType))
        return EntryCheck::Unsigned16(value, text.trimmed(), field);
    // A point in mA or V is held in counts of 1/204.8 mA or 1/819.2 V: it goes as the nearest count
    // only where that lies within the precision typed ("4.5" goes as 4.502); "50.0004" is refused
    // naming 50.000, not sent as it. A text the meter or a file gave it goes as the nearest count.
    const double countsPerUnit = outputType <= 1 ? 204.8 : 819.2;
    return EntryCheck::NearestWord(
        text, value,
        {false, [&](qint64 count) { return DornixVIFormat().FormatAnalogOutputValue(outputType, quint16(count)); },
         [&](qint64 count) { return double(count) / countsPerUnit; }},
        field);
}

QString DornixVIParse::FormatRegisterDate(quint16 a, quint16 b)
{
    return QString::number((a >> 8) + 2000) + u'-' + Two(a & 0xFF) + u'-' + Two(b >> 8);
}

QString DornixVIParse::FormatRegisterTime(quint16 b, quint16 c)
{
    return Two(b & 0xFF) + u':' + Two(c >> 8) + u':' + Two(c & 0xFF);
}

QString DornixVIParse::FormatRegisterTimestamp(quint16 a, quint16 b, quint16 c)
{
    return FormatPackedDateTime(a, b, c);
}

QDate DornixVIParse::ParseUSDate(const QString& text)
{
    const int month = EntryField(text, 0, 2);
    const int day = EntryField(text, 3, 2);
    const int year = EntryField(text, 6, 4);
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

QString DornixVIParse::FormatUSDate(const QDate& date)
{
    return Two(date.month()) + u'/' + Two(date.day()) + u'/' + QString::number(date.year());
}

QString DornixVIParse::NormalizeDateTimeText(const QString& text)
{
    return NormalizeDateTimeEntry(text, EmptyDateTimeFields::Zero);
}

QString DornixVIParse::CommaTextToWords(const QString& text, const QString& field)
{
    // Up to seven whole numbers; one left out goes as 0. Whatever else a text holds (a number with
    // more after it, an eighth number) is refused, typed or filed: it never goes as a word it
    // does not say.
    const QStringList tokens = text.split(u',');
    if (tokens.size() > 7)
        throw ConversionError(QStringLiteral("'%1' holds more than seven numbers for %2").arg(text.trimmed(), field));
    QList<WireWord> words;
    for (int i = 0; i < 7; ++i) {
        const QString token = tokens.value(i).trimmed();
        if (token.isEmpty()) {
            words << ProgramWord(0);
            continue;
        }
        bool ok = false;
        const qint64 value = token.toLongLong(&ok, 10);
        if (!ok)
            throw ConversionError(EntryCheck::NotANumberMessage(text.trimmed(), field));
        words << EntryCheck::Unsigned16(value, token, field);
    }
    return WordsToQueryBytes(words);
}

QString DornixVIParse::DayTimeTextToWords(const QString& normalized, const QString& field)
{
    return EntryFields(normalized, {0, 2, 4, 6}, field, [](int v, const QString& text, const QString& name) {
        return WordToQueryBytes(EntryCheck::Unsigned16(v, text, name));
    });
}

QString DornixVIParse::HolidayDateTextToBytes(const QString& text, const QString& field)
{
    return HolidayDateBytes(text, field);
}

QString DornixVIParse::FormatBits16(quint32 value)
{
    return QString::number(value & 0xFFFF, 2).rightJustified(16, u'0');
}

void DornixVIParse::SetRadioPair(int value, QAbstractButton* first, QAbstractButton* second)
{
    if (value == 0)
        first->setChecked(true);
    else if (value > 0)
        second->setChecked(true);
}

int DornixVIParse::GetRadioPair(const QAbstractButton* first, const QAbstractButton* second)
{
    if (first->isChecked())
        return 0;
    return second->isChecked() ? 1 : -1;
}
