#include "device/SeriesRequests.h"

#include "app/glbMain.h"

QString ReadRequestText(uint16_t start, int count)
{
    return QStringLiteral("01,03") + WordToQueryBytes(ProgramWord(start)) + WordToQueryBytes(ProgramWord(count));
}

QString DataWriteRequestText(uint8_t function, uint16_t start, int registers, const QString& data)
{
    // A register count whose byte count does not fit its byte is a fault of the caller, not a
    // request to send with the count cut.
    return QStringLiteral("01") + ByteToQueryByte(ProgramByte(function)) + WordToQueryBytes(ProgramWord(start))
        + WordToQueryBytes(ProgramWord(registers)) + ByteToQueryByte(ProgramByte(qint64(registers) * 2)) + data;
}

QString WordsWriteRequestText(uint16_t start, const QList<WireWord>& words)
{
    return DataWriteRequestText(0x10, start, int(words.size()), WordsToQueryBytes(words));
}

std::array<WireByte, 3> ScheduleDateParts(const QDate& date, const QString& field)
{
    if (date.isNull())
        return {};
    if (date.year() < 2000 || date.year() > 2099)
        throw ConversionError(QStringLiteral("'%1' is not a valid date for %2").arg(date.toString(Qt::ISODate), field));
    return {ProgramByte(date.year() - 2000), ProgramByte(date.month()), ProgramByte(date.day())};
}

std::array<WireByte, 3> ScheduleTimeParts(const QTime& time)
{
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

bool FirmwareAtLeast(const QString& firmware, const char* version)
{
    return QString::compare(firmware, QLatin1String(version), Qt::CaseSensitive) >= 0;
}
