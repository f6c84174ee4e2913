#pragma once

#include <QString>
#include <QStringList>

// What every series' writers check before a settings group is queued. Each check returns the
// register value or throws ConversionError with a message naming the field; the writers build a
// whole group before queuing it, so a refused entry queues nothing of its group.
namespace EntryCheck {

QString NoChoiceMessage(const QString& field);
QString OutOfRangeMessage(const QString& text, const QString& field);
QString NotANumberMessage(const QString& text, const QString& field);
QString TooLongMessage(const QString& field, int capacity);
QString NotAnItemMessage(const QString& text, const QString& field);

// A name that must be one of items: anything else is refused, not sent as the first item.
void Item(const QString& text, const QStringList& items, const QString& field);

// A list or radio group without a selection (-1) is refused, not written as 0xFFFF or 0.
qint64 Choice(int value, const QString& field, qint64 max = 0xFFFF);

// value within [min, max]; text is what was typed, for the message.
qint64 Range(qint64 value, qint64 min, qint64 max, const QString& text, const QString& field);
qint64 Range(qint64 value, qint64 min, qint64 max, const QString& field);

// Register widths: a value outside would be cut to other bits and sent.
qint64 Byte(qint64 value, const QString& field);    // 0..0xFF, never more than two hex digits
qint64 Word(qint64 value, const QString& field);    // 0..0xFFFF
qint64 Int16(qint64 value, const QString& field);   // -32768..32767
qint64 DWord(qint64 value, const QString& field);   // 0..0xFFFFFFFF
qint64 Int32(qint64 value, const QString& field);   // signed 32 bits

// A typed integer (blanks around it allowed, nothing else).
qint64 Integer(const QString& text, const QString& field);
// A typed integer within [min, max].
qint64 Integer(const QString& text, qint64 min, qint64 max, const QString& field);

// A text the meter stores in capacity characters: a longer one is refused, not cut.
QString Text(const QString& text, int capacity, const QString& field);

// An IP address as the address fields hold it, four octets of three characters at 0, 4, 8 and
// 12 ("192.168.  1.100", blanks allowed), as the two registers the meters take: octets 1 and 2,
// then 3 and 4, high byte first. An octet that is no number is refused as such; one outside
// 0..255 would go out wrapped into its neighbour's byte, so the address is refused.
quint16 IpTextHighWord(const QString& ip);
quint16 IpTextLowWord(const QString& ip);

}  // namespace EntryCheck
