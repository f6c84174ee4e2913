/*
 * Checks the static field table behind TDornixTNSettings and the behaviour of a settings object
 * built on it. Table tests count rows by filing and look up sample keys, while value tests go
 * through the typed getters and setters, which address a field by its key. Each test creates its
 * own settings objects, so no state passes between tests.
 */
#include "series/dornix_n/DornixTNSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using K = DornixTNFieldKind;
using Filing = DornixTNFiling;

// Scans the whole table on each call; with onlyLayoutN set, a row must also have inLayoutN to be
// counted.
int Count(Filing filing, bool onlyLayoutN = false)
{
    int n = 0;
    for (const DornixTNField& field : TDornixTNSettings::Fields())
        if (field.filing == filing && (!onlyLayoutN || field.inLayoutN))
            ++n;
    return n;
}

TEST(DornixTNSettings, TableHoldsEveryFileKeyOnce)
{
    // The two filings are summed, so together with the next line this fixes Main alone at 837 - 25
    // = 812 rows.
    EXPECT_EQ(Count(Filing::Main) + Count(Filing::Main301), 837);
    EXPECT_EQ(Count(Filing::Main301), 25);
    EXPECT_EQ(Count(Filing::PulseInput), 16);
    EXPECT_EQ(Count(Filing::Main, true), 26);
    EXPECT_EQ(Count(Filing::Main301, true), 0);

    struct Case {
        const char* key;
        K kind;
        Filing filing;
    };
    const Case cases[] = {
        {"Parity", K::Integer, Filing::Main},        {"CT41", K::Text, Filing::Main301},
        {"ROOutput", K::Integer, Filing::Main301},   {"SealsClockandTOU", K::Flag, Filing::Main301},
        {"DayTime14_14", K::Text, Filing::Main},     {"EditDSTStartMinute1", K::Text, Filing::Main},
        {"Year9Hiliday30", K::Text, Filing::Main},   {"HolidayNum10", K::Text, Filing::Main},
        {"Sched50", K::Integer, Filing::Main},       {"DI4_Ratio", K::Float, Filing::PulseInput},
        {"FaultStatusWord", K::Text, Filing::None},  {"HoliSetMakeEnabled", K::Flag, Filing::None},
    };
    for (const Case& c : cases) {
        const DornixTNField& field = TDornixTNSettings::Field(QLatin1String(c.key));
        EXPECT_EQ(field.kind, c.kind) << c.key;
        EXPECT_EQ(field.filing, c.filing) << c.key;
    }
}

TEST(DornixTNSettings, FieldsStartEmptyWithRatiosOfOne)
{
    TDornixTNSettings s;
    EXPECT_EQ(s.Text(QStringLiteral("PT1")), "");
    EXPECT_EQ(s.Integer(QStringLiteral("DO1Type")), 0);
    EXPECT_FALSE(s.Flag(QStringLiteral("TOUEnable")));
    EXPECT_EQ(s.Number(QStringLiteral("DI2_Ratio")), 1.0);
    s.SetText(QStringLiteral("PT1"), QStringLiteral("100.0"));
    // One changed text is enough to make two objects unequal.
    EXPECT_NE(s, TDornixTNSettings());
    EXPECT_THROW(s.Text(QStringLiteral("NoSuchKey")), std::logic_error);
    // PT1 exists but is a text field, so a getter of another kind throws just as an unknown key
    // does.
    EXPECT_THROW(s.Integer(QStringLiteral("PT1")), std::logic_error);
}

}  // namespace

namespace {

TEST(DornixTNSettings, ACopyIsWrittenApart)
{
    TDornixTNSettings original;
    original.SetText(QStringLiteral("PT1"), QStringLiteral("100.0"));
    TDornixTNSettings copy = original;
    copy.SetText(QStringLiteral("PT1"), QStringLiteral("200.0"));
    // This field is first set after the copy was made, so the original must still report the
    // starting 0.
    copy.SetInteger(QStringLiteral("EnergyReadingType"), 1);
    EXPECT_EQ(original.Text(QStringLiteral("PT1")), "100.0");
    EXPECT_EQ(original.Integer(QStringLiteral("EnergyReadingType")), 0);
}

}  // namespace
