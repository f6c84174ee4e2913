/*
 * Feeds register blocks, each a start address and its words, to the decoder of a time-of-use
 * window and checks the settings that come out. Decode passes a block on, and Text, Choice and
 * Flag read the form's Settings by string key. Counting words make an expected text such as "34-35
 * 36" tell which words it came from. A block is recognised by start and length together, so a
 * neighbouring length must leave the settings blank. The form keeps its state between blocks: the
 * data-log tests need header and map on one form, the address tables a new form per row.
 */
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "tests/support/PinnedLocale.h"

#include <QDate>
#include <QSet>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormDornixVIForm;
using Words = QList<uint16_t>;

// count words counting up from first: entry texts then show which words they came from.
Words Counting(int count, int first = 0)
{
    // Counting(3, 5) gives 5, 6, 7, and a count of 0 gives an empty list.
    Words words;
    for (int i = 0; i < count; ++i)
        words << uint16_t(first + i);
    return words;
}

// The number of integers picks the overload. The second one fills %1 first and %2 next, so
// Key("DayTime%1_%2", 3, 14) is "DayTime3_14".
QString Key(const char* pattern, int a) { return QString::fromLatin1(pattern).arg(a); }
QString Key(const char* pattern, int a, int b) { return QString::fromLatin1(pattern).arg(a).arg(b); }

// A Dornix VIT window (the time-of-use model) without a frame: the blocks go straight to the decoder.
class DornixVIDecodeTOU : public ::testing::Test {
protected:
    // Both steps get the same start and words, BeforeDecoding first. The tests send their blocks
    // through here so that this order is kept in one place.
    void Decode(uint16_t start, const Words& words)
    {
        form->BeforeDecoding(start, words);
        form->DecodeRegisters(start, words);
    }
    QString Text(const QString& key) const { return form->Settings.Text(key); }
    int Choice(const QString& key) const { return form->Settings.Choice(key); }
    bool Flag(const QString& key) const { return form->Settings.Flag(key); }

    // Stands before form on purpose: members are built in order of declaration and destroyed in
    // reverse, so the locale object outlives the form whose texts depend on it.
    PinnedLocale locale;
    std::unique_ptr<F> form = std::make_unique<F>(nullptr, 2);
};

TEST_F(DornixVIDecodeTOU, NoTwoRowsOfTheDecoderShareAStartAndLength)
{
    // The first matching row wins: a second row of the same read would never run.
    QSet<QPair<int, int>> rows;
    // Only the pair of start and length has to be unique. Two rows may share a start as long as
    // their lengths differ.
    for (const DornixVIBlock& block : DornixVIBlocks()) {
        const QPair<int, int> key{block.start, block.count};
        EXPECT_FALSE(rows.contains(key)) << QString::number(block.start, 16).toStdString() << " x" << block.count;
        rows.insert(key);
    }
    // A fixed total of 44 rows: a time-of-use block that is added or dropped fails here until the
    // sum is changed with it.
    EXPECT_EQ(DornixVITOUBlocks().size(), 11 + 14 + 10 + 9);
}

TEST_F(DornixVIDecodeTOU, TOUParametersGiveCountsFlagsBillingTimeAndFaultWord)
{
    // Words 0 to 6 keep their counting values 1 to 7, so each of the first seven texts names its
    // own word; the words after them are set by hand.
    Words w = Counting(15, 1);
    w[7] = 1;
    // For this word 2 means off and 1 means on, as the second half of the test shows; a plain test
    // for nonzero would read it wrongly.
    w[8] = 2;
    w[9] = 1;
    // Day, hour, minute and second, one word each, shown with two digits: 1, 0, 0, 0 becomes "01
    // 00:00:00".
    w[10] = 1, w[11] = 0, w[12] = 0, w[13] = 0;
    // The fault word is shown as four hex digits. This value checks that the leading zero stays,
    // 0xBEEF further down that letters are upper case.
    w[14] = 0x0804;
    Decode(0x7800, w);
    EXPECT_EQ(Text("YearTimeZoneNo."), "1");
    EXPECT_EQ(Text("DailyMeterNo."), "2");
    EXPECT_EQ(Text("DailyNo."), "3");
    EXPECT_EQ(Text("TariffNo."), "4");
    EXPECT_EQ(Text("Weekend"), "5");
    EXPECT_EQ(Text("WeekendNo."), "6");
    EXPECT_EQ(Text("SpecialDayNo."), "7");
    EXPECT_TRUE(Flag("TOUEnable"));
    EXPECT_FALSE(Flag("ResetInitialization"));
    EXPECT_EQ(Choice("BalanceType"), 1);
    EXPECT_EQ(Text("BalanceTime"), "01 00:00:00");
    EXPECT_EQ(form->TOUFaultText, "0804");

    // Same form, both flags turned over: a decoder that only switches flags on and leaves them
    // otherwise would fail here.
    w[7] = 0, w[8] = 1;
    w[10] = 28, w[11] = 23, w[12] = 5, w[13] = 59;
    w[14] = 0xBEEF;
    Decode(0x7800, w);
    EXPECT_FALSE(Flag("TOUEnable"));
    EXPECT_TRUE(Flag("ResetInitialization"));
    EXPECT_EQ(Text("BalanceTime"), "28 23:05:59");
    EXPECT_EQ(form->TOUFaultText, "BEEF");
}

TEST_F(DornixVIDecodeTOU, SeasonsAndHolidaysAreSeasonEntries)
{
    // Three words make one entry, so entry n ends at word 3n: the twelfth takes 34, 35 and 36,
    // which uses up the block.
    Decode(0x7820, Counting(36, 1));
    EXPECT_EQ(Text("TimeZone1"), "01-02 03");
    EXPECT_EQ(Text("TimeZone12"), "34-35 36");

    // Fifteen entries need 45 words, but the read has 46. The last word lies at 7ABD, where the
    // next block starts, and must not begin a sixteenth entry.
    Decode(0x7A90, Counting(46, 1));
    EXPECT_EQ(Text("OfficialHoliday1"), "01-02 03");
    EXPECT_EQ(Text("OfficialHoliday15"), "43-44 45");
    EXPECT_EQ(Text("OfficialHoliday16"), "");

    // Starts at 50 so that its texts can't be mistaken for those of the first block. Entry 30 is
    // the fifteenth here: 50 + 14 * 3 = 92. The last check shows that the first half is left as it
    // was.
    Decode(0x7ABD, Counting(45, 50));
    EXPECT_EQ(Text("OfficialHoliday16"), "50-51 52");
    EXPECT_EQ(Text("OfficialHoliday30"), "92-93 94");
    EXPECT_EQ(Text("OfficialHoliday15"), "43-44 45");
}

TEST_F(DornixVIDecodeTOU, DailySchedulesByAddressAndLength)
{
    // A schedule is 14 entries of three words, 42 in all, and the starts lie 42 apart: schedule 13
    // is at 7844 + 12 * 42 = 7A3C. Odd schedules are read with one word more, even ones with
    // exactly 42, and the swapped lengths must not be decoded.
    struct Row {
        uint16_t start;
        int count;
        int schedule;  // 0: not decoded
    } rows[] = {
        {0x7844, 43, 1}, {0x7844, 42, 0}, {0x786E, 42, 2}, {0x786E, 43, 0}, {0x7898, 43, 3},
        {0x7A3C, 43, 13}, {0x7A66, 42, 14}, {0x7A66, 43, 0}, {0x7A90, 42, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 x%2").arg(row.start, 0, 16).arg(row.count).toStdString());
        // Without a new form the texts of an earlier row would still be there, and the rows that
        // expect blanks would fail.
        form = std::make_unique<F>(nullptr, 2);
        Decode(row.start, Counting(row.count, 1));
        // Looks at all 14 schedules, not just the expected one, so a block that lands under a
        // neighbour's key is caught too.
        for (int schedule = 1; schedule <= 14; ++schedule) {
            const bool filled = schedule == row.schedule;
            EXPECT_EQ(Text(Key("DayTime%1_%2", schedule, 1)), filled ? "01:02 03" : "") << schedule;
            EXPECT_EQ(Text(Key("DayTime%1_%2", schedule, 14)), filled ? "40:41 42" : "") << schedule;
        }
    }
}

TEST_F(DornixVIDecodeTOU, DaylightSavingStoresMonthsAndWeeksOneLower)
{
    // 24 words: two general ones, then 5 + 5 for the fixed dates and 6 + 6 for the weekday rules.
    // Start and end differ in nearly every field, so swapped halves show up.
    const Words w = {2, 1,                     // enable, format 2
                     1, 15, 2, 30, 60,         // fixed-date start: Jan 15 02:30, 60 min
                     12, 31, 3, 45, 120,       // fixed-date end
                     3, 0, 2, 2, 0, 60,        // weekday start: Mar, Sun, 2nd week, 02:00
                     11, 6, 5, 3, 15, 30};     // weekday end: Nov, Sat, 5th week, 03:15
    Decode(0x7700, w);
    EXPECT_TRUE(Flag("DSTEnable"));
    EXPECT_EQ(Choice("DSTFormat"), 1);
    // Months become list positions counted from 0: 1 gives 0 here, and 12 gives 11 for the end.
    EXPECT_EQ(Choice("DSTStartMonth1"), 0);
    EXPECT_EQ(Text("DSTStartDay1"), "15");
    EXPECT_EQ(Text("DSTStartHour1"), "2");
    EXPECT_EQ(Text("EditDSTStartMinute1"), "30");
    EXPECT_EQ(Text("DSTStartAjTime1"), "60");
    EXPECT_EQ(Choice("DSTEndMonth1"), 11);
    EXPECT_EQ(Text("DSTEndDay1"), "31");
    EXPECT_EQ(Text("DSTEndHour1"), "3");
    EXPECT_EQ(Text("DSTEndMinute1"), "45");
    EXPECT_EQ(Text("DSTEndAjTime1"), "120");
    EXPECT_EQ(Choice("DSTStartMonth2"), 2);
    // The day of the week goes in unchanged, Sunday being 0 already. The number of the week is
    // lowered by one like the month, so the 2nd week gives 1 and the 5th gives 4.
    EXPECT_EQ(Choice("DSTStartWeek2"), 0);
    EXPECT_EQ(Choice("DSTStartWeekNum2"), 1);
    EXPECT_EQ(Text("DSTStartHour2"), "2");
    EXPECT_EQ(Text("DSTStartMinute2"), "0");
    EXPECT_EQ(Text("DSTStartAjTime2"), "60");
    EXPECT_EQ(Choice("DSTEndMonth2"), 10);
    EXPECT_EQ(Choice("DSTEndWeek2"), 6);
    EXPECT_EQ(Choice("DSTEndWeekNum2"), 4);
    EXPECT_EQ(Text("DSTEndHour2"), "3");
    EXPECT_EQ(Text("DSTEndMinute2"), "15");
    EXPECT_EQ(Text("DSTEndAjTime2"), "30");

    // Only the first word differs from the block above, so the enable must follow that word alone,
    // whatever the dates say.
    Words off = w;
    off[0] = 0;
    Decode(0x7700, off);
    EXPECT_FALSE(Flag("DSTEnable"));
}

TEST_F(DornixVIDecodeTOU, HolidayYearsSetTheEnableForTheTenYearPage)
{
    // A first word of 3 counts as enabled, 0 as disabled. The setting and HolidayTablesEnabled
    // have to move together in both directions.
    Decode(0x7AEA, {3, 2024, 2033});
    EXPECT_TRUE(Flag("HoliSetEnable"));
    EXPECT_TRUE(form->HolidayTablesEnabled);
    EXPECT_EQ(Text("HolidayStartYear"), "2024");
    EXPECT_EQ(Text("HolidayEndYear"), "2033");

    Decode(0x7AEA, {0, 2024, 2033});
    EXPECT_FALSE(Flag("HoliSetEnable"));
    EXPECT_FALSE(form->HolidayTablesEnabled);
}

TEST_F(DornixVIDecodeTOU, TenYearTablesByAddressAndLength)
{
    // A table is 92 words: 30 entries of three, then the year in word 90 and the number of
    // holidays in word 91. Starts lie 92 apart, so table 8 is at 7B00 + 8 * 92 = 7DE0. Even tables
    // are read with one word more, odd ones with exactly 92.
    struct Row {
        uint16_t start;
        int count;
        int table;  // -1: not decoded
    } rows[] = {
        {0x7B00, 93, 0}, {0x7B00, 92, -1}, {0x7B5C, 92, 1}, {0x7B5C, 93, -1},
        {0x7BB8, 93, 2}, {0x7DE0, 93, 8}, {0x7E3C, 92, 9}, {0x7E3C, 93, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 x%2").arg(row.start, 0, 16).arg(row.count).toStdString());
        form = std::make_unique<F>(nullptr, 2);
        Words w = Counting(row.count, 1);
        // Replaces the counting values 91 and 92, so that the year and the number can't pass for a
        // part of the entries.
        w[90] = 2031;
        w[91] = 30;
        Decode(row.start, w);
        for (int table = 0; table <= 9; ++table) {
            const bool filled = table == row.table;
            // These keys number the tables from 0, while YearSettings and HolidayNum number them
            // from 1: table 9 fills Year9Hiliday1 but YearSettings10.
            EXPECT_EQ(Text(Key("Year%1Hiliday%2", table, 1)), filled ? "01-02 03" : "") << table;
            EXPECT_EQ(Text(Key("Year%1Hiliday%2", table, 30)), filled ? "88-89 90" : "") << table;
            EXPECT_EQ(Text(Key("YearSettings%1", table + 1)), filled ? "2031" : "") << table;
            EXPECT_EQ(Text(Key("HolidayNum%1", table + 1)), filled ? "30" : "") << table;
        }
    }
}

TEST_F(DornixVIDecodeTOU, AlternativeWeekendsOnlyFromTheFullBlock)
{
    // One enable word and twelve zones of eight words make 97. Counting from 0 gives each word its
    // own index as value, so zone 12 must show 89 and then 90 to 96.
    Words w = Counting(97, 0);
    w[0] = 1;
    // One word short: nothing may be taken from it, not even the enable, although word 0 is set
    // and present.
    Decode(0x7F00, w.mid(0, 96));
    EXPECT_FALSE(Flag("WeekendsAlternative"));
    EXPECT_EQ(Text("Zone1WeekSetting"), "");

    Decode(0x7F00, w);
    EXPECT_TRUE(Flag("WeekendsAlternative"));
    EXPECT_EQ(Text("Zone1WeekSetting"), "1");
    EXPECT_EQ(Text("Zone1WeekSchedule"), "02,03,04,05,06,07,08");
    EXPECT_EQ(Text("Zone12WeekSetting"), "89");
    EXPECT_EQ(Text("Zone12WeekSchedule"), "90,91,92,93,94,95,96");

    // Here 1 is on and 2 is off, so the flag can't be a test for nonzero.
    w[0] = 2;
    Decode(0x7F00, w);
    EXPECT_FALSE(Flag("WeekendsAlternative"));
}

TEST_F(DornixVIDecodeTOU, HolidayDefinitionsAndTheirSchedules)
{
    // Two words for each of 50 holidays, packed by bytes: 0x0C19 is month 12 and day 25, 0x1802 is
    // year 24 and code 2. The year counts from 2000, so 0x63 gives 2099.
    Words w(100, 0);
    w[0] = 0x0C19, w[1] = 0x1802;
    w[98] = 0x0101, w[99] = 0x6306;
    Decode(0xF700, w);
    EXPECT_EQ(Text("ActualDate1"), "12/25/2024");
    EXPECT_EQ(Choice("HolidayCode1"), 2);
    EXPECT_EQ(Text("ActualDate50"), "01/01/2099");
    EXPECT_EQ(Choice("HolidayCode50"), 6);

    // One word per holiday, taken as the list position without a shift: the fourteenth word holds
    // 13 and selects 13.
    Decode(0xF764, Counting(50, 0));
    EXPECT_EQ(Choice("Sched1"), 0);
    EXPECT_EQ(Choice("Sched14"), 13);
    EXPECT_EQ(Choice("Sched50"), 49);
}

// Data logs.

Words Header(int registers, int sectors, int interval) { return {uint16_t(registers << 8 | sectors), uint16_t(interval)}; }

TEST_F(DornixVIDecodeTOU, DataLogHeadersStackTheTrackBars)
{
    // Each header is two words, the first with the register count in its high byte and the sectors
    // in its low byte, the second with the interval.
    const uint16_t headers[] = {0x1100, 0x11C0, 0x1280};
    const int sectors[] = {10, 20, 30};
    // A bar stands at the sum of its own sectors and those of the logs before it: 10, 10 + 20, 30
    // + 30. The headers therefore have to come in log order here.
    const int trackBars[] = {10, 30, 60};
    for (int log = 0; log < 3; ++log) {
        EXPECT_FALSE(form->DataLogListsReported());
        Decode(headers[log], Header(5 + log, sectors[log], 15 * (log + 1)));
        const QString prefix = Key("Log%1_", log + 1);
        EXPECT_EQ(Text(prefix + "Registers"), QString::number(5 + log));
        // The count is checked in two places, the text on the page and the number that DataLogs
        // works out from the form.
        EXPECT_EQ(form->Meter.DataLogs.Registers(*form, log), 5 + log);
        EXPECT_EQ(Text(prefix + "Sectors"), QString::number(sectors[log]));
        EXPECT_EQ(Choice(prefix + "TrackBar"), trackBars[log]);
        EXPECT_EQ(Text(prefix + "Interval"), QString::number(15 * (log + 1)));
    }
    EXPECT_FALSE(form->DataLogListsReported()) << "the headers without the lists enable no Read";
}

class DornixVIDataLogMap : public DornixVIDecodeTOU {
protected:
    // Data-log registers of the catalogue: a float and the register after it, which has no name,
    // and a named register of one word.
    const uint16_t frequency = DornixVICatalogue::DataLogRegisterAddress(0, 0);
    const uint16_t voltsAN = DornixVICatalogue::DataLogRegisterAddress(0, 1);
    // Takes the first register of the first category where that register is one word long. With
    // none it gives 0, which the first test below rules out before it uses the value.
    const uint16_t single = [] {
        for (int category = 0; category < 16; ++category)
            if (const int address = DornixVICatalogue::DataLogRegisterAddress(category, 0);
                address > 0 && DornixVICatalogue::DataLogRegisterSize(address) == 1)
                return uint16_t(address);
        return uint16_t(0);
    }();
    // Four upper-case hex digits, a colon, a space and the catalogue name. toUpper covers the
    // number alone, since the name is joined on afterwards and keeps its case.
    QString Entry(uint16_t address) const
    {
        return QStringLiteral("%1: ").arg(address, 4, 16, QLatin1Char('0')).toUpper()
            + DornixVICatalogue::DataLogRegisterName(address);
    }
    // The same text without a name, trailing space included: 0 gives "0000: ".
    static QString Unnamed(uint16_t address)
    {
        return QStringLiteral("%1: ").arg(address, 4, 16, QLatin1Char('0')).toUpper();
    }
};

TEST_F(DornixVIDataLogMap, EveryRegisterUpToTheHeadersCountIsAnEntry)
{
    ASSERT_EQ(DornixVICatalogue::DataLogRegisterSize(frequency), 2);
    ASSERT_NE(single, 0);
    // Six registers are in use, so only map[0] to map[5] may be listed. They make five entries,
    // because the float takes two registers; the rest of the map holds a real register that would
    // show if the cut failed.
    Decode(0x11C0, Header(6, 1, 1));
    Words map(117, single);
    map[0] = frequency;
    map[1] = uint16_t(frequency + 1);  // the float's second register: part of its entry
    map[2] = 0;                        // a register of no name: listed under its number
    map[3] = voltsAN;                  // a float without its second register: one register of no name
    map[4] = 0x9ABC;
    Decode(0x11C2, map);
    const QStringList expected = {Entry(frequency), Unnamed(0), Unnamed(voltsAN), Unnamed(0x9ABC), Entry(single)};
    EXPECT_EQ(form->DataLogRegisterLists[1], expected);
    // Every entry ends with a semicolon, the last one too.
    EXPECT_EQ(Text("Log2_DataLogSet"), expected.join(u';') + ";");
    EXPECT_TRUE(form->DataLogRegisterLists[0].isEmpty());

    // A new map replaces the list.
    Decode(0x11C2, Words(117, single));
    // The header is not sent again: its count of 6 still holds for the new map.
    EXPECT_EQ(form->DataLogRegisterLists[1], QStringList(6, Entry(single)));
}

TEST_F(DornixVIDataLogMap, NoRegistersLeaveTheListEmptyAnd117TakeTheWholeMap)
{
    // A count of zero wins over a map full of valid registers.
    Decode(0x1100, Header(0, 1, 1));
    Decode(0x1102, Words(117, single));
    EXPECT_TRUE(form->DataLogRegisterLists[0].isEmpty());
    EXPECT_EQ(Text("Log1_DataLogSet"), "");

    Words map(117, single);
    // Puts the float on the last two words of the map: 115 single entries and one float make 116,
    // and pairing must work right up to the end.
    map[115] = frequency;
    map[116] = uint16_t(frequency + 1);
    Decode(0x1100, Header(117, 1, 1));
    Decode(0x1102, map);
    ASSERT_EQ(form->DataLogRegisterLists[0].size(), 116);
    EXPECT_EQ(form->DataLogRegisterLists[0].last(), Entry(frequency));

    // More registers than the map holds stop at its end.
    Decode(0x1100, Header(200, 1, 1));
    Decode(0x1102, map);
    EXPECT_EQ(form->DataLogRegisterLists[0].size(), 116);
}

// A map goes to its own log's list, whichever header came last; before its own header came the
// list is blank and goes back as nothing the meter sent, and the header cuts it when it comes.
TEST_F(DornixVIDataLogMap, AMapGoesToItsOwnListCutByItsOwnHeaderWhenItComes)
{
    // Log 2 has a count of 1, so a map credited to the header read last would leave one entry in
    // that list.
    Decode(0x11C0, Header(1, 1, 1));
    Decode(0x1282, Words(117, single));
    EXPECT_TRUE(form->DataLogRegisterLists[1].isEmpty()) << "not the list of the header read last";
    EXPECT_TRUE(form->DataLogRegisterLists[2].isEmpty()) << "its own header has not come";
    EXPECT_EQ(Text("Log3_DataLogSet"), "");
    // Blank text alone is not enough: there must be no stored words either, or they would be taken
    // for a value of the meter.
    EXPECT_FALSE(form->Settings.Words.Has("Log3_DataLogSet"));
    EXPECT_EQ(Text("Log3_BytesUsed"), "");

    Decode(0x1280, Header(2, 4, 1));
    // No new map is sent. The list comes from the one received before its header, cut to two
    // entries.
    EXPECT_EQ(form->DataLogRegisterLists[2], QStringList(2, Entry(single)));
    EXPECT_EQ(Text("Log3_DataLogSet"), QStringList(2, Entry(single)).join(u';') + ";");
    // The cut is for the list only; the setting keeps all 117 words as they came.
    EXPECT_EQ(form->Settings.Words.Words("Log3_DataLogSet"), Words(117, single));
    EXPECT_EQ(Text("Log3_BytesUsed"), "4");
    // Two registers of two bytes each take 4 of 228 bytes.
    EXPECT_EQ(Text("Log3_BytesRemaining"), "224");
    EXPECT_TRUE(form->DataLogRegisterLists[1].isEmpty());

    // The header again with another count cuts the list again; with the same, leaves it.
    Decode(0x1280, Header(3, 4, 1));
    EXPECT_EQ(form->DataLogRegisterLists[2], QStringList(3, Entry(single)));
    // Plants an entry that no decoding would give here, so the next header shows whether the list
    // was built again or left alone.
    form->DataLogRegisterLists[2] = {Entry(frequency)};
    Decode(0x1280, Header(3, 4, 1));
    EXPECT_EQ(form->DataLogRegisterLists[2], QStringList{Entry(frequency)});
}

TEST_F(DornixVIDecodeTOU, DataLogStateGivesModeStampsAndBytes)
{
    struct Row {
        uint16_t header, state;
        int log;
    } logs[] = {{0x1100, 0x11B2, 0}, {0x11C0, 0x1272, 1}, {0x1280, 0x1332, 2}};
    for (const Row& row : logs) {
        const QString p = Key("Log%1_", row.log + 1);
        // The register count comes from the header, and the byte figures checked below are worked
        // out from it; no map is needed for them.
        Decode(row.header, Header(10 + row.log, 1, 1));
        // 2024-03-15 06:30:45 .. 2025-12-31 23:59:58
        Decode(row.state, {1, 0x1803, 0x0F06, 0x1E2D, 0x190C, 0x1F17, 0x3B3A, 0xFFFF});
        EXPECT_EQ(Choice(p + "LoggingTimer"), 1);
        EXPECT_FALSE(Flag(p + "ScheduledMode"));
        // Each stamp is three words of two bytes: 0x1803 is year 24 and month 3, 0x0F06 day 15 and
        // hour 6, 0x1E2D minute 30 and second 45.
        EXPECT_EQ(form->Settings.Date(p + "StartDate"), QDate(2024, 3, 15));
        EXPECT_EQ(form->Settings.Time(p + "StartTime"), QTime(6, 30, 45));
        EXPECT_EQ(form->Settings.Date(p + "EndDate"), QDate(2025, 12, 31));
        EXPECT_EQ(form->Settings.Time(p + "EndTime"), QTime(23, 59, 58));
        EXPECT_EQ(Text(p + "ScheduledHour"), "6");
        EXPECT_EQ(Text(p + "ScheduledMinute"), "30");
        // Two bytes per register: 20, 22 and 24 for the three logs, which leaves 208, 206 and 204
        // of 228.
        const int used = 2 * (10 + row.log);
        EXPECT_EQ(Text(p + "BytesUsed"), QString::number(used));
        EXPECT_EQ(Text(p + "BytesRemaining"), QString::number(228 - used));
        EXPECT_EQ(form->DataLogBytesRemaining[row.log], 228 - used);
    }

    // Scheduled: the page's continuous mode with a start time; an unset stamp reads as no date.
    Decode(0x11B2, {2, 0x1800, 0x0019, 0x6000, 0, 0, 0, 0});
    // Mode 1 selects entry 1 with the flag off; mode 2 selects entry 0 and turns the flag on.
    EXPECT_EQ(Choice("Log1_LoggingTimer"), 0);
    EXPECT_TRUE(Flag("Log1_ScheduledMode"));
    // Month and day are 0, so there is no valid date. Hour 25 and minute 96 make no valid time
    // either and fall back to midnight, while the two text fields below show the raw numbers.
    EXPECT_EQ(form->Settings.Date("Log1_StartDate"), QDate());
    EXPECT_EQ(form->Settings.Time("Log1_StartTime"), QTime(0, 0));
    EXPECT_EQ(form->Settings.Date("Log1_EndDate"), QDate());
    EXPECT_EQ(Text("Log1_ScheduledHour"), "25");
    EXPECT_EQ(Text("Log1_ScheduledMinute"), "96");
}

TEST_F(DornixVIDecodeTOU, WaveformSettings)
{
    // The rated current comes in thousandths and is shown without trailing zeros, with the decimal
    // sign of the locale: 1500 is "1.5" or "1,5".
    struct Row {
        uint16_t ratedI;
        QLocale locale;
        const char* text;
    } rows[] = {
        {5000, QLocale(QLocale::English, QLocale::UnitedStates), "5"},
        {1500, QLocale(QLocale::English, QLocale::UnitedStates), "1.5"},
        {1500, QLocale(QLocale::German, QLocale::Germany), "1,5"},
        {500, QLocale(QLocale::English, QLocale::UnitedStates), "0.5"},
        {1, QLocale(QLocale::English, QLocale::UnitedStates), "0.001"},
        {65535, QLocale(QLocale::English, QLocale::UnitedStates), "65.535"},
    };
    for (const Row& row : rows) {
        // Lives for one pass of the loop, so the decoding below it formats the text under this
        // row's locale.
        PinnedLocale pinned(row.locale);
        //      DI111..116: 3,2,1,0,1,2; DI211..214: 1,2,3,0; DI311..314: 0,3,0,3
        Decode(0x8001, {0b100100011011, 0b00111001, 0b11001100, 230, 1, 80, 10, 0, 120, 0xFFFF, row.ratedI, 1, 130});
        EXPECT_EQ(Text("RatedIWave"), row.text) << row.ratedI;
    }
    // Two bits per input, the lowest pair first: 0b100100011011 read from the right is 11, 10, 01,
    // 00, 01, 10. These checks use what the last row left, as only the rated current differs
    // between rows.
    const int di1[] = {3, 2, 1, 0, 1, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Choice(Key("DI11%1Wave", i + 1)), di1[i]) << i;
    const int di2[] = {1, 2, 3, 0}, di3[] = {0, 3, 0, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Choice(Key("DI21%1Wave", i + 1)), di2[i]) << i;
        EXPECT_EQ(Choice(Key("DI31%1Wave", i + 1)), di3[i]) << i;
    }
    EXPECT_EQ(Text("RatedUWave"), "230");
    EXPECT_TRUE(Flag("VSagEnabled"));
    EXPECT_EQ(Text("VSagLevel"), "80");
    EXPECT_EQ(Text("VSagHalfcycle"), "10");
    EXPECT_FALSE(Flag("VSwellEnabled"));
    EXPECT_EQ(Text("VSwellValue"), "120");
    EXPECT_TRUE(Flag("OverCurrentEnabled"));
    EXPECT_EQ(Text("OverCurrentValue"), "130");
}

TEST_F(DornixVIDecodeTOU, CustomReadMapStopsAt32Entries)
{
    const uint16_t intFrequency = DornixVICatalogue::CustomReadRegisterAddress(0, 0);
    const uint16_t floatFrequency = DornixVICatalogue::CustomReadRegisterAddress(1, 0);
    const QString intEntry = QStringLiteral("%1: ").arg(intFrequency, 4, 16, QLatin1Char('0')).toUpper()
        + DornixVICatalogue::CustomReadRegisterName(intFrequency);
    const QString floatEntry = QStringLiteral("%1: ").arg(floatFrequency, 4, 16, QLatin1Char('0')).toUpper()
        + DornixVICatalogue::CustomReadRegisterName(floatFrequency);
    // With an empty name the expected entries would look like those of unnamed registers, and the
    // comparisons would prove less.
    ASSERT_FALSE(DornixVICatalogue::CustomReadRegisterName(intFrequency).isEmpty());

    Words w(33, intFrequency);
    // 70 bytes would be 35 registers, but the block has room for 32 after its first word. The list
    // stops there, while the byte figures follow the reported number: 64 - 70 = -6.
    w[0] = 70;
    Decode(0x6B00, w);
    EXPECT_EQ(form->CustomReadRegisters.size(), 32);
    EXPECT_EQ(Text("CustomRead_BytesUsed"), "70");
    EXPECT_EQ(Text("CustomRead_BytesRemaining"), "-6");

    // Six bytes: a float, its second register (no entry), an int; the rest of the map is not read.
    w = Words(33, intFrequency);
    w[0] = 6;
    w[1] = floatFrequency, w[2] = uint16_t(floatFrequency + 1), w[3] = intFrequency;
    Decode(0x6B00, w);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(form->CustomReadRegisters, (QStringList{floatEntry, intEntry}));
    EXPECT_EQ(Text("CustomRead_DataSet"), floatEntry + ";" + intEntry + ";");
    EXPECT_EQ(Text("CustomRead_BytesRemaining"), "58");

    // The registers are still in the block; a byte count of zero alone has to empty the list.
    w[0] = 0;
    Decode(0x6B00, w);
    EXPECT_TRUE(form->CustomReadRegisters.isEmpty());
    EXPECT_EQ(Text("CustomRead_DataSet"), "");
}

}  // namespace
