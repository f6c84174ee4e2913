/*
 * These tests check the Modbus requests that the time-of-use and ten-year holiday writers put into
 * a form's PageQueue. The fixture fills the model's settings, a test overwrites some of them by
 * key, calls SendTOUSettings or SendTOUHolidaySettings, and then compares either the request heads
 * or the words that land in chosen registers. Requests pile up in the queue, so loops over cases
 * rebuild the form before each send. The two tests at the end run the same writers against a slave
 * over TCP and compare the bytes on the wire, the slave's registers and the texts read back.
 */
#include "DornixVIPeerSupport.h"
#include "DornixVIWriterTestSupport.h"

#include "foundation/DeviceTypes.h"
#include "comm/ZyModbusTcp.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QTest>

#include <optional>
#include <vector>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

// The same text is expected whether the span is too long or the end year lies before the start
// year.
const QString kScope = QStringLiteral("The scope of Holiday-setting is more than 10!");

// The word a queued write (function 10 or 6A) puts into register reg; nullopt when no write
// covers it. A later write of the same register wins.
std::optional<int> WrittenWord(const QStringList& requests, int reg)
{
    std::optional<int> word;
    for (const QString& r : requests) {
        const QStringList b = r.split(u',');
        // The size test has to come first: a read request has six fields, and the indexing below
        // needs the seven fields in front of a write's data (address, function, two start bytes,
        // two count bytes and the byte count).
        if (b.size() < 7 || (b[1] != QLatin1String("10") && b[1] != QLatin1String("6A")))
            continue;
        const int start = b[2].toInt(nullptr, 16) * 256 + b[3].toInt(nullptr, 16);
        const int count = b[4].toInt(nullptr, 16) * 256 + b[5].toInt(nullptr, 16);
        // The covered range is half open: a write of 0x2A registers at 0x7844 covers 0x7844 to
        // 0x786D, and 0x786E belongs to the next request.
        if (reg < start || reg >= start + count)
            continue;
        // Data starts at field 7 with two fields a register. For register 0x7845 in a write
        // starting at 0x7844 this gives 7 + 2 * 1 = 9, so the word is made of fields 9 and 10. The
        // request must really carry the bytes its count announces.
        const int at = 7 + 2 * (reg - start);
        // There is no break here, so a later request covering the same register replaces the word
        // found before.
        word = b[at].toInt(nullptr, 16) * 256 + b[at + 1].toInt(nullptr, 16);
    }
    return word;
}

// The first six fields of each request ("01,10,78,00,00,0E").
QStringList Heads(const QStringList& requests)
{
    // A read request has exactly these six fields and comes back whole; a write loses its byte
    // count and data, so order and ranges can be compared without the values.
    QStringList heads;
    for (const QString& r : requests)
        heads << r.section(u',', 0, 5);
    return heads;
}

class DornixVIWritersTOUTest : public DornixVIWriterFixture {
protected:
    // Firmware 3.50 is the lowest one tested that also writes the alternative weekends at 0x7F00,
    // so tests that keep this setup can look into that block as well.
    void SetUp() override { MakeTOU("3.50"); }

    // Builds a form for the given firmware and gives it a complete set of valid settings. Tests
    // that loop call it per case, because their request counts hold only for a queue and settings
    // untouched by the case before.
    void MakeTOU(const char* firmware)
    {
        // Model 2 is the model whose groups include the time-of-use and holiday pages.
        Make(2, firmware);
        FillModuleAndTOUSettings(form->Settings);
    }

    // Looks through the whole queue, so a register that no queued write covers gives nullopt and
    // fails a comparison with a number, even with 0.
    std::optional<int> Word(int reg) const { return WrittenWord(form->PageQueue, reg); }
};

// --- TOU settings -------------------------------------------------------------------------------

TEST_F(DornixVIWritersTOUTest, TOUWritesThenReadsBackInQueueOrder)
{
    // One version below 3.50 leaves out the block at 0x7F00, which gives 19 writes followed by 20
    // reads.
    MakeTOU("3.49");
    EXPECT_TRUE(form->SendTOUSettings());
    const QStringList heads = Heads(form->PageQueue);
    ASSERT_EQ(heads.size(), 39);
    QStringList expected = {"01,10,78,00,00,0E", "01,10,78,20,00,24"};
    // The fourteen schedules lie 0x2A = 42 registers apart, which is 14 segments of 3 words:
    // 0x7844 + 0x2A = 0x786E. The two holiday blocks after them hold 15 entries of 3 words, or
    // 0x2D registers.
    for (const char* start : {"78,44", "78,6E", "78,98", "78,C2", "78,EC", "79,16", "79,40", "79,6A", "79,94",
                              "79,BE", "79,E8", "7A,12", "7A,3C", "7A,66"})
        expected << QStringLiteral("01,10,%1,00,2A").arg(QLatin1String(start));
    expected << "01,10,7A,90,00,2D" << "01,10,7A,BD,00,2D" << "01,10,77,00,00,18";
    expected << "01,03,78,00,00,0F" << "01,03,78,20,00,24";
    // The read-backs of the schedules alternate in length: the first, third and so on ask for 0x2B
    // registers, one more than was written, and the others for 0x2A.
    int k = 0;
    for (const char* start : {"78,44", "78,6E", "78,98", "78,C2", "78,EC", "79,16", "79,40", "79,6A", "79,94",
                              "79,BE", "79,E8", "7A,12", "7A,3C", "7A,66"})
        expected << QStringLiteral("01,03,%1,00,%2").arg(QLatin1String(start), k++ % 2 == 0 ? "2B" : "2A");
    // The first holiday block is also read one register longer than it was written (0x2E against
    // 0x2D), and 0x7184 is read although this group writes nothing there.
    expected << "01,03,7A,90,00,2E" << "01,03,7A,BD,00,2D" << "01,03,71,84,00,07" << "01,03,77,00,00,18";
    EXPECT_EQ(heads, expected);
    // Every write carries exactly the bytes its head announces.
    for (const QString& r : form->PageQueue.mid(0, 19)) {
        // The loop stops after the 19 writes because a read request has no field 6 to look at.
        const QStringList b = r.split(u',');
        EXPECT_EQ(b.size() - 7, b[6].toInt(nullptr, 16)) << r.toStdString();
        // The byte count must be twice the register count: 0x0E registers need 28 bytes.
        EXPECT_EQ(b[6].toInt(nullptr, 16), 2 * (b[4].toInt(nullptr, 16) * 256 + b[5].toInt(nullptr, 16)));
    }
}

TEST_F(DornixVIWritersTOUTest, AlternativeWeekendsFromFirmware350)
{
    // The rows sit on both sides of the 3.50 boundary. An empty firmware text counts as one
    // without the alternative weekends.
    const struct {
        const char* firmware;
        int requests;
    } cases[] = {{"", 39}, {"3.49", 39}, {"3.50", 41}, {"3.51", 41}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        MakeTOU(c.firmware);
        form->SendTOUSettings();
        ASSERT_EQ(form->PageQueue.size(), c.requests);
        // The request builder must give the same list that the send has just queued, since the
        // settings did not change in between.
        EXPECT_EQ(form->TOURequests(), form->PageQueue);
        if (c.requests == 41) {
            // The extra pair covers 0x61 = 97 registers: one enabling word and 12 zones of 8
            // words, a week setting followed by seven schedule numbers.
            EXPECT_EQ(Heads(form->PageQueue.mid(39)), (QStringList{"01,10,7F,00,00,61", "01,03,7F,00,00,61"}));
        }
    }
}

TEST_F(DornixVIWritersTOUTest, TOUValuesLandInTheirRegisters)
{
    // The counts differ from one another so that two swapped registers would show up in the
    // comparison below.
    Text("YearTimeZoneNo.", "12");
    Text("DailyMeterNo.", "14");
    Text("DailyNo.", "3");
    Text("TariffNo.", "2");
    Text("Weekend", "65");
    Text("WeekendNo.", "7");
    Text("SpecialDayNo.", "30");
    Flag("TOUEnable", true);
    Flag("ResetInitialization", false);
    Choice("BalanceType", 1);
    // One text fills four registers from 0x780A: day 1, then hour, minute and second, here 0.
    Text("BalanceTime", "1 0:0:0");
    // Month, day and schedule are accepted with or without a leading zero: "3-1 2" gives 3, 1, 2
    // and "12-25 03" gives 12, 25, 3.
    Text("TimeZone1", "3-1 2");
    Text("TimeZone12", "12-25 03");
    Text("DayTime1_1", "7:30 1");
    Text("DayTime14_14", "23:05 04");
    Text("OfficialHoliday15", "12-31 5");
    Text("OfficialHoliday16", "01-02 06");
    Flag("DSTEnable", true);
    Choice("DSTFormat", 1);
    // Choices count from 0 and the meter's months from 1, so choice 3 becomes the word 4 at
    // 0x7702.
    Choice("DSTStartMonth1", 3);
    Text("DSTStartDay1", "15");
    Text("EditDSTStartMinute1", "45");
    Choice("DSTEndMonth1", 9);
    Text("DSTEndAjTime1", "60");
    Choice("DSTStartMonth2", 2);
    // The weekday choice goes out unchanged, while the week number after it is raised by one:
    // choices 0 and 1 become the words 0 and 2 at 0x770D and 0x770E.
    Choice("DSTStartWeek2", 0);
    Choice("DSTStartWeekNum2", 1);
    Choice("DSTEndMonth2", 10);
    Choice("DSTEndWeek2", 6);
    Choice("DSTEndWeekNum2", 4);
    Text("DSTEndAjTime2", "120");
    Flag("WeekendsAlternative", true);
    Text("Zone1WeekSetting", "127");
    Text("Zone1WeekSchedule", "1,2,3");
    Text("Zone12WeekSchedule", "14,13,12,11,10,9,8");
    ASSERT_TRUE(form->SendTOUSettings());

    // The addresses follow from the entry sizes. Season 12 starts at 0x7820 + 11 * 3 = 0x7841,
    // segment 14 lies 13 * 3 = 39 registers into its schedule, holiday 15 is at 0x7A90 + 14 * 3 =
    // 0x7ABA, and zone 12 starts at 0x7F01 + 11 * 8 = 0x7F59.
    const struct {
        int reg;
        int word;
    } cases[] = {
        {0x7800, 12}, {0x7801, 14}, {0x7802, 3},  {0x7803, 2},  {0x7804, 65}, {0x7805, 7},  {0x7806, 30},
        {0x7807, 1},  {0x7808, 0},  {0x7809, 1},  {0x780A, 1},  {0x780B, 0},  {0x780C, 0},  {0x780D, 0},
        // seasons 1 and 12
        {0x7820, 3},  {0x7821, 1},  {0x7822, 2},  {0x7841, 12}, {0x7842, 25}, {0x7843, 3},
        // segment 1 of schedule 1, segment 14 of schedule 14
        {0x7844, 7},  {0x7845, 30}, {0x7846, 1},  {0x7A66 + 39, 23}, {0x7A66 + 40, 5}, {0x7A66 + 41, 4},
        // holidays 15 and 16 on both sides of the split
        {0x7ABA, 12}, {0x7ABB, 31}, {0x7ABC, 5},  {0x7ABD, 1},  {0x7ABE, 2},  {0x7ABF, 6},
        // DST: both formats, months and week numbers one higher than the choice
        {0x7700, 1},  {0x7701, 1},  {0x7702, 4},  {0x7703, 15}, {0x7705, 45}, {0x7707, 10}, {0x770B, 60},
        {0x770C, 3},  {0x770D, 0},  {0x770E, 2},  {0x7712, 11}, {0x7713, 6},  {0x7714, 5},  {0x7717, 120},
        // alternative weekends: a short week schedule is filled with 0
        {0x7F00, 1},  {0x7F01, 127}, {0x7F02, 1}, {0x7F03, 2},  {0x7F04, 3},  {0x7F05, 0},  {0x7F08, 0},
        {0x7F59, 0},  {0x7F5A, 14}, {0x7F60, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Word(c.reg), c.word) << std::hex << c.reg;
}

// A bad entry in the main part stops the group before it queues a request, but the weekend block
// is handled after the main part is queued, so an error there leaves those 39 requests standing.
TEST_F(DornixVIWritersTOUTest, TOUTextWithoutANumberQueuesNothingButAWeekSettingStopsOnlyTheWeekends)
{
    const struct {
        const char* key;
        const char* text;
        // Number of requests the send adds before it fails, not counting the one placed in the
        // queue beforehand.
        int queued;
        QString message;  // what the error ends with
    } cases[] = {
        {"OfficialHoliday7", "", 0, QStringLiteral("is not an entry MM-DD ID (month 1-12, day 1-31, schedule 0-14).")},
        {"TimeZone3", "3-", 0, QStringLiteral("is not an entry MM-DD ID (month 1-12, day 1-31, schedule 0-14).")},
        {"DayTime2_5", "ab:cd 01", 0,
         QStringLiteral("is not an entry HH:MM TT (hour 0-23, minute 0-59, tariff 0-4).")},
        {"BalanceTime", "1 0:0", 0, QStringLiteral("'1 0:0' is not a valid number for BalanceTime")},
        {"TariffNo.", "two", 0, QStringLiteral("'two' is not a valid number for TariffNo.")},
        {"DSTEndAjTime2", "", 0, QStringLiteral("'' is not a valid number for DSTEndAjTime2")},
        {"Zone4WeekSetting", "x", 39, QStringLiteral("'x' is not a valid number for Zone4WeekSetting")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        MakeTOU("3.50");
        // A request queued earlier by something else must survive the failure, which shows that a
        // refused group neither clears the queue nor disturbs its order.
        form->PageQueue << QStringLiteral("01,03,40,00,00,48");
        Text(c.key, c.text);
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok);
        // The result is false for the Zone4WeekSetting row too, although its main part was queued.
        EXPECT_FALSE(form->SendTOUSettings());
        EXPECT_EQ(prompt.captions(), QStringList{QStringLiteral("Error")});
        EXPECT_TRUE(prompt.texts().value(0).endsWith(c.message)) << prompt.texts().value(0).toStdString();
        ASSERT_EQ(form->PageQueue.size(), 1 + c.queued);
        EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,03,40,00,00,48"));
    }
}

// --- ten-year holidays ----------------------------------------------------------------------------

TEST_F(DornixVIWritersTOUTest, HolidayEnableFirstThenTablesDefinitionsAndReadBacks)
{
    // The flag is off on purpose: it reaches 0x7AEA as 0, while the first request still writes 1
    // to 0x1039.
    Flag("HoliSetEnable", false);
    ASSERT_TRUE(form->SendTOUHolidaySettings());
    ASSERT_EQ(form->PageQueue.size(), 27);
    // Compared in full because the head alone would not show the value 1.
    EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,10,39,00,01,02,00,01"));
    QStringList expected = {"01,10,10,39,00,01", "01,10,7A,EA,00,03"};
    // Ten year tables lie 0x5C = 92 registers apart: 30 holidays of 3 words, then the year and its
    // number of holidays.
    const char* const starts[] = {"7B,00", "7B,5C", "7B,B8", "7C,14", "7C,70", "7C,CC", "7D,28", "7D,84", "7D,E0", "7E,3C"};
    for (const char* start : starts)
        expected << QStringLiteral("01,10,%1,00,5C").arg(QLatin1String(start));
    // The definitions go out with function 6A: 0x64 = 100 words for 50 definitions of two words
    // each, then 0x32 = 50 schedule words.
    expected << "01,6A,F7,00,00,64" << "01,6A,F7,64,00,32" << "01,03,7A,EA,00,03";
    // As with the daily schedules, the reads alternate between one register more than the table
    // (0x5D) and its exact length.
    int k = 0;
    for (const char* start : starts)
        expected << QStringLiteral("01,03,%1,00,%2").arg(QLatin1String(start), k++ % 2 == 0 ? "5D" : "5C");
    expected << "01,03,F7,00,00,64" << "01,03,F7,64,00,32";
    EXPECT_EQ(Heads(form->PageQueue), expected);
    // The seventh field is the byte count: 0xC8 = 200 bytes for 100 words and 0x64 = 100 bytes for
    // 50.
    EXPECT_TRUE(form->PageQueue[12].startsWith(QLatin1String("01,6A,F7,00,00,64,C8,")));
    EXPECT_TRUE(form->PageQueue[13].startsWith(QLatin1String("01,6A,F7,64,00,32,64,")));
    EXPECT_EQ(form->PageQueue[12].split(u',').size(), 7 + 200);
    EXPECT_EQ(Word(0x7AEA), 0);
}

TEST_F(DornixVIWritersTOUTest, HolidayValuesLandInTheirRegisters)
{
    Flag("HoliSetEnable", true);
    Text("HolidayStartYear", "2020");
    Text("HolidayEndYear", "2029");
    // The keys of the holidays count years from 0 while YearSettings and HolidayNum count from 1,
    // so Year0 and YearSettings1 share the table at 0x7B00, and Year9 and YearSettings10 the one
    // at 0x7E3C.
    Text("Year0Hiliday1", "1-1 2");
    Text("Year9Hiliday30", "12-25 14");
    Text("YearSettings1", "2024");
    Text("HolidayNum1", "30");
    Text("YearSettings10", "2033");
    Text("HolidayNum10", "1");
    // A definition packs four bytes into two words: month, day, year less 2000, code. 12/25/2024
    // with code 1 gives 0x0C19 and 0x1801. Definition 5 sits at 0xF700 + 4 * 2 = 0xF708 and its
    // schedule at 0xF764 + 4 = 0xF768.
    Text("ActualDate5", "12/25/2024");
    Choice("HolidayCode5", 1);
    Choice("Sched5", 3);
    Text("ActualDate50", "2/3/2099");
    Choice("HolidayCode50", 6);
    Choice("Sched50", 13);
    ASSERT_TRUE(form->SendTOUHolidaySettings());
    const struct {
        int reg;
        int word;
    } cases[] = {
        {0x7AEA, 1},      {0x7AEB, 2020},   {0x7AEC, 2029},   {0x7B00, 1},      {0x7B01, 1},      {0x7B02, 2},
        {0x7B5A, 0x07E8}, {0x7B5B, 30},     {0x7E3C + 87, 12}, {0x7E3C + 88, 25}, {0x7E3C + 89, 14},
        {0x7E3C + 90, 2033}, {0x7E3C + 91, 1}, {0xF708, 0x0C19}, {0xF709, 0x1801}, {0xF768, 3},
        {0xF762, 0x0203}, {0xF763, 0x6306}, {0xF795, 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Word(c.reg), c.word) << std::hex << c.reg;
}

TEST_F(DornixVIWritersTOUTest, HolidayYearSpanOfMoreThanTenYearsQueuesNothing)
{
    // Both ends of the span count: 2020 to 2029 is ten years and passes, 2020 to 2030 is eleven. A
    // single year passes, and an end before the start is refused.
    const struct {
        const char* start;
        const char* end;
        bool accepted;
    } cases[] = {
        {"2020", "2029", true}, {"2020", "2020", true}, {"2020", "2030", false}, {"2020", "2019", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        MakeTOU("3.50");
        Text("HolidayStartYear", c.start);
        Text("HolidayEndYear", c.end);
        ScriptedPrompt prompt;
        if (!c.accepted)
            prompt.answer(Answer::Ok, kScope);
        // A refused span is the user's to correct, not a failure of the group.
        EXPECT_TRUE(form->SendTOUHolidaySettings());
        // An accepted span queues the full group of 27 requests; a refused one leaves the queue
        // empty, the enabling write at 0x1039 included.
        EXPECT_EQ(form->PageQueue.size(), c.accepted ? 27 : 0);
        if (!c.accepted) {
            EXPECT_EQ(prompt.captions(), QStringList{QStringLiteral("Confirm")});
            EXPECT_EQ(prompt.records().value(0).buttons, UserPrompt::Buttons::Ok);
        }
    }
}

TEST_F(DornixVIWritersTOUTest, HolidayTextWithoutANumberQueuesNothing)
{
    // The keys take one field from each kind of entry: the span, a holiday inside a year table, a
    // table's year and its number of holidays.
    for (const char* key : {"HolidayStartYear", "Year3Hiliday17", "YearSettings4", "HolidayNum10"}) {
        SCOPED_TRACE(key);
        MakeTOU("3.50");
        Text(key, "");
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok);
        EXPECT_FALSE(form->SendTOUHolidaySettings());
        EXPECT_EQ(prompt.captions(), QStringList{QStringLiteral("Error")});
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }
}

TEST_F(DornixVIWritersTOUTest, DefinitionsWithoutAChoiceOrPastTheirBytesQueueNothing)
{
    const QString incomplete = QStringLiteral("The HolidayCode and SchedNum should not be null, please set the code.");
    // A row with a key changes a choice; a row without one replaces the date of definition 9,
    // which is why the default name at the end speaks of #9.
    const struct {
        const char* name;
        const char* key;
        int choice;
        const char* date;
        const char* caption;
        // Both kinds of refusal are covered: a missing choice gives a fixed text under "Confirm",
        // a value that does not fit gives an "Error" naming its field. Code 0x102 needs more than
        // one byte, and 1999 and 2256 would need the year bytes -1 and 256.
        QString message;  // empty: any text naming the row's date, or the field of the given caption
        const char* named = "Holiday Sched #9, Actual Date";
    } cases[] = {
        {"no code", "HolidayCode7", -1, nullptr, "Confirm", incomplete},
        {"no schedule", "Sched50", -1, nullptr, "Confirm", incomplete},
        {"a code beyond a byte", "HolidayCode1", 0x102, nullptr, "Error", {}, "Holiday Sched #1, Holiday Code"},
        {"a year before 2000", nullptr, 0, "7/4/1999", "Error", {}},
        {"a year past a byte", nullptr, 0, "7/4/2256", "Error", {}},
        {"no date", nullptr, 0, "", "Error", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTOU("3.50");
        if (c.key)
            Choice(c.key, c.choice);
        else
            Text("ActualDate9", c.date);
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok, c.message);
        // The result is not compared, because refusals differ in it: a missing code still returns
        // true, as the peer test at the end shows.
        form->SendTOUHolidaySettings();
        ASSERT_EQ(prompt.captions(), QStringList{QLatin1String(c.caption)});
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompt.texts().value(0).contains(QLatin1String(c.named)))
                << prompt.texts().value(0).toStdString();
        }
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }
}

// An untouched page writes back the definitions the meter reported, also a year byte of 100 and
// a code or schedule none of the dialog's lists names.
TEST_F(DornixVIWritersTOUTest, DefinitionsTheMeterReportedGoBackAsRead)
{
    // As the holiday-definition reply leaves them: date 2000 + year byte, code and schedule as numbers.
    Text("ActualDate5", "12/25/2100");
    Choice("HolidayCode5", 9);
    Choice("Sched3", 20);
    // No answer is scripted, since these values must go out without a question or an error.
    ScriptedPrompt prompt;
    ASSERT_TRUE(form->SendTOUHolidaySettings());
    EXPECT_TRUE(prompt.captions().isEmpty()) << prompt.texts().join(u'|').toStdString();
    EXPECT_EQ(Word(0xF708), 0x0C19);
    // Year 2100 is the byte 100 = 0x64, followed by code 9.
    EXPECT_EQ(Word(0xF709), 0x6409);
    EXPECT_EQ(Word(0xF766), 20);
}

TEST_F(DornixVIWritersTOUTest, TheYearRangeMustBeWholeNumbers)
{
    // The start year is valid, so the end year alone is at fault. Read as just their leading
    // number, the first two texts would give 2025, a span that is accepted.
    for (const char* end : {"2025x", "2025.5", "20 25"}) {
        SCOPED_TRACE(end);
        MakeTOU("3.50");
        Text("HolidayStartYear", "2024");
        Text("HolidayEndYear", end);
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok);
        EXPECT_FALSE(form->SendTOUHolidaySettings());
        EXPECT_EQ(prompt.captions(), QStringList{QStringLiteral("Error")});
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }
}

// --- against the libmodbus slave ------------------------------------------------------------------

class DornixVIWritersTOUPeer : public DornixVIPeerFixture {};

// A Dornix VIT on firmware 3.50 served over TCP: the writers' requests go out as queued, the
// meter holds the words, and the read-backs bring the same texts back into the model.
TEST_F(DornixVIWritersTOUPeer, TOUSettingsWrittenAndReadBackOverTCP)
{
    slave->setHoldingRegisters(0xF000, Words(ViIdentityBlock("CG", '1', "3.50")));
    AddForm(2, ViRecordingFrameClass(), 3);
    // The firmware must have come in through polling before the send, because it decides whether
    // the block at 0x7F00 is part of the group.
    ASSERT_TRUE(PollUntilFirmware("3.50"));

    FillModuleAndTOUSettings(form->Settings);
    // These texts are written with leading zeros because the comparison at the end is text against
    // text, and the read-back produces them in this form.
    form->Settings.SetText(QStringLiteral("TimeZone1"), QStringLiteral("03-01 02"));
    form->Settings.SetText(QStringLiteral("DayTime7_9"), QStringLiteral("18:30 03"));
    form->Settings.SetText(QStringLiteral("OfficialHoliday30"), QStringLiteral("12-25 07"));
    form->Settings.SetChoice(QStringLiteral("DSTStartMonth2"), 2);
    form->Settings.SetText(QStringLiteral("Zone12WeekSchedule"), QStringLiteral("01,02,03,04,05,06,07"));
    // A copy of the model as it was sent; the live settings are altered below and then overwritten
    // by the replies.
    const DornixVISettings sent = form->Settings;
    slave->clearRequests();
    const qsizetype before = form->PageQueue.size();
    ASSERT_TRUE(form->SendTOUSettings());
    // The writes are copied now because the queue empties as the requests go out.
    QStringList queued;
    for (const QString& request : form->PageQueue.mid(before))
        if (request.startsWith(QLatin1String("01,10,")))
            queued << request;
    // Everything read back lands in the model: change it to see the read-backs restore it.
    form->Settings.SetText(QStringLiteral("TimeZone1"), QString());
    form->Settings.SetText(QStringLiteral("Zone12WeekSchedule"), QString());
    // Firmware 3.50 makes 41 requests: 20 writes and 21 reads.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slave->requests().size() >= 41 && form->PageQueue.isEmpty(); }, 10000));
    // The slave having seen the last request does not mean that its reply was decoded, so the test
    // also waits for a text from the block that is read last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Settings.Text(QStringLiteral("Zone12WeekSchedule")).isEmpty(); }, 5000));

    // The writes went out byte for byte as queued, with the device's address.
    int write = 0;
    // Skipping six bytes of the TCP header leaves the device address at index 0 and the function
    // at index 1.
    for (const QByteArray& request : slave->requests()) {
        const QByteArray pdu = request.mid(6);
        if (uint8_t(pdu[1]) != 0x10)
            continue;
        // Requests are queued with the address 01, and the form was added at address 3, so the
        // first two characters are replaced before comparing.
        QString text = queued[write++];
        text.replace(0, 2, QStringLiteral("03"));
        EXPECT_EQ(pdu, QByteArray::fromHex(text.remove(u',').toLatin1()));
    }
    EXPECT_EQ(write, 20);
    EXPECT_EQ(slave->holdingRegisters(0x7820, 3), (std::vector<uint16_t>{3, 1, 2}));
    // Schedule 7 is the seventh block of 0x2A registers, and its segment 9 starts 8 * 3 = 24
    // registers into it.
    EXPECT_EQ(slave->holdingRegisters(0x7844 + 6 * 0x2A + 24, 3), (std::vector<uint16_t>{18, 30, 3}));
    EXPECT_EQ(slave->holdingRegisters(0x770C, 3), (std::vector<uint16_t>{3, 0, 1}));
    for (const char* key : {"TimeZone1", "DayTime7_9", "OfficialHoliday30", "Zone12WeekSchedule", "BalanceTime"})
        EXPECT_EQ(form->Settings.Text(QLatin1String(key)), sent.Text(QLatin1String(key))) << key;
    EXPECT_EQ(form->Settings.Choice(QStringLiteral("DSTStartMonth2")), 2);
}

// A definition the meter cannot keep stops the whole holiday group before the wire: after the
// refusal and a corrected send, the meter has seen the corrected group's writes alone.
TEST_F(DornixVIWritersTOUPeer, RefusedHolidayDefinitionsNeverReachTheMeter)
{
    slave->setHoldingRegisters(0xF000, Words(ViIdentityBlock("CG", '1', "3.50")));
    // The meter acknowledges function 0x6A as it does 0x10: the head of the request echoed.
    slave->setReplyFilter([](const QByteArray& request, const QByteArray&) -> std::optional<QByteArray> {
        // Other functions are left to the slave's own reply. In the TCP frame byte 6 is the device
        // address and byte 7 the function.
        if (uint8_t(request[7]) != 0x6A)
            return std::nullopt;
        // The reply is built from the request's first four header bytes, a new length of 6, and
        // the six bytes holding address, function, start and count.
        return request.left(4) + QByteArray::fromHex("0006") + request.mid(6, 6);
    });
    AddForm(2, ViRecordingFrameClass(), 3);
    ASSERT_TRUE(PollUntilFirmware("3.50"));

    FillModuleAndTOUSettings(form->Settings);
    form->Settings.SetText(QStringLiteral("ActualDate9"), QStringLiteral("7/4/2099"));
    form->Settings.SetChoice(QStringLiteral("HolidayCode9"), -1);
    slave->clearRequests();
    // Polling may have left requests in the queue, so the refusal is checked by an unchanged size
    // and not by an empty queue.
    const qsizetype before = form->PageQueue.size();
    prompt.answer(Answer::Ok, QStringLiteral("The HolidayCode and SchedNum should not be null, please set the code."));
    // A definition without a code is for the user to complete, so the send reports no failure
    // although it queues nothing.
    EXPECT_TRUE(form->SendTOUHolidaySettings());
    EXPECT_EQ(form->PageQueue.size(), before);

    // Giving the definition a code is the whole correction; choice 0 is a valid code, unlike -1.
    form->Settings.SetChoice(QStringLiteral("HolidayCode9"), 0);
    ASSERT_TRUE(form->SendTOUHolidaySettings());
    // The read-back of the definition schedules comes last.
    const auto lastReadSeen = [&] {
        for (const QByteArray& request : slave->requests())
            if (request.mid(6, 6) == QByteArray::fromHex("0303F7640032"))
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(lastReadSeen, 20000));
    QList<QByteArray> writes;
    for (const QByteArray& request : slave->requests()) {
        const uint8_t function = uint8_t(request[7]);
        if (function == 0x10 || function == 0x6A)
            writes << request.mid(6);
    }
    // The enabling write, the head at 0x7AEA, ten year tables and the two 6A blocks. A single
    // write from the refused send would raise this count.
    ASSERT_EQ(writes.size(), 1 + 1 + 10 + 2);
    // Definition 9 of the corrected send: 4 July, year 99, code 0.
    EXPECT_EQ(writes[12].left(7).toHex(), "036af7000064c8");
    // Past the 7 bytes before the data, definition 9 begins after eight definitions of 4 bytes: 07
    // 04 for 4 July, 0x63 for 99, and code 0.
    EXPECT_EQ(writes[12].mid(7 + 4 * 8, 4).toHex(), "07046300");
}

}  // namespace
