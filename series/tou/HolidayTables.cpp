#include "series/tou/HolidayTables.h"

#include "series/tou/TOUSettingsAccess.h"

#include "app/glbMain.h"

#include <QDate>

#include <algorithm>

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

// Month and day "MM-DD" of a definition (normalised date) in year y.
QString MonthAndDay(const QString& date, int code, int y, const TOUSettingsAccess& dates)
{
    if (code == HolidayOnce || code == HolidaySameDate)
        return date.mid(0, 2) + u'-' + date.mid(2, 2);
    QDate day = dates.ParseUSDate(date.mid(0, 2) + u'/' + date.mid(2, 2) + u'/' + QString::number(y));
    day = day.addDays(MoveDays(code, day.dayOfWeek()));
    const QString text = dates.FormatUSDate(day);
    return text.mid(0, 2) + u'-' + text.mid(3, 2);
}

}  // namespace

void GenerateHolidayTables(const HolidayDefinitions& definitions, const QString& startYear, const QString& endYear,
                           const TOUSettingsAccess& dates, HolidayYearTables& tables)
{
    tables = HolidayYearTables();
    const int start = TOUWholeNumber(startYear);
    const int end = TOUWholeNumber(endYear);
    const int years = std::min(end - start + 1, HolidayYearTables::Slots);
    for (int i = 0; i < years; ++i)
        tables.years[i] = QString::number(start + i);

    for (int d = 0; d < HolidayDefinitions::Count; ++d) {
        const QString date = dates.NormalizeDateTimeText(definitions.dates[d]);
        int y = TOUWholeNumber(date.mid(4, 4));
        const int code = definitions.codes[d];
        if (code < 0 || code > 6)
            continue;
        for (int k = 0; k < HolidayYearTables::Slots; ++k) {
            if (tables.years[k].toInt() != y || tables.counts[k] >= HolidayYearTables::Entries)
                continue;
            const QString entry = MonthAndDay(date, code, y, dates) + u' ' + QString::number(definitions.schedules[d] + 1);
            tables.entries[k][tables.counts[k]++] = entry;
            // A recurring definition looks for the next year in the next slot.
            if (code != HolidayOnce)
                ++y;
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
