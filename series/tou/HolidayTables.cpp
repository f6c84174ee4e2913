#include "series/tou/HolidayTables.h"

#include "series/tou/TOUSettingsAccess.h"

#include "foundation/glbMain.h"

#include <QDate>

#include <algorithm>
#include <tuple>

HolidayYearTables::HolidayYearTables()
{
    years.fill(QStringLiteral("0"));
    for (auto& slot : entries)
        slot.fill(QStringLiteral("00-00 00"));
}

int TOUWholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

namespace {

// The days a moving code adds to a date of ISO weekday w (Monday 1 .. Sunday 7).
int MoveDays(int code, int w)
{
    switch (code) {
    case HolidayFirstSunday: return w == 7 ? 0 : 7 - w;
    case HolidayFirstMonday: return w == 1 ? 0 : 8 - w;
    case HolidayFirstThursday: return w <= 4 ? 4 - w : 11 - w;
    case HolidaySundayToMonday: return w == 7 ? 1 : 0;
    case HolidayWeekendToWeekday: return w == 6 ? -1 : (w == 7 ? 1 : 0);
    default: return 0;
    }
}

// The day a definition gives in rule year y, as "MM/DD/YYYY"; empty when it gives none that year.
// Every day given is one the year has, so a generated table always goes to the meter: the month
// and day of codes 0 and 1 (taken as they stand, no move) give no holiday in a year that lacks
// them (29 February outside a leap year, a meter's month 0 or 31 April in any); the moving codes
// build the date and move it: the first weekday on or after 29 February is looked for from
// 1 March in a year without it, and a Sunday or weekend move of 29 February gives no holiday
// then, as the same date does. A month and day that no year has stop a moving code's generation.
QString HolidayOf(const QString& date, int code, int y, const TOUSettingsAccess& dates)
{
    const QString monthAndDay = date.mid(0, 2) + u'/' + date.mid(2, 2) + u'/';
    const int month = date.mid(0, 2).toInt();
    const int dayOfMonth = date.mid(2, 2).toInt();
    if (code == HolidayOnce || code == HolidaySameDate)
        return QDate(y, month, dayOfMonth).isValid() ? monthAndDay + QString::number(y) : QString();
    QDate day;
    if (month == 2 && dayOfMonth == 29 && !QDate::isLeapYear(y)) {
        if (code == HolidaySundayToMonday || code == HolidayWeekendToWeekday)
            return {};
        day = QDate(y, 3, 1);
    } else {
        day = dates.ParseUSDate(monthAndDay + QString::number(y));
    }
    return dates.FormatUSDate(day.addDays(MoveDays(code, day.dayOfWeek())));
}

}  // namespace

void GenerateHolidayTables(const HolidayDefinitions& definitions, const QString& startYear, const QString& endYear,
                           const TOUSettingsAccess& dates, HolidayYearTables& tables)
{
    tables = HolidayYearTables();
    const int start = TOUWholeNumber(startYear);
    const int end = TOUWholeNumber(endYear);
    const int years = std::clamp(end - start + 1, 0, HolidayYearTables::Slots);
    for (int i = 0; i < years; ++i)
        tables.years[i] = QString::number(start + i);
    const int lastYear = start + years - 1;
    // The tables' years go to the meter as typed years, which are of 2000-2099.
    if (years > 0)
        for (const auto& [caption, text, year] :
             {std::tuple{QStringLiteral("Start Year"), startYear, start}, {QStringLiteral("Ending Year"), endYear, end}})
            if (year < 2000 || year > 2099)
                throw ConversionError(QStringLiteral("%1: \"%2\" is not a whole number of 2000-2099.").arg(caption, text));

    for (int d = 0; d < HolidayDefinitions::Count; ++d) {
        const QString date = dates.NormalizeDateTimeText(definitions.dates[d]);
        const int own = TOUWholeNumber(date.mid(4, 4));
        const int code = definitions.codes[d];
        if (code < 0 || code > 6)
            continue;
        // A recurring definition recurs in every year of the range, also when it was first dated
        // before it (when that first date is a day of the calendar: a year typed first reads as
        // month 20 and recurs nowhere), and runs one rule year beyond the range on either side:
        // its day may move into the first or the last year (1 January on a Saturday is kept on
        // 31 December).
        const bool recurring = code != HolidayOnce;
        if (own < start && !(recurring && QDate(own, date.mid(0, 2).toInt(), date.mid(2, 2).toInt()).isValid()))
            continue;
        const int firstRuleYear = recurring ? std::max(own, start - 1) : own;
        const int lastRuleYear = recurring ? lastYear + 1 : own;
        for (int y = firstRuleYear; y <= lastRuleYear; ++y) {
            QString day;
            if (y >= start && y <= lastYear) {
                day = HolidayOf(date, code, y, dates);
            } else {
                // Outside the range only a day that moves into it counts; no day at all is no error.
                try {
                    day = HolidayOf(date, code, y, dates);
                } catch (const ConversionError&) {
                    continue;
                }
            }
            if (day.isEmpty())
                continue;
            // An entry names a schedule of the list (a meter's other one shows as read; none
            // chosen keeps the tables from the page).
            if (definitions.schedules[d] >= HolidayCodeSchedules)
                throw ConversionError(QStringLiteral("%1: %2 is not one of 1-%3.")
                                          .arg(HolidayRowCaption(d + 1, HolidaySchedColumn))
                                          .arg(definitions.schedules[d] + 1)
                                          .arg(HolidayCodeSchedules));
            const int k = day.mid(6).toInt() - start;
            if (k < 0 || k >= years)
                continue;
            if (tables.counts[k] >= HolidayYearTables::Entries) {
                tables.leftOut << day;
                continue;
            }
            tables.entries[k][tables.counts[k]++] =
                day.mid(0, 2) + u'-' + day.mid(3, 2) + u' ' + QString::number(definitions.schedules[d] + 1);
            if (tables.counts[k] == HolidayYearTables::Entries)
                tables.fullYears += u',' + tables.years[k];
        }
    }
}

bool HolidayDefinitionsIncomplete(const HolidayDefinitions& definitions)
{
    for (int d = 0; d < HolidayDefinitions::Count; ++d)
        if (definitions.codes[d] == -1 || definitions.schedules[d] == -1)
            return true;
    return false;
}

QString HolidaysLeftOutMessage(const QStringList& leftOut)
{
    return QStringLiteral("A year holds 30 holidays; these do not fit into their year and are left out: %1")
        .arg(leftOut.join(QStringLiteral(", ")));
}

bool HolidayRangeFits(const QString& startYear, const QString& endYear)
{
    const int span = TOUWholeNumber(endYear) - TOUWholeNumber(startYear);
    return span >= 0 && span <= 9;
}

QString HolidayDefinitionsRefusal(const HolidayDefinitions& definitions)
{
    return HolidayDefinitionsIncomplete(definitions) ? HolidayIncompleteMessage : QString();
}
