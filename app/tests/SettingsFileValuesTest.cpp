/*
 * Checks how values pass between memory, the text of a settings file and the form shown to the
 * user. Where the regional setting matters, a test pins one with PinnedLocale, calls the writing
 * or parsing functions under it and compares the result with literal text. Writing must give the
 * same text under both settings; parsing must take that text and regional forms too, and answer
 * nullopt for what it cannot read. The last test joins the two halves: it files decimals in an
 * IniFile under one setting and reads them back under another.
 */
#include "foundation/SettingsFileValues.h"

#include "foundation/IniFile.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The two settings differ in decimal mark, date order and clock: 2.5 against 2,5, 3/4/2021 against
// 04.03.2021, 1:02:03 PM against 13:02:03.
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

TEST(SettingsFileValues, WrittenInOneFormWhateverTheRegionalSetting)
{
    for (const QLocale& locale : {English, German}) {
        PinnedLocale pinned(locale);
        EXPECT_EQ(SettingsNumberText(1.0), "1");
        EXPECT_EQ(SettingsNumberText(-2.25), "-2.25");
        // No group separators may appear; the German regional form would be 1.234.567,125.
        EXPECT_EQ(SettingsNumberText(1234567.125), "1234567.125");
        // Fifteen significant digits are kept, so a third is cut to fifteen threes.
        EXPECT_EQ(SettingsNumberText(1.0 / 3), "0.333333333333333");
        EXPECT_EQ(SettingsDateText(QDate(2021, 3, 4)), "2021-03-04");
        EXPECT_EQ(SettingsTimeText(QTime(13, 2, 3)), "13:02:03");
        // Under the German setting the input here is 654,5, and the comma has to become a point.
        // The next check goes the opposite way, from filed to shown.
        EXPECT_EQ(SettingsDecimalText(QLocale().toString(654.5, 'f', 1)), "654.5");
        EXPECT_EQ(RegionalDecimalText("654.5"), QLocale().toString(654.5, 'f', 1));
    }
}

// An address read back from a file shows in the "###.###.###.###" mask as it was filed: one the
// meter reported (its leading blanks lost by the file), one typed into the mask (octets left-aligned),
// and a text of no address as it stands, right-aligned.
TEST(SettingsFileValues, AnAddressReadBackHasEachOctetRightAligned)
{
    // The last two rows look like addresses but are none: 1.2.3.4.5 has five parts and 1000 has
    // four digits. Such texts are padded on the left to the 15 characters of the mask, as
    // host.name is with six blanks.
    const struct {
        const char* filed;
        const char* read;
    } rows[] = {
        {"192.168.  1.254", "192.168.  1.254"}, {"8.  8.  8.  8", "  8.  8.  8.  8"},
        {"192.168.1  .5", "192.168.  1.  5"},   {"0  .0  .0  .0", "  0.  0.  0.  0"},
        {"   .   .   .", "   .   .   .   "},  {"10.0.0.1", " 10.  0.  0.  1"},
        {"host.name", "      host.name"},      {"1.2.3.4.5", "      1.2.3.4.5"},
        {"1000.1.1.1", "     1000.1.1.1"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PaddedIPAddressText(QLatin1String(row.filed)), QLatin1String(row.read)) << row.filed;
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
        // Under the German setting the point is the group separator, yet the filed form has
        // priority: the result must be 2.5, not 25.
        EXPECT_EQ(ParseSettingsNumber("2.5"), 2.5);
        EXPECT_EQ(ParseSettingsNumber("1e-06"), 1e-6);
        EXPECT_EQ(ParseSettingsNumber(QLatin1String(row.number)), row.value) << row.number;
        EXPECT_EQ(ParseSettingsDate("2021-03-04"), QDate(2021, 3, 4));
        // In the English row the month comes first, so 3/4/2021 is 4 March and not 3 April.
        EXPECT_EQ(ParseSettingsDate(QLatin1String(row.date)), QDate(2021, 3, 4)) << row.date;
        EXPECT_EQ(ParseSettingsTime("13:02:03"), QTime(13, 2, 3));
        EXPECT_EQ(ParseSettingsTime(QLatin1String(row.time)), QTime(13, 2, 3)) << row.time;
    }
    PinnedLocale pinned(English);
    // With both a point and a comma, 1.234,5 is refused rather than guessed at, and inf and nan
    // are refused because they give no finite value.
    for (const char* text : {"", "abc", "1.234,5", "inf", "nan"})
        EXPECT_EQ(ParseSettingsNumber(QLatin1String(text)), std::nullopt) << text;
    // The right shape is not enough: there is no month 31, and in the next check no hour 25.
    EXPECT_EQ(ParseSettingsDate("31/31/2000"), std::nullopt);
    EXPECT_EQ(ParseSettingsTime("25:61"), std::nullopt);
    EXPECT_EQ(RegionalDecimalText("230 V"), "230 V");
    EXPECT_EQ(SettingsDecimalText("Main feeder"), "Main feeder");
}

TEST(SettingsFileValues, ReaderGivesDefaultsForMissingKeysAndNamesUnreadableOnes)
{
    // A missing or empty key gives the caller's default, while a key with unreadable text gives
    // nullopt and is remembered by the reader.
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
    // Only the reads that failed are listed, as section/key; Missing and Empty gave their defaults
    // and must not appear.
    EXPECT_EQ(reader.UnreadableKeys(), (QStringList{"S/Bad", "S/Day"}));
    EXPECT_EQ(UnreadableSettingsNotice("f.pmt", {}), QString());
    EXPECT_TRUE(UnreadableSettingsNotice("f.pmt", reader.UnreadableKeys()).contains("S/Day"));
}

TEST(SettingsFileValues, DecimalTextsAreFiledInvariantAndReadBackInTheUsersForm)
{
    // What the model holds under the writer's setting, what the file holds, and what the model
    // holds after reading under the reader's setting.
    const struct {
        QLocale written;
        const char* shown;
        const char* filed;
        QLocale read;
        const char* readBack;
    } rows[] = {
        {German, "100,0", "100.0", English, "100.0"},
        {German, "-0,500", "-0.500", English, "-0.500"},
        {English, "22000.5", "22000.5", German, "22000,5"},
        {English, "5", "5", German, "5"},
        // Texts that are no decimal number stay as they are: a unit, a name, a group separator.
        {German, "75 mV", "75 mV", English, "75 mV"},
        {English, "Main, feeder", "Main, feeder", German, "Main, feeder"},
        {English, "1,000.5", "1,000.5", German, "1,000.5"},
    };
    for (const auto& row : rows) {
        IniFile file;
        {
            // The inner block ends the writer's pin before the reader's setting is pinned, so the
            // two never overlap.
            PinnedLocale pinned(row.written);
            WriteSettingsDecimal(file, "S", "Key", QLatin1String(row.shown));
        }
        // The text is converted, not the number: -0,500 is filed as -0.500 with its trailing
        // zeros.
        EXPECT_EQ(file.readString("S", "Key"), QLatin1String(row.filed)) << row.shown;
        PinnedLocale pinned(row.read);
        EXPECT_EQ(ReadSettingsDecimal(file, "S", "Key"), QLatin1String(row.readBack)) << row.shown;
        EXPECT_EQ(ReadSettingsDecimal(file, "S", "Missing"), std::nullopt);
    }

    // Files of earlier versions hold the regional form they were written under.
    const struct {
        // A lone comma is taken as the decimal mark, so 100,5 becomes 100.5 for an English reader;
        // 1,2,3 has two commas and stays as it is.
        QLocale read;
        const char* filed;
        const char* readBack;
    } earlier[] = {
        {English, "100,5", "100.5"}, {German, "100,5", "100,5"}, {English, "-2,25", "-2.25"},
        {German, "2.5", "2,5"},      {English, "1,2,3", "1,2,3"},
    };
    for (const auto& row : earlier) {
        PinnedLocale pinned(row.read);
        EXPECT_EQ(RegionalDecimalText(QLatin1String(row.filed)), QLatin1String(row.readBack)) << row.filed;
    }
}

}  // namespace
