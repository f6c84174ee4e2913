#include "device/DateTimeEntry.h"

#include "app/glbMain.h"
#include "device/EntryCheck.h"

#include <QRegularExpression>

#include <algorithm>

QString NormalizeDateTimeEntry(const QString& text, EmptyDateTimeFields empty)
{
    static const QRegularExpression separators(QStringLiteral("[ \\-/:]"));
    const bool skip = empty == EmptyDateTimeFields::Skip;
    QString result;
    for (const QString& part : text.trimmed().split(separators, skip ? Qt::SkipEmptyParts : Qt::KeepEmptyParts)) {
        const QString field = part.trimmed();
        result += field.size() < 2 ? QLatin1Char('0') + field : field;
    }
    return result;
}

namespace {

// A typed text's whole numbers at its separators; a part that is no number refuses the text.
QList<qint64> TypedParts(const QString& text, qsizetype count, const QString& field)
{
    static const QRegularExpression separators(QStringLiteral("[ \\-/:]+"));
    const QStringList parts = text.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.size() != count)
        throw ConversionError(EntryCheck::NotANumberMessage(text, field));
    QList<qint64> values;
    for (const QString& part : parts) {
        bool ok = false;
        values.append(part.toLongLong(&ok, 10));
        if (!ok)
            throw ConversionError(EntryCheck::NotANumberMessage(text, field));
    }
    return values;
}

// Clamped only so a huge part stays an int: what it is clamped to is no month, day or hour either.
int Clamped(qint64 value) { return int(std::clamp<qint64>(value, -1, 9999)); }

}  // namespace

QList<WireWord> DayTimeWords(const QString& text, const QString& field)
{
    QList<WireWord> words;
    for (qint64 part : TypedParts(text, 4, field))
        words.append(EntryCheck::Unsigned16(part, text, field));
    return words;
}

void CheckTypedDayTime(const QString& text, const QString& field)
{
    const QList<qint64> value = TypedParts(text, 4, field);
    EntryCheck::Range(value[0], 0, 31, text, field);
    EntryCheck::Time(Clamped(value[1]), Clamped(value[2]), Clamped(value[3]), text, field);
}

QString HolidayDateBytes(const QString& normalized, const QString& field)
{
    QString bytes;
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    for (int position : {0, 2}) {
        const QString digits = normalized.mid(position, 2);
        if (digits.size() != 2 || !digit(digits[0]) || !digit(digits[1]))
            throw ConversionError(EntryCheck::NotANumberMessage(normalized, field));
        bytes += ByteToQueryByte(EntryCheck::UnsignedByte(digits.toInt(), normalized, field));
    }
    const QString year = normalized.mid(4, 4);
    if (year.size() != 4 || !std::all_of(year.begin(), year.end(), digit))
        throw ConversionError(EntryCheck::NotANumberMessage(normalized, field));
    // The meter keeps the year as year - 2000 in a byte; an unset date reads back with year 0.
    const int value = year.toInt();
    return bytes + ByteToQueryByte(EntryCheck::UnsignedByte(value == 0 ? 0 : value - 2000, normalized, field));
}

void CheckTypedDate(const QString& text, const QString& field)
{
    const QList<qint64> value = TypedParts(text, 3, field);
    EntryCheck::Date(Clamped(value[2]), Clamped(value[0]), Clamped(value[1]), text, field);
}

void CheckTypedHolidayDate(const QString& text, const QString& field)
{
    CheckTypedDate(text, field);
    EntryCheck::Range(TypedParts(text, 3, field)[2], 2000, 2099, text, field);
}
