/*
 * Checks how the TOU blocks turn a settings model into request texts and how meter replies turn
 * back into model values. DornixTNBlockRequests takes a block list, a model and the choice of
 * register map, and returns the writes of all blocks followed by their read-backs. In the other
 * direction, DecodeDornixTNSettingsBlock finds a block by start address and word count, then fills
 * the model. Most tests start from ScheduleModel, because a single field that does not convert
 * makes the whole build throw. The last test joins both directions, decoding words and writing
 * them out again.
 */
#include "series/dornix_n/DornixTNTOU.h"

#include "foundation/glbMain.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Words = QList<uint16_t>;

// The head of a request text: function, start and count (and the byte count of a write).
QString Head(const QString& request, bool write) { return request.left(write ? 20 : 17); }

// A model whose schedule converts: every entry, count and text field holds a number.
TDornixTNSettings ScheduleModel()
{
    TDornixTNSettings s;
    for (const char* key : {"YearTimeZoneNo.", "DailyMeterNo.", "DailyNo.", "TariffNo.", "Weekend", "WeekendNo.",
                            "SpecialDayNo."})
        s.SetText(key, "1");
    // This field fills four registers (day, hour, minute, second), so it gets a full day and time
    // instead of the plain 1 of the counts above.
    s.SetText("BalanceTime", "01 00:00:00");
    for (const DornixTNField& field : TDornixTNSettings::Fields())
        if (field.key.startsWith("TimeZone") || field.key.startsWith("OfficialHoliday")
            || field.key.startsWith("DayTime"))
            s.SetText(field.key, "01-01 01");
    // Only the text fields of daylight saving need a value here; its months, weekdays and format
    // are integers, which start at 0 and convert as they are.
    for (const char* key : {"DSTStartDay1", "DSTStartHour1", "EditDSTStartMinute1", "DSTStartAjTime1", "DSTEndDay1",
                            "DSTEndHour1", "DSTEndMinute1", "DSTEndAjTime1", "DSTStartHour2", "DSTStartMinute2",
                            "DSTStartAjTime2", "DSTEndHour2", "DSTEndMinute2", "DSTEndAjTime2"})
        s.SetText(key, "0");
    return s;
}

TEST(DornixTNTOU, WritesThenReadBacksInTheMapOfTheFirmware)
{
    const auto& blocks = DornixTNTOUScheduleBlocks();
    struct Case {
        bool from301;
        QStringList writes;
        QStringList reads;
    };
    // The first 18 blocks move up by 0x0920 between the maps (0x0800 to 0x1120), but the last one
    // moves by 0x0A00 (0x0700 to 0x1100), so no single offset serves all. Some reads ask for one
    // register more than the write: schedule 1 writes 0x2A from 0x0844 and reads 0x2B, which
    // reaches the first register of schedule 2 at 0x086E.
    const Case cases[] = {
        {false,
         {"01,10,08,00,00,0E,1C", "01,10,08,20,00,24,48", "01,10,08,44,00,2A,54", "01,10,08,6E,00,2A,54",
          "01,10,08,98,00,2A,54", "01,10,08,C2,00,2A,54", "01,10,08,EC,00,2A,54", "01,10,09,16,00,2A,54",
          "01,10,09,40,00,2A,54", "01,10,09,6A,00,2A,54", "01,10,09,94,00,2A,54", "01,10,09,BE,00,2A,54",
          "01,10,09,E8,00,2A,54", "01,10,0A,12,00,2A,54", "01,10,0A,3C,00,2A,54", "01,10,0A,66,00,2A,54",
          "01,10,0A,90,00,2D,5A", "01,10,0A,BD,00,2D,5A", "01,10,07,00,00,18,30"},
         {"01,03,08,00,00,0F", "01,03,08,20,00,24", "01,03,08,44,00,2B", "01,03,08,6E,00,2A", "01,03,08,98,00,2B",
          "01,03,08,C2,00,2A", "01,03,08,EC,00,2B", "01,03,09,16,00,2A", "01,03,09,40,00,2B", "01,03,09,6A,00,2A",
          "01,03,09,94,00,2B", "01,03,09,BE,00,2A", "01,03,09,E8,00,2B", "01,03,0A,12,00,2A", "01,03,0A,3C,00,2B",
          "01,03,0A,66,00,2A", "01,03,0A,90,00,2E", "01,03,0A,BD,00,2D", "01,03,07,00,00,18"}},
        {true,
         {"01,10,11,20,00,0E,1C", "01,10,11,40,00,24,48", "01,10,11,64,00,2A,54", "01,10,11,8E,00,2A,54",
          "01,10,11,B8,00,2A,54", "01,10,11,E2,00,2A,54", "01,10,12,0C,00,2A,54", "01,10,12,36,00,2A,54",
          "01,10,12,60,00,2A,54", "01,10,12,8A,00,2A,54", "01,10,12,B4,00,2A,54", "01,10,12,DE,00,2A,54",
          "01,10,13,08,00,2A,54", "01,10,13,32,00,2A,54", "01,10,13,5C,00,2A,54", "01,10,13,86,00,2A,54",
          "01,10,13,B0,00,2D,5A", "01,10,13,DD,00,2D,5A", "01,10,11,00,00,18,30"},
         {"01,03,11,20,00,0F", "01,03,11,40,00,24", "01,03,11,64,00,2B", "01,03,11,8E,00,2A", "01,03,11,B8,00,2B",
          "01,03,11,E2,00,2A", "01,03,12,0C,00,2B", "01,03,12,36,00,2A", "01,03,12,60,00,2B", "01,03,12,8A,00,2A",
          "01,03,12,B4,00,2B", "01,03,12,DE,00,2A", "01,03,13,08,00,2B", "01,03,13,32,00,2A", "01,03,13,5C,00,2B",
          "01,03,13,86,00,2A", "01,03,13,B0,00,2E", "01,03,13,DD,00,2D", "01,03,11,00,00,18"}},
    };
    for (const Case& c : cases) {
        const QStringList requests = DornixTNBlockRequests(blocks, ScheduleModel(), c.from301);
        // 19 writes and then 19 read-backs. The check is fatal because the loop below indexes up
        // to 37.
        ASSERT_EQ(requests.size(), 38);
        for (int i = 0; i < 19; ++i) {
            // A write head is seven bytes, 14 hex digits and 6 commas, hence 20 characters. Each
            // register then adds six, as in ",00,0C".
            EXPECT_EQ(Head(requests[i], true), c.writes[i]) << i;
            // A write carries exactly the registers its head announces.
            EXPECT_EQ(requests[i].size(), 20 + 6 * blocks[i].written) << i;
            // A read-back is compared whole, since it has no data after its count.
            EXPECT_EQ(requests[19 + i], c.reads[i]) << i;
        }
    }
}

TEST(DornixTNTOU, ParameterAndDaylightSavingData)
{
    TDornixTNSettings s = ScheduleModel();
    s.SetText("YearTimeZoneNo.", "12");
    s.SetText("SpecialDayNo.", "30");
    s.SetFlag("TOUEnable", true);
    s.SetInteger("BalanceType", 1);
    s.SetText("BalanceTime", "1 2:3:4");
    s.SetFlag("DSTEnable", true);
    s.SetInteger("DSTFormat", 1);
    s.SetInteger("DSTStartMonth1", -1);  // none chosen: written as 0
    s.SetInteger("DSTEndMonth1", 11);
    s.SetInteger("DSTStartWeek2", 6);
    s.SetInteger("DSTStartWeekNum2", 4);
    s.SetText("DSTStartDay1", "31");
    const QStringList requests = DornixTNBlockRequests(DornixTNTOUScheduleBlocks(), s, true);
    // Word 0 is the season count 12 (0C), word 6 the 30 special days (1E), word 7 the TOU switch,
    // word 9 the billing mode, and words 10 to 13 the billing day and time 1 2:3:4.
    EXPECT_EQ(requests[0].mid(20), ",00,0C,00,01,00,01,00,01,00,01,00,01,00,1E,00,01,00,00,00,01,00,01,00,02,00,03,00,04");
    // Covers the first 16 of the block's 24 registers. Months and week numbers are list indexes
    // sent plus one, so end month 11 goes out as 0C and week number 4 as 05, while weekday 6 stays
    // 06.
    EXPECT_EQ(requests[18].mid(20, 6 * 16),
              ",00,01,00,01,00,00,00,1F,00,00,00,00,00,00,00,0C,00,00,00,00,00,00,00,00,00,01,00,06,00,05,00,00");

    // A value past its register, a list left without a choice or a billing time that is no time
    // is refused: nothing of the blocks is built, where its low bits or 0xFFFF went out before.
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(TDornixTNSettings&);
        const char* message;
    } refusals[] = {
        {"billing mode past the register", [](TDornixTNSettings& t) { t.SetInteger("BalanceType", 0x10001); },
         "'65537' is out of range for Monthly Billing Mode"},
        {"no billing mode", [](TDornixTNSettings& t) { t.SetInteger("BalanceType", -1); }, "No value is chosen for Monthly Billing Mode"},
        {"no DST format", [](TDornixTNSettings& t) { t.SetInteger("DSTFormat", -1); }, "No value is chosen for Daylight Saving Time, DST Format"},
        {"no DST weekday", [](TDornixTNSettings& t) { t.SetInteger("DSTEndWeek2", -1); }, "No value is chosen for Daylight Saving Time, Format 2, DST Ending, Weekday"},
        {"season count 70000", [](TDornixTNSettings& t) { t.SetText("YearTimeZoneNo.", "70000"); },
         "'70000' is out of range for General, Season Setting"},
        {"season count 12x", [](TDornixTNSettings& t) { t.SetText("YearTimeZoneNo.", "12x"); },
         "'12x' is not a valid number for General, Season Setting"},
        {"DST hour -1", [](TDornixTNSettings& t) { t.SetText("DSTStartHour1", "-1"); }, "'-1' is out of range for Daylight Saving Time, Format 1, DST Start, Hour"},
        {"billing hour past its word", [](TDornixTNSettings& t) { t.SetText("BalanceTime", "01 70000:00:00"); },
         "'01 70000:00:00' is out of range for Monthly Billing Mode, Time"},
    };
    for (const auto& row : refusals) {
        SCOPED_TRACE(row.what);
        // A fresh model for each row leaves its change as the only cause of a refusal, so the
        // message must name that field.
        TDornixTNSettings t = ScheduleModel();
        row.change(t);
        try {
            DornixTNBlockRequests(DornixTNTOUScheduleBlocks(), t, true);
            // Reached only when the build did not throw.
            ADD_FAILURE() << "not refused";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.message(), QLatin1String(row.message));
        }
    }

    // A month register of 0 (read as -1) and a billing day of 100 go back as the meter reported them.
    s.SetText("BalanceTime", "100 02:03:04");
    const QStringList asRead = DornixTNBlockRequests(DornixTNTOUScheduleBlocks(), s, true);
    EXPECT_TRUE(asRead[0].endsWith(",00,64,00,02,00,03,00,04")) << asRead[0].toStdString();
    // So does a time of day no user may type: the page checks what is typed.
    s.SetText("BalanceTime", "01 25:61:99");
    // Hour 25, minute 61 and second 99 go out unchanged as 19, 3D and 63.
    EXPECT_TRUE(DornixTNBlockRequests(DornixTNTOUScheduleBlocks(), s, true)[0].endsWith(",00,01,00,19,00,3D,00,63"));
    // Skipping the head and two registers of six characters each lands on word 2, the start month
    // of format 1.
    EXPECT_EQ(asRead[18].mid(20 + 6 * 2, 6), ",00,00");
}

TEST(DornixTNTOU, EntryTextsTakeEitherSeparator)
{
    TDornixTNSettings s = ScheduleModel();
    const char* entries[] = {"3-5 2", "03-05 02", "03/05 2", "3/5/2"};
    for (const char* entry : entries) {
        s.SetText("TimeZone1", entry);
        // Request 1 writes the season block, and 18 characters are the three registers of its
        // first entry.
        EXPECT_EQ(DornixTNBlockRequests(DornixTNTOUScheduleBlocks(), s, false)[1].mid(20, 18), ",00,03,00,05,00,02")
            << entry;
    }
    s.SetText("OfficialHoliday16", "12/25 1");
    // Request 17 writes the second holiday block. Each of the two holds 15 entries, so it begins
    // with holiday 16.
    EXPECT_EQ(DornixTNBlockRequests(DornixTNTOUScheduleBlocks(), s, false)[17].mid(20, 18), ",00,0C,00,19,00,01");
}

TEST(DornixTNTOU, AnUnconvertibleFieldGivesNoRequestAtAll)
{
    // A new model has empty texts, which do not convert.
    EXPECT_THROW(DornixTNBlockRequests(DornixTNTOUScheduleBlocks(), TDornixTNSettings(), false), ConversionError);
    for (const char* key : {"DayTime14_14", "BalanceTime", "DSTEndAjTime2", "Weekend"}) {
        TDornixTNSettings s = ScheduleModel();
        // "08:00" lacks the third number of a schedule entry. The other keys hold single values or
        // the billing time, where "x" is no number.
        s.SetText(key, key == QStringLiteral("DayTime14_14") ? "08:00" : "x");
        EXPECT_THROW(DornixTNBlockRequests(DornixTNTOUScheduleBlocks(), s, true), ConversionError) << key;
    }
}

TEST(DornixTNTOU, RepliesFillTheModelOnlyWithTheirReadCount)
{
    TDornixTNSettings s;
    const auto& blocks = DornixTNTOUScheduleBlocks();
    // The model is captured by reference, so values from earlier replies stay in it for the later
    // checks.
    auto decode = [&](uint16_t start, const Words& words) { return DecodeDornixTNSettingsBlock(blocks, s, start, words); };

    Words parameters(15, 0);
    parameters[0] = 12;
    parameters[7] = 2;  // only exactly 1 enables
    parameters[8] = 1;
    parameters[9] = 1;
    parameters[10] = 1;
    // Word 14 is the one register that is read but not written; it is kept as four hex digits,
    // padded with zeros, so 0x12 below becomes "0012".
    parameters[14] = 0xABCD;
    EXPECT_TRUE(decode(0x1120, parameters));
    EXPECT_EQ(s.Text("YearTimeZoneNo."), "12");
    EXPECT_FALSE(s.Flag("TOUEnable"));
    EXPECT_TRUE(s.Flag("ResetInitialization"));
    EXPECT_EQ(s.Integer("BalanceType"), 1);
    EXPECT_EQ(s.Text("BalanceTime"), "01 00:00:00");
    EXPECT_EQ(s.Text("FaultStatusWord"), "ABCD");
    parameters[14] = 0x12;
    // The same block is also recognised at its address in the older map.
    EXPECT_TRUE(decode(0x0800, parameters));
    EXPECT_EQ(s.Text("FaultStatusWord"), "0012");

    Words seasons(36, 0);
    // Entries take three words each, so words 33 to 35 are season 12. Month 100 is kept with all
    // its digits instead of being cut to two.
    seasons[0] = 3, seasons[1] = 15, seasons[2] = 2, seasons[33] = 100, seasons[34] = 5, seasons[35] = 2;
    EXPECT_TRUE(decode(0x0820, seasons));
    EXPECT_EQ(s.Text("TimeZone1"), "03-15 02");
    EXPECT_EQ(s.Text("TimeZone12"), "100-05 02");

    Words schedule(43, 0);
    schedule[0] = 8, schedule[2] = 1;
    // True only says that the address belongs to a block. With the wrong word count nothing is
    // stored, as the empty text on the next line shows.
    EXPECT_TRUE(decode(0x1164, schedule.mid(0, 42)));  // schedule 1 is read with 43
    EXPECT_EQ(s.Text("DayTime1_1"), "");
    EXPECT_TRUE(decode(0x118E, schedule));  // schedule 2 with 42
    EXPECT_EQ(s.Text("DayTime2_1"), "");
    EXPECT_TRUE(decode(0x1164, schedule));
    EXPECT_EQ(s.Text("DayTime1_1"), "08:00 01");
    EXPECT_EQ(s.Text("DayTime1_14"), "00:00 00");

    Words holidays(45, 0);
    // Words 42 to 44 are the 15th entry of the second holiday block, which is holiday 30.
    holidays[42] = 12, holidays[43] = 25, holidays[44] = 1;
    EXPECT_TRUE(decode(0x13DD, holidays));
    EXPECT_EQ(s.Text("OfficialHoliday30"), "12-25 01");

    Words dst(24, 0);
    // Word 0 switches daylight saving on with a 2, unlike the TOU switch above. Months and week
    // numbers lose one on reading: 12 becomes index 11, 5 becomes 4, and 0 becomes -1, meaning
    // none chosen.
    dst[0] = 2, dst[2] = 0, dst[7] = 12, dst[13] = 6, dst[14] = 5, dst[3] = 31;
    EXPECT_TRUE(decode(0x0700, dst));
    EXPECT_TRUE(s.Flag("DSTEnable"));
    EXPECT_EQ(s.Integer("DSTStartMonth1"), -1);
    EXPECT_EQ(s.Integer("DSTEndMonth1"), 11);
    EXPECT_EQ(s.Integer("DSTStartWeek2"), 6);
    EXPECT_EQ(s.Integer("DSTStartWeekNum2"), 4);
    EXPECT_EQ(s.Text("DSTStartDay1"), "31");

    // No block starts at 0x1000, so the result is false even though 45 is a word count that a
    // holiday block accepts.
    EXPECT_FALSE(decode(0x1000, Words(45, 0)));
}

// Every register a block writes comes back from a reply of the same words: the decoder and
// the writer read the same row.
TEST(DornixTNTOU, EntryAndCodeBlocksRoundTripThroughTheModel)
{
    for (const auto* blocks : {&DornixTNTOUScheduleBlocks(), &DornixTNHolidayBlocks()})
        for (const DornixTNSettingsBlock& block : *blocks) {
            // These blocks do not hold plain entries, so the generated words would not survive. In
            // the parameters, word 7 would be 8, which reads as TOU off and goes back as 0.
            if (block.name == "parameters" || block.name == "daylight saving" || block.name == "holiday years")
                continue;
            Words words;
            // Entries of either form: month or hour 1-12, day or minute 1-12, schedule or tariff 1-4.
            for (int i = 0; i < block.read; ++i)
                words.append(i % 3 == 2 ? i / 3 % 4 + 1 : i % 12 + 1);
            TDornixTNSettings s;
            // Calls the block's own decoder, so the lookup by address and count plays no part
            // here.
            block.decode(s, words);
            QString expected;
            // Runs to written, not read, because an extra word at the end of a reply is not sent
            // back.
            for (int i = 0; i < block.written; ++i)
                expected += WordToQueryBytes(WireWord::Bits(words[i]));
            EXPECT_EQ(block.data(s), expected) << block.name.toStdString();
        }
}

}  // namespace
