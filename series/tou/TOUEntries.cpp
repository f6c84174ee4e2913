/*
 * Reads, checks and names the time-of-use entries of a meter. A key is sorted into its family by
 * pattern, which gives the caption for messages and tells whether the text is a time with a tariff
 * or a day with a schedule. One shared routine splits the text into three numbers, so sending a
 * reported value and checking a typed one read it alike and differ in how strict they are.
 * Failures leave as ConversionError, and no state is kept beyond constant tables and patterns.
 */
#include "series/tou/TOUEntries.h"

#include "series/tou/HolidayTables.h"

#include "foundation/glbMain.h"
#include "device/DateTimeEntry.h"
#include "device/EntryCheck.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Indexed from 0. Year0 to Year9 in entry keys index it directly, while YearSettings and
// HolidayNum keys count from 1 and subtract one, so Year0Hiliday4 and YearSettings1 both read as
// 1st.
const char* const kOrdinals[10] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th"};

// What an entry key stands for: its caption on the pages and whether it is a segment.
struct EntryFamily {
    QString caption;
    bool segment = false;
};

// Each pattern is anchored at both ends, so a key with extra text around the form falls through.
// DayTime2_5 becomes "TOU Schedule #2, entry 5", the one family marked as a segment. Entry numbers
// are not range-checked.
EntryFamily FamilyOf(const QString& key)
{
    static const QRegularExpression season(QStringLiteral("^TimeZone(\\d+)$"));
    static const QRegularExpression segment(QStringLiteral("^DayTime(\\d+)_(\\d+)$"));
    static const QRegularExpression holiday(QStringLiteral("^OfficialHoliday(\\d+)$"));
    static const QRegularExpression table(QStringLiteral("^Year(\\d)Hiliday(\\d+)$"));
    QRegularExpressionMatch m;
    if ((m = season.match(key)).hasMatch())
        return {QStringLiteral("TOU Seasons, entry %1").arg(m.captured(1))};
    if ((m = segment.match(key)).hasMatch())
        return {QStringLiteral("TOU Schedule #%1, entry %2").arg(m.captured(1), m.captured(2)), true};
    if ((m = holiday.match(key)).hasMatch())
        return {QStringLiteral("Holidays, entry %1").arg(m.captured(1))};
    if ((m = table.match(key)).hasMatch())
        return {QStringLiteral("%1 Year Holidays, entry %2").arg(QLatin1String(kOrdinals[m.captured(1).toInt()]),
                                                                   m.captured(2))};
    // An unknown key comes back as its own caption. IsTOUEntryKey relies on this: the captions
    // above contain blanks, which a matching key cannot, so the two are equal only for a key of no
    // family.
    return {key};
}

bool Within(qint64 value, qint64 low, qint64 high) { return value >= low && value <= high; }

// The entry's three whole numbers at its separators; an empty list when it is not three.
QList<qint64> EntryFields(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[ \\-/:]+"));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QStringList fields = text.trimmed().split(separators, Qt::SkipEmptyParts);
    // Any other count of fields gives the empty list, the one failure sign callers test before
    // they index 0 to 2.
    if (fields.size() != 3)
        return {};
    QList<qint64> values;
    for (const QString& field : fields) {
        bool ok = false;
        const qint64 value = field.toLongLong(&ok, 10);
        // toLongLong alone would accept a sign such as "+5", which the digits pattern refuses; ok
        // in turn catches a number too long for 64 bits. Leading zeros do no harm in base 10: "08"
        // is 8.
        if (!digits.match(field).hasMatch() || !ok)
            return {};
        values.append(value);
    }
    return values;
}

QString FormOf(const EntryFamily& family, int largest)
{
    return family.segment ? QStringLiteral("HH:MM TT (hour 0-23, minute 0-59, tariff 0-%1)").arg(largest)
                          : QStringLiteral("MM-DD ID (month 1-12, day 1-31, schedule 0-%1)").arg(largest);
}

}  // namespace

bool IsTOUEntryKey(const QString& key) { return FamilyOf(key).caption != key; }

QString TOUFieldCaption(const QString& key)
{
    static const QHash<QString, QString> plain = {
        {"YearTimeZoneNo.", "General, Season Setting"},
        {"DailyMeterNo.", "General, Schedule Setting"},
        {"DailyNo.", "General, Segment Setting"},
        {"TariffNo.", "General, Tariff Setting"},
        {"Weekend", "General, Weekend Setting"},
        {"WeekendNo.", "General, Weekend Schedule"},
        {"SpecialDayNo.", "General, Holiday Setting"},
        {"TOUEnable", "Monthly Billing Mode, Enable TOU"},
        {"ResetInitialization", "Monthly Billing Mode, Restore to Defaults"},
        {"BalanceType", "Monthly Billing Mode"},
        {"BalanceTime", "Monthly Billing Mode, Time"},
        {"BalanceDay", "Monthly Billing Mode, Day"},
        {"BalanceHour", "Monthly Billing Mode, Hour"},
        {"DSTEnable", "Daylight Saving Time, DST Enable"},
        {"DSTFormat", "Daylight Saving Time, DST Format"},
        {"EditDSTStartMinute1", "Daylight Saving Time, Format 1, DST Start, Minute"},
        {"WeekendsAlternative", "Weekends (Alternative)"},
        {"HoliSetEnable", "Enable Holidays Years Settings"},
        {"HolidayStartYear", "Start Year"},
        {"HolidayEndYear", "Ending Year"},
    };
    if (const auto it = plain.constFind(key); it != plain.constEnd())
        return *it;
    if (IsTOUEntryKey(key))
        return FamilyOf(key).caption;
    static const QRegularExpression dst(QStringLiteral("^DST(Start|End)(Month|Day|Hour|Minute|AjTime|WeekNum|Week)([12])$"));
    static const QRegularExpression table(QStringLiteral("^(YearSettings|HolidayNum)(\\d+)$"));
    static const QRegularExpression definition(QStringLiteral("^(ActualDate|HolidayCode|Sched)(\\d+)$"));
    static const QRegularExpression weekend(QStringLiteral("^Zone(\\d+)Week(Setting|Schedule)$"));
    static const QHash<QString, QString> dstParts = {{"Month", "Month"}, {"Day", "Day"},       {"Hour", "Hour"},
                                                      {"Minute", "Minute"}, {"AjTime", "Adjust Time"},
                                                      {"WeekNum", "Week"}, {"Week", "Weekday"}};
    QRegularExpressionMatch m;
    if ((m = dst.match(key)).hasMatch())
        return QStringLiteral("Daylight Saving Time, Format %1, %2, %3")
            .arg(m.captured(3), m.captured(1) == QLatin1String("Start") ? QStringLiteral("DST Start")
                                                                         : QStringLiteral("DST Ending"),
                 dstParts.value(m.captured(2)));
    if ((m = table.match(key)).hasMatch()) {
        const int slot = m.captured(2).toInt();
        // The pattern takes any number of digits, so the slot must be checked before it indexes
        // the array. Slot 0, slot 11 or a number too long for an int falls through, and the key
        // itself is returned.
        if (slot >= 1 && slot <= 10)
            return QStringLiteral("%1 Year Holidays, %2")
                .arg(QLatin1String(kOrdinals[slot - 1]),
                     m.captured(1) == QLatin1String("YearSettings") ? QStringLiteral("Settings Year")
                                                                    : QStringLiteral("Holiday Number"));
    }
    if ((m = definition.match(key)).hasMatch()) {
        const QString& column = m.captured(1) == QLatin1String("ActualDate") ? HolidayDateColumn
                                : m.captured(1) == QLatin1String("HolidayCode") ? HolidayCodeColumn
                                                                                : HolidaySchedColumn;
        return HolidayRowCaption(m.captured(2).toInt(), column);
    }
    if ((m = weekend.match(key)).hasMatch())
        return QStringLiteral("Weekends (Alternative), season %1, %2").arg(m.captured(1), m.captured(2));
    return key;
}

QString TOUEntryWords(const QString& key, const QString& text, int schedules)
{
    const EntryFamily family = FamilyOf(key);
    const QList<qint64> fields = EntryFields(text);
    if (fields.isEmpty())
        throw ConversionError(QStringLiteral("%1: \"%2\" is not an entry %3.")
                                  .arg(family.caption, text, FormOf(family, family.segment ? TOUTariffs : schedules)));
    QList<WireWord> words;
    // Only the size of a word limits a field here: a reported "13-40 9" goes out as 13, 40, 9,
    // where CheckTypedTOUEntry would refuse it.
    for (qint64 field : fields)
        words.append(EntryCheck::Unsigned16(field, text, family.caption));
    return WordsToQueryBytes(words);
}

void CheckTypedTOUEntry(const QString& key, const QString& text, int schedules, int year)
{
    const EntryFamily family = FamilyOf(key);
    const QList<qint64> fields = EntryFields(text);
    const int largest = family.segment ? TOUTariffs : schedules;
    const auto in = [&](int i, int low, int high) { return Within(fields[i], low, high); };
    // The emptiness test must stay first, since the rest indexes the list. With 8 schedules "07-04
    // 2" passes and "07-04 9" does not; 0, 0, 0 passes through the second alternative, as month 0
    // fails the first. A segment needs no such exception, its ranges all starting at 0.
    const bool valid = !fields.isEmpty()
        && (family.segment ? in(0, 0, 23) && in(1, 0, 59) && in(2, 0, largest)
                           : (in(0, 1, 12) && in(1, 1, 31) && in(2, 0, largest))
                               || (fields[0] == 0 && fields[1] == 0 && fields[2] == 0));
    if (!valid)
        throw ConversionError(
            QStringLiteral("%1: \"%2\" is not an entry %3.").arg(family.caption, text, FormOf(family, largest)));
    // A season's start or a holiday falls on a day its month has ("04-31" none, "02-29" every fourth
    // year), a table's holiday on one its table's year has.
    if (!family.segment)
        CheckTypedDayOfYear(fields[0], fields[1], text, family.caption, year);
}

void CheckTypedTableYear(const QString& yearKey, const QString& yearText,
                         const QList<std::pair<QString, QString>>& entries)
{
    // toInt gives 0 for text that is no number, and a date in year 0 is invalid with 0 days in its
    // month, so each real day below would refuse it. Check yearText as a year before this call.
    const int year = yearText.trimmed().toInt();
    for (const auto& [key, text] : entries) {
        const QList<qint64> fields = EntryFields(text);
        // Skips what cannot be a day before QDate sees it: unreadable text, month 0 of the empty
        // "00-00 00", month 13, day 0. The month is then 1-12, so the cast below loses nothing.
        if (fields.isEmpty() || !Within(fields[0], 1, 12) || fields[1] < 1)
            continue;
        // For "02-29" and 2027 the comparison below finds 29 days in February 2000 but 28 in 2027,
        // and refuses. "04-31" fails its first half, as April 2000 has 30 days, and is passed
        // over.
        const int month = int(fields[0]);
        // A day of the month in some year (a leap year has them all) that this year's month lacks.
        if (fields[1] <= QDate(2000, month, 1).daysInMonth() && fields[1] > QDate(year, month, 1).daysInMonth())
            throw ConversionError(
                QStringLiteral("%1: \"%2\" is not a year of every holiday of its table: %3 holds \"%4\", and month %5 "
                               "of %6 has no day %7.")
                    .arg(TOUFieldCaption(yearKey), yearText, FamilyOf(key).caption, text)
                    .arg(month)
                    .arg(year)
                    .arg(fields[1]));
    }
}
