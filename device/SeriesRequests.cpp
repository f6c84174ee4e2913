/*
 * Builds the query texts that read and write registers, and the date and time fields carried in
 * them. Numbers become WireWord or WireByte values first and are then turned into text in sending
 * order. A year outside its field's range ends in a ConversionError instead of a text.
 */
#include "device/SeriesRequests.h"

#include "foundation/glbMain.h"
#include "device/EntryCheck.h"

QString ReadRequestText(uint16_t start, int count)
{
    return QStringLiteral("01,03") + WordToQueryBytes(ProgramWord(start)) + WordToQueryBytes(ProgramWord(count));
}

// The data must already be query text and match the register count, as it is appended unchanged.
// Two registers give a byte count of 4; 128 would give 256, which no byte holds.
QString DataWriteRequestText(uint8_t function, uint16_t start, int registers, const QString& data)
{
    // A register count whose byte count does not fit its byte is a fault of the caller, not a
    // request to send with the count cut.
    return QStringLiteral("01") + ByteToQueryByte(ProgramByte(function)) + WordToQueryBytes(ProgramWord(start))
        + WordToQueryBytes(ProgramWord(registers)) + ByteToQueryByte(ProgramByte(qint64(registers) * 2)) + data;
}

QString WordsWriteRequestText(uint16_t start, const QList<WireWord>& words)
{
    // The count is taken from the list itself, so it agrees with the data.
    return DataWriteRequestText(0x10, start, int(words.size()), WordsToQueryBytes(words));
}

namespace {
// The year in a meter's year field counted from 2000: 2000..2099 for a two-digit year word,
// 2000..2255 for a year byte.
int YearFrom2000(const QDate& date, int lastYear, const QString& field)
{
    // The year is checked before the subtraction, so the result lies in 0..lastYear - 2000; 2024
    // gives 24.
    if (!date.isValid() || date.year() < 2000 || date.year() > lastYear)
        throw ConversionError(QStringLiteral("'%1' is not a valid date for %2").arg(date.toString(Qt::ISODate), field));
    return date.year() - 2000;
}
int YearOfCentury(const QDate& date, const QString& field) { return YearFrom2000(date, 2099, field); }
} // namespace

QDate ScheduleDateShown(const QDate& date) { return date.isNull() ? QDate(kScheduleFirstYear, 1, 1) : date; }

std::array<WireByte, 3> ScheduleDateParts(const QDate& date, const QString& field)
{
    // Replaces a null date first, because YearFrom2000 throws on one.
    const QDate shown = ScheduleDateShown(date);
    return {ProgramByte(YearFrom2000(shown, kScheduleLastYear, field)), ProgramByte(shown.month()), ProgramByte(shown.day())};
}

QList<WireWord> ShortYearDateWords(const QDate& date, const QString& field)
{
    // No replacement is made here: a null date throws.
    return {ProgramWord(YearOfCentury(date, field)), ProgramWord(date.month()), ProgramWord(date.day())};
}

std::array<WireByte, 3> ScheduleTimeParts(const QTime& time)
{
    // A null QTime reports -1 for its parts, so it must not reach the conversions below.
    if (time.isNull())
        return {};
    return {ProgramByte(time.hour()), ProgramByte(time.minute()), ProgramByte(time.second())};
}

QString ScheduleDateBytes(const QDate& date, const QString& field)
{
    QString bytes;
    for (const WireByte part : ScheduleDateParts(date, field))
        bytes += ByteToQueryByte(part);
    return bytes;
}

QString ScheduleTimeBytes(const QTime& time)
{
    QString bytes;
    for (const WireByte part : ScheduleTimeParts(time))
        bytes += ByteToQueryByte(part);
    return bytes;
}

QString DailyStartBytes(const QString& hour, std::optional<quint8> heldHour, const QString& hourField,
                        const QString& minute, std::optional<quint8> heldMinute, const QString& minuteField)
{
    const auto part = [](const QString& text, std::optional<quint8> held, int max, const QString& field) {
        // A held value goes out bit for bit, without a range check and with the text ignored;
        // otherwise the text must be an integer in 0..max.
        return held ? WireByte::Bits(*held) : ProgramByte(EntryCheck::Integer(text, 0, max, field));
    };
    return ByteToQueryByte(part(hour, heldHour, 23, hourField)) + ByteToQueryByte(part(minute, heldMinute, 59, minuteField))
        + ByteToQueryByte(ProgramByte(0));
}

bool FirmwareAtLeast(const QString& firmware, const char* version)
{
    // Compares as text, so both versions need the same number of digits per part: "2.05" is at
    // least "2.04". An empty firmware ranks below any version that is not empty.
    return QString::compare(firmware, QLatin1String(version), Qt::CaseSensitive) >= 0;
}
