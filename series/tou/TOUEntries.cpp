#include "series/tou/TOUEntries.h"

#include "app/glbMain.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const char* const kOrdinals[10] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th"};

// What an entry key stands for: its caption on the pages and whether it is a segment.
struct EntryFamily {
    QString caption;
    bool segment = false;
};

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
    return {key};
}

bool Within(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

QString TOUEntryWords(const QString& key, const QString& text, int schedules)
{
    static const QRegularExpression separators(QStringLiteral("[ \\-/:]+"));
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    const EntryFamily family = FamilyOf(key);
    const QStringList fields = text.trimmed().split(separators, Qt::SkipEmptyParts);
    int value[3] = {-1, -1, -1};
    if (fields.size() == 3)
        for (int i = 0; i < 3; ++i)
            if (digits.match(fields[i]).hasMatch())
                value[i] = fields[i].toInt();
    const int largest = family.segment ? TOUTariffs : schedules;
    const bool empty = !family.segment && value[0] == 0 && value[1] == 0 && value[2] == 0;
    const bool valid = family.segment
        ? Within(value[0], 0, 23) && Within(value[1], 0, 59) && Within(value[2], 0, largest)
        : Within(value[0], 1, 12) && Within(value[1], 1, 31) && Within(value[2], 0, largest);
    if (!valid && !empty) {
        const QString form = family.segment
            ? QStringLiteral("HH:MM TT (hour 0-23, minute 0-59, tariff 0-%1)").arg(largest)
            : QStringLiteral("MM-DD ID (month 1-12, day 1-31, schedule 0-%1)").arg(largest);
        throw ConversionError(QStringLiteral("%1: \"%2\" is not an entry %3.").arg(family.caption, text, form));
    }
    // Checked above: an empty entry or fields within their ranges.
    return WordToQueryBytes(ProgramWord(value[0])) + WordToQueryBytes(ProgramWord(value[1]))
        + WordToQueryBytes(ProgramWord(value[2]));
}
