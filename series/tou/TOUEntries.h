#pragma once

#include <QList>
#include <QString>

#include <utility>

// The time-of-use entry texts of the three series, read and checked by one rule before they go
// to a meter: seasons, holidays and the ten-year tables "MM-DD ID" (month, day, daily schedule),
// the segments of the daily schedules "HH:MM TT" (hour, minute, tariff).

// The tariffs every series keeps (Sharp, Peak, Valley, Normal).
inline constexpr int TOUTariffs = 4;

// The entry with the settings-file key ("TimeZone3", "DayTime2_5", "OfficialHoliday7",
// "Year0Hiliday4") as its three request words, each field the word it is: what the meter reported
// (a month 13, a tariff 9) goes back as it was. The text is read field by field at its separators
// (blank, "-", "/", ":"; repeated ones count once); anything but three whole numbers of a word
// each raises ConversionError with a message naming the entry and the form an entry of a series
// of schedules daily schedules has.
QString TOUEntryWords(const QString& key, const QString& text, int schedules);

// An entry the user typed: three whole numbers, month 1-12 and a day it has in some year (02-29
// included) or hour 0-23 and minute 0-59, the schedule number 0..schedules or the tariff 0..TOUTariffs. "00-00 00", the empty
// position of a table, passes. Anything else raises ConversionError with a message naming the
// entry and the form it must have. A ten-year table's entry given its table's year (0 when the
// slot holds none) must fall on a day of that year: "02-29" only in a leap year.
void CheckTypedTOUEntry(const QString& key, const QString& text, int schedules, int year = 0);

// A ten-year table's year the user typed (yearText, 2000-2099), judged against the entries the
// table will hold with it (by their keys, "Year0Hiliday1", typed or the meter's): an entry on a day
// of the calendar that this year lacks ("02-29" in 2027) refuses the year, naming yearKey's field
// and quoting the year as typed and the entry. An entry that is no day of any year (the empty
// "00-00 00", a meter's "04-31") is no fault of the year and does not refuse it.
void CheckTypedTableYear(const QString& yearKey, const QString& yearText,
                         const QList<std::pair<QString, QString>>& entries);

// Whether key names a time-of-use entry of the families above.
bool IsTOUEntryKey(const QString& key);

// What a refusal calls the time-of-use or holiday field of a settings-file key: its captions on
// the page, group first and its row where it has one ("TOU Seasons, entry 3", "Daylight Saving
// Time, Format 1, DST Start, Day", "2nd Year Holidays, Settings Year", "Holiday Sched #4, Actual
// Date"); the key itself for a field no page shows.
QString TOUFieldCaption(const QString& key);
