/*
 * Checks the rules that time the samples, decide whether a record may be written and tell when a
 * log's period is over. The tests feed tables of cases to plain functions, with times given as
 * values, so the results do not hang on the clock. AdvanceLogSchedule and AcceptLogRecord also
 * change variables of the caller; the schedule test carries these from tick to tick, so its steps
 * must keep their order.
 */
#include "logfiles/LogSchedule.h"
#include "logfiles/LogTypes.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(LogCategories, NamesAndEnableRules)
{
    // The 13 names stand in the order of the TLogCategory values, as the loop casts its index. A
    // category added there needs its name here too, or the loop reads past the array.
    const char* names[] = {"Real-Time", "Demand",   "Energy", "Energy(TOU)", "PulseInput", "Counter",   "AnalogInput",
                           "THD",       "VHS",      "IHS",    "VHS32",       "IHS32",      "PhaseAngle"};
    for (int c = 0; c < LogCategoryCount; ++c)
        EXPECT_EQ(LogCategoryName(TLogCategory(c)), QString::fromLatin1(names[c]));

    TLogItems harmonics32Only;
    harmonics32Only.Harmonics32 = true;
    TLogItems harmonics;
    harmonics.Harmonics = true;
    TLogItems both = harmonics;
    both.Harmonics32 = true;
    // Harmonics32 counts only together with Harmonics: alone it enables neither VHS32 nor IHS32.
    // Both together still leave THD off.
    struct Row {
        TLogItems items;
        TLogCategory category;
        bool enabled;
    } rows[] = {
        {harmonics, lcVHS, true},        {harmonics, lcIHS, true},        {harmonics, lcVHS32, false},
        {harmonics32Only, lcVHS32, false}, {harmonics32Only, lcIHS32, false}, {both, lcIHS32, true},
        {both, lcTHD, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LogCategoryEnabled(row.items, row.category), row.enabled) << LogCategoryName(row.category).toStdString();
}

TEST(LogSchedule, FirstMinuteSampleWaitsForSecondFive)
{
    // From second 55 on, the wait runs to second 5 of the next minute: at 58 it is 2 + 5 = 7
    // seconds. The 400 ms in the tested time do not shorten it.
    struct Row {
        int second;
        int waitMs;
    } rows[] = {{58, 7000}, {55, 10000}, {54, 0}, {3, 2000}, {0, 5000}, {4, 1000}, {5, 0}, {30, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(LogAlignmentWaitMs(QTime(10, 20, row.second, 400)), row.waitMs) << row.second;
}

TEST(LogSchedule, TicksMakeOneSampleDuePerPassedInterval)
{
    // -1 marks a schedule that has had no tick yet.
    qint64 elapsed = -1;
    qint64 base = 0;
    bool due = false;
    // First tick: due at once, the interval begins at the whole second.
    AdvanceLogSchedule(elapsed, base, due, 12'345, 2);
    EXPECT_TRUE(due);
    EXPECT_EQ(elapsed, 0);
    EXPECT_EQ(base, 12'000);
    // The base moves only when a sample comes due, and to a whole second: the tick at 13'900 sets
    // it to 14'000, so coming early does not shift the later intervals. At 21'000 seven seconds
    // have passed since then, which raises elapsed from 2 to 9.
    struct Step {
        qint64 t;
        bool due;
        qint64 elapsed;
        qint64 base;
    } steps[] = {
        {12'900, false, 1, 12'000}, // 900 ms in already counts one second
        {13'000, false, 1, 12'000},
        {13'900, true, 2, 14'000},  // 1900 ms + 100 ms tolerance = two whole seconds
        {14'500, false, 2, 14'000},
        {21'000, true, 9, 21'000},  // a late tick makes one sample due, not three
        {22'000, false, 9, 21'000},
    };
    for (const auto& step : steps) {
        AdvanceLogSchedule(elapsed, base, due, step.t, 2);
        EXPECT_EQ(due, step.due) << step.t;
        EXPECT_EQ(elapsed, step.elapsed) << step.t;
        EXPECT_EQ(base, step.base) << step.t;
    }
}

TEST(LogSchedule, SampleTimeAndRowLimit)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(10, 20, 33, 456));
    EXPECT_EQ(LogSampleTimeOf(now, true), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 33)));
    EXPECT_EQ(LogSampleTimeOf(now, false), QDateTime(QDate(2024, 3, 5), QTime(10, 20)));

    // The third argument is added just for the one-second interval, giving 129603 rows; at 2 and
    // 60 seconds the first argument is the limit.
    struct Row {
        int interval;
        int limit;
    } rows[] = {{1, 64803 + 64800}, {2, 64803}, {60, 64803}};
    for (const auto& row : rows)
        EXPECT_EQ(LogRowLimitOf(64803, row.interval, 64800), row.limit) << row.interval;
}

TEST(LogSchedule, PeriodsEndAtMidnight)
{
    const auto at = [](int y, int m, int d, int h, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); };
    // 0 is a calendar week and 1 a calendar month. With 2, 3 and 46 the period lasts one day less
    // than the number, counted in dates whatever the hour of opening: 46 from 1 March ends on 15
    // April, 45 days later. With 47 and -1 the log is not over even in 2030.
    struct Row {
        int monDays;
        QDateTime opened;
        QDateTime now;
        bool over;
    } rows[] = {
        // One week: Sunday 23:00 changes from Monday 00:00 (3 March 2024 was a Sunday).
        {0, at(2024, 3, 3, 23), at(2024, 3, 3, 23, 59), false},
        {0, at(2024, 3, 3, 23), at(2024, 3, 4, 0), true},
        {0, at(2024, 3, 4, 0), at(2024, 3, 10, 23, 59), false},
        {0, at(2024, 3, 4, 0), at(2024, 3, 11, 0), true},
        // One month: 31 January changes from 1 February.
        {1, at(2024, 1, 31, 10), at(2024, 1, 31, 23, 59), false},
        {1, at(2024, 1, 31, 10), at(2024, 2, 1, 0), true},
        {1, at(2024, 12, 5, 10), at(2025, 1, 1, 0), true},
        // One day: the next midnight. Two days: Monday 10:00 changes from Wednesday.
        {2, at(2024, 3, 5, 23, 59), at(2024, 3, 6, 0), true},
        {2, at(2024, 3, 5, 0, 1), at(2024, 3, 5, 23, 59), false},
        {3, at(2024, 3, 4, 10), at(2024, 3, 5, 23, 59), false},
        {3, at(2024, 3, 4, 10), at(2024, 3, 6, 0), true},
        {46, at(2024, 3, 1, 10), at(2024, 4, 15, 0), true},
        {47, at(2024, 3, 1, 10), at(2030, 1, 1, 0), false},
        {-1, at(2024, 3, 1, 10), at(2030, 1, 1, 0), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsPeriodOver(row.monDays, row.opened, row.now), row.over)
            << row.monDays << " " << row.opened.toString().toStdString() << " / " << row.now.toString().toStdString();
}

TEST(LogSchedule, AcceptanceRule)
{
    // The limit leaves room below it: of 100 rows, 98 is still accepted and 99 is not. Counts of 0
    // and 1 are taken as 2 before they are compared, so 0 against 1 passes where 4 against 5
    // fails.
    struct Row {
        int rows;
        int logRows;
        int limit;
        bool written;
        bool accepted;
        int logRowsAfter;
    } table[] = {
        {5, 5, 100, false, true, 5},
        {5, 5, 100, true, false, 5},   // written once only
        {4, 5, 100, false, false, 5},  // a new row was begun since the sample ended
        {98, 98, 100, false, true, 98},
        {99, 99, 100, false, false, 99}, // the file is full
        {0, 1, 100, false, true, 2},   // both count as 2
        {1, 0, 100, false, true, 2},
    };
    for (const auto& row : table) {
        // A copy, as the function may raise the count it is given, here from 0 or 1 to 2.
        int logRows = row.logRows;
        EXPECT_EQ(AcceptLogRecord(row.rows, logRows, row.limit, row.written), row.accepted) << row.rows;
        EXPECT_EQ(logRows, row.logRowsAfter) << row.rows;
    }
}
