/*
 * Plays the meter for the event log and waveform log pages: read replies go to the form's
 * F03Response, write acknowledgements to F10Response, and the requests the form queues are
 * compared as texts. A polled pointer to the newest record leads the page to ask for a window of
 * records or samples, and the reply to one window leads to the request for the next. MakePage has
 * to run before anything else, because it sets the page pointer the tests use. TakeQueue empties
 * the queue between steps, so that a comparison sees just what came since the last one. The
 * helpers at the top build the request texts and reply words that both sides of this exchange
 * need.
 */
#include "DornixVIFrameFixture.h"

#include "device/ListExport.h"
#include "device/RetrievalGuard.h"
#include "device/ZyTrend.h"
#include "series/dornix_vi/frmQMP_EventLog.h"
#include "series/dornix_vi/frmQMP_Waveform.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/MeterMoments.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;
using Words = QList<uint16_t>;

// Gives a word as two hex bytes, high byte first, each with its comma in front so that it can be
// appended to a request: 71 becomes ",00,47".
QString W(int word) { return QString::asprintf(",%02X,%02X", (word >> 8) & 0xFF, word & 0xFF); }

// Collects one column from top to bottom, so that a single comparison covers the number of rows,
// their order and their texts.
QStringList Rows(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// --- event log --------------------------------------------------------------------------------------

QStringList EventWindow(int first, int count)
{
    // A window takes two requests: a write of the first record and the count to 8CFE, then a read
    // of 53 hex = 83 words from 8CFD. 83 is three head words plus ten records of eight words.
    return {QStringLiteral("01,10,8C,FE,00,02,04") + W(first) + W(count), QStringLiteral("01,03,8C,FD,00,53")};
}

// An event window: newest, first record, count, records with time 2024-03-05 08:30:s, ms = record,
// the reason word given, rating 230, threshold 90, half-cycles 3.
Words EventReply(int newest, int first, int count, uint16_t reason = 1)
{
    Words w = {uint16_t(newest), uint16_t(first), uint16_t(count)};
    // Date and time are packed two to a word: 0x1803 is year 24 and month 3, 0x0508 is day 5 and
    // hour 8, and the third word holds minute and second. The seconds follow the position in the
    // window and the ms the record number, so a row that ends up in the wrong place can be told by
    // its texts.
    for (int i = 0; i < count; ++i)
        w << 0x1803 << 0x0508 << uint16_t((30 << 8) | (i % 60)) << uint16_t(first + i) << reason << 230 << 90 << 3;
    // The reply keeps its full length when it holds fewer than ten records; the count in the head
    // says how many are meant.
    while (w.size() < 83)
        w << 0;
    return w;
}

// A Dornix VIP window showing the log page of the class and index given.
template <class Page, int PageIndex>
class ViLogPageFixture : public DornixVIFrameFixture {
protected:
    // The meter answered its identification as that firmware.
    void MakePage(const char* firmware)
    {
        Make(3, firmware);
        form->IdentityText = QStringLiteral("identified");
        ReportRatios(*form);  // the samples are scaled by them
        Frame()->ShowPage(PageIndex);
        page = qobject_cast<Page*>(Frame()->CurrentPage.data());
        // A fatal assertion leaves just this function, not the test that called it.
        ASSERT_NE(page, nullptr);
        // Showing the page may queue requests of its own, which the tests do not want to see.
        form->PageQueue.clear();
    }
    // Returns the queued requests and empties the queue, so each call yields what was added since
    // the one before.
    QStringList TakeQueue()
    {
        const QStringList queue = form->PageQueue;
        form->PageQueue.clear();
        return queue;
    }

    PinnedLocale locale;
    // Points at the frame's current page without owning it; it has to be fetched again whenever
    // the page is made anew.
    Page* page = nullptr;
};

class DornixVIEventLogPage : public ViLogPageFixture<TFrameQMP_EventLog, F::PageEventLog> {
protected:
    void SetUp() override { MakePage("3.50"); }
    // The pointer and the windows arrive at the same address. The tests send the polled pointer as
    // a single word and a window as the full 83.
    void Reply(const Words& words) { form->F03Response(0x8CFD, words); }
    // Calls the change handler itself after setting the index, so the choice takes effect without
    // relying on a signal. Item 1 reads the newest fifty, item 2 reads from the record typed in.
    void Choose(int item)
    {
        page->ComboDataCount->setCurrentIndex(item);
        page->ComboDataCountChange();
    }
};

TEST_F(DornixVIEventLogPage, NewestTenFollowTheMeterAtEveryPoll)
{
    EXPECT_TRUE(page->ButtonRead->isEnabled());
    EXPECT_FALSE(page->ButtonStop->isEnabled());
    // A pointer of 0 means an empty log: it is shown, but there is no window to ask for.
    Reply({0});
    EXPECT_EQ(page->LabelEventPointer->text(), QStringLiteral("0"));
    EXPECT_TRUE(TakeQueue().isEmpty());
    // Fewer than ten records: the window starts at 1 and asks for just the seven there are.
    Reply({7});
    EXPECT_EQ(TakeQueue(), EventWindow(1, 7));
    // The newest ten of 25 begin at 25 - 10 + 1 = 16.
    Reply({25});
    EXPECT_EQ(TakeQueue(), EventWindow(16, 10));

    Reply(EventReply(5, 1, 5));
    EXPECT_EQ(Rows(page->ListViewEvent, 0), (QStringList{"1", "2", "3", "4", "5"}));
    // The window itself asks for nothing: the next poll does.
    EXPECT_TRUE(TakeQueue().isEmpty());
    // A window of three rewrites rows 0..2 in place and leaves the others.
    QTreeWidgetItem* first = page->ListViewEvent->topLevelItem(0);
    Reply(EventReply(13, 11, 3, 2));
    // Comparing the item's address shows that the row was rewritten and not replaced by a new one
    // with the same text.
    EXPECT_EQ(page->ListViewEvent->topLevelItem(0), first);
    EXPECT_EQ(Rows(page->ListViewEvent, 0), (QStringList{"11", "12", "13", "4", "5"}));
    // Row 1 is record 12, the second of its window: hence second 01 and ms 12. Reason word 2 has
    // the bit of phase B set.
    const QTreeWidgetItem* row = page->ListViewEvent->topLevelItem(1);
    EXPECT_EQ(row->text(1), QStringLiteral("2024-03-05 08:30:01"));
    EXPECT_EQ(row->text(2), QStringLiteral("12"));
    EXPECT_EQ(row->text(3), QStringLiteral("Voltage Sag (B)"));
    EXPECT_EQ(row->text(4), QStringLiteral("230"));
    EXPECT_EQ(row->text(6), QStringLiteral("3"));
    EXPECT_EQ(row->foreground(4).color(), QColor(0, 0, 255));
}

TEST_F(DornixVIEventLogPage, ReasonTextsByFirmware)
{
    // From 3.01 the word is a set of bits: the lowest three mark a sag on phases A, B and C, the
    // next three a swell. 0x0B = 1 + 2 + 8 is therefore a sag on A and B with a swell on A. Below
    // that version it is a plain number, 1 for a sag and 2 for a swell, and 3 gives no text
    // instead of both.
    const struct {
        const char* firmware;
        uint16_t word;
        const char* text;
    } cases[] = {
        {"3.01", 0x01, "Voltage Sag (A)"},
        {"3.01", 0x05, "Voltage Sag (A/C)"},
        {"3.01", 0x38, "Voltage Swell (A/B/C)"},
        {"3.01", 0x0B, "Voltage Sag (A/B); Voltage Swell (A)"},
        {"3.01", 0x00, ""},
        {"3.00", 1, "Voltage Sag"},
        {"3.00", 2, "Voltage Swell"},
        {"3.00", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Replaces the page that SetUp made for 3.50, since the reading of the word depends on the
        // firmware.
        MakePage(c.firmware);
        EXPECT_EQ(page->EventReason(c.word), QLatin1String(c.text));
    }
}

TEST_F(DornixVIEventLogPage, NewestFiftyInWindowsOfTenThenDone)
{
    // The pointer must be known before the read, as the range is counted back from it.
    Reply({120});
    TakeQueue();
    Choose(1);
    page->ButtonRead->click();
    EXPECT_FALSE(page->ButtonRead->isEnabled());
    EXPECT_FALSE(page->ComboDataCount->isEnabled());
    EXPECT_TRUE(page->ButtonStop->isEnabled());
    EXPECT_FALSE(page->ProgressBar1->isHidden());
    // The newest fifty of 120 begin at 120 - 50 + 1 = 71, which makes five windows of ten.
    for (int first : {71, 81, 91, 101, 111}) {
        SCOPED_TRACE(first);
        ASSERT_EQ(TakeQueue(), EventWindow(first, 10));
        // The polled pointer asks for nothing outside mode 0.
        Reply({120});
        EXPECT_TRUE(form->PageQueue.isEmpty());
        // The window's arrival, not the poll, is what queues the next request; after the fifth
        // nothing follows.
        Reply(EventReply(120, first, 10));
    }
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 50);
    // The rows are in ascending order: index 49 is record 71 + 49 = 120.
    EXPECT_EQ(page->ListViewEvent->topLevelItem(49)->text(0), QStringLiteral("120"));
    EXPECT_EQ(page->ProgressBar1->value(), 100);
    EXPECT_TRUE(page->ProgressBar1->isHidden());
    EXPECT_TRUE(page->ButtonRead->isEnabled());
    EXPECT_FALSE(page->ButtonStop->isEnabled());
    EXPECT_EQ(form->EventLogRemaining, 0);
}

TEST_F(DornixVIEventLogPage, ReadRangesBoundedByTheNewestRecord)
{
    // Asking for the newest fifty of 30 starts at record 1 and takes three full windows. A start
    // of 200 lies beyond the newest, 150, so nothing is read. The text "abc" is no number and
    // counts as record 1, and 15 records then split into ten and five. An empty log gives no
    // window at all.
    const struct {
        int newest;
        int item;
        const char* start;
        QList<int> windows;  // first records, ten each but the last
        int lastCount;
    } cases[] = {
        {30, 1, "1", {1, 11, 21}, 10},
        {150, 2, "200", {}, 0},
        {15, 2, "abc", {1, 11}, 5},
        {0, 1, "1", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newest);
        MakePage("3.50");
        Reply({uint16_t(c.newest)});
        TakeQueue();
        Choose(c.item);
        page->EditStartRecord->setText(QLatin1String(c.start));
        // A leftover row proves that the click empties the list even in the cases where no window
        // follows.
        page->ListViewEvent->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("old")}));
        page->ButtonRead->click();
        EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 0);
        for (int i = 0; i < c.windows.size(); ++i) {
            // Each window but the last is full; the last takes what remains up to the newest
            // record.
            const int count = i + 1 == c.windows.size() ? c.lastCount : 10;
            ASSERT_EQ(TakeQueue(), EventWindow(c.windows[i], count));
            Reply(EventReply(c.newest, c.windows[i], count));
        }
        // With the last window in, or none to ask for, the read is over and Read is available
        // again.
        EXPECT_TRUE(form->PageQueue.isEmpty());
        EXPECT_TRUE(page->ButtonRead->isEnabled());
    }
}

TEST_F(DornixVIEventLogPage, StopEndsAfterTheWindowInFlight)
{
    Reply({100});
    TakeQueue();
    Choose(2);
    page->EditStartRecord->setText(QStringLiteral("20"));
    page->ButtonRead->click();
    ASSERT_EQ(TakeQueue(), EventWindow(20, 10));
    Reply(EventReply(100, 20, 10));
    ASSERT_EQ(TakeQueue(), EventWindow(30, 10));
    // Pressed while the window from 30 is still under way. That window is taken in, giving 20
    // rows, and no request for record 40 follows.
    page->ButtonStop->click();
    // Stop stays enabled until the pending window arrives, because the read has not ended before
    // that.
    EXPECT_TRUE(page->ButtonStop->isEnabled());
    Reply(EventReply(100, 30, 10));
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 20);
    EXPECT_FALSE(page->ButtonStop->isEnabled());
    // The flag has to be cleared at the end, or it would carry over into the next read.
    EXPECT_FALSE(form->EventLogStopRequested);
}

// A read of the newest fifty of 120 (windows of ten from 71) met by what the meter may do: it
// ends, saying why where the meter let it down, or goes on to all fifty; the list holds only
// the records asked for, in order.
TEST_F(DornixVIEventLogPage, AReadEndsOrGoesOnWhateverTheMeterDoes)
{
    // The next request the line takes, as queued (address 01).
    const auto next = [this] {
        QString request;
        // Log requests are taken ahead of the polls, and the text stays empty when neither has one
        // waiting.
        if (!form->TakeLogRequest(request))
            form->TakePollRequest(request);
        return request;
    };
    // The window request and read go out; the meter answers with records 111..120.
    const auto otherRecords = [&] {
        // Two rounds, one for the write that selects the window and one for the read.
        // AfterResponse closes each exchange, so the next request can be taken.
        for (int request = 0; request < 2; ++request) {
            next();
            form->AfterResponse();
        }
        // Ten well-formed records, but 111 to 120 where 71 to 80 were asked for: a reply that
        // belongs to another window.
        Reply(EventReply(120, 111, 10));
    };
    const struct {
        const char* name;
        // Plays the meter's part between the click on Read and the checks.
        std::function<void()> play;
        // Whether the read is still going on after the play.
        bool reading;
        // The text the user is told when the read ends; empty where no message is expected.
        QString message;
    } rows[] = {
        {"a window of other records is asked for again", otherRecords, true, {}},
        {"four in a row end the read",
         [&] {
             // A single mismatch leads to a new request, as the first row shows; the fourth in a
             // row is where the read gives up.
             for (int k = 0; k < 4; ++k)
                 otherRecords();
         },
         false,
         RetrievalGuard::MismatchText()},
        {"a refused window request ends the read",
         [&] {
             ASSERT_EQ(next(), EventWindow(71, 10).first());
             // 0x90 is function 10 hex with the high bit set, which marks a Modbus exception
             // reply; 3 is its code and appears in the message.
             form->ExceptionReceived(0x90, 3);
             form->AfterResponse();
         },
         false,
         RetrievalGuard::RefusedText(3)},
        {"a window read given up ends the read",
         [&] {
             ASSERT_EQ(next(), EventWindow(71, 10).first());
             // The write is answered normally, so the failures that follow all concern the read.
             form->AfterResponse();
             // The same read is taken four times, so a failed attempt is repeated before the read
             // is given up.
             for (int attempt = 0; attempt < 4; ++attempt) {
                 ASSERT_EQ(next(), EventWindow(71, 10).last());
                 form->ResponseFailed(false);
                 form->AfterResponse();
             }
         },
         false,
         RetrievalGuard::GivenUpText()},
        {"the polling stopped ends the read",
         [this] {
             // The connection is marked as stopped first, so that the form already finds it so
             // when it is told.
             connection->Started = false;
             form->PollingStopped();
         },
         false,
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MakePage("3.50");
        // Log requests wait in a queue of their own, which MakePage and TakeQueue do not empty.
        form->LogQueue.clear();
        Reply({120});
        TakeQueue();
        Choose(1);
        page->ButtonRead->click();
        row.play();
        EXPECT_EQ(page->ButtonStop->isEnabled(), row.reading);
        if (!row.message.isEmpty())
            prompt.answer(Answer::Ok, row.message);
        // Delivers what was posted during the play. That is why the answer to the message can
        // still be lined up after the play and before this call.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        if (row.reading) {
            // The window asked for again is the first one, not the one after it, so the read goes
            // on without a gap.
            EXPECT_EQ(TakeQueue(), EventWindow(71, 10));
            for (int first = 71; first <= 111; first += 10)
                Reply(EventReply(120, first, 10));
            EXPECT_FALSE(page->ButtonStop->isEnabled());
        } else {
            EXPECT_EQ(form->QueuedReadingRequests(F::EventLogRetrieval), 0);
            // Without a running connection Read need not come back, so the row that stops the
            // polling is exempt.
            EXPECT_TRUE(page->ButtonRead->isEnabled() || !connection->Started);
            EXPECT_TRUE(page->ProgressBar1->isHidden());
        }
        const QStringList numbers = Rows(page->ListViewEvent, 0);
        for (int i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], QString::number(71 + i));
        EXPECT_EQ(numbers.size(), row.reading ? 50 : 0);
        // Undoes what the last row changed, for whatever still runs after it, the teardown
        // included.
        connection->Started = true;
    }
}

TEST_F(DornixVIEventLogPage, ClearLogEmptiesTheListAtTheNextPoll)
{
    Reply({3});
    TakeQueue();
    Reply(EventReply(3, 1, 3));
    prompt.answer(Answer::No, QStringLiteral("Are you sure you want to clear all of the event record?"));
    page->ButtonClearLog->click();
    // Answering No leaves the queue untouched.
    EXPECT_TRUE(form->PageQueue.isEmpty());
    prompt.answer(Answer::Yes);
    page->ButtonClearLog->click();
    // The clear command writes 55 hex to register 800F.
    EXPECT_EQ(TakeQueue(), QStringList{QStringLiteral("01,10,80,0F,00,01,02,00,55")});
    // The acknowledgement ends the log's reading and leaves a write the user confirmed.
    form->QueueReading(F::EventLogRetrieval, {QStringLiteral("01,03,8C,FD,00,01")});
    // A write is put beside the pending log read, so that the acknowledgement has both kinds of
    // request to tell apart.
    form->PageQueue << QStringLiteral("01,10,80,0E,00,01,02,00,55");
    form->F10Response(0x800F, 1);
    EXPECT_EQ(TakeQueue(), QStringList{QStringLiteral("01,10,80,0E,00,01,02,00,55")});
    // The acknowledgement alone leaves the three rows; they go when a pointer of 0 arrives.
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 3);
    // Before the next poll nothing is read, and the user is told what the read waits for.
    Choose(1);
    prompt.answer(Answer::Ok);
    // The acknowledgement made the known pointer invalid, so there is nothing to count the range
    // back from until the next poll.
    page->ButtonRead->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Read"));
    EXPECT_TRUE(prompt.records().last().text.contains(QStringLiteral("newest event record")));
    Reply({0});
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 0);
}

TEST_F(DornixVIEventLogPage, SavedAsText)
{
    Reply({2});
    TakeQueue();
    Reply(EventReply(2, 1, 2));
    QTemporaryDir dir;
    prompt.answerSaveFile(dir.filePath(QStringLiteral("events.txt")));
    page->ButtonSave->click();
    QFile file(dir.filePath(QStringLiteral("events.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting at CR LF also checks the line ends, since with others the whole text would stay in
    // one piece.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("No.\tTime Stamp\tms\tReason\tRating (V)\tThreshold (%)\tHalf-cycle"));
    EXPECT_EQ(lines.value(2), QStringLiteral("2\t2024-03-05 08:30:01\t2\tVoltage Sag (A)\t230\t90\t3"));
}

// --- waveform log -----------------------------------------------------------------------------------

// A waveform window: record, segment, state, newest, then 64 data words.
Words WaveWindow(int record, int segment, int newest, const Words& data, uint16_t state = 0x000B)
{
    // Four head words and 64 data words make 68, the 44 hex words that the read request for 8E00
    // asks for. The default state 0x000B counts as ready; the tests pass 0x0001 for a window that
    // is not.
    Words w = {uint16_t(record), uint16_t(segment), state, uint16_t(newest)};
    w += data;
    while (w.size() < 68)
        w << 0;
    return w;
}

// A record description of 16 words: 2015-03-04 05:06:07, ms, manual, DI words, sag, swell,
// over-current phases and two words not shown.
Words RecordWords(int ms, int manual = 0, Words triggers = {0, 0, 0, 0, 0, 0})
{
    // Eight words of time, ms and manual flag, six trigger words and two unused ones make 16, so
    // four descriptions fill a window's 64 data words exactly. Of the trigger words the first
    // three are for the digital inputs, the fourth is the sag, the fifth the swell and the sixth
    // the over-current.
    Words w = {2015, 3, 4, 5, 6, 7, uint16_t(ms), uint16_t(manual)};
    w += triggers;
    w << 0 << 0;
    return w;
}

class DornixVIWaveformPage : public ViLogPageFixture<TFrameQMP_Waveform, F::PageWaveformLog> {
protected:
    // Takes the start address because this page is fed from several blocks: the pointer at 801E or
    // 8E02, the windows at 8E00 and the sample pages from 8030 on.
    void Reply(uint16_t start, const Words& words) { form->F03Response(start, words); }
    // Rows count from 0 and records from 1, so Select(1) chooses record 2.
    void Select(int row) { page->ListViewWave->setCurrentItem(page->ListViewWave->topLevelItem(row)); }
};

TEST_F(DornixVIWaveformPage, TrendAndStopByFirmware)
{
    // The capacity is the number of samples per channel: 512 is two parts of 256, 1280 two parts
    // of 640, as the retrieval tests below count them.
    const struct {
        const char* firmware;
        int capacity;
        bool stopShown;
    } cases[] = {{"3.00", 512, false}, {"3.01", 1280, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        MakePage(c.firmware);
        EXPECT_EQ(page->ZyAlarmTrend1->Capacity(), c.capacity);
        EXPECT_EQ(page->ZyAlarmTrend1->VisibleCount(), c.capacity - 1);
        EXPECT_EQ(!page->ButtonStop->isHidden(), c.stopShown);
        EXPECT_FALSE(page->ButtonStop->isEnabled());
        EXPECT_FALSE(page->ButtonSaveWave->isEnabled());
        EXPECT_TRUE(page->ZyAlarmTrend1->isHidden());
        EXPECT_EQ(Rows(page->ListViewWave, 0), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
        EXPECT_EQ(page->ListViewWave->currentItem(), page->ListViewWave->topLevelItem(0));
        // -1 means that the meter has not reported its number of records yet, as opposed to 0 for
        // none.
        EXPECT_EQ(form->Meter.WaveformRecordCount, -1);
        for (int ch = 0; ch < 6; ++ch)
            EXPECT_TRUE(page->ZyAlarmTrend1->ChannelShown[ch]);
    }
}

TEST_F(DornixVIWaveformPage, RetrieveNeedsARecordTheMeterHas)
{
    MakePage("3.01");
    // The first row is selected, but with the count still at -1 no record is valid.
    prompt.answer(Answer::Ok, QStringLiteral("Please select a valid record."));
    page->ButtonReadWave->click();
    EXPECT_EQ(prompt.captions().last(), QStringLiteral("Prompt"));
    form->Meter.WaveformRecordCount = 2;
    // Row 2 is record 3, one more than the meter has.
    Select(2);
    prompt.answer(Answer::Ok, QStringLiteral("Please select a valid record."));
    page->ButtonReadWave->click();
    EXPECT_FALSE(form->WaveformReading);
    // From "3.01" the retrieval starts with the next poll: the click queues nothing.
    Select(1);
    page->ButtonReadWave->click();
    EXPECT_TRUE(form->WaveformReading);
    // Reading is already marked as under way although the queue is empty; the next pointer reply
    // turns it into a request.
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_TRUE(page->ButtonStop->isEnabled());
}

TEST_F(DornixVIWaveformPage, Below301RecordsListedAndRetrievedInFortyEightPages)
{
    MakePage("3.00");
    form->Meter.PtRatio = 2.0;
    // For each of the two records the page writes the record number to 801F and reads 12 hex = 18
    // words from 801E: pointer, record number and the 16 words of the description.
    Reply(0x801E, {2});
    EXPECT_EQ(page->LabelWavePointer->text(), QStringLiteral("2"));
    EXPECT_EQ(TakeQueue(), (QStringList{"01,10,80,1F,00,01,02,00,01", "01,03,80,1E,00,12", "01,10,80,1F,00,01,02,00,02",
                                        "01,03,80,1E,00,12"}));
    EXPECT_EQ(form->Meter.WaveformRecordCount, 2);
    // The same pointer as before brings nothing new, so nothing is asked.
    Reply(0x801E, {2});
    EXPECT_TRUE(TakeQueue().isEmpty());
    // Record 2: 2015-03-04 05:06:07.250, DI 113 from OFF to ON, DI 212 from ON to OFF, a sag.
    Reply(0x801E, Words{2, 2, 2015, 3, 4, 5, 6, 7, 250, 0, 0x0010, 0x0008, 0, 1, 0, 0, 0, 0});
    const QTreeWidgetItem* row = page->ListViewWave->topLevelItem(1);
    EXPECT_EQ(row->text(1), QStringLiteral("2015-03-04 05:06:07"));
    EXPECT_EQ(row->text(2), QStringLiteral("250"));
    EXPECT_EQ(row->text(3), QStringLiteral("Trigger by DI 113 from OFF to ON; Trigger by DI 212 from ON to OFF; "
                                           "Trigger by Voltage Sag"));

    Select(1);
    page->ButtonReadWave->click();
    QStringList queue = TakeQueue();
    // One write and one read for the record's description, then 48 reads of 64 words each. They
    // start at 8030 and step by 40 hex, so the last is 8030 + 47 x 40 = 8BF0 in hex.
    ASSERT_EQ(queue.size(), 50);
    EXPECT_EQ(queue[0], QStringLiteral("01,10,80,1F,00,01,02,00,02"));
    EXPECT_EQ(queue[2], QStringLiteral("01,03,80,30,00,40"));
    EXPECT_EQ(queue[49], QStringLiteral("01,03,8B,F0,00,40"));
    EXPECT_FALSE(page->ButtonReadWave->isEnabled());
    for (int k = 0; k < 48; ++k) {
        // 48 pages of 64 words are 12 runs of 256 samples: three voltages and three currents for
        // the first half of the record, then the same for the second. Pages 0 to 11 hold the first
        // three runs, so just the voltages of the first half get 100 and everything after them
        // -1000.
        Words samples(64, uint16_t(k < 12 ? 100 : uint16_t(-1000)));
        Reply(uint16_t(0x8030 + 64 * k), samples);
    }
    EXPECT_TRUE(page->ButtonReadWave->isEnabled());
    EXPECT_TRUE(page->ButtonSaveWave->isEnabled());
    EXPECT_FALSE(page->ZyAlarmTrend1->isHidden());
    const QStringList values = row->text(4).split(u';');
    // The samples are kept in the row itself, as one text in column 4 separated by semicolons; run
    // r begins at index r x 256.
    ASSERT_EQ(values.size(), 12 * 256);
    // Voltages: 100 x 2 x 0.420675 to one decimal; currents: -1000 x 0.01463866 to three.
    EXPECT_EQ(values[0], QStringLiteral("84.1"));
    EXPECT_EQ(values[3 * 256], QStringLiteral("-14.639"));
    EXPECT_EQ(page->ZyAlarmTrend1->ChannelValues[TZyCustomTrend::VA][0], 84.1);
    EXPECT_EQ(page->ZyAlarmTrend1->ChannelValues[TZyCustomTrend::IA][0], -14.639);

    QTemporaryDir dir;
    prompt.answerSaveFile(dir.filePath(QStringLiteral("wave.txt")));
    page->ButtonSaveWaveClick();
    QFile file(dir.filePath(QStringLiteral("wave.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // Four heading lines, 512 samples and the empty piece after the last line end.
    ASSERT_EQ(lines.size(), 4 + 512 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("Time of capturing waveform: 2015-03-04 05:06:07.250"));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("Reason of capturing waveform: Trigger by DI 113")));
    EXPECT_EQ(lines[2], u'\'' + QString(72, u'-'));
    EXPECT_EQ(lines[3], QStringLiteral("No.\tVolts A\tVolts B\tVolts C\tI A\tI B\tI C"));
    // Samples are numbered from -256 to 255, so that 0 is the first one of the second half.
    EXPECT_EQ(lines[4], QStringLiteral("-256\t84.1\t84.1\t84.1\t-14.639\t-14.639\t-14.639"));
    EXPECT_TRUE(lines[4 + 511].startsWith(QLatin1String("255\t")));

    // A name without a known extension takes the chosen filter's.
    prompt.answerSaveFile(dir.filePath(QStringLiteral("wave")), ListSaveFilter().section(QStringLiteral(";;"), 1, 1));
    page->ButtonSaveWaveClick();
    QFile csv(dir.filePath(QStringLiteral("wave.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList csvLines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(csvLines.value(4 + 256), QStringLiteral("0,-841.4,-841.4,-841.4,-14.639,-14.639,-14.639"));

    // Neither a known extension nor a known filter: nothing is written, and the user is told.
    const qsizetype files = QDir(dir.path()).entryList(QDir::Files).size();
    prompt.answerSaveFile(dir.filePath(QStringLiteral("wave.dat")), QStringLiteral("All files (*)"));
    prompt.answer(UserPrompt::Answer::Ok);
    page->ButtonSaveWaveClick();
    // The number of files is compared, so a file written under any other name would show too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), files);
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Warning"));
    EXPECT_TRUE(prompt.records().last().text.contains(QStringLiteral("wave.dat")));
}

// A meter that reports a PT or CT secondary of 0 has its waveform read at once, without a word:
// the samples the other ratio scales show, the ones of the ratio it formed none of are blank,
// never "nan", in the list and in the saved file.
TEST_F(DornixVIWaveformPage, ASecondaryOf0LeavesItsSamplesBlankAndReadsTheRest)
{
    for (const bool ptZero : {true, false}) {
        SCOPED_TRACE(ptZero ? "PT secondary 0" : "CT secondary 0");
        MakePage("3.00");
        // The general block: PT 1000/100 V, CT 100/5, one secondary 0.
        Words general(29, 0);
        // The primary over the secondary voltage gives 10000 / 1000 = 10, and the current words
        // give 100 / 5 = 20. Each run zeroes one secondary, so exactly one of the two ratios can
        // be formed.
        general[6] = 10000;
        general[7] = ptZero ? 0 : 1000;
        general[8] = 100;
        general[9] = ptZero ? 5 : 0;
        Reply(0x1000, general);
        // The missing ratio is an absent value, not a zero, which would have turned the samples
        // into believable zeros.
        ASSERT_EQ(form->Meter.PtRatio.has_value(), !ptZero);
        Reply(0x801E, {1});
        TakeQueue();
        Reply(0x801E, Words{1, 1, 2015, 3, 4, 5, 6, 7, 250, 1, 0, 0, 0, 0, 0, 0, 0, 0});
        Select(0);
        // The number of prompts so far; the click must not add one.
        const qsizetype told = prompt.records().size();
        page->ButtonReadWave->click();
        EXPECT_EQ(prompt.records().size(), told) << "read at once, without a word";
        ASSERT_EQ(TakeQueue().size(), 50);
        for (int k = 0; k < 48; ++k)
            Reply(uint16_t(0x8030 + 64 * k), Words(64, 100));
        const QStringList values = page->ListViewWave->topLevelItem(0)->text(4).split(u';');
        // The blank samples keep their places in the text, otherwise the currents would move to
        // the voltages' positions.
        ASSERT_EQ(values.size(), 12 * 256);
        EXPECT_FALSE(page->ListViewWave->topLevelItem(0)->text(4).contains(QLatin1String("nan"), Qt::CaseInsensitive));
        // Voltages: 100 x 10 x 0.420675 to one decimal; currents: 100 x 20 x 0.01463866 to three.
        EXPECT_EQ(values[0], ptZero ? QString() : QStringLiteral("420.7"));
        EXPECT_EQ(values[3 * 256], ptZero ? QStringLiteral("29.277") : QString());
        QTemporaryDir dir;
        prompt.answerSaveFile(dir.filePath(QStringLiteral("wave.txt")));
        page->ButtonSaveWaveClick();
        QFile file(dir.filePath(QStringLiteral("wave.txt")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString saved = QString::fromUtf8(file.readAll());
        EXPECT_FALSE(saved.contains(QLatin1String("nan"), Qt::CaseInsensitive));
        // The tabs of the blank columns stay in the line, so the remaining values keep their place
        // under the headings.
        EXPECT_EQ(saved.split(QStringLiteral("\r\n")).value(4),
                  ptZero ? QStringLiteral("-256\t\t\t\t29.277\t29.277\t29.277") : QStringLiteral("-256\t420.7\t420.7\t420.7\t\t\t"));
    }
}

TEST_F(DornixVIWaveformPage, ListModeFetchesNewRecordsFourAtATime)
{
    MakePage("3.50");
    // The first word 0x00AA brings the note about erasing, the second is the pointer. The records
    // are asked for all the same.
    Reply(0x8E02, {0x00AA, 6});
    EXPECT_EQ(page->LabelWavePointer->text(), QStringLiteral("6 (Memory is being erased)"));
    EXPECT_EQ(page->ListViewWave->topLevelItemCount(), 0);
    // Selecting a window writes record 1 and segment 0 to 8E00; segment 0 stands for the record
    // list, higher ones for the samples of one record.
    EXPECT_EQ(TakeQueue(), (QStringList{"01,10,8E,00,00,02,04,00,01,00,00", "01,03,8E,00,00,44"}));
    // Records come four to a window, so six take two windows, which is eight places.
    EXPECT_EQ(form->WaveformWindowTotal, 8);

    // A window not ready is ignored; one of another record is asked for again.
    Reply(0x8E00, WaveWindow(1, 0, 6, {}, 0x0001));
    EXPECT_TRUE(TakeQueue().isEmpty());
    // The window is ready but begins at record 5 while 1 was asked for, so both the selection and
    // the read are queued again.
    Reply(0x8E00, WaveWindow(5, 0, 6, {}));
    EXPECT_EQ(TakeQueue(), (QStringList{"01,10,8E,00,00,02,04,00,01,00,00", "01,03,8E,00,00,44"}));

    Words four;
    // Each record gets a different cause: the first manual, the second a sag with phase bits 3 = A
    // and B, the third an over-current with phase bit 4 = C.
    for (int k = 0; k < 4; ++k)
        four += RecordWords(100 + k, k == 0 ? 1 : 0, {0, 0, 0, uint16_t(k == 1 ? 3 : 0), 0, uint16_t(k == 2 ? 4 : 0)});
    Reply(0x8E00, WaveWindow(1, 0, 6, four));
    // Just the read is queued here, without a new selection: the following window is expected to
    // come by itself.
    EXPECT_EQ(TakeQueue(), QStringList{QStringLiteral("01,03,8E,00,00,44")});
    // This window carries four descriptions, but the newest record is 6, so the last two must not
    // become rows.
    Reply(0x8E00, WaveWindow(5, 0, 6, four));
    EXPECT_TRUE(TakeQueue().isEmpty());
    EXPECT_EQ(Rows(page->ListViewWave, 0), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Rows(page->ListViewWave, 2), (QStringList{"100", "101", "102", "103", "100", "101"}));
    EXPECT_EQ(page->ListViewWave->topLevelItem(0)->text(3), QStringLiteral("Manual trigger"));
    EXPECT_EQ(page->ListViewWave->topLevelItem(1)->text(3), QStringLiteral("Trigger by Voltage Sag (A/B)"));
    EXPECT_EQ(page->ListViewWave->topLevelItem(2)->text(3), QStringLiteral("Trigger by Over-Current (C)"));

    // Unchanged, the pointer only gives Retrieve back; grown from 6 to 9 it asks for 7..9.
    page->ButtonReadWave->setEnabled(false);
    Reply(0x8E02, {0, 6});
    EXPECT_TRUE(page->ButtonReadWave->isEnabled());
    EXPECT_TRUE(TakeQueue().isEmpty());
    Reply(0x8E02, {0, 9});
    EXPECT_EQ(TakeQueue(), (QStringList{"01,10,8E,00,00,02,04,00,07,00,00", "01,03,8E,00,00,44"}));
    // Three new records fit one window of four.
    EXPECT_EQ(form->WaveformWindowTotal, 4);
}

// The newest waveform record is the meter's that reported it: at every moment another meter may
// answer it goes, and the meter answering next, of the same model and with as many records, has
// its own listed from its first (from "3.01" four at a time, below by each record's description),
// none of the former meter's taken for its own; after a Disconnect and Connect the same meter's
// list stays.
TEST_F(DornixVIWaveformPage, AtEveryMomentTheNextMetersRecordsAreListedFromTheFirst)
{
    // Model, serial, firmware and filler come to 4 + 4 + 4 + 6 = 18 characters, two to a word,
    // hence nine words. Two meters made this way can differ in the serial alone.
    const auto identity = [](const char* serial, const char* firmware) {
        return TextWords(QByteArray("CMx1") + serial + firmware + "EFGHIJ", 9);
    };
    for (const char* firmware : {"3.50", "3.00"}) {
        const bool windowed = QLatin1String(firmware) >= QLatin1String("3.01");
        // The page as the user finds it: shown again where the frame was made anew.
        const auto reopen = [&] {
            // Some moments replace the frame or its page, which leaves the old pointer dangling;
            // it is fetched again in either case.
            if (Frame()->CurrentPage.isNull() || Frame()->PageIndex != F::PageWaveformLog)
                Frame()->ShowPage(F::PageWaveformLog);
            page = qobject_cast<TFrameQMP_Waveform*>(Frame()->CurrentPage.data());
            form->PageQueue.clear();
        };
        // The records' listing on the page shown: the pointer of six records, what it asks for
        // first, then the windows of the records.
        const auto list = [&] {
            // Returns just the first requests after the pointer, because they show from which
            // record the listing starts.
            QStringList asked;
            if (windowed) {
                Reply(0x8E02, {0, 6});
                asked = TakeQueue();
                Words four;
                for (int k = 0; k < 4; ++k)
                    four += RecordWords(100 + k);
                Reply(0x8E00, WaveWindow(1, 0, 6, four));
                Reply(0x8E00, WaveWindow(5, 0, 6, four));
                TakeQueue();
            } else {
                // Below "3.01" the pointer at once queues a request pair for each record, so no
                // windows need to be played.
                Reply(0x801E, {6});
                asked = TakeQueue();
            }
            return asked;
        };
        for (const MeterMomentRow& row : MeterMomentRows([&](MeterMoment moment) {
                 // The callback is how the other meter announces itself, with serial "WXYZ", at
                 // the point where the moment calls for it.
                 ApplyMeterMoment(*form, *connection, moment, [&] { Reply(0xF000, identity("WXYZ", firmware)); });
                 // After the remaining moments the identification is the same as the first
                 // meter's, so the serial gives no hint of a change; still, the list must start
                 // anew unless the row is marked as kept.
                 if (moment != MeterMoment::DisconnectAndConnect && moment != MeterMoment::OtherIdentity)
                     Reply(0xF000, identity("ABCD", firmware));
             })) {
            SCOPED_TRACE(std::string(firmware) + ", " + row.name);
            MakePage(firmware);
            JoinConnection();
            Reply(0xF000, identity("ABCD", firmware));
            reopen();
            ASSERT_NE(page, nullptr);
            const QStringList first = list();
            ASSERT_FALSE(first.isEmpty());
            ASSERT_EQ(form->Meter.WaveformRecordCount, 6);
            row.apply();
            // Where the list is not kept, the count has to be back at unknown before the page is
            // even shown again.
            EXPECT_EQ(form->Meter.WaveformRecordCount, row.kept ? 6 : -1);
            reopen();
            ASSERT_NE(page, nullptr);
            const QStringList again = list();
            // Both listings get a pointer of 6. A kept count makes it old news, so nothing is
            // asked; a forgotten one repeats the very requests of the first listing.
            if (row.kept)
                EXPECT_TRUE(again.isEmpty()) << again.join(u' ').toStdString();
            else
                EXPECT_EQ(again, first) << "the next meter's records from its first";
            EXPECT_EQ(form->Meter.WaveformRecordCount, 6);
        }
    }
}

TEST_F(DornixVIWaveformPage, WindowedRetrievalReadsHeaderAndOneHundredTwentySegments)
{
    MakePage("3.21");
    form->Meter.CtRatio = 10.0;
    // Selects the divisor for 333 mV inputs, which the expected current below depends on.
    form->Meter.CurrentInput333 = true;
    Reply(0x8E02, {0, 2});
    TakeQueue();
    Reply(0x8E00, WaveWindow(1, 0, 2, RecordWords(1) + RecordWords(250)));
    Select(1);
    page->ButtonReadWave->click();
    // The click alone sends nothing; the next pointer reply queues the request for record 2,
    // segment 1.
    ASSERT_TRUE(TakeQueue().isEmpty());
    Reply(0x8E02, {0, 2});
    EXPECT_EQ(TakeQueue(), (QStringList{"01,10,8E,00,00,02,04,00,02,00,01", "01,03,8E,00,00,44"}));

    // The header, then 120 segments of 64 samples: groups of ten, voltages then currents.
    Words header = {2015, 3, 4, 5, 6, 7, 250, 0, 0, 0, 0, 1, 0, 0};
    // Segment 1 is the header, and its data replace the record's reason in the list: a sag on
    // phase A.
    Reply(0x8E00, WaveWindow(2, 1, 2, header));
    EXPECT_EQ(TakeQueue(), QStringList{QStringLiteral("01,03,8E,00,00,44")});
    EXPECT_EQ(page->ListViewWave->topLevelItem(1)->text(3), QStringLiteral("Trigger by Voltage Sag (A)"));
    for (int segment = 2; segment <= 121; ++segment) {
        form->PageQueue.clear();
        // 120 segments of 64 samples make 7680 = 12 x 640, so each run of a channel takes ten
        // segments. Segments 2 to 31 are the three voltages of the first half and get 3625;
        // everything later gets 14000.
        Reply(0x8E00, WaveWindow(2, segment, 2, Words(64, segment < 32 ? 3625 : 14000)));
        // Each segment but the last asks for the one after it by a plain read, without selecting
        // again.
        if (segment < 121) {
            EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,8E,00,00,44")});
        }
        // Segment 61 is the 60th of 120 sample segments, hence 50 percent.
        if (segment == 61) {
            EXPECT_EQ(page->ProgressBar1->value(), 50);
        }
    }
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_FALSE(form->WaveformReading);
    EXPECT_TRUE(page->ProgressBar1->isHidden());
    EXPECT_FALSE(page->ButtonStop->isEnabled());
    const QStringList values = page->ListViewWave->topLevelItem(1)->text(4).split(u';');
    ASSERT_EQ(values.size(), 12 * 640);
    // 3625 / 36.2511 to one decimal; 14000 x 10 / 14427.15 (333 mV from 3.21) to three.
    EXPECT_EQ(values[0], QStringLiteral("100"));
    EXPECT_EQ(values[3 * 640], QStringLiteral("9.704"));
    EXPECT_TRUE(page->ButtonSaveWave->isEnabled());
    EXPECT_FALSE(page->ZyAlarmTrend1->isHidden());
    EXPECT_EQ(page->LabelWaveCaption->text(), QStringLiteral("Waveform Graph  [2015-03-04 05:06:07.250 Trigger by Voltage Sag (A)]"));
    EXPECT_DOUBLE_EQ(page->ZyAlarmTrend1->TriggerTime,
                     TZyCustomTrend::ToTrendTime(QDateTime(QDate(2015, 3, 4), QTime(5, 6, 7, 250))));
    // Index 640 is the middle of the 1280 samples, the first one of the second half.
    EXPECT_EQ(page->ZyAlarmTrend1->TriggerIndex, 640);
}

TEST_F(DornixVIWaveformPage, Below301APointerBeyondTheListAsksOnlyForItsRows)
{
    MakePage("3.00");
    Reply(0x801E, {3});
    // Three records with a write and a read each.
    EXPECT_EQ(TakeQueue().size(), 6);
    // A pointer of 0xFFFF asks for the rows after record 3 up to the list's last row, 8.
    Reply(0x801E, {0xFFFF});
    // The label shows the pointer as reported, although the list ends at row 8.
    EXPECT_EQ(page->LabelWavePointer->text(), QStringLiteral("65535"));
    const QStringList queue = TakeQueue();
    // Records 4 to 8 are five pairs of requests. Without the limit, a pointer of 65535 would queue
    // more than a hundred thousand.
    ASSERT_EQ(queue.size(), 10);
    EXPECT_EQ(queue.first(), QStringLiteral("01,10,80,1F,00,01,02,00,04"));
    EXPECT_EQ(queue[8], QStringLiteral("01,10,80,1F,00,01,02,00,08"));
    // The rows beyond the list were not put off but dropped, so the same pointer asks for nothing
    // more.
    Reply(0x801E, {0xFFFF});
    EXPECT_TRUE(TakeQueue().isEmpty());
}

TEST_F(DornixVIWaveformPage, MilliampereCurrentsScaleByTheCT2TheMeterHolds)
{
    // 200 mA inputs: the CT2 word of the general settings block as read decides, whatever the
    // model's CT2 text says (typed or imported since), and whichever came first of the general block
    // and the current-input code (F1F0, its read answered only after the general block's).
    const struct {
        uint16_t ct2;
        // Differs from ct2 in each row, so a scale taken from the text would give another current.
        const char* modelText;
        const char* current;  // 14000 x CT1 10 / the divisor of the CT2
        // Repeats the same three cases with the two replies in the other order, which must not
        // change the result.
        bool codeAfterGeneral;
    } rows[] = {{100, "5", "15.107", false}, {80, "100", "18.882", false}, {5, "80", "7.562", false},
                {100, "5", "15.107", true},  {80, "100", "18.882", true},  {5, "80", "7.562", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.ct2) + (row.codeAfterGeneral ? ", the code after the general block" : ""));
        MakePage("3.21");
        if (!row.codeAfterGeneral)
            Reply(F::CurrentInputBlock, {200, 0});
        Words general(29, 0);
        general[7] = 1000;  // PT2 x 10
        general[8] = 10;    // CT1
        general[9] = row.ct2;
        Reply(0x1000, general);
        if (row.codeAfterGeneral)
            Reply(F::CurrentInputBlock, {200, 0});
        ASSERT_EQ(form->Meter.CT2Word, row.ct2);
        ASSERT_EQ(form->Format().CtRatio, 10.0) << "CT1 over a CT2 that counts as 1";
        // Set after the block was read, as if the user had typed or imported it since.
        form->Settings.SetText(QStringLiteral("CT2"), QLatin1String(row.modelText));
        // The first pointer reply lists the single record; the one after the click starts its
        // retrieval.
        Reply(0x8E02, {0, 1});
        TakeQueue();
        Reply(0x8E00, WaveWindow(1, 0, 1, RecordWords(1)));
        Select(0);
        page->ButtonReadWave->click();
        Reply(0x8E02, {0, 1});
        TakeQueue();
        Reply(0x8E00, WaveWindow(1, 1, 1, {2015, 3, 4, 5, 6, 7, 250, 0, 0, 0, 0, 1, 0, 0}));
        // The voltages get 14000 as well, but the check below looks just at the first current, at
        // index 3 x 640.
        for (int segment = 2; segment <= 121; ++segment)
            Reply(0x8E00, WaveWindow(1, segment, 1, Words(64, 14000)));
        TakeQueue();
        ASSERT_FALSE(form->WaveformReading);
        const QStringList values = page->ListViewWave->topLevelItem(0)->text(4).split(u';');
        ASSERT_EQ(values.size(), 12 * 640);
        EXPECT_EQ(values[3 * 640], QLatin1String(row.current));
    }
}

TEST_F(DornixVIWaveformPage, WindowedRetrievalStops)
{
    // By the Stop button, or by a window whose state is not ready.
    for (const bool stopButton : {true, false}) {
        SCOPED_TRACE(stopButton);
        MakePage("3.50");
        // Set directly to save playing the listing; a row is valid as soon as its number is within
        // the count.
        form->Meter.WaveformRecordCount = 8;
        Select(0);
        page->ButtonReadWave->click();
        Reply(0x8E02, {0, 8});
        TakeQueue();
        if (stopButton)
            page->ButtonStop->click();
        // With the button the window is ready, and without it the state is 0x0001, so each run has
        // one single reason to stop.
        Reply(0x8E00, WaveWindow(1, 1, 8, {}, stopButton ? 0x000B : 0x0001));
        EXPECT_TRUE(form->PageQueue.isEmpty());
        EXPECT_FALSE(form->WaveformReading);
        EXPECT_FALSE(page->ButtonStop->isEnabled());
    }

    // A window of another segment is asked for again.
    MakePage("3.50");
    form->Meter.WaveformRecordCount = 8;
    Select(0);
    page->ButtonReadWave->click();
    Reply(0x8E02, {0, 8});
    TakeQueue();
    // Segment 5 arrives where the header, segment 1, was asked for: the window is selected and
    // read again from segment 1.
    Reply(0x8E00, WaveWindow(1, 5, 8, {}));
    EXPECT_EQ(TakeQueue(), (QStringList{"01,10,8E,00,00,02,04,00,01,00,01", "01,03,8E,00,00,44"}));

    // A row beyond the list stops at once.
    form->WaveformReadIndex = 20;
    // Index 20 belongs to record 21, so the window matches the read under way and the missing row
    // is what ends it.
    Reply(0x8E00, WaveWindow(21, 1, 8, {}));
    EXPECT_FALSE(form->WaveformReading);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixVIWaveformPage, CaptureAndClearCommands)
{
    MakePage("3.50");
    prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to capture waveforms now?"));
    page->ButtonRecCurWave->click();
    prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to clear all of the waveform record?"));
    page->ButtonClearLog->click();
    // Each confirmed command queues one write, in the order of the clicks; capturing and clearing
    // use different registers and values.
    EXPECT_EQ(TakeQueue(), (QStringList{"01,10,80,00,00,01,02,00,AA", "01,10,80,0E,00,01,02,00,55"}));
    form->Meter.WaveformRecordCount = 4;
    // The acknowledgement of the clearing puts the count back to unknown, so Retrieve refuses the
    // selected row until the next pointer arrives.
    form->F10Response(0x800E, 1);
    EXPECT_EQ(form->Meter.WaveformRecordCount, -1);
    prompt.answer(Answer::Ok, QStringLiteral("Please select a valid record."));
    page->ButtonReadWave->click();
}

}  // namespace
