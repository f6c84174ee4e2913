#include "device/SeriesRequests.h"

#include "app/glbMain.h"

namespace {

// "," and the two upper-case hex digits of the low byte.
QString QueryByte(int value)
{
    return QLatin1Char(',') + QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString ReadRequestText(uint16_t start, int count)
{
    return QStringLiteral("01,03") + WordToQueryBytes(start) + WordToQueryBytes(count);
}

QString DataWriteRequestText(uint8_t function, uint16_t start, int registers, const QString& data)
{
    return QStringLiteral("01") + QueryByte(function) + WordToQueryBytes(start) + WordToQueryBytes(registers)
        + QueryByte(registers * 2) + data;
}

QString WordsWriteRequestText(uint16_t start, const QList<qint64>& words)
{
    QString data;
    for (const qint64 word : words)
        data += WordToQueryBytes(word);
    return DataWriteRequestText(0x10, start, int(words.size()), data);
}

bool FirmwareAtLeast(const QString& firmware, const char* version)
{
    return QString::compare(firmware, QLatin1String(version), Qt::CaseSensitive) >= 0;
}
