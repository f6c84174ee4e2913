/*
 * Checks the waveform page of a Dornix-Z window: showing five capture slots, fetching a record's
 * samples, drawing and saving them, and ordering a new capture. The tests play the meter by hand:
 * a click puts request texts in form->PageQueue, the test answers through Reply, and the replies
 * fill the list row, the graph and the buttons. Header, ServeSamples and SampleWord share one
 * register layout, so changing one of them means changing the others and the expected numbers.
 */
#include "DornixZPageFixture.h"

#include "foundation/WorkbookFile.h"
#include "device/ZyTrend.h"
#include "series/dornix_z/frmQZ_Wave.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Answer = UserPrompt::Answer;

// Samples per channel. Index 80 is the trigger, so the saved file numbers the samples from -80 to
// 79.
constexpr int kSamples = 160;

// Sample n of channel c of the served record: voltages c*1000 + n - 80, currents the same * 10.
qint16 SampleWord(int channel, int n) { return qint16((channel % 2 ? 10 : 1) * (channel * 100 + n - 80)); }

class DornixZWaveformTest : public ZPageFixture {
protected:
    TFrameQZ_Wave* ShowWavePage()
    {
        auto* page = Show<TFrameQZ_Wave>(39);
        EXPECT_NE(page, nullptr);
        return page;
    }
    // The header of record k: 2026-03-04 05:06:07, 250 ms, captured by hand.
    void Header(int k)
    {
        // Records lie 970 registers apart: 10 header words, then 6 channels of 160 samples. Record
        // 2 thus starts at 0x1680 + 1940 = 0x1E14.
        const uint16_t starts[] = {0x1680, 0x1A4A, 0x1E14, 0x21DE, 0x25A8};
        Reply(starts[k], {2026, 3, 4, 5, 6, 7, 250, 0, 0, 1});
    }
    // Answers the queued sample reads as the meter's record k.
    void ServeSamples(int k)
    {
        // Each request leaves the queue before its reply is given, so the loop ends once the queue
        // is drained.
        while (!form->PageQueue.isEmpty()) {
            const quint16 start = ZStartOf(form->PageQueue.takeFirst());
            QList<uint16_t> words;
            for (int i = 0; i < 80; ++i) {
                // Offset of this word from the end of the record's header. Channels follow one
                // another whole: offset 400 is channel 2, sample 80, and one read of 80 carries
                // half a channel.
                const int at = start - (0x168A + 970 * k) + i;
                words << uint16_t(SampleWord(at / kSamples, at % kSamples));
            }
            Reply(start, words);
        }
    }
    void Select(TFrameQZ_Wave* page, int row) { page->List->setCurrentItem(page->List->topLevelItem(row)); }
    // Column 4 holds a record's samples as one text joined by semicolons, and is empty while the
    // row has none.
    static QString Data(TFrameQZ_Wave* page, int row) { return page->List->topLevelItem(row)->text(4); }

    static QStringList Lines(const QString& path) { return ZFileLines(path); }

    QTemporaryDir dir;
};

TEST_F(DornixZWaveformTest, ARecordIsReadInTwelveBlocksOfEighty)
{
    // The last block starts 11 x 80 = 880 registers after the first, so record 0 runs from 0x168A
    // to a last read at 0x19FA. The closing 00,50 is the count, 80.
    const struct {
        int record;
        const char* first;
        const char* last;
    } cases[] = {
        {0, "00,03,16,8A,00,50", "00,03,19,FA,00,50"},
        {2, "00,03,1E,1E,00,50", "00,03,21,8E,00,50"},
        {4, "00,03,25,B2,00,50", "00,03,29,22,00,50"},
    };
    for (const auto& c : cases) {
        const QStringList reads = TFrameQZ_Wave::WaveSampleRequests(c.record);
        EXPECT_EQ(reads.size(), 12);
        EXPECT_EQ(reads.first(), QString::fromLatin1(c.first));
        EXPECT_EQ(reads.last(), QString::fromLatin1(c.last));
    }
    // Samples are signed, scaled by the ratios and rounded half to even.
    EXPECT_DOUBLE_EQ(TFrameQZ_Wave::WaveSampleValue(*form, 0, -1000), -357.1);
    // Odd channels are currents, rounded to three decimals; even ones are voltages, rounded to
    // one.
    EXPECT_DOUBLE_EQ(TFrameQZ_Wave::WaveSampleValue(*form, 1, 1000), 4.343);
    // The record has channels 0 to 5 only; a channel past them gives zero.
    EXPECT_DOUBLE_EQ(TFrameQZ_Wave::WaveSampleValue(*form, 6, 1000), 0.0);
    form->PTRatio = 100;
    EXPECT_DOUBLE_EQ(TFrameQZ_Wave::WaveSampleValue(*form, 2, 7), 250.0);  // 249.97
}

TEST_F(DornixZWaveformTest, TheSelectedRowsSamplesAreRetrievedDrawnAndSaved)
{
    TFrameQZ_Wave* page = ShowWavePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->SelectedRow(), page->List->topLevelItem(0));
    Header(2);
    Select(page, 2);
    // Row 2 has a header but no samples yet, so there is nothing to save.
    EXPECT_FALSE(page->ButtonSaveWave->isEnabled());
    EXPECT_TRUE(page->ButtonReadWave->isEnabled());

    page->ButtonReadWave->click();
    EXPECT_EQ(form->PageQueue, TFrameQZ_Wave::WaveSampleRequests(2));
    // Counts the blocks still to come; Retrieve stays disabled until it is back at zero.
    EXPECT_EQ(form->WaveRetrievalCount, 12);
    EXPECT_FALSE(page->ButtonReadWave->isEnabled());
    ServeSamples(2);
    EXPECT_EQ(form->WaveRetrievalCount, 0);
    EXPECT_TRUE(page->ButtonReadWave->isEnabled());
    const QStringList tokens = Data(page, 2).split(u';');
    // The tokens keep the register order, voltage and current of each phase in turn, so current A
    // begins at token 160.
    ASSERT_EQ(tokens.size(), 6 * kSamples);
    EXPECT_EQ(tokens[0], QStringLiteral("-28.6"));      // -80 x 0.3571
    EXPECT_EQ(tokens[kSamples + 80], QStringLiteral("4.343"));  // current A at the trigger: 1000

    EXPECT_TRUE(page->ButtonSaveWave->isEnabled());
    EXPECT_FALSE(page->ZyAlarmTrend1->isHidden());
    EXPECT_EQ(page->LabelWaveCaption->text(),
              QStringLiteral("Waveform Graph  [2026-03-04 05:06:07.250 Manual trigger]"));
    const TZyAlarmTrend* trend = page->ZyAlarmTrend1;
    EXPECT_DOUBLE_EQ(trend->ChannelValues[TZyCustomTrend::VA][80], 0.0);
    EXPECT_DOUBLE_EQ(trend->ChannelValues[TZyCustomTrend::VB][80], 71.4);  // 200 x 0.3571
    EXPECT_DOUBLE_EQ(trend->ChannelValues[TZyCustomTrend::IC][0], 18.241);  // 4200 x 0.004343
    EXPECT_EQ(trend->TriggerIndex, 80);
    EXPECT_NEAR(trend->TriggerTime,
                TZyCustomTrend::ToTrendTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 250))), 1e-9);
    EXPECT_EQ(trend->Description, QStringLiteral("3"));

    const QString text = dir.filePath("wave.txt");
    prompt.answerSaveFile(text);
    page->ButtonSaveWave->click();
    const QStringList lines = Lines(text);
    // Six heading lines come before the samples, one line per sample.
    ASSERT_EQ(lines.size(), 6 + kSamples);
    EXPECT_EQ(lines.mid(0, 6),
              (QStringList{"Data from Norvexa V2.x", "'" + QString(72, u'-'),
                           "Time of capturing waveform: 2026-03-04 05:06:07.250",
                           "Reason of capturing waveform: Manual trigger", "'" + QString(72, u'-'),
                           "No.\tVolts A\tVolts B\tVolts C\tI A\tI B\tI C"}));
    // The file puts the three voltages before the three currents, unlike the registers. Volts B is
    // channel 2: (200 - 80) x 0.3571 = 42.852, shown as 42.9.
    EXPECT_EQ(lines[6], QStringLiteral("-80\t-28.6\t42.9\t114.3\t0.869\t9.555\t18.241"));
    EXPECT_EQ(lines[6 + 80], QStringLiteral("0\t0\t71.4\t142.8\t4.343\t13.029\t21.715"));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("79\t")));

    // The name is given without a suffix; the chosen filter makes the file a workbook and adds
    // .xlsx.
    const QString book = dir.filePath("wave");
    prompt.answerSaveFile(book, QStringLiteral("Excel file (*.xlsx)"));
    page->ButtonSaveWave->click();
    WorkbookFile saved;
    ASSERT_NO_THROW(saved.open(book + ".xlsx"));
    // Cells count from 1, so the trigger sample is on row 87, with its number in column 1 and
    // current C in column 7.
    EXPECT_EQ(saved.sheet(1).cell(6 + 80 + 1, 1).toDouble(), 0.0);
    EXPECT_EQ(saved.sheet(1).cell(6 + 80 + 1, 7).toDouble(), 21.715);
}

TEST_F(DornixZWaveformTest, ARetrievalEndingWhileAnotherRowOrPageIsShownShowsNothing)
{
    TFrameQZ_Wave* page = ShowWavePage();
    Header(0);
    Header(1);
    Select(page, 1);
    page->ButtonReadWave->click();
    // The selection moves while the reads are still queued: the samples must land in row 1, but
    // row 0 must not show them.
    Select(page, 0);
    ServeSamples(1);
    EXPECT_FALSE(Data(page, 1).isEmpty());
    EXPECT_TRUE(page->ZyAlarmTrend1->isHidden());
    EXPECT_FALSE(page->ButtonSaveWave->isEnabled());
    Select(page, 1);
    // Coming back to the row draws the stored samples without another retrieval.
    EXPECT_FALSE(page->ZyAlarmTrend1->isHidden());
    EXPECT_TRUE(page->ButtonSaveWave->isEnabled());

    // A new capture in the slot clears the samples it held.
    Reply(0x1A4A, {2026, 3, 4, 5, 6, 8, 0, 0, 0, 1, 0});
    EXPECT_TRUE(Data(page, 1).isEmpty());

    page->ButtonReadWave->click();
    // Kept aside and put back after the page change, so that the replies arrive when the page that
    // asked for them is gone.
    const QStringList reads = form->PageQueue;
    Show(0);
    form->PageQueue = reads;
    ServeSamples(1);
    EXPECT_TRUE(form->WaveText.isEmpty());
    page = ShowWavePage();
    // Neither the abandoned retrieval nor the earlier samples may turn up in the page made anew.
    for (int row = 0; row < 5; ++row)
        EXPECT_TRUE(Data(page, row).isEmpty()) << row;

    // No row selected: Retrieve does nothing.
    page->List->clearSelection();
    page->ButtonReadWave->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixZWaveformTest, CaptureGoesThroughTheWriteGateAndTheQuestion)
{
    const QString question = QStringLiteral("Are you sure you want to capture waveforms now?");
    TFrameQZ_Wave* page = ShowWavePage();
    prompt.answer(Answer::No, question);
    page->ButtonRecCurWave->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    prompt.answer(Answer::Yes, question);
    page->ButtonRecCurWave->click();
    // Function 0x10 writes one register, two bytes, at 0x1026 with the value 1.
    EXPECT_EQ(form->PageQueue, QStringList{"00,10,10,26,00,01,02,00,01"});
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));

    // A network connection: a wrong password queues nothing and asks no question.
    Make(4, true);
    Reply(0x1000, ZGeneralBlock(42, 5, 0, 2300, 2300, 200));
    form->PageQueue.clear();
    page = ShowWavePage();
    // The Ok answers the message that follows the password. No Yes is prepared, because the
    // capture question must not come up.
    prompt.answerPassword(QStringLiteral("0041")).answer(Answer::Ok);
    page->ButtonRecCurWave->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());

    connection->Started = false;
    // The buttons follow the connection state only when the form is notified, so setting Started
    // alone is not enough.
    form->NotifyCommState();
    EXPECT_FALSE(page->ButtonRecCurWave->isEnabled());
    EXPECT_FALSE(page->ButtonReadWave->isEnabled());
}

} // namespace
