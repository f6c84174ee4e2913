/*
 * Checks how the trend page plans, receives, draws and exports the meter's ring of 336 records,
 * without a wire: requests are read from the form's page queue and answered directly. A retrieval
 * starts with the pointer read; its reply queues the read of the newest record's time and the
 * record blocks. Serve plays the meter for this exchange, taking its words from RingWord, so an
 * expected value can be worked out from a record number. The form keeps the retrieved values in
 * TrendText, while the page shows them in its graph and writes them to the file chosen at the
 * prompt.
 */
#include "DornixZPageFixture.h"

#include "foundation/WorkbookFile.h"
#include "device/ZyTrend.h"
#include "series/dornix_z/frmQZ_Trend.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kRecords = 336;

// A ring whose record r holds frequency 5000 + r, voltages 2300 + 10r + phase, currents
// 5000 + r + phase (phase 0, 1, 2).
uint16_t RingWord(int record, int word)
{
    if (word == 0)
        return uint16_t(5000 + record);
    // After the frequency, voltage and current alternate: VA, IA, VB, IB, VC, IC. Word 4 is even
    // with phase 1, so it is IB, 5001 + record.
    const int phase = (word - 1) / 2;
    return word % 2 == 1 ? uint16_t(2300 + 10 * record + phase) : uint16_t(5000 + record + phase);
}

class DornixZTrendTest : public ZPageFixture {
protected:
    TFrameQZ_Trend* ShowTrendPage()
    {
        auto* page = Show<TFrameQZ_Trend>(40);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. A null page therefore still reaches the caller.
        EXPECT_NE(page, nullptr);
        return page;
    }

    // Answers the page's requests as a meter with the ring above, pointer and newest time given.
    void Serve(uint16_t pointer, const QList<uint16_t>& newest = {2026, 3, 4, 5, 0, 0})
    {
        // Each request leaves the queue before it is answered, because the reply to the pointer
        // read queues further reads. The loop serves those too, so one call after the click runs a
        // whole retrieval.
        while (!form->PageQueue.isEmpty()) {
            const QString request = form->PageQueue.takeFirst();
            const quint16 start = ZStartOf(request);
            const int count = request.mid(12, 2).toInt(nullptr, 16) << 8 | request.mid(15, 2).toInt(nullptr, 16);
            if (start == 0x107B) {
                Reply(start, {pointer});
            } else if (start == 0x2972) {
                Reply(start, newest);
            } else {
                QList<uint16_t> words;
                for (int i = 0; i < count; ++i) {
                    // Offset in words from the start of the ring: a request at 29EF gives 119,
                    // which is record 17, word 0.
                    const int at = start - 0x2978 + i;
                    words << RingWord(at / 7, at % 7);
                }
                Reply(start, words);
            }
        }
    }

    static QStringList Lines(const QString& path) { return ZFileLines(path); }

    QTemporaryDir dir;
};

TEST_F(DornixZTrendTest, ThePointerPlansTheRecordReadsOldestFirst)
{
    // A full request reads 119 words (hex 77), which is 17 whole records. For pointer 100, records
    // 100 to 335 take 14 reads and records 0 to 99 take 6; the last one starts at record 85 and
    // holds 15 records, 105 words (hex 69).
    const struct {
        int pointer;
        int reads;
        const char* first;
        const char* last;
    } cases[] = {
        {336, 20, "00,03,29,78,00,77", "00,03,32,4D,00,5B"},  // the meter's 0
        {1, 21, "00,03,29,7F,00,77", "00,03,29,78,00,07"},
        {17, 20, "00,03,29,EF,00,77", "00,03,29,78,00,77"},
        {100, 20, "00,03,2C,34,00,77", "00,03,2B,CB,00,69"},
        {400, 20, "00,03,29,78,00,77", "00,03,32,4D,00,5B"},  // beyond the ring: read from 0
    };
    for (const auto& c : cases) {
        const QStringList reads = TFrameQZ_Trend::TrendBlockRequests(c.pointer);
        EXPECT_EQ(reads.size(), c.reads) << c.pointer;
        EXPECT_EQ(reads.first(), QString::fromLatin1(c.first)) << c.pointer;
        EXPECT_EQ(reads.last(), QString::fromLatin1(c.last)) << c.pointer;
        // However the pointer splits the ring, the requests must add up to its 2352 words.
        int words = 0;
        for (const QString& read : reads)
            words += read.mid(12, 2).toInt(nullptr, 16) << 8 | read.mid(15, 2).toInt(nullptr, 16);
        EXPECT_EQ(words, kRecords * 7) << c.pointer;
    }
}

TEST_F(DornixZTrendTest, ARetrievalDrawsTheRingNewestLastWithItsInterval)
{
    Reply(0x1027, {15, 0});
    TFrameQZ_Trend* page = ShowTrendPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->ButtonReadTrend->isEnabled());
    EXPECT_FALSE(page->ButtonSaveTrend->isEnabled());
    EXPECT_TRUE(page->ZyTrend1->isHidden());

    page->ButtonReadTrend->click();
    EXPECT_EQ(form->PageQueue, QStringList{"00,03,10,7B,00,01"});
    EXPECT_FALSE(page->ButtonReadTrend->isEnabled());
    // The pointer read is answered by hand here, so it is taken off the queue, which then holds
    // just what the reply adds.
    form->PageQueue.clear();
    Reply(0x107B, {100});
    // The time read comes first, followed by the 20 record blocks. The retrieval counter covers
    // the blocks alone.
    EXPECT_EQ(form->PageQueue.size(), 21);
    EXPECT_EQ(form->PageQueue.first(), QStringLiteral("00,03,29,72,00,06"));
    EXPECT_EQ(form->TrendRetrievalCount, 20);
    Serve(100);
    EXPECT_EQ(form->TrendRetrievalCount, 0);

    // The text runs backwards, from the newest record's last word: record 99, word 6 is 5000 + 99
    // + 2 = 5101 thousandths, hence 5.101.
    EXPECT_EQ(form->TrendText.count(u';'), kRecords * 7 - 1);
    EXPECT_TRUE(form->TrendText.startsWith(QStringLiteral("5.101;")));  // record 99, word 6 first
    EXPECT_TRUE(page->ButtonSaveTrend->isEnabled());
    EXPECT_TRUE(page->ButtonReadTrend->isEnabled());
    EXPECT_FALSE(page->ZyTrend1->isHidden());
    EXPECT_EQ(page->LabelTrendCaption->text(), QStringLiteral("Trending Graph  [Logging data interval is 15 minutes]"));

    const TZyTrend* trend = page->ZyTrend1;
    // Slot 335 is the newest record (99), slot 0 the oldest (100).
    EXPECT_DOUBLE_EQ(trend->ChannelValues[TZyCustomTrend::VA][335], 329.0);
    EXPECT_DOUBLE_EQ(trend->ChannelValues[TZyCustomTrend::VC][335], 329.2);
    EXPECT_DOUBLE_EQ(trend->ChannelValues[TZyCustomTrend::IB][335], 5.1);
    EXPECT_DOUBLE_EQ(trend->ChannelValues[TZyCustomTrend::VA][0], 330.0);
    EXPECT_DOUBLE_EQ(trend->ChannelValues[TZyCustomTrend::IA][0], 5.1);
    const QDateTime newest(QDate(2026, 3, 4), QTime(5, 0));
    EXPECT_DOUBLE_EQ(trend->NewestTime, TZyCustomTrend::ToTrendTime(newest));
    EXPECT_NEAR(trend->TimeStamps[334], TZyCustomTrend::ToTrendTime(newest.addSecs(-15 * 60)), 1e-9);
    EXPECT_NEAR(trend->TimeStamps[0], TZyCustomTrend::ToTrendTime(newest.addSecs(-335 * 15 * 60)), 1e-9);
    // The span is in days: 336 records have 335 gaps of 15 minutes, and a day has 1440 minutes.
    EXPECT_NEAR(trend->Span, 335 * 15 / 1440.0, 1e-12);
}

TEST_F(DornixZTrendTest, TheExportsNumberTheRecordsFromTheOldest)
{
    Reply(0x1027, {15, 0});
    TFrameQZ_Trend* page = ShowTrendPage();
    page->ButtonReadTrend->click();
    // Pointer 336 makes record 0 the oldest and 335 the newest, so the numbers in the export equal
    // the record numbers.
    Serve(336, {2026, 3, 4, 5, 6, 7});

    const QString text = dir.filePath("trend.TXT");
    prompt.answerSaveFile(text);
    page->ButtonSaveTrend->click();
    QStringList lines = Lines(text);
    ASSERT_EQ(lines.size(), 6 + kRecords);
    EXPECT_EQ(lines.mid(0, 6),
              (QStringList{"Data from Norvexa V2.x", "'" + QString(72, u'-'),
                           "Time of the newest trending record: 2026-03-04 05:06:07",
                           "Logging data interval is 15 minutes", "'" + QString(72, u'-'),
                           "No.\tFreq\tVolts A\tVolts B\tVolts C\tI A\tI B\tI C"}));
    EXPECT_EQ(lines[6], QStringLiteral("0\t50\t230\t230.1\t230.2\t5\t5.001\t5.002"));
    EXPECT_EQ(lines.last(), QStringLiteral("335\t53.35\t565\t565.1\t565.2\t5.335\t5.336\t5.337"));
    EXPECT_EQ(prompt.records().last().defaultSuffix, QStringLiteral("xlsx"));

    // No extension: the filter chosen gives it.
    const QString csv = dir.filePath("trend");
    prompt.answerSaveFile(csv, QStringLiteral("CSV file (*.csv)"));
    page->ButtonSaveTrend->click();
    lines = Lines(csv + ".csv");
    ASSERT_EQ(lines.size(), 6 + kRecords);
    EXPECT_EQ(lines[7], QStringLiteral("1,50.01,231,231.1,231.2,5.001,5.002,5.003"));

    const QString book = dir.filePath("trend.xlsx");
    prompt.answerSaveFile(book);
    page->ButtonSaveTrend->click();
    WorkbookFile saved;
    ASSERT_NO_THROW(saved.open(book));
    WorkbookSheet& sheet = saved.sheet(1);
    EXPECT_EQ(sheet.cell(4, 1).toString(), QStringLiteral("Logging data interval is 15 minutes"));
    EXPECT_EQ(sheet.cell(6, 8).toString(), QStringLiteral("I C"));
    // Cells count from 1 and six heading rows come first, so record 0 is in row 7. Column 3 is
    // Volts A: 2300 + 3350 = 5650 tenths for record 335.
    EXPECT_EQ(sheet.cell(7 + 335, 1).toDouble(), 335.0);
    EXPECT_EQ(sheet.cell(7 + 335, 3).toDouble(), 565.0);
    EXPECT_EQ(prompt.openedUrls().size(), 1);  // left open for the user
}

TEST_F(DornixZTrendTest, ExportedValuesCarryNoGroupSeparators)
{
    // A PT ratio of 100 makes the voltages thousands of volts.
    const struct {
        QLocale locale;
        const char* separator;
        const char* lastLine;
    } rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), ",", "335,53.35,56500,56510,56520,5.335,5.336,5.337"},
        {QLocale(QLocale::German, QLocale::Germany), "\t", "335\t53,35\t56500\t56510\t56520\t5,335\t5,336\t5,337"},
    };
    // Grouped as 56,500, a voltage would split into two columns of the comma-separated file. The
    // German row uses the tab-separated file, since its decimals are written with a comma.
    for (const auto& row : rows) {
        PinnedLocale pinned(row.locale);
        form->PTRatio = 100;
        TFrameQZ_Trend* page = ShowTrendPage();
        page->ButtonReadTrend->click();
        Serve(336, {2026, 3, 4, 5, 6, 7});
        const QString file = dir.filePath(*row.separator == ',' ? "big.csv" : "big.txt");
        prompt.answerSaveFile(file);
        page->ButtonSaveTrend->click();
        const QStringList lines = Lines(file);
        ASSERT_EQ(lines.size(), 6 + kRecords);
        EXPECT_EQ(lines.last(), QLatin1String(row.lastLine));
        // Every value still reads back for the graph.
        EXPECT_DOUBLE_EQ(page->ZyTrend1->ChannelValues[TZyCustomTrend::VA][kRecords - 1], 56500.0);
    }
}

TEST_F(DornixZTrendTest, ARetrievalEndingOnAnotherPageLeavesNoData)
{
    TFrameQZ_Trend* page = ShowTrendPage();
    page->ButtonReadTrend->click();
    Reply(0x107B, {0});
    // The reads are kept and put back after the page change, so that their replies arrive while
    // another page is shown, whatever the change does to the queue.
    const QStringList reads = form->PageQueue;
    Show(0);
    form->PageQueue = reads;
    Serve(0);
    EXPECT_EQ(form->TrendRetrievalCount, 0);
    EXPECT_TRUE(form->TrendText.isEmpty());

    page = ShowTrendPage();
    EXPECT_FALSE(page->ButtonSaveTrend->isEnabled());
    EXPECT_TRUE(page->ZyTrend1->isHidden());

    // Not polling: no retrieval can start.
    connection->Started = false;
    // The page takes the new polling state from this notification and disables its read button.
    form->NotifyCommState();
    EXPECT_FALSE(page->ButtonReadTrend->isEnabled());
    // A record block nobody waits for (polling stopped meanwhile) is not taken.
    Reply(0x2978, QList<uint16_t>(7, 1));
    EXPECT_EQ(form->TrendRetrievalCount, 0);
    EXPECT_TRUE(form->TrendText.isEmpty());
}

} // namespace
