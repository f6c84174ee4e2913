#include "TOUTestSupport.h"

#include "app/glbMain.h"
#include "series/dornix_n/DornixTNTOUAccess.h"
#include "series/dornix_vi/DornixVITOUAccess.h"
#include "series/tou/HolidayTables.h"

#include <gtest/gtest.h>

namespace {

struct Definition {
    const char* date;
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
};

class HolidayTablesTest : public DornixVIFrameFixture {
protected:
    void SetUp() override { Make(2); }

    HolidayYearTables Generate(const QList<Definition>& rows, const char* start, const char* end)
    {
        HolidayDefinitions d = QuietDefinitions();
        for (int i = 0; i < rows.size(); ++i) {
            d.dates[i] = QLatin1String(rows[i].date);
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
    {"Saturday back to Friday, Sunday on to Monday", {{"1/1/2022", 6, 0}}, "2015", "2024",
     {{"2021", {}}, {"2022", {"12-31 1"}}, {"2023", {"01-02 1"}}, {"2024", {"01-01 1"}}}},
    {"first Sunday on or after", {{"12/25/2016", 2, 2}}, "2015", "2024",
     {{"2016", {"12-25 3"}}, {"2017", {"12-31 3"}}}},
    {"first Monday on or after: a Sunday moves one day", {{"5/28/2017", 3, 0}}, "2017", "2018",
     {{"2017", {"05-29 1"}}, {"2018", {"05-28 1"}}}},
    {"first Thursday: a Friday moves six days, a Thursday stays", {{"1/6/2017", 4, 0}, {"1/5/2017", 4, 1}}, "2017",
     "2017", {{"2017", {"01-12 1", "01-05 2"}}}},
    {"Sunday to Monday only", {{"12/25/2016", 5, 0}}, "2016", "2017", {{"2016", {"12-26 1"}}, {"2017", {"12-25 1"}}}},
    {"a moved date may leave its year", {{"12/28/2019", 2, 0}}, "2019", "2020",
     {{"2019", {"12-29 1"}}, {"2020", {"01-03 1"}}}},
    {"before the range it never meets its year", {{"12/25/2010", 1, 0}}, "2015", "2024", {{"2015", {}}, {"2024", {}}}},
    {"29 February as the same date every year", {{"2/29/2016", 1, 0}}, "2016", "2018",
     {{"2016", {"02-29 1"}}, {"2017", {"02-29 1"}}, {"2018", {"02-29 1"}}}},
    {"29 February of a leap year found again four years on", {{"2/29/2016", 5, 0}}, "2016", "2016",
     {{"2016", {"02-29 1"}}}},
    {"a short range leaves the later slots reset", {{"1/1/2015", 1, 13}}, "2015", "2017",
     {{"2015", {"01-01 14"}}, {"2016", {"01-01 14"}}, {"2017", {"01-01 14"}}, {"0", {}}, {"0", {}}}},
    {"an end before the start gives no years", {{"1/1/2015", 1, 0}}, "2016", "2015", {{"0", {}}, {"0", {}}}},
    {"dates typed with other separators", {{"12-25-2016", 0, 0}, {"12 25 2016", 0, 1}}, "2016", "2016",
     {{"2016", {"12-25 1", "12-25 2"}}}},
    {"year first normalises to month 20 and produces nothing", {{"2016/12/25", 1, 0}}, "2016", "2025",
     {{"2016", {}}}},
};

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

TEST_F(HolidayTablesTest, AFullYearTurnsLaterDefinitionsAwayAndIsNamedOnce)
{
    QList<Definition> rows;
    for (int d = 1; d <= 31; ++d)
        rows.append({d <= 28 ? "1/1/2016" : "2/1/2016", 1, 0});
    rows.append({"3/3/2017", 0, 4});
    const HolidayYearTables t = Generate(rows, "2016", "2018");
    EXPECT_EQ(t.counts[0], 30);
    EXPECT_EQ(t.counts[1], 30);  // the first 30 again; the 31st stopped at the full 2016
    EXPECT_EQ(t.counts[2], 30);
    EXPECT_EQ(t.entries[1][29], QStringLiteral("02-01 1"));
    EXPECT_EQ(t.fullYears, QStringLiteral(",2016,2017,2018"));
}

TEST_F(HolidayTablesTest, ALongRangeFillsTheFirstTenYears)
{
    const HolidayYearTables t = Generate({{"7/4/2016", 1, 0}}, "2016", "2030");
    EXPECT_EQ(t.years[0], QStringLiteral("2016"));
    EXPECT_EQ(t.years[9], QStringLiteral("2025"));
    EXPECT_EQ(t.counts[9], 1);
}

TEST_F(HolidayTablesTest, TextsWithoutNumbersAndImpossibleDatesStopTheGeneration)
{
    struct Refusal {
        const char* name;
        Definition row;
        const char* start;
    } refusals[] = {
        {"an empty date", {"", 1, 0}, "2016"},
        {"29 February moved in a year without it", {"2/29/2016", 2, 0}, "2016"},
        {"month 13 with a moving code", {"13/01/2016", 3, 0}, "2016"},
        {"a start year that is no number", {"1/1/2016", 1, 0}, "20x6"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_THROW(Generate({r.row}, r.start, "2025"), ConversionError);
    }
    // What came before the failing year is kept: 2016 got its Sunday before 2017 failed.
    HolidayDefinitions d = QuietDefinitions();
    d.dates[0] = QStringLiteral("2/29/2016");
    d.codes[0] = HolidayFirstSunday;
    DornixVITOUAccess access(*form);
    HolidayYearTables tables;
    EXPECT_THROW(GenerateHolidayTables(d, QStringLiteral("2016"), QStringLiteral("2025"), access, tables), ConversionError);
    EXPECT_EQ(tables.entries[0][0], QStringLiteral("03-06 1"));
    EXPECT_EQ(tables.counts[1], 0);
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
