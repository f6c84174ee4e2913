#pragma once

#include "foundation/WireWord.h"

#include <QList>
#include <QString>

// What two separators in a row (and an empty text) stand for in a typed date or time.
enum class EmptyDateTimeFields {
    Skip,  // nothing: "1--2" is "0102", "" stays ""
    Zero,  // a field of its own, "0": "1--2" is "01002", "" is "0"
};

// A date, time or time-of-use entry as typed ("3-7 8:05", "12/25/2024", "03-15 02") as its fields
// run together: fields are separated by ' ', '-', '/' or ':', each is trimmed and a field of
// fewer than two characters is led by '0'. The writers cut the result into two-digit fields.
QString NormalizeDateTimeEntry(const QString& text, EmptyDateTimeFields empty);

// A billing time "DD HH:MM:SS" (any of the separators above) as four words: day, hour, minute and
// second, each the whole number it is, so what the meter reported (a day 100, an hour 25) goes
// back as it was. A part that is no whole number or no word is refused naming field.
QList<WireWord> DayTimeWords(const QString& text, const QString& field);

// A billing time the user typed: refused naming field unless it is a day 0-31 (0 as a meter
// without a billing day keeps it) and a time of day.
void CheckTypedDayTime(const QString& text, const QString& field);

// A holiday date "MM/DD/YYYY" (any of the separators above, or digits alone as normalized above:
// two, two and four): month, day and year - 2000 as three bytes, whatever date they make (what the
// meter holds, a zero month, a month or day of 100 or more, a year byte of 100 or more included,
// goes back as it is; a date the user typed was checked by CheckTypedHolidayDate). A year 0000 is
// the unset date's byte 0. A part that is not decimal digits, or a value no byte keeps, is refused
// naming field.
QString HolidayDateBytes(const QString& text, const QString& field);

// A date the user typed "MM/DD/YYYY" (any of the separators above): refused naming field unless
// it is three whole numbers making a day of its month.
void CheckTypedDate(const QString& text, const QString& field);

// The month and day of a date every year has (a season's start, a holiday, a daylight saving day)
// the user typed or chose: refused naming field and quoting text unless the day is one its month
// has in some year (02-29 goes; 04-31 and 02-30 do not). A month outside 1-12 is judged by the
// caller's own range. Given the year the date falls in (a holiday of a year's table), the day must
// be one its month has in that year: 02-29 only in a leap year ("is not a day of 2027").
void CheckTypedDayOfYear(qint64 month, qint64 day, const QString& text, const QString& field, int year = 0);

// A holiday date the user typed: a date as above in a year 2000-2099, the years the holiday
// dialog offers; refused naming field otherwise.
void CheckTypedHolidayDate(const QString& text, const QString& field);
