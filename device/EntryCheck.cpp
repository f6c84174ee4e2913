#include "device/EntryCheck.h"

#include "app/glbMain.h"

#include <limits>

namespace EntryCheck {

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

qint64 Integer(const QString& text, qint64 min, qint64 max, const QString& field)
{
    return Range(Integer(text, field), min, max, text, field);
}

QString Text(const QString& text, int capacity, const QString& field)
{
    if (text.size() > capacity)
        throw ConversionError(TooLongMessage(field, capacity));
    return text;
}

namespace {

int IpOctet(const QString& ip, int octet)
{
    const QString piece = ip.mid(4 * octet, 3);
    bool ok = false;
    const int value = piece.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(piece));
    if (value < 0 || value > 255)
        throw ConversionError(QStringLiteral("'%1' is not a valid IP address").arg(ip));
    return value;
}

}  // namespace

quint16 IpTextHighWord(const QString& ip) { return quint16(IpOctet(ip, 0) * 256 + IpOctet(ip, 1)); }

quint16 IpTextLowWord(const QString& ip) { return quint16(IpOctet(ip, 2) * 256 + IpOctet(ip, 3)); }

}  // namespace EntryCheck
