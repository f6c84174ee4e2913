#include "TOUTestSupport.h"

#include "foundation/glbMain.h"
#include "series/dornix_n/DornixTNTOUAccess.h"
#include "series/dornix_vi/DornixVITOUAccess.h"
#include "series/tou/HolidayTables.h"

#include <gtest/gtest.h>

namespace {

struct Definition {
    QString date;
    int code;
    int schedule;  // list position: schedule number - 1
};

// What one year slot holds after the generation: its year and entries.
struct Slot {
    const char* year;
    QStringList entries;
};

struct GenerationCase {
    const char* name;
    QList<Definition> definitions;  // rows 1.., the others quiet
    const char* start;
    const char* end;
    QList<Slot> expected;  // slots 1.. that the case checks
    const char* fullYears = "";
    QStringList leftOut = {};  // the holidays that found their year full
};

class HolidayTablesTest : public DornixVIFrameFixture {
protected:
    void SetUp() override { Make(2); }

    HolidayYearTables Generate(const QList<Definition>& rows, const char* start, const char* end)
    {
        HolidayDefinitions d = QuietDefinitions();
        for (int i = 0; i < rows.size(); ++i) {
            d.dates[i] = rows[i].date;
            d.codes[i] = rows[i].code;
            d.schedules[i] = rows[i].schedule;
        }
        DornixVITOUAccess access(*form);
        HolidayYearTables tables;
        GenerateHolidayTables(d, QLatin1String(start), QLatin1String(end), access, tables);
        return tables;
    }
};

const GenerationCase kCases[] = {
    {"once: its own year only", {{"12/25/2016", 0, 2}}, "2015", "2024",
     {{"2015", {}}, {"2016", {"12-25 3"}}, {"2017", {}}}},
    {"same date from its year on", {{"12/25/2016", 1, 2}}, "2015", "2024",
     {{"2015", {}}, {"2016", {"12-25 3"}}, {"2017", {"12-25 3"}}, {"2024", {"12-25 3"}}}},
    // Each day goes to the table of its own year: 1 January 2022 is kept on Friday 31 December 2021.
    {"Saturday back to Friday, Sunday on to Monday", {{"1/1/2022", 6, 0}}, "2015", "2024",
     {{"2020", {}}, {"2021", {"12-31 1"}}, {"2022", {}}, {"2023", {"01-02 1"}}, {"2024", {"01-01 1"}}}},
    {"a day moved back from the year after the range", {{"1/1/2022", 6, 0}}, "2020", "2021",
     {{"2020", {}}, {"2021", {"12-31 1"}}}},
    {"first Sunday on or after", {{"12/25/2016", 2, 2}}, "2015", "2024",
     {{"2016", {"12-25 3"}}, {"2017", {"12-31 3"}}}},
    {"first Monday on or after: a Sunday moves one day", {{"5/28/2017", 3, 0}}, "2017", "2018",
     {{"2017", {"05-29 1"}}, {"2018", {"05-28 1"}}}},
    {"first Thursday: a Friday moves six days, a Thursday stays", {{"1/6/2017", 4, 0}, {"1/5/2017", 4, 1}}, "2017",
     "2017", {{"2017", {"01-12 1", "01-05 2"}}}},
    {"Sunday to Monday only", {{"12/25/2016", 5, 0}}, "2016", "2017", {{"2016", {"12-26 1"}}, {"2017", {"12-25 1"}}}},
    // The Sunday after 28 December 2020 is 3 January 2021; the one after 28 December 2021 lies
    // past the range.
    {"a date moved into the next year goes to that year", {{"12/28/2019", 2, 0}}, "2019", "2021",
     {{"2019", {"12-29 1"}}, {"2020", {}}, {"2021", {"01-03 1"}}}},
    {"a holiday once before the range falls in no year", {{"12/25/2010", 0, 0}}, "2015", "2024",
     {{"2015", {}}, {"2024", {}}}},
    // A recurring holiday first dated before the range still recurs in every year of it.
    {"a recurring holiday dated before the range falls in each of its years", {{"12/25/2016", 1, 0}}, "2024",
     "2033", {{"2024", {"12-25 1"}}, {"2025", {"12-25 1"}}, {"2033", {"12-25 1"}}}},
    {"a moving holiday dated before the range moves into its first year", {{"12/28/2010", 2, 0}}, "2021", "2022",
     {{"2021", {"01-03 1"}}, {"2022", {"01-02 1"}}}},
    // Every entry is a day of its year: 29 February only in the leap years, or the first weekday
    // from 1 March in the others.
    {"29 February as the same date: the leap years only", {{"2/29/2016", 1, 0}}, "2016", "2020",
     {{"2016", {"02-29 1"}}, {"2017", {}}, {"2018", {}}, {"2019", {}}, {"2020", {"02-29 1"}}}},
    {"29 February of a leap year found again four years on", {{"2/29/2016", 5, 0}}, "2016", "2020",
     {{"2016", {"02-29 1"}}, {"2017", {}}, {"2019", {}}, {"2020", {"02-29 1"}}}},
    {"a first weekday on or after 29 February looks from 1 March without it",
     {{"2/29/2016", 2, 0}, {"2/29/2016", 3, 1}, {"2/29/2016", 4, 2}}, "2016", "2017",
     {{"2016", {"03-06 1", "02-29 2", "03-03 3"}}, {"2017", {"03-05 1", "03-06 2", "03-02 3"}}}},
    {"29 February on a Saturday kept on the Friday, none without it", {{"2/29/2016", 6, 0}}, "2019", "2020",
     {{"2019", {}}, {"2020", {"02-28 1"}}}},
    {"once on the meter's 29 February of a year without it", {{"02/29/2017", 0, 0}}, "2017", "2017", {{"2017", {}}}},
    {"a short range leaves the later slots reset", {{"1/1/2015", 1, 13}}, "2015", "2017",
     {{"2015", {"01-01 14"}}, {"2016", {"01-01 14"}}, {"2017", {"01-01 14"}}, {"0", {}}, {"0", {}}}},
    {"an end before the start gives no years", {{"1/1/2015", 1, 0}}, "2016", "2015", {{"0", {}}, {"0", {}}}},
    {"dates typed with other separators", {{"12-25-2016", 0, 0}, {"12 25 2016", 0, 1}}, "2016", "2016",
     {{"2016", {"12-25 1", "12-25 2"}}}},
    {"year first normalises to month 20 and produces nothing", {{"2016/12/25", 1, 0}}, "2016", "2025",
     {{"2016", {}}}},
};

// Thirty holidays of one year, then further definitions.
QList<Definition> FullYear(int year, const QList<Definition>& more)
{
    QList<Definition> rows;
    for (int n = 0; n < 30; ++n)
        rows.append({QStringLiteral("3/%1/%2").arg(n + 1).arg(year), 0, 0});
    return rows + more;
}

TEST_F(HolidayTablesTest, DefinitionsBecomeTheEntriesOfTheirYears)
{
    for (const GenerationCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const HolidayYearTables t = Generate(c.definitions, c.start, c.end);
        EXPECT_EQ(t.fullYears, QLatin1String(c.fullYears));
        // Each slot named is looked for after the one before it.
        int k = -1;
        for (const Slot& slot : c.expected) {
            ++k;
            while (k < 10 && t.years[k] != QLatin1String(slot.year))
                ++k;
            ASSERT_LT(k, 10) << slot.year;
            EXPECT_EQ(t.counts[k], slot.entries.size()) << slot.year;
            for (int n = 0; n < 30; ++n)
                EXPECT_EQ(t.entries[k][n], n < slot.entries.size() ? slot.entries[n] : QStringLiteral("00-00 00"))
                    << slot.year << " entry " << n + 1;
        }
    }
}

TEST_F(HolidayTablesTest, AFullYearLeavesOutOnlyItsOwnHolidaysAndNamesThem)
{
    struct FullCase {
        const char* name;
        int fullYear;
        QList<Definition> more;
        const char* start;
        const char* end;
        QList<int> counts;             // of the range's slots
        QStringList lastEntries;       // the last entry of each slot that has one
        QStringList leftOut;
    } cases[] = {
        {"a recurring holiday goes on in the later years", 2016, {{"7/4/2016", 1, 1}}, "2016", "2018", {30, 1, 1},
         {"03-30 1", "07-04 2", "07-04 2"}, {"07/04/2016"}},
        {"a holiday of another year is not touched", 2016, {{"7/4/2017", 0, 0}}, "2016", "2017", {30, 1},
         {"03-30 1", "07-04 1"}, {}},
        // 1 January 2022 is a Saturday, kept on 31 December 2021; 1 January 2023 a Sunday.
        {"a moved day is left out under the year it falls in", 2021, {{"1/1/2022", 6, 0}}, "2021", "2023",
         {30, 0, 1}, {"03-30 1", "", "01-02 1"}, {"12/31/2021"}},
    };
    for (const FullCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HolidayYearTables t = Generate(FullYear(c.fullYear, c.more), c.start, c.end);
        for (int k = 0; k < c.counts.size(); ++k) {
            ASSERT_EQ(t.counts[k], c.counts[k]) << k;
            if (c.counts[k] > 0) {
                EXPECT_EQ(t.entries[k][c.counts[k] - 1], c.lastEntries[k]) << k;
            }
        }
        EXPECT_EQ(t.fullYears, u',' + QString::number(c.fullYear));
        EXPECT_EQ(t.leftOut, c.leftOut);
    }
}

TEST_F(HolidayTablesTest, EveryFullYearIsNamedOnceAndEachHolidayLeftOutIsListed)
{
    QList<Definition> rows;
    for (int d = 1; d <= 31; ++d)
        rows.append({d <= 28 ? "1/1/2016" : "2/1/2016", 1, 0});
    rows.append({"3/3/2017", 0, 4});
    const HolidayYearTables t = Generate(rows, "2016", "2018");
    EXPECT_EQ(t.counts[0], 30);
    EXPECT_EQ(t.counts[1], 30);  // the first 30 again; the 31st finds every year full
    EXPECT_EQ(t.counts[2], 30);
    EXPECT_EQ(t.entries[1][29], QStringLiteral("02-01 1"));
    EXPECT_EQ(t.fullYears, QStringLiteral(",2016,2017,2018"));
    EXPECT_EQ(t.leftOut, (QStringList{"02/01/2016", "02/01/2017", "02/01/2018", "03/03/2017"}));
}

TEST_F(HolidayTablesTest, ALongRangeFillsTheFirstTenYears)
{
    const HolidayYearTables t = Generate({{"7/4/2016", 1, 0}}, "2016", "2030");
    EXPECT_EQ(t.years[0], QStringLiteral("2016"));
    EXPECT_EQ(t.years[9], QStringLiteral("2025"));
    EXPECT_EQ(t.counts[9], 1);
}

// A meter that never had definitions holds 00/00/2000, code 0, in every row; beside a day of no
// month it gives no entry, also in a range from 2000.
TEST_F(HolidayTablesTest, TheMetersUnsetDefinitionsGiveNoEntry)
{
    HolidayDefinitions d;
    d.dates.fill(QStringLiteral("00/00/2000"));
    d.dates[1] = QStringLiteral("04/31/2000");
    d.codes[1] = HolidaySameDate;
    DornixVITOUAccess access(*form);
    HolidayYearTables tables;
    GenerateHolidayTables(d, QStringLiteral("2000"), QStringLiteral("2009"), access, tables);
    EXPECT_EQ(tables.years[0], QStringLiteral("2000"));
    for (int k = 0; k < HolidayYearTables::Slots; ++k)
        EXPECT_EQ(tables.counts[k], 0) << k;
}

TEST_F(HolidayTablesTest, TextsWithoutNumbersAndImpossibleDatesStopTheGeneration)
{
    struct Refusal {
        const char* name;
        Definition row;
        const char* start;
        const char* end;
        const char* message;  // the start of it
    } refusals[] = {
        {"an empty date", {"", 1, 0}, "2016", "2025", "'' is not a valid integer value"},
        {"month 13 with a moving code", {"13/01/2016", 3, 0}, "2016", "2025", ""},
        {"30 February with a moving code", {"02/30/2016", 2, 0}, "2016", "2025", ""},
        {"a start year that is no number", {"1/1/2016", 1, 0}, "20x6", "2025", "'20x6' is not a valid integer value"},
        // The tables' years and entries must be ones the page takes typed.
        {"a start year before 2000", {"1/1/2016", 1, 0}, "1999", "2005", "Start Year: \"1999\" is not a whole number of 2000-2099."},
        {"an end year past 2099", {"1/1/2016", 1, 0}, "2095", "2100", "Ending Year: \"2100\" is not a whole number of 2000-2099."},
        {"a schedule the list does not offer", {"1/1/2016", 1, 14}, "2016", "2025", "Holiday Sched #1, Sched Setting: 15 is not one of 1-14."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            Generate({r.row}, r.start, r.end);
            ADD_FAILURE() << "generated";
        } catch (const ConversionError& error) {
            EXPECT_TRUE(error.message().startsWith(QLatin1String(r.message))) << error.message().toStdString();
        }
    }
    // A schedule the list does not offer stops the generation only where it would give an entry;
    // a range of no years (an end before the start) takes any years.
    EXPECT_NO_THROW(Generate({{"1/1/2010", 0, 20}}, "2016", "2025"));
    EXPECT_NO_THROW(Generate({{"1/1/2016", 1, 0}}, "2150", "2100"));
    // What came before the failing definition is kept: row 1 in every year, row 2 nowhere.
    HolidayDefinitions d = QuietDefinitions();
    d.dates[0] = QStringLiteral("1/1/2016");
    d.codes[0] = HolidaySameDate;
    d.dates[1] = QStringLiteral("2/30/2016");
    d.codes[1] = HolidayFirstSunday;
    DornixVITOUAccess access(*form);
    HolidayYearTables tables;
    EXPECT_THROW(GenerateHolidayTables(d, QStringLiteral("2016"), QStringLiteral("2025"), access, tables), ConversionError);
    EXPECT_EQ(tables.entries[0][0], QStringLiteral("01-01 1"));
    EXPECT_EQ(tables.counts[0], 1);
    EXPECT_EQ(tables.counts[9], 1);
}

TEST_F(HolidayTablesTest, OnlyARowWithoutACodeOrScheduleIsRefused)
{
    struct RefusalCase {
        const char* name;
        int row;  // 0-based
        const char* date;
        int code;
        int schedule;
        QString message;  // empty: accepted
    } cases[] = {
        {"well-formed", 49, "12/31/2099", 6, 13, {}},
        {"first year the meter keeps", 0, "1/1/2000", 0, 0, {}},
        {"no code", 3, "1/1/2020", -1, 0, HolidayIncompleteMessage},
        {"no schedule", 3, "1/1/2020", 0, -1, HolidayIncompleteMessage},
        // What the meter reported goes back as it was; typed dates are checked by the dialog.
        {"a code outside the list", 3, "1/1/2020", 7, 0, {}},
        {"a schedule outside the list", 3, "1/1/2020", 0, 14, {}},
        {"a year byte of 100", 4, "2/3/2100", 1, 0, {}},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        HolidayDefinitions d = QuietDefinitions();
        d.dates.fill(QStringLiteral("01/01/2024"));
        d.dates[c.row] = QLatin1String(c.date);
        d.codes[c.row] = c.code;
        d.schedules[c.row] = c.schedule;
        EXPECT_EQ(HolidayDefinitionsRefusal(d), c.message);
    }
}

TEST_F(HolidayTablesTest, TheRangeMustBeWholeYearsAtMostTenApart)
{
    EXPECT_TRUE(HolidayRangeFits(QStringLiteral("2016"), QStringLiteral(" 2025 ")));
    EXPECT_TRUE(HolidayRangeFits(QStringLiteral("2016"), QStringLiteral("2016")));
    EXPECT_FALSE(HolidayRangeFits(QStringLiteral("2016"), QStringLiteral("2026")));
    EXPECT_FALSE(HolidayRangeFits(QStringLiteral("2016"), QStringLiteral("2015")));
    for (const char* text : {"2025x", "2025.0", "", "20 25"})
        EXPECT_THROW(HolidayRangeFits(QStringLiteral("2016"), QLatin1String(text)), ConversionError) << text;
}

TEST_F(HolidayTablesTest, ARowWithoutCodeOrScheduleMakesTheDefinitionsIncomplete)
{
    HolidayDefinitions d = QuietDefinitions();
    EXPECT_FALSE(HolidayDefinitionsIncomplete(d));
    d.schedules[49] = -1;
    EXPECT_TRUE(HolidayDefinitionsIncomplete(d));
    d.schedules[49] = 0;
    d.codes[0] = -1;
    EXPECT_TRUE(HolidayDefinitionsIncomplete(d));
}

}  // namespace
