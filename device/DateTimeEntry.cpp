#include "device/DateTimeEntry.h"

#include "foundation/glbMain.h"
#include "device/EntryCheck.h"

#include <QDate>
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

QString HolidayDateBytes(const QString& text, const QString& field)
{
    // Month, day and year as the text separates them; a text of digits alone ("03152020", or as
    // normalized) is cut into two, two and four. A month or day of 100 or more (an erased row
    // reads 255/255/2255) has three digits and is one of the three parts as it stands.
    static const QRegularExpression separators(QStringLiteral("[ \\-/:]+"));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    QStringList parts = text.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.size() == 1)
        parts = {parts[0].mid(0, 2), parts[0].mid(2, 2), parts[0].mid(4)};
    if (parts.size() != 3 || std::any_of(parts.begin(), parts.end(), [](const QString& part) {
            return !digits.match(part).hasMatch() || part.size() > 4;
        }))
        throw ConversionError(EntryCheck::NotANumberMessage(text, field));
    QString bytes;
    for (int i : {0, 1})
        bytes += ByteToQueryByte(EntryCheck::UnsignedByte(parts[i].toInt(), text, field));
    // The meter keeps the year as year - 2000 in a byte; an unset date reads back with year 0.
    const int year = parts[2].toInt();
    return bytes + ByteToQueryByte(EntryCheck::UnsignedByte(year == 0 ? 0 : year - 2000, text, field));
}

void CheckTypedDate(const QString& text, const QString& field)
{
    const QList<qint64> value = TypedParts(text, 3, field);
    EntryCheck::Date(Clamped(value[2]), Clamped(value[0]), Clamped(value[1]), text, field);
}

void CheckTypedDayOfYear(qint64 month, qint64 day, const QString& text, const QString& field, int year)
{
    if (month < 1 || month > 12)
        return;
    // Without a year, a leap year's month has every day the month has in any year.
    if (day < 1 || day > QDate(year > 0 ? year : 2000, int(month), 1).daysInMonth())
        throw ConversionError(QStringLiteral("%1: \"%2\" is not a day of %3: month %4 has no day %5.")
                                  .arg(field, text, year > 0 ? QString::number(year) : QStringLiteral("the year"))
                                  .arg(month)
                                  .arg(day));
}

void CheckTypedHolidayDate(const QString& text, const QString& field)
{
    CheckTypedDate(text, field);
    EntryCheck::Range(TypedParts(text, 3, field)[2], 2000, 2099, text, field);
}
