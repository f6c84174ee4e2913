/*
 * Checks how a holiday plan travels between the settings model and the meter's registers. On the
 * way out, a filled model is turned into comma-separated hex requests, the writes first and the
 * matching reads after them, and the tests compare slices of these strings. On the way in,
 * register words are decoded into a model and its texts, flags and integers are compared. The
 * from301 flag selects the addresses of the years and the yearly tables, while decoding accepts
 * both address sets. A field that does not convert raises ConversionError, so no request list is
 * returned at all.
 */
#include "series/dornix_n/DornixTNTOU.h"

#include "foundation/glbMain.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Words = QList<uint16_t>;

// A plan that converts: years, counts, every entry and definition date hold numbers.
TDornixTNSettings HolidayModel()
{
    TDornixTNSettings s;
    s.SetText("HolidayStartYear", "2024");
    s.SetText("HolidayEndYear", "2033");
    // Fields are recognised by their key, so "Hiliday" has to be spelled as the keys spell it, or
    // the entries would stay empty and the plan would not convert. Codes, schedules and the enable
    // flag keep their defaults, which convert as they are.
    for (const DornixTNField& field : TDornixTNSettings::Fields()) {
        if (field.key.contains("Hiliday"))
            s.SetText(field.key, "01-01 01");
        else if (field.key.startsWith("YearSettings"))
            s.SetText(field.key, "2024");
        else if (field.key.startsWith("HolidayNum"))
            s.SetText(field.key, "0");
        else if (field.key.startsWith("ActualDate"))
            s.SetText(field.key, "01/01/2024");
    }
    return s;
}

TEST(DornixTNHoliday, YearRangeSpansAtMostTenYears)
{
    struct Case {
        const char* start;
        const char* end;
        bool accepted;
    };
    // Both ends count: 2024 to 2033 is ten years and accepted, 2034 would be the eleventh. A
    // single year is a valid range, an end before the start is not.
    const Case cases[] = {
        {"2024", "2033", true}, {"2024", "2034", false}, {"2024", "2023", false}, {"2024", "2024", true},
    };
    for (const Case& c : cases) {
        TDornixTNSettings s;
        s.SetText("HolidayStartYear", c.start);
        s.SetText("HolidayEndYear", c.end);
        EXPECT_EQ(DornixTNHolidayYearsInRange(s), c.accepted) << c.start << ".." << c.end;
    }
    // Without year texts there is nothing to compare, and the check throws instead of answering
    // false.
    EXPECT_THROW(DornixTNHolidayYearsInRange(TDornixTNSettings()), ConversionError);
}

TEST(DornixTNHoliday, ThirteenWritesThenThirteenReadBacks)
{
    struct Case {
        bool from301;
        const char* first;
        const char* table9;
        const char* yearsRead;
        const char* table0Read;
        const char* table1Read;
    };
    // An address row reads as unit 01, function 10, start, register count and byte count. 00,5C,B8
    // means 92 registers in 184 bytes. The tables lie 92 registers apart, so table 9 starts at
    // 0x0B00 + 9 * 0x5C = 0x0E3C.
    const Case cases[] = {
        {false, "01,10,0A,EA,00,03,06", "01,10,0E,3C,00,5C,B8", "01,03,0A,EA,00,03", "01,03,0B,00,00,5D",
         "01,03,0B,5C,00,5C"},
        {true, "01,10,11,2F,00,03,06", "01,10,18,3C,00,5C,B8", "01,03,11,2F,00,03", "01,03,15,00,00,5D",
         "01,03,15,5C,00,5C"},
    };
    for (const Case& c : cases) {
        const QStringList r = DornixTNBlockRequests(DornixTNHolidayBlocks(), HolidayModel(), c.from301);
        // Index 0 writes the years, 1 to 10 the tables 0 to 9, 11 the definitions and 12 the
        // schedules. Indexes 13 to 25 read the same blocks back in the same order.
        ASSERT_EQ(r.size(), 26);
        // Seven bytes make 14 digits and 6 commas, so the first 20 characters are the request
        // header and the data starts at position 20.
        EXPECT_EQ(r[0].left(20), c.first);
        EXPECT_EQ(r[10].left(20), c.table9);
        // Definitions and schedules are written with function 6A, and their addresses are the same
        // for both firmware groups.
        EXPECT_EQ(r[11].left(20), "01,6A,F6,00,00,64,C8");
        EXPECT_EQ(r[12].left(20), "01,6A,F6,64,00,32,64");
        // Each data byte adds a comma and two digits. 100 registers are 200 bytes, shared by 50
        // definitions.
        EXPECT_EQ(r[11].size(), 20 + 3 * 200);  // four bytes a definition
        EXPECT_EQ(r[12].size(), 20 + 3 * 100);
        EXPECT_EQ(r[13], c.yearsRead);
        EXPECT_EQ(r[14], c.table0Read);
        EXPECT_EQ(r[15], c.table1Read);
        EXPECT_EQ(r[24], "01,03,F6,00,00,64");
        EXPECT_EQ(r[25], "01,03,F6,64,00,32");
        // Even tables are read with 93 registers and odd ones with 92, although writes send 92 for
        // table 0 and table 9 alike. The reply decoder relies on these read counts.
        for (int k = 0; k < 10; ++k)
            EXPECT_TRUE(r[14 + k].endsWith(k % 2 ? "00,5C" : "00,5D")) << k;
    }
}

TEST(DornixTNHoliday, WorkedConversions)
{
    TDornixTNSettings s = HolidayModel();
    s.SetFlag("HoliSetEnable", true);
    s.SetText("Year3Hiliday2", "01-01 02");
    s.SetText("YearSettings4", "2027");
    s.SetText("HolidayNum4", "2");
    s.SetText("ActualDate1", "12/25/2024");
    s.SetInteger("HolidayCode1", 3);
    s.SetText("ActualDate2", "1/2/2025");
    s.SetInteger("HolidayCode2", 255);
    s.SetInteger("Sched1", 5);
    const QStringList r = DornixTNBlockRequests(DornixTNHolidayBlocks(), s, false);
    // The enable flag goes out as 1, followed by 2024 = 07E8 and 2033 = 07F1.
    EXPECT_EQ(r[0].mid(20), ",00,01,07,E8,07,F1");
    // Table 3 is request 4, as the years come first. An entry takes three registers, or 18
    // characters, so skipping 18 more reaches the second entry: month 1, day 1, code 2.
    EXPECT_EQ(r[4].mid(20 + 18, 18), ",00,01,00,01,00,02");
    // The last two registers of a table are its year and its holiday number. Their keys count from
    // 1 while the table keys count from 0, so YearSettings4 (2027 = 07EB) belongs to table 3.
    EXPECT_EQ(r[4].right(12), ",07,EB,00,02");
    // A definition is packed into four bytes: month, day, year without the century, code.
    // 12/25/2024 with code 3 becomes 0C,19,18,03, and the date text is read month first.
    EXPECT_EQ(r[11].mid(20, 24), ",0C,19,18,03,01,02,19,FF");
    EXPECT_EQ(r[12].mid(20, 6), ",00,05");

    // One empty date among the fifty is enough to stop the whole plan.
    s.SetText("ActualDate7", "");
    EXPECT_THROW(DornixTNBlockRequests(DornixTNHolidayBlocks(), s, false), ConversionError);
}

// The years, counts and rule codes against the limits of their registers: the words sent, or the
// refusal naming the field that builds nothing of the plan.
TEST(DornixTNHoliday, EveryFieldSendsItsRegisterTypeOrIsRefused)
{
    const struct {
        const char* key;
        const char* text;    // a text field, or nullptr for the code below
        int code;
        const char* sent;    // in the requests, or "" when refused
        const char* message; // of the refusal
    } rows[] = {
        {"YearSettings1", "65535", 0, ",FF,FF,00,00", ""},
        {"YearSettings1", "65536", 0, "", "'65536' is out of range for 1st Year Holidays, Settings Year"},
        {"YearSettings1", "70000", 0, "", "'70000' is out of range for 1st Year Holidays, Settings Year"},
        {"YearSettings1", "-1", 0, "", "'-1' is out of range for 1st Year Holidays, Settings Year"},
        {"YearSettings1", "1e300", 0, "", "'1e300' is not a valid number for 1st Year Holidays, Settings Year"},
        {"YearSettings1", "2025x", 0, "", "'2025x' is not a valid number for 1st Year Holidays, Settings Year"},
        {"HolidayNum10", "70000", 0, "", "'70000' is out of range for 10th Year Holidays, Holiday Number"},
        {"HolidayNum10", "12x", 0, "", "'12x' is not a valid number for 10th Year Holidays, Holiday Number"},
        {"HolidayCode1", nullptr, 255, ",01,01,18,FF", ""},
        {"HolidayCode1", nullptr, 256, "", "'256' is out of range for Holiday Sched #1, Holiday Code"},
        {"HolidayCode1", nullptr, -1, "", "No value is chosen for Holiday Sched #1, Holiday Code"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + (row.text ? row.text : std::to_string(row.code)));
        TDornixTNSettings s = HolidayModel();
        if (row.text)
            s.SetText(QLatin1String(row.key), QLatin1String(row.text));
        else
            s.SetInteger(QLatin1String(row.key), row.code);
        try {
            const QStringList r = DornixTNBlockRequests(DornixTNHolidayBlocks(), s, true);
            // An empty string is contained in every string, so the search below would pass for a
            // row that expects a refusal. This check makes such a row fail when the requests are
            // built after all.
            EXPECT_TRUE(*row.sent) << "not refused";
            EXPECT_TRUE(r.join(u' ').contains(QLatin1String(row.sent))) << r.join(u' ').toStdString();
        } catch (const ConversionError& error) {
            EXPECT_FALSE(*row.sent) << error.message().toStdString();
            EXPECT_EQ(error.message(), QLatin1String(row.message));
        }
    }
}

TEST(DornixTNHoliday, RepliesFillTheModelOnlyWithTheirReadCount)
{
    TDornixTNSettings s;
    auto decode = [&](uint16_t start, const Words& words) {
        return DecodeDornixTNSettingsBlock(DornixTNHolidayBlocks(), s, start, words);
    };
    // The result says whether the address belongs to the plan, not whether the words were taken
    // over: the replies of a wrong length below also return true. Any nonzero first word, such as
    // 5, sets the enable flag.
    EXPECT_TRUE(decode(0x112F, {5, 2024, 2033}));
    EXPECT_TRUE(s.Flag("HoliSetEnable"));
    EXPECT_TRUE(s.Flag("HoliSetMakeEnabled"));
    EXPECT_EQ(s.Text("HolidayEndYear"), "2033");
    EXPECT_EQ(DornixTNBlockRequests(DornixTNHolidayBlocks(), HolidayModel(), true)[0].mid(20, 6), ",00,00");
    TDornixTNSettings enabled = HolidayModel();
    DecodeDornixTNSettingsBlock(DornixTNHolidayBlocks(), enabled, 0x0AEA, {5, 2024, 2033});
    // Untouched, the meter's word 5 goes back as 5; a flag not read from this meter (a file's) goes as 1.
    EXPECT_EQ(DornixTNBlockRequests(DornixTNHolidayBlocks(), enabled, true)[0].mid(20, 6), ",00,05");
    enabled.Words.Forget("HoliSetEnable");
    EXPECT_EQ(DornixTNBlockRequests(DornixTNHolidayBlocks(), enabled, true)[0].mid(20, 6), ",00,01");
    EXPECT_TRUE(decode(0x0AEA, {0, 2024, 2033}));
    EXPECT_FALSE(s.Flag("HoliSetMakeEnabled"));

    // Thirty entries of month, day and code fill words 0 to 89. Word 90 is the year, word 91 the
    // holiday number, and word 92 is there only because even tables are read with 93.
    Words table(93, 0);
    table[0] = 12, table[1] = 25, table[2] = 1, table[90] = 2024, table[91] = 1;
    EXPECT_TRUE(decode(0x0B00, table.mid(0, 92)));  // table 0 is read with 93
    EXPECT_EQ(s.Text("Year0Hiliday1"), "");
    EXPECT_TRUE(decode(0x155C, table));  // table 1 with 92
    EXPECT_EQ(s.Text("Year1Hiliday1"), "");
    EXPECT_TRUE(decode(0x1500, table));
    EXPECT_EQ(s.Text("Year0Hiliday1"), "12-25 01");
    EXPECT_EQ(s.Text("Year0Hiliday30"), "00-00 00");
    EXPECT_EQ(s.Text("YearSettings1"), "2024");
    EXPECT_EQ(s.Text("HolidayNum1"), "1");
    EXPECT_TRUE(decode(0x0E3C, table.mid(0, 92)));
    EXPECT_EQ(s.Text("YearSettings10"), "2024");

    Words codes(100, 0);
    // 0x0C19 is month 12 and day 25, 0x1803 is year 24 and code 3. The decoder adds 2000 to the
    // year, which is why an all-zero definition reads 00/00/2000.
    codes[0] = 0x0C19, codes[1] = 0x1803;
    EXPECT_TRUE(decode(0xF600, codes));
    EXPECT_EQ(s.Text("ActualDate1"), "12/25/2024");
    EXPECT_EQ(s.Integer("HolidayCode1"), 3);
    EXPECT_EQ(s.Text("ActualDate50"), "00/00/2000");
    EXPECT_EQ(s.Integer("HolidayCode50"), 0);

    Words schedules(50, 0);
    // The schedule word is unsigned: 0xFFFF has to come back as 65535 and not as -1.
    schedules[49] = 0xFFFF;
    EXPECT_TRUE(decode(0xF664, schedules));
    EXPECT_EQ(s.Integer("Sched50"), 65535);
    // This address is in none of the holiday blocks, so the reply is left to others.
    EXPECT_FALSE(decode(0x0A90, Words(46, 0)));
}

}  // namespace
