// The list pages of the Dornix-N view: maximum and minimum, SOE, alarm and power-quality event
// logs filled from their blocks through the frame, their clear commands and their Save.
#include "DornixTNFrameFixture.h"

#include "series/dornix_n/DornixTNDisplay.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmQN_ListPage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

using F = TFormDornixTNForm;
using Words = QList<uint16_t>;

// Each test opens one page through the fixture's OpenPage, which takes the firmware text and a
// page index. Most then hand register blocks to the frame as if the meter had answered and compare
// the list's cells with them. The register address given to RegistersResponse decides which page
// part a block fills, so the page must be open before its block arrives. Clicks on Clear or Save
// take their dialog answers from the fixture's prompt, which has to be loaded before the click.
class DornixTNListPages : public DornixTNFrameFixture {
protected:
    // The row must already exist: topLevelItem gives null beyond the last row, and the result is
    // used directly.
    static QString Cell(const QTreeWidget* list, int row, int column)
    {
        return list->topLevelItem(row)->text(column);
    }
    static QColor CellColor(const QTreeWidget* list, int row, int column)
    {
        return list->topLevelItem(row)->foreground(column).color();
    }
};

// Both maps share the record layout and differ only in register addresses, so one body runs twice.
// A record is five words, so record n starts at word 5n of its block.
TEST_F(DornixTNListPages, SOERecordsFillTheirRowsOnBothMaps)
{
    struct Case {
        const char* firmware;
        uint16_t first;
        uint16_t second;
        uint16_t pointer;
    };
    for (const Case& c : {Case{"2.10", 0x0300, 0x0332, 0x0385}, Case{"3.01", 0x3200, 0x3232, 0x32C5}}) {
        SCOPED_TRACE(c.firmware);
        auto* page = OpenPage<TFrameQNT_SOE>(2, c.firmware, F::PageSOELog);
        ASSERT_TRUE(page);
        Words first(51, 0);
        // The time is packed two values to a word, high byte first: 0x18 and 0x03 are year 24 and
        // month 3, 0x0E and 0x09 are day 14 and hour 9, 0x05 and 0x07 are minute 5 and second 7.
        first[0] = 0x1803;
        first[1] = 0x0E09;
        first[2] = 0x0507;
        first[3] = 250;
        // One bit for each input, lowest first: 0x0005 sets bits 0 and 2, so DI 1 and DI 3 read ON
        // and the other two OFF.
        first[4] = 0x0005;
        Words second(50, 0);
        second[45 + 4] = 0x000A;  // record 9: DI 2 and DI 4
        Frame()->RegistersResponse(c.first, first);
        Frame()->RegistersResponse(c.second, second);
        Frame()->RegistersResponse(c.pointer, {77});
        EXPECT_EQ(Cell(page->List, 0, 1), "2024-03-14 09:05:07");
        EXPECT_EQ(Cell(page->List, 0, 2), "250");
        EXPECT_EQ(QStringList({Cell(page->List, 0, 3), Cell(page->List, 0, 4), Cell(page->List, 0, 5),
                               Cell(page->List, 0, 6)}),
                  QStringList({"ON", "OFF", "ON", "OFF"}));
        EXPECT_EQ(CellColor(page->List, 0, 3), QColor(255, 0, 0));
        EXPECT_EQ(CellColor(page->List, 0, 4), QColor(0, 255, 0));
        EXPECT_EQ(CellColor(page->List, 0, 1), QColor(0, 0, 255));
        // A record of zeros still gets a time stamp text, not an empty cell.
        EXPECT_EQ(Cell(page->List, 1, 1), "0001-01-01 00:00:00");
        // Record 9 of the second block lands in row 19, because the first block fills rows 0 to 9.
        // Column 4 is DI 2, bit 1 of 0x000A.
        EXPECT_EQ(Cell(page->List, 19, 4), "ON");
        EXPECT_EQ(Cell(page->List, 19, 3), "OFF");
        EXPECT_EQ(Text("LabelSOEPointer"), "77");

        // A block of another length changes nothing.
        Frame()->RegistersResponse(c.first, Words(50, 0));
        // Had the 50 zeros been taken in place of the expected 51 words, the milliseconds would no
        // longer read 250.
        EXPECT_EQ(Cell(page->List, 0, 2), "250");
    }
}

TEST_F(DornixTNListPages, AlarmRecordsShowChannelValueStatusAndLimit)
{
    auto* page = OpenPage<TFrameQN9_Alarm>(2, "3.01", F::PageAlarmLog);
    ASSERT_TRUE(page);
    form->RatiosReported = true;  // the limits' values in the meter's ratios
    // Sixteen records of seven words: three for the time, then milliseconds, status with limit,
    // parameter code and value.
    Words block(112, 0);
    // Record 0: Volts AN out of limit 3; record 1 all zeros; record 2 an unknown code.
    block[0] = 0x1803;
    block[1] = 0x0E09;
    block[2] = 0x0507;
    block[3] = 12;
    // The low byte 1 means out of limit; the high byte holds the limit counted from zero, so 2 is
    // shown as 3. The zero word of record 1 therefore reads as "In" and limit 1.
    block[4] = 0x0201;
    block[5] = 2;
    block[6] = 2305;
    block[14 + 5] = 52;
    Frame()->RegistersResponse(0x3300, block);
    Frame()->RegistersResponse(0x22C3, {9});

    EXPECT_EQ(Cell(page->List, 0, 1), "2024-03-14 09:05:07");
    EXPECT_EQ(Cell(page->List, 0, 3), "Volts AN");
    EXPECT_EQ(Cell(page->List, 0, 4), form->Format().FormatParameterWithUnit(2, 2305));
    // Without this check the comparison above would also pass if the formatter and the cell were
    // both empty.
    EXPECT_FALSE(Cell(page->List, 0, 4).isEmpty());
    EXPECT_EQ(Cell(page->List, 0, 5), "Out");
    EXPECT_EQ(CellColor(page->List, 0, 5), QColor(255, 0, 0));
    EXPECT_EQ(Cell(page->List, 0, 6), "3");
    EXPECT_EQ(Cell(page->List, 1, 1), "0001-01-01 00:00:00");
    EXPECT_EQ(Cell(page->List, 1, 3), "");
    EXPECT_EQ(Cell(page->List, 1, 5), "In");
    EXPECT_EQ(CellColor(page->List, 1, 5), QColor(0, 128, 0));
    EXPECT_EQ(Cell(page->List, 1, 6), "1");
    EXPECT_EQ(Cell(page->List, 2, 3), "");
    EXPECT_EQ(Text("LabelAlarmPointer"), "9");
}

TEST_F(DornixTNListPages, PQEventReasons)
{
    struct Case {
        uint16_t word;
        const char* reason;
    };
    // Each reason is a bit, and phases of one kind are joined in one bracket. 0x0045 has bits 0, 2
    // and 6: sag on A and C, then fail on A. Bits 11 to 15 give no text, as 0xF800 shows.
    const Case cases[] = {
        {0x0000, ""},
        {0x0045, "Voltage Sag (A/C); Voltage Fail (A)"},
        {0x0600, "Phase Seq. Error (V/I)"},
        {0x0038, "Over-Current (A/B/C)"},
        {0xF800, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DornixTNDisplay::PQEventReason(c.word), QString::fromLatin1(c.reason)) << c.word;

    auto* page = OpenPage<TFrameQN9_PQEvent>(1, "3.01", F::PagePQEventLog);
    ASSERT_TRUE(page);
    Words block(80, 0);
    block[4] = 0x0045;
    // Word 3 of record 15, the last of sixteen five-word records, so it proves the block fills the
    // list to its end.
    block[75 + 3] = 999;
    Frame()->RegistersResponse(0x3400, block);
    // The largest 16-bit value must appear unsigned.
    Frame()->RegistersResponse(0x22C4, {65535});
    EXPECT_EQ(Cell(page->List, 0, 3), "Voltage Sag (A/C); Voltage Fail (A)");
    EXPECT_EQ(Cell(page->List, 15, 2), "999");
    EXPECT_EQ(Text("LabelPQEventPointer"), "65535");
    EXPECT_EQ(page->List->topLevelItemCount(), 16);
}

TEST_F(DornixTNListPages, ClearCommandsAskAndQueue)
{
    struct Case {
        int page;
        const char* firmware;
        const char* question;
        const char* request;
    };
    // Each request is the frame in hex bytes: device 01, function 10 to write registers, the start
    // register, one register, two data bytes and the value 000A. The maximum and minimum page
    // appears twice because its register moves with the firmware, from 010D to 1024.
    const Case cases[] = {
        {F::PageAlarmLog, "3.01", "Are you sure you want to clear all of the alarm record?", "01,10,19,11,00,01,02,00,0A"},
        {F::PagePQEventLog, "3.01", "Are you sure you want to clear all of the power quality event record?",
         "01,10,10,86,00,01,02,00,0A"},
        {F::PageMaxMin, "2.10", "Are you sure you want to reset maximum and minimum and peak demand registers?",
         "01,10,01,0D,00,01,02,00,0A"},
        {F::PageMaxMin, "3.01", "Are you sure you want to reset maximum and minimum and peak demand registers?",
         "01,10,10,24,00,01,02,00,0A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        auto* page = OpenPage<QNListPage>(2, c.firmware, c.page);
        ASSERT_TRUE(page && page->ButtonClear);
        EXPECT_TRUE(page->ButtonClear->isEnabled());
        prompt.answer(UserPrompt::Answer::No, c.question);
        page->ButtonClearLogClick();
        // Answering No must leave the queue empty; this also ensures that the one request found
        // after Yes came from the second click.
        EXPECT_TRUE(form->PageQueue.isEmpty());
        prompt.answer(UserPrompt::Answer::Yes, c.question);
        page->ButtonClearLogClick();
        EXPECT_EQ(form->PageQueue, QStringList{c.request});
    }
}

TEST_F(DornixTNListPages, MaxMinRowsByFirmwareAndTheOldestBlock)
{
    auto* page = OpenPage<TFrameQNT_MaxMin>(2, "3.01", F::PageMaxMin);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->List->topLevelItemCount(), 31);
    EXPECT_EQ(Cell(page->List, 30, 0), "I N (Demand)");
    EXPECT_EQ(Cell(page->List, 24, 3), "  --");

    page = OpenPage<TFrameQNT_MaxMin>(2, "2.00", F::PageMaxMin);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->List->topLevelItemCount(), 15);
    EXPECT_EQ(Cell(page->List, 0, 0), "Volts AN");
    EXPECT_EQ(Cell(page->List, 8, 0), "I C");
    EXPECT_EQ(Cell(page->List, 9, 0), "Watt Total (Demand)");
    EXPECT_EQ(Cell(page->List, 14, 0), "I C (Demand)");

    // Every word gets its own value, 100 plus its index, so a cell tells which word it came from:
    // 116 is word 16, the first minimum.
    Words block(25);
    for (int i = 0; i < 25; ++i)
        block[i] = uint16_t(100 + i);
    Frame()->RegistersResponse(0x0460, block);
    const DornixTNFormat format = form->Format();
    EXPECT_EQ(Cell(page->List, 0, 1), format.FormatVoltage(100));
    EXPECT_EQ(Cell(page->List, 0, 2), "  --");
    EXPECT_EQ(Cell(page->List, 0, 3), format.FormatVoltage(116));
    EXPECT_EQ(Cell(page->List, 8, 3), format.FormatCurrent(124));
    // Demand words do not follow row order: row 11 takes word 14, while the current demands in
    // rows 12 to 14 take words 11 to 13.
    EXPECT_EQ(Cell(page->List, 11, 1), format.FormatApparentPower(114));
    EXPECT_EQ(Cell(page->List, 12, 1), format.FormatCurrent(111));
    EXPECT_EQ(Cell(page->List, 14, 1), format.FormatCurrent(113));
    EXPECT_EQ(Cell(page->List, 9, 3), "  --");  // demands have no minimum
}

TEST_F(DornixTNListPages, SaveChoosesTheWriterByExtensionThenFilter)
{
    QTemporaryDir dir;
    auto* page = OpenPage<TFrameQNT_SOE>(2, "3.01", F::PageSOELog);
    ASSERT_TRUE(page);
    const QString doc = dir.filePath("log.doc");
    // The name's extension .doc has no writer, so the chosen filter decides and .csv is added
    // after the full name.
    prompt.answerSaveFile(doc, "CSV file (*.csv)");
    page->ButtonSaveClick();
    QFile csv(doc + ".csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_GE(lines.size(), 21);
    EXPECT_EQ(lines[0].trimmed(), "No.,Time Stamp,ms,DI 1,DI 2,DI 3,DI 4");
    // No block has arrived, so the twentieth record is saved as its number and six empty columns.
    EXPECT_EQ(lines[20].trimmed(), "20,,,,,,");

    const QString upper = dir.filePath("LOG.TXT");
    // Here the extension wins over the CSV filter, whatever its letter case: the file keeps its
    // name and is written with tabs.
    prompt.answerSaveFile(upper, "CSV file (*.csv)");
    page->ButtonSaveClick();
    QFile text(upper);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readLine().startsWith("No.\tTime Stamp"));
}

}  // namespace
