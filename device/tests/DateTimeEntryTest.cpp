#include "device/DateTimeEntry.h"

#include "foundation/glbMain.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTimeEntry, FieldsRunTogetherInTwoDigitsAndEmptyFieldsAsEachSeriesTakesThem)
{
    const struct {
        const char* text;
        EmptyDateTimeFields empty;
        const char* expected;
    } cases[] = {
        {"2024-3-7 8:05", EmptyDateTimeFields::Skip, "202403070805"},
        {"12/25/2024", EmptyDateTimeFields::Zero, "12252024"},
        {"  9:5  ", EmptyDateTimeFields::Zero, "0905"},
        {"1--2", EmptyDateTimeFields::Skip, "0102"},
        {"1--2", EmptyDateTimeFields::Zero, "01002"},
        {"", EmptyDateTimeFields::Skip, ""},
        {"", EmptyDateTimeFields::Zero, "0"},
        // A pasted tab belongs to no field: it is not counted as a digit.
        {"1\t-5", EmptyDateTimeFields::Zero, "0105"},
        {"03-15 \t2", EmptyDateTimeFields::Skip, "031502"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeDateTimeEntry(QString::fromLatin1(c.text), c.empty), QString::fromLatin1(c.expected))
            << c.text;
}

// A billing time goes out as the words it holds; only a typed one must be a day and a time of day.
TEST(DateTimeEntry, BillingTimeWordsAsHeldAndTypedOnesChecked)
{
    const struct {
        const char* text;
        const char* words;  // nullptr: no words at all
        bool typedAccepted;
    } cases[] = {
        {"01 00:00:00", ",00,01,00,00,00,00,00,00", true},
        {"0 0:0:0", ",00,00,00,00,00,00,00,00", true},
        {"31 23:59:59", ",00,1F,00,17,00,3B,00,3B", true},
        {"32 00:00:00", ",00,20,00,00,00,00,00,00", false},
        {"100 02:03:04", ",00,64,00,02,00,03,00,04", false},
        {"01 24:00:00", ",00,01,00,18,00,00,00,00", false},
        {"01 23:60:00", ",00,01,00,17,00,3C,00,00", false},
        {"01 23:59:60", ",00,01,00,17,00,3B,00,3C", false},
        {"01 65535:00:00", ",00,01,FF,FF,00,00,00,00", false},
        {"01 65536:00:00", nullptr, false},
        {"01 12x:00:00", nullptr, false},
        {"01 23:59", nullptr, false},
        {"", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QLatin1String(c.text);
        if (c.words)
            EXPECT_EQ(WordsToQueryBytes(DayTimeWords(text, QStringLiteral("BalanceTime"))), QLatin1String(c.words));
        else
            EXPECT_THROW(DayTimeWords(text, QStringLiteral("BalanceTime")), ConversionError);
        if (c.typedAccepted)
            EXPECT_NO_THROW(CheckTypedDayTime(text, QStringLiteral("BalanceTime")));
        else
            EXPECT_THROW(CheckTypedDayTime(text, QStringLiteral("BalanceTime")), ConversionError);
    }
}

// A holiday date goes as its three parts as they stand, also a month or day of 100 or more (an
// erased definition reads 255/255/2255); digits alone are cut two, two and four.
TEST(DateTimeEntry, HolidayDateBytesAreThePartsAsTheyStand)
{
    const QString field = QStringLiteral("Holiday Sched #1, Actual Date");
    const struct {
        const char* text;
        const char* bytes;  // "" when refused
    } rows[] = {
        {"12/25/2024", ",0C,19,18"}, {"12252024", ",0C,19,18"},   {"255/255/2255", ",FF,FF,FF"},
        {"100/05/2020", ",64,05,14"}, {"00/00/0000", ",00,00,00"}, {"1/5/2100", ",01,05,64"},
        {"256/01/2020", ""},          {"01/01/1999", ""},          {"01/01/2256", ""},
        {"1x/01/2020", ""},           {"01/01", ""},               {"1.5/01/2020", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            EXPECT_EQ(HolidayDateBytes(QLatin1String(row.text), field), QLatin1String(row.bytes));
        } catch (const ConversionError& error) {
            EXPECT_FALSE(*row.bytes) << error.message().toStdString();
            EXPECT_TRUE(error.message().endsWith(field)) << error.message().toStdString();
        }
    }
}

// A date every year has: each month's last day goes, the day after it is refused naming the field
// and quoting the text; February goes to the 29th (a leap year's); a month outside 1-12 is left to
// the caller's range.
TEST(DateTimeEntry, ADayOfTheYearIsOneItsMonthHasInSomeYear)
{
    const QString field = QStringLiteral("TOU Seasons, entry 3");
    const int lastDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month) {
        for (int day : {0, 1, lastDays[month - 1], lastDays[month - 1] + 1, 32}) {
            SCOPED_TRACE(std::to_string(month) + "-" + std::to_string(day));
            const QString text = QStringLiteral("%1-%2 01").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
            if (day >= 1 && day <= lastDays[month - 1]) {
                EXPECT_NO_THROW(CheckTypedDayOfYear(month, day, text, field));
                continue;
            }
            try {
                CheckTypedDayOfYear(month, day, text, field);
                ADD_FAILURE() << "accepted";
            } catch (const ConversionError& error) {
                EXPECT_EQ(error.message(), QStringLiteral("TOU Seasons, entry 3: \"%1\" is not a day of the year: month "
                                                          "%2 has no day %3.")
                                               .arg(text)
                                               .arg(month)
                                               .arg(day));
            }
        }
    }
    for (int month : {0, 13, 100})
        EXPECT_NO_THROW(CheckTypedDayOfYear(month, 31, QStringLiteral("x"), field));
}

}  // namespace

namespace {

// Given its year, the day must be one its month has in that year: the leap day by the calendar's
// rule (every fourth year, not 2100, but 2000), the month's own last day in any year.
TEST(DateTimeEntry, ADayOfAGivenYearIsOneItsMonthHasInThatYear)
{
    const QString field = QStringLiteral("1st Year Holidays, entry 1");
    const struct {
        int year;
        int month;
        int day;
        bool accepted;
    } cases[] = {
        {2027, 2, 29, false}, {2028, 2, 29, true}, {2100, 2, 29, false}, {2000, 2, 29, true}, {2027, 2, 28, true},
        {2027, 4, 31, false}, {2027, 12, 31, true}, {2099, 2, 29, false}, {0, 2, 29, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        const QString text = QStringLiteral("%1-%2 1").arg(c.month, 2, 10, QLatin1Char('0')).arg(c.day, 2, 10, QLatin1Char('0'));
        if (c.accepted) {
            EXPECT_NO_THROW(CheckTypedDayOfYear(c.month, c.day, text, field, c.year));
            continue;
        }
        try {
            CheckTypedDayOfYear(c.month, c.day, text, field, c.year);
            ADD_FAILURE() << "accepted";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("1st Year Holidays, entry 1: \"%1\" is not a day of %2: month %3 has no day %4.")
                                           .arg(text)
                                           .arg(c.year)
                                           .arg(c.month)
                                           .arg(c.day));
        }
    }
}

}  // namespace
