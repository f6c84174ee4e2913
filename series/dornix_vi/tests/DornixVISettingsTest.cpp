/*
 * Checks the settings model through its field table: each field has a key and a kind, and values
 * are read and written by key with an accessor of that kind. The first tests walk the whole table
 * for defaults, uniqueness and kinds; later ones cover copying, rejected access and the fixed list
 * of pulse channels. The semicolon list helpers are tested apart, without a settings object.
 */
#include "series/dornix_vi/DornixVISettings.h"

#include "tests/support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using K = DornixVIFieldKind;

TEST(DornixVISettings, FreshModelHoldsTheCreationDefaults)
{
    const DornixVISettings s;
    // The walk follows the table itself, so a field added later is checked here too and needs a
    // default that fits its kind.
    for (const DornixVIField& field : DornixVISettings::Fields()) {
        SCOPED_TRACE(field.key.toStdString());
        switch (field.kind) {
        case K::Text: EXPECT_EQ(s.Text(field.key), QString()); break;
        case K::Choice: EXPECT_EQ(s.Choice(field.key), 0); break;
        case K::Flag: EXPECT_FALSE(s.Flag(field.key)); break;
        case K::Number:
            // A key ending in "_Ratio" starts at 1, any other number at 0: DI324_Ratio gives 1.0,
            // AI322_Offset gives 0.0.
            EXPECT_EQ(s.Number(field.key), field.key.endsWith(QLatin1String("_Ratio")) ? 1.0 : 0.0);
            break;
        case K::Date: EXPECT_TRUE(s.Date(field.key).isNull()); break;
        case K::Time: EXPECT_TRUE(s.Time(field.key).isNull()); break;
        }
    }
}

TEST(DornixVISettings, FieldsAreUniqueAndOfTheirKind)
{
    QSet<QString> keys;
    for (const DornixVIField& field : DornixVISettings::Fields()) {
        EXPECT_FALSE(keys.contains(field.key)) << field.key.toStdString();
        keys.insert(field.key);
    }
    // The sum is 1321. With the duplicate check above it fixes the size of the table, so adding or
    // removing a field means adjusting one of the terms.
    EXPECT_EQ(keys.size(), 347 + 48 + 621 + 150 + 23 + 112 + 20);

    // The odd names of the file and a member of each generated family.
    const struct {
        const char* key;
        K kind;
    } rows[] = {
        {"YearTimeZoneNo.", K::Text},      {"SpecialDayNo.", K::Text},       {"EditDSTStartMinute1", K::Text},
        {"DSTEndAjTime2", K::Text},        {"DSTStartWeekNum2", K::Choice},  {"BalanceType", K::Choice},
        {"Year0Hiliday1", K::Text},        {"Year9Hiliday30", K::Text},      {"YearSettings10", K::Text},
        {"HolidayNum1", K::Text},          {"DayTime14_14", K::Text},        {"Zone12WeekSchedule", K::Text},
        {"Log1_TrackBar", K::Choice},      {"Log2_StartDate", K::Date},      {"Log3_EndTime", K::Time},
        {"Log3_ScheduledMode", K::Flag},   {"M32_AIType", K::Choice},        {"M22_AO2OutputPoint4", K::Text},
        {"M12_DI6Type", K::Choice},        {"AlarmRule16ToRO", K::Choice},   {"AlarmRule15And16", K::Flag},
        {"AlarmRule9TargetValue", K::Text}, {"MNet2_Mail_TOUBillEvent", K::Flag}, {"SealsClockandTOU", K::Flag},
        {"MBACnet_MaxInfoFrames", K::Text}, {"HolidayCode50", K::Choice},    {"ActualDate1", K::Text},
        {"DI314Wave", K::Choice},          {"OverCurrentEnabled", K::Flag},  {"DI324_Ratio", K::Number},
        {"DI121_Category", K::Text},       {"AI322_Offset", K::Number},      {"AI311_Unit", K::Text},
    };
    for (const auto& row : rows) {
        // Asserted, not just expected, because Field() on the next line throws for a key that the
        // table lacks.
        ASSERT_TRUE(DornixVISettings::HasField(QLatin1String(row.key))) << row.key;
        EXPECT_EQ(DornixVISettings::Field(QLatin1String(row.key)).kind, row.kind) << row.key;
    }
    // Many of these lie just past the edge of a family: DI314Wave exists and DI315Wave does not,
    // YearSettings10 exists and YearSettings0 does not.
    for (const char* absent : {"DI315Wave", "M11_DI7Type", "M21_ROType", "M31_DOType", "AlarmRule17Enabled",
                               "Year10Hiliday1", "YearSettings0", "DayTime15_1", "EditDSTEndMinute1", "Log4_Interval"})
        EXPECT_FALSE(DornixVISettings::HasField(QLatin1String(absent))) << absent;
}

// Writers work on a copy of the window's model; what they change must not reach the original.
TEST(DornixVISettings, ACopyChangesApartFromItsOriginal)
{
    DornixVISettings original;
    original.SetText(QStringLiteral("Password"), QStringLiteral("1234"));
    DornixVISettings copy = original;
    copy.SetText(QStringLiteral("Password"), QStringLiteral("9999"));
    EXPECT_EQ(original.Text(QStringLiteral("Password")), QStringLiteral("1234"));
    EXPECT_EQ(copy.Text(QStringLiteral("Password")), QStringLiteral("9999"));
}

TEST(DornixVISettings, UnknownKeyOrWrongKindThrows)
{
    // Access fails with a logic_error in two cases: the key is not in the table, or it is there
    // with another kind than the accessor's. Getters and setters are both held to this.
    DornixVISettings s;
    EXPECT_THROW(s.Text(QStringLiteral("YearTimeZoneNo")), std::logic_error) << "the full stop belongs to the key";
    EXPECT_THROW(s.SetText(QStringLiteral("password"), QStringLiteral("1")), std::logic_error) << "keys match by case";
    EXPECT_THROW(s.Choice(QStringLiteral("PT1")), std::logic_error);
    EXPECT_THROW(s.SetFlag(QStringLiteral("Parity1"), true), std::logic_error);
    EXPECT_THROW(s.Number(QStringLiteral("DI111_Name")), std::logic_error);
    EXPECT_THROW(s.SetDate(QStringLiteral("Log1_StartTime"), QDate(2020, 1, 1)), std::logic_error);
    EXPECT_THROW(s.Time(QStringLiteral("Log1_StartDate")), std::logic_error);
    EXPECT_THROW(DornixVISettings::Field(QStringLiteral("Nothing")), std::logic_error);

    // A choice takes -1 and gives it back unchanged; the setter does not clamp it to 0.
    s.SetChoice(QStringLiteral("Log1_LoggingTimer"), -1);
    s.SetNumber(QStringLiteral("AI312_Ratio"), 2.5);
    s.SetTime(QStringLiteral("Log1_StartTime"), QTime(7, 8, 9));
    EXPECT_EQ(s.Choice(QStringLiteral("Log1_LoggingTimer")), -1);
    EXPECT_EQ(s.Number(QStringLiteral("AI312_Ratio")), 2.5);
    EXPECT_EQ(s.Time(QStringLiteral("Log1_StartTime")), QTime(7, 8, 9));
    // Equality looks at the stored values, so a model with changed fields differs from a fresh
    // one.
    EXPECT_NE(s, DornixVISettings());
}

TEST(DornixVISettings, PulseChannelsInTheirFixedOrderWithTheirTypeFields)
{
    const QList<DornixVIPulseChannel>& channels = DornixVIPulseChannels();
    // The rows below index into the list, so a wrong size has to stop the test here.
    ASSERT_EQ(channels.size(), 28);
    const struct {
        int index;
        const char* name;
        const char* typeKey;
        // A name holds the two module digits and then the input: DI314 is input 4 of M31. The
        // first half runs M11, M21, M31 with 6, 4 and 4 inputs (0 to 13), the second M12, M22, M32
        // in the same way (14 to 27).
        int module;
    } rows[] = {
        {0, "DI111", "M11_DI1Type", ModuleM11},  {5, "DI116", "M11_DI6Type", ModuleM11},
        {6, "DI211", "M21_DI1Type", ModuleM21},  {10, "DI311", "M31_DI1Type", ModuleM31},
        {13, "DI314", "M31_DI4Type", ModuleM31}, {14, "DI121", "M12_DI1Type", ModuleM12},
        {20, "DI221", "M22_DI1Type", ModuleM22}, {27, "DI324", "M32_DI4Type", ModuleM32},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(channels[row.index].name, QLatin1String(row.name));
        EXPECT_EQ(channels[row.index].typeKey, QLatin1String(row.typeKey));
        EXPECT_EQ(channels[row.index].module, row.module) << row.name;
    }
    for (const DornixVIPulseChannel& channel : channels)
        EXPECT_EQ(DornixVISettings::Field(channel.typeKey).kind, K::Choice);
}

TEST(DornixVISettings, SemicolonLists)
{
    const struct {
        const char* text;
        QStringList items;
    } rows[] = {
        {"", {}},
        {"1000: Ua;1002: Ub;", {"1000: Ua", "1002: Ub"}},
        {"1000: Ua;1002: Ub", {"1000: Ua"}},
        {";;", {"", ""}},
        {"no end", {}},
    };
    for (const auto& row : rows) {
        // The old entry shows that splitting replaces the list's content, also when the text
        // yields no item.
        QStringList list{QStringLiteral("old")};
        // A semicolon ends an item rather than separating two, so text after the last one is
        // dropped: "1000: Ua;1002: Ub" gives one item, and "no end" gives none.
        SplitSemicolonList(QLatin1String(row.text), list);
        EXPECT_EQ(list, row.items) << row.text;
    }
    EXPECT_EQ(JoinSemicolonList({}), QString());
    // Joining ends each item with a semicolon, the empty one too, so splitting the result gives
    // both items back.
    EXPECT_EQ(JoinSemicolonList({QStringLiteral("1000: Ua"), QString()}), QStringLiteral("1000: Ua;;"));
}

} // namespace
