#include "app/SettingsFileValues.h"

#include "app/IniFile.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

TEST(SettingsFileValues, WrittenInOneFormWhateverTheRegionalSetting)
{
    for (const QLocale& locale : {English, German}) {
        PinnedLocale pinned(locale);
        EXPECT_EQ(SettingsNumberText(1.0), "1");
        EXPECT_EQ(SettingsNumberText(-2.25), "-2.25");
        EXPECT_EQ(SettingsNumberText(1234567.125), "1234567.125");
        EXPECT_EQ(SettingsNumberText(1.0 / 3), "0.333333333333333");
        EXPECT_EQ(SettingsDateText(QDate(2021, 3, 4)), "2021-03-04");
        EXPECT_EQ(SettingsTimeText(QTime(13, 2, 3)), "13:02:03");
        EXPECT_EQ(SettingsDecimalText(QLocale().toString(654.5, 'f', 1)), "654.5");
        EXPECT_EQ(RegionalDecimalText("654.5"), QLocale().toString(654.5, 'f', 1));
    }
}

TEST(SettingsFileValues, ReadsTheInvariantFormAndTheRegionalFormOfEarlierFiles)
{
    const struct {
        QLocale locale;
        const char* number;
        double value;
        const char* date;
        const char* time;
    } rows[] = {
        {English, "2.5", 2.5, "3/4/2021", "1:02:03 PM"},
        {German, "2,5", 2.5, "04.03.2021", "13:02:03"},
        // A decimal comma of a file written under another setting than the one read under.
        {English, "2,5", 2.5, "2021-03-04", "13:02:03"},
    };
    for (const auto& row : rows) {
        PinnedLocale pinned(row.locale);
        EXPECT_EQ(ParseSettingsNumber("2.5"), 2.5);
        EXPECT_EQ(ParseSettingsNumber("1e-06"), 1e-6);
        EXPECT_EQ(ParseSettingsNumber(QLatin1String(row.number)), row.value) << row.number;
        EXPECT_EQ(ParseSettingsDate("2021-03-04"), QDate(2021, 3, 4));
        EXPECT_EQ(ParseSettingsDate(QLatin1String(row.date)), QDate(2021, 3, 4)) << row.date;
        EXPECT_EQ(ParseSettingsTime("13:02:03"), QTime(13, 2, 3));
        EXPECT_EQ(ParseSettingsTime(QLatin1String(row.time)), QTime(13, 2, 3)) << row.time;
    }
    PinnedLocale pinned(English);
    for (const char* text : {"", "abc", "1.234,5", "inf", "nan"})
        EXPECT_EQ(ParseSettingsNumber(QLatin1String(text)), std::nullopt) << text;
    EXPECT_EQ(ParseSettingsDate("31/31/2000"), std::nullopt);
    EXPECT_EQ(ParseSettingsTime("25:61"), std::nullopt);
    EXPECT_EQ(RegionalDecimalText("230 V"), "230 V");
    EXPECT_EQ(SettingsDecimalText("Main feeder"), "Main feeder");
}

TEST(SettingsFileValues, ReaderGivesDefaultsForMissingKeysAndNamesUnreadableOnes)
{
    IniFile file;
    file.writeString("S", "Ratio", "2.5");
    file.writeString("S", "Bad", "often");
    file.writeString("S", "Day", "someday");
    file.writeString("S", "Empty", "");
    SettingsFileReader reader(file);
    EXPECT_EQ(reader.Number("S", "Ratio", 1.0), 2.5);
    EXPECT_EQ(reader.Number("S", "Missing", 1.0), 1.0);
    EXPECT_EQ(reader.Number("S", "Empty", 0.5), 0.5);
    EXPECT_EQ(reader.Number("S", "Bad", 1.0), std::nullopt);
    EXPECT_EQ(reader.Date("S", "Day", QDate(2000, 1, 1)), std::nullopt);
    EXPECT_EQ(reader.Time("S", "Missing", QTime(0, 0)), QTime(0, 0));
    EXPECT_EQ(reader.UnreadableKeys(), (QStringList{"S/Bad", "S/Day"}));
    EXPECT_EQ(UnreadableSettingsNotice("f.pmt", {}), QString());
    EXPECT_TRUE(UnreadableSettingsNotice("f.pmt", reader.UnreadableKeys()).contains("S/Day"));
}

}  // namespace
