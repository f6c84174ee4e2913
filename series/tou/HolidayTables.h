#pragma once

#include <QString>

#include <QStringList>

#include <array>

class TOUSettingsAccess;

// The schedules the holiday-code dialog offers, whatever the series.
inline constexpr int HolidayCodeSchedules = 14;

// The 50 holiday definitions of the holiday-code dialog, as its rows hold them: the date as
// typed, the code and schedule list positions (-1 when nothing is selected).
struct HolidayDefinitions {
    static constexpr int Count = 50;
    std::array<QString, Count> dates;
    std::array<int, Count> codes{};
    std::array<int, Count> schedules{};

    bool operator==(const HolidayDefinitions&) const = default;
};

// The ten year slots the generation fills for the ten-year holiday page.
struct HolidayYearTables {
    static constexpr int Slots = 10;
    static constexpr int Entries = 30;
    std::array<QString, Slots> years;                                // "0" when unused
    std::array<int, Slots> counts{};
    std::array<std::array<QString, Entries>, Slots> entries;         // "MM-DD ID", "00-00 00" when empty
    // The years whose table filled up, each behind a comma (",2016,2019"); empty when none.
    QString fullYears;
    // The holidays that found their year's table full, as "MM/DD/YYYY", in the order met.
    QStringList leftOut;

    HolidayYearTables();  // every slot at its reset value
};

// The holiday codes: how a definition recurs or moves from year to year.
enum HolidayCode {
    HolidayOnce = 0,            // the date's own year only
    HolidaySameDate = 1,        // the same month and day every year from the date's year
    HolidayFirstSunday = 2,     // the first Sunday on or after the month and day
    HolidayFirstMonday = 3,
    HolidayFirstThursday = 4,
    HolidaySundayToMonday = 5,  // a Sunday moves to the Monday after
    HolidayWeekendToWeekday = 6 // Saturday to the Friday before, Sunday to the Monday after
};

// Generates the year tables of the range startYear..endYear from the definitions. Only the first
// ten years of a longer range get a slot (the holiday writer refuses such a range anyway).
// A definition counts from its own year; a recurring one dated before the start year falls in
// every year of the range, a holiday only once in no year then. Each
// holiday is filed under the year of the day it falls on, so a date moved across New Year goes
// to the neighbouring year's table when that year is in the range. A holiday whose year's table
// is full is listed in leftOut; the definition goes on in the later years.
// Every entry is a day of its table's year: a holiday on 29 February gives none in a year without
// it, but for the codes of the first weekday on or after it, which look from 1 March then.
// Raises ConversionError for a year text that is no number, a range of years outside 2000-2099
// (the years a table's year may be typed as), a holiday of a schedule the dialog's list does not
// offer (a meter's, shown as read), a definition date without a year and, for the moving codes,
// a month and day that make no day of any year (only a meter holds them); tables then holds what was generated up to that point, fullYears included.
void GenerateHolidayTables(const HolidayDefinitions& definitions, const QString& startYear, const QString& endYear,
                           const TOUSettingsAccess& dates, HolidayYearTables& tables);

// True when a definition has no code or no schedule selected: the generated tables must not
// reach the page then.
bool HolidayDefinitionsIncomplete(const HolidayDefinitions& definitions);
inline const QString HolidayIncompleteMessage =
    QStringLiteral("The HolidayCode and SchedNum should not be null, please set the code.");

// The notice of the holidays a generation left out, naming each by its date.
QString HolidaysLeftOutMessage(const QStringList& leftOut);

// What a refusal calls a column of the holiday-code dialog's row n (1-50), by the captions the
// dialog shows: "Holiday Sched #3, Actual Date".
inline const QString HolidayDateColumn = QStringLiteral("Actual Date");
inline const QString HolidayCodeColumn = QStringLiteral("Holiday Code");
inline const QString HolidaySchedColumn = QStringLiteral("Sched Setting");
inline QString HolidayRowCaption(int n, const QString& column)
{
    return QStringLiteral("Holiday Sched #%1, %2").arg(n).arg(column);
}

// What the holiday writers of the series check before they build a request.

// Whether end - start spans one to ten years; raises ConversionError unless both texts are
// whole numbers.
bool HolidayRangeFits(const QString& startYear, const QString& endYear);
inline const QString HolidayRangeMessage = QStringLiteral("The scope of Holiday-setting is more than 10!");

// The message that refuses definitions with a row left without a code or schedule; empty when
// all 50 may go. What the meter reported (a code or schedule outside the dialog's lists, a year
// past 2099) goes back as it was: the dialog checks only what the user chose or typed.
QString HolidayDefinitionsRefusal(const HolidayDefinitions& definitions);
