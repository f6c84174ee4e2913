/*
 * Feeds register replies straight into the frame and checks what the SOE, alarm and event log
 * pages make of them. A reply to an SOE or alarm read names its own entry and so picks its row.
 * The event page works in two steps instead: the newest record number arrives at 0x3807, the page
 * queues a pointer write and a read for each record, and the replies at 0x3800 fill the rows by
 * the record they echo. Commands and reads are judged by the texts left in the form's PageQueue,
 * which the tests empty first wherever earlier requests would get in the way.
 */
#include "series/selvar680/tests/Selvar680FrameFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using F = TFormSelvar680Form;

class Selvar680LogPagesTest : public Selvar680FrameFixture {
protected:
    void SetUp() override { Make(1); }

    // Gives the row's texts in column order, so a test can compare a whole row at once. The row
    // must exist, as the item is used without a check.
    static QStringList Row(const QTreeWidget* list, int row)
    {
        QStringList cells;
        const QTreeWidgetItem* item = list->topLevelItem(row);
        for (int c = 0; c < list->columnCount(); ++c)
            cells << item->text(c);
        return cells;
    }
    // An event entry: time stamp 2024-01-15 12:30:45, the code, the newest record number and the
    // record number the meter echoes.
    static QList<uint16_t> EventEntry(int code, int newest, int record)
    {
        return {24, 1, 15, 12, 30, 45, uint16_t(code), uint16_t(newest), uint16_t(record)};
    }
};

TEST_F(Selvar680LogPagesTest, SoeEntriesFillTheRowOfTheirNumber)
{
    auto* page = Show<TFrameSv680_SOE>(F::PageSOELog);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->List->topLevelItemCount(), 20);
    EXPECT_EQ(page->List->topLevelItem(19)->text(0), QStringLiteral("20"));
    // The first six words are the time. Words 1 and 44 make the milliseconds, 1 * 256 + 44 = 300.
    // In 0x81 bits 0 and 7 are set, so the first and the eighth input read ON. 37 is the newest
    // entry's number and 3 is this entry's, which goes to row index 2.
    Frame()->RegistersResponse(0x3900, {24, 1, 15, 12, 30, 45, 1, 44, 0x81, 37, 3});
    EXPECT_EQ(Row(page->List, 2), QStringList({"3", "2024-01-15 12:30:45", "300", "ON", "OFF", "OFF", "OFF", "OFF",
                                               "OFF", "OFF", "ON"}));
    // Column 3 is the first input, ON in red, column 4 the second, OFF in green, and column 2 the
    // milliseconds in blue.
    EXPECT_EQ(page->List->topLevelItem(2)->foreground(3).color(), QColor(255, 0, 0));
    EXPECT_EQ(page->List->topLevelItem(2)->foreground(4).color(), QColor(0, 255, 0));
    EXPECT_EQ(page->List->topLevelItem(2)->foreground(2).color(), QColor(0, 0, 255));
    EXPECT_EQ(Text("LabelSOENewestPointer"), QStringLiteral("37"));
    // No row for entry 21, and a short reply is dropped.
    Frame()->RegistersResponse(0x3900, {0, 0, 0, 0, 0, 0, 0, 0, 0, 38, 21});
    Frame()->RegistersResponse(0x3900, QList<uint16_t>(10, 0));
    EXPECT_EQ(page->List->topLevelItemCount(), 20);
    EXPECT_EQ(Text("LabelSOENewestPointer"), QStringLiteral("37"));
}

TEST_F(Selvar680LogPagesTest, AlarmEntriesNameTheirParameterAndStatus)
{
    auto* page = Show<TFrameSv680_Alarm>(F::PageAlarmLog);
    ASSERT_NE(page, nullptr);
    // The high byte of the first word, 3, ends up in the last column. The setpoint is signed and
    // travels as its 16-bit pattern, and after the time come the milliseconds (250), the newest
    // entry's number (9) and this entry's number (1).
    Frame()->RegistersResponse(0x3700, {0x0301, 1, uint16_t(-5), 24, 1, 15, 12, 30, 45, 250, 9, 1});
    EXPECT_EQ(Row(page->List, 0),
              QStringList({"1", "2024-01-15 12:30:45", "250", form->AlarmParameterName(1, true),
                           form->FormatAlarmSetpoint(1, uint16_t(-5)), "Alarm", "3"}));
    EXPECT_FALSE(page->List->topLevelItem(0)->text(3).isEmpty());
    EXPECT_EQ(page->List->topLevelItem(0)->foreground(5).color(), QColor(255, 0, 0));
    // Names entry 1 again and so overwrites row 0. Its time words are all zero, which is no valid
    // date and shows as the placeholder time.
    Frame()->RegistersResponse(0x3700, {0x0200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1});
    EXPECT_EQ(page->List->topLevelItem(0)->text(5), QStringLiteral("Reset"));
    EXPECT_EQ(page->List->topLevelItem(0)->text(1), QStringLiteral("0001-01-01 00:00:00"));
    EXPECT_EQ(page->List->topLevelItem(0)->foreground(5).color(), QColor(0, 255, 0));
    EXPECT_EQ(Text("LabelAlarmPointer"), QStringLiteral("10"));
}

// Each reply of the alarm and SOE logs holds another entry: out of view every entry waits (none
// shown, none lost), and once in view each fills its row and the pointer shows the newest reply's.
TEST_F(Selvar680LogPagesTest, EntriesThatCameOutOfViewAllShowOnceInView)
{
    // entryWord is the index of the word with the entry's number, the word before it holds the
    // newest entry's number, and count is the full length of the reply: 12 words for the alarm
    // log, 11 for the SOE log.
    const struct {
        int page;
        uint16_t start;
        int entryWord;
        int count;
    } logs[] = {{F::PageAlarmLog, 0x3700, 11, 12}, {F::PageSOELog, 0x3900, 10, 11}};
    for (const auto& log : logs) {
        SCOPED_TRACE(log.start);
        auto* page = Show<TFrameSv680_LogPage>(log.page);
        ASSERT_NE(page, nullptr);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The window itself is exposed by now, so it is the hidden page alone that puts the log
        // out of view.
        page->hide();
        ASSERT_TRUE(page->OutOfView());
        for (uint16_t entry = 1; entry <= 3; ++entry) {
            QList<uint16_t> words(log.count, 0);
            words[0] = 24, words[1] = 1, words[2] = entry;
            words[log.entryWord - 1] = 40 + entry;  // the newest entry's number
            words[log.entryWord] = entry;
            Frame()->RegistersResponse(log.start, words);
        }
        // Column 0 is left out of the comparison because a row can carry its number before any
        // entry has come.
        EXPECT_EQ(Row(page->List, 0).mid(1).join(QString()), QString());
        page->show();
        // The waiting entries are taken up through posted events, so these must be delivered
        // before the rows are read.
        QCoreApplication::sendPostedEvents();
        for (int row = 0; row < 3; ++row)
            EXPECT_FALSE(Row(page->List, row).mid(1).join(QString()).isEmpty()) << "entry " << row + 1;
        // The three replies gave 41, 42 and 43 as the newest number, and the last one wins.
        EXPECT_EQ(page->LabelPointer->text(), QStringLiteral("43"));
        form->hide();
    }
}

TEST_F(Selvar680LogPagesTest, ClearsAskThenQueueTheirCommandBit)
{
    // The requests are Modbus writes of one register at 0x0837: unit 01, function 10, address
    // 08,37, count 00,01, two data bytes, then the value. The logs differ only in the bit they
    // set: 0x04 for SOE, 0x08 for alarms and 0x10 for events.
    const struct {
        int page;
        const char* question;
        const char* request;
    } cases[] = {
        {F::PageSOELog, "Are you sure you want to clear SOE log?", "01,10,08,37,00,01,02,00,04"},
        {F::PageAlarmLog, "Are you sure you want to clear alarm log?", "01,10,08,37,00,01,02,00,08"},
        {F::PageSystemEventLog, "Are you sure you want to clear event log?", "01,10,08,37,00,01,02,00,10"},
    };
    for (const auto& c : cases) {
        auto* page = Show<TFrameSv680_LogPage>(c.page);
        ASSERT_NE(page, nullptr);
        form->PageQueue.clear();
        // Two answers are lined up for the same question, used in order: the first click is
        // refused and must queue nothing, the second is confirmed and queues the one write.
        prompt.answer(UserPrompt::Answer::No, QLatin1String(c.question))
            .answer(UserPrompt::Answer::Yes, QLatin1String(c.question));
        page->ButtonClearClick();
        EXPECT_TRUE(form->PageQueue.isEmpty());
        page->ButtonClearClick();
        EXPECT_EQ(form->PageQueue, QStringList({QLatin1String(c.request)}));
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));
    }
}

TEST_F(Selvar680LogPagesTest, NewestTwentyEventsAreReadAfterEachNewestNumber)
{
    auto* page = Show<TFrameSv680_Event>(F::PageSystemEventLog);
    ASSERT_NE(page, nullptr);
    form->PageQueue.clear();
    page->ButtonReadEventClick(true);  // a click does nothing in this mode
    EXPECT_TRUE(form->PageQueue.isEmpty());

    Frame()->RegistersResponse(0x3807, {35});
    // Twenty records with two requests each: a write of the record number to 0x3808, then a read
    // of nine registers from 0x3800. With 35 as the newest the records are 16 to 35, so the first
    // write carries 0x10 and the one at index 38 carries 0x23.
    ASSERT_EQ(form->PageQueue.size(), 40);
    EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,38,08,00,01,02,00,10"));
    EXPECT_EQ(form->PageQueue[1], QStringLiteral("01,03,38,00,00,09"));
    EXPECT_EQ(form->PageQueue[38], QStringLiteral("01,10,38,08,00,01,02,00,23"));
    // Record r lands in row r - 16. Code 4 has an event text, while code 13 has none and leaves
    // the cell empty.
    for (int r = 16; r <= 35; ++r)
        Frame()->RegistersResponse(0x3800, EventEntry(r == 16 ? 4 : 13, 35, r));
    ASSERT_EQ(page->List->topLevelItemCount(), 20);
    EXPECT_EQ(Row(page->List, 0), QStringList({"16", "2024-01-15 12:30:45", "Reset Energy"}));
    EXPECT_EQ(Row(page->List, 19), QStringList({"35", "2024-01-15 12:30:45", ""}));
    EXPECT_EQ(Text("LabelAlarmPointer"), QStringLiteral("35"));

    // Fewer than twenty records: the list is emptied and the first rows refilled.
    form->PageQueue.clear();
    Frame()->RegistersResponse(0x3807, {7});
    // The old rows go as soon as the newest number arrives, before a record has been read. Seven
    // records then need 14 requests.
    EXPECT_EQ(page->List->topLevelItemCount(), 0);
    EXPECT_EQ(form->PageQueue.size(), 14);
    for (int r = 1; r <= 7; ++r)
        Frame()->RegistersResponse(0x3800, EventEntry(1, 7, r));
    EXPECT_EQ(page->List->topLevelItemCount(), 7);
    EXPECT_EQ(page->List->topLevelItem(6)->text(0), QStringLiteral("7"));
}

TEST_F(Selvar680LogPagesTest, EventRowsAreNumberedByTheRecordTheMeterEchoes)
{
    auto* page = Show<TFrameSv680_Event>(F::PageSystemEventLog);
    ASSERT_NE(page, nullptr);
    form->PageQueue.clear();
    Frame()->RegistersResponse(0x3807, {25});  // records 6..25 asked for
    // Each reply's echo: the pointer write of record 8 was lost (its read echoes 7 again), and
    // a stale echo from before the pass (40) and one of no record (0) are skipped.
    const int echoes[] = {6, 7, 7, 9, 40, 0, 12};
    // The row is the echoed number less 6, the first record of the pass. Echo 12 therefore goes to
    // row 6, and the rows it skips are made on the way with their number but no event, which gives
    // seven rows from only four different records.
    for (int echo : echoes)
        Frame()->RegistersResponse(0x3800, EventEntry(echo == 7 ? 10 : 1, 25, echo));
    ASSERT_EQ(page->List->topLevelItemCount(), 7);
    const struct {
        int row;
        const char* number;
        const char* event;
    } rows[] = {{0, "6", "Restart"}, {1, "7", "Set Clock"}, {2, "8", ""}, {3, "9", "Restart"}, {6, "12", "Restart"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(page->List->topLevelItem(r.row)->text(0), QLatin1String(r.number));
        EXPECT_EQ(page->List->topLevelItem(r.row)->text(2), QLatin1String(r.event));
    }
    EXPECT_TRUE(page->List->topLevelItem(4)->text(1).isEmpty()) << "record 10 never came";
}

TEST_F(Selvar680LogPagesTest, AllRecordsRunOnceAndStopDropsOnlyTheRetrievalsRequests)
{
    auto* page = Show<TFrameSv680_Event>(F::PageSystemEventLog);
    ASSERT_NE(page, nullptr);
    // Rows left from before, to show that the start of a run empties the list.
    for (int r = 1; r <= 3; ++r)
        new QTreeWidgetItem(page->List, {QString::number(r)});
    page->RadioAllRecords->setChecked(true);
    form->PageQueue.clear();
    Frame()->RegistersResponse(0x3807, {5});  // not armed: nothing
    EXPECT_TRUE(form->PageQueue.isEmpty());
    // The click only arms the run and swaps which buttons can be used. The requests are queued
    // when the next newest number comes in.
    page->ButtonReadEventClick(true);
    EXPECT_FALSE(page->ButtonReadEvent->isEnabled());
    EXPECT_FALSE(page->RadioNewest20->isEnabled());
    EXPECT_TRUE(page->StopReading->isEnabled());
    EXPECT_TRUE(form->PageQueue.isEmpty());
    Frame()->RegistersResponse(0x3807, {5});
    EXPECT_EQ(page->List->topLevelItemCount(), 0);
    // This mode reads 100 records whatever the newest number says, here 5, so 200 requests are
    // queued and the last pointer write carries 0x64.
    EXPECT_EQ(form->PageQueue.size(), 200);
    EXPECT_EQ(form->PageQueue[198], QStringLiteral("01,10,38,08,00,01,02,00,64"));
    // One reply more than the run asked for: record 101 adds no row, and the run has ended by
    // itself, which gives the buttons back.
    for (int r = 1; r <= 101; ++r)
        Frame()->RegistersResponse(0x3800, EventEntry(10, 5, r));
    EXPECT_EQ(page->List->topLevelItemCount(), 100);
    EXPECT_EQ(page->List->topLevelItem(99)->text(2), QStringLiteral("Set Clock"));
    EXPECT_TRUE(page->ButtonReadEvent->isEnabled());
    EXPECT_FALSE(page->StopReading->isEnabled());

    // A second run, with a page read and a confirmed "Clear Event" queued behind its requests:
    // Stop takes the retrieval's requests away and leaves the others in their order.
    page->ButtonReadEventClick(true);
    // The replies were fed in directly, so the first run's requests are still queued. They are
    // removed to make the count of 202 below the second run's 200 plus the two added by hand.
    form->PageQueue.clear();
    Frame()->RegistersResponse(0x3807, {5});
    form->PageQueue << "01,03,08,3F,00,4A" << "01,10,08,37,00,01,02,00,10";
    ASSERT_EQ(form->PageQueue.size(), 202);
    page->StopReadingClick();
    EXPECT_EQ(form->PageQueue, QStringList({"01,03,08,3F,00,4A", "01,10,08,37,00,01,02,00,10"}));
    EXPECT_TRUE(page->RadioAllRecords->isEnabled());
    EXPECT_FALSE(page->StopReading->isEnabled());
}

TEST_F(Selvar680LogPagesTest, TheMetersAcknowledgedClearEmptiesTheEventList)
{
    auto* page = Show<TFrameSv680_Event>(F::PageSystemEventLog);
    ASSERT_NE(page, nullptr);
    new QTreeWidgetItem(page->List, {QStringLiteral("1")});
    // The reply to a write gives only its start and count, so the page goes by the address: 0x0838
    // leaves the list alone, 0x0837, where the clear command is written, empties it.
    Frame()->WriteResponse(0x0838, 1);
    EXPECT_EQ(page->List->topLevelItemCount(), 1);
    Frame()->WriteResponse(0x0837, 1);
    EXPECT_EQ(page->List->topLevelItemCount(), 0);
}

TEST_F(Selvar680LogPagesTest, SaveWritesTheListByTheChosenExtension)
{
    auto* page = Show<TFrameSv680_SOE>(F::PageSOELog);
    ASSERT_NE(page, nullptr);
    QTemporaryDir dir;
    // The extension is in upper case to show that its case does not matter when the format is
    // chosen.
    const QString path = dir.filePath(QStringLiteral("soe.CSV"));
    prompt.answerSaveFile(path);
    page->ButtonSaveClick();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("No.,Time Stamp,ms,DI 1"))) << text.left(60).toStdString();
    // The file is opened without text mode, so the CR LF line ends stay visible. The last row
    // begins with its number, 20.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n20"))) << text.toStdString();
}

} // namespace
