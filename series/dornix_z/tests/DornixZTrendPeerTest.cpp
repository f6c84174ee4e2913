/*
 * Runs the trend and waveform retrievals end to end, with the window polling a Modbus slave over
 * TCP instead of being handed replies. SetUp fills the slave's registers before polling starts,
 * then waits until the meter's settings have reached the form. Each test selects its page, presses
 * the read button and takes the enabled save button as the end of the retrieval. The expected
 * values follow from the register patterns.
 */
#include "DornixZTestSupport.h"

#include "device/ZyTrend.h"
#include "series/dornix_z/frmQZ_Trend.h"
#include "series/dornix_z/frmQZ_Wave.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/SeriesPeerFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWaitMs = 10000;
constexpr uint8_t kAddress = 3;

// A Dornix-SZ meter served by the libmodbus slave over TCP, whose trend ring and waveform
// records the pages of a "Dornix-SZ" window retrieve. Ratios 1: voltages in tenths, currents in
// thousandths as the meter sends them.
class DornixZRetrievalPeer : public SeriesPeerFixture<TFormDornixZForm, ZShell> {
protected:
    DornixZRetrievalPeer() : SeriesPeerFixture(kWaitMs) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartTcp({10, 300}));
        slave->setHoldingRegisters(0x0400, Words(ZIdentityBlock("BDZ1 101 102")));
        // PT1 and PT2 of 1000 tenths each, and CT1 5 over a 5 A secondary, give the ratios of 1
        // that the expected trend values rest on.
        slave->setHoldingRegisters(0x1000, Words(ZGeneralBlock(0, kAddress, 0, 1000, 1000, 5)));
        slave->setHoldingRegisters(0x1027, {30, 0});
        // With pointer 200 the oldest record is 200 and the newest 199, so time order wraps from
        // record 335 to record 0.
        slave->setHoldingRegisters(0x107B, {200});
        slave->setHoldingRegisters(0x2972, {2026, 3, 4, 12, 30, 0});
        // Record r: frequency 5000 + r, voltage A 2000 + r, the rest 0.
        std::vector<uint16_t> ring(336 * 7, 0);
        for (int r = 0; r < 336; ++r) {
            ring[7 * r] = uint16_t(5000 + r);
            ring[7 * r + 1] = uint16_t(2000 + r);
        }
        slave->setHoldingRegisters(0x2978, ring);
        // Waveform record 4: its header, then sample n of channel c = 100 c + n.
        slave->setHoldingRegisters(0x25A8, {2026, 3, 4, 12, 0, 1, 500, 0, 0, 1, 0, 0});
        std::vector<uint16_t> samples(960, 0);
        for (int i = 0; i < 960; ++i)
            samples[i] = uint16_t(100 * (i / 160) + i % 160);
        // Must follow the header, whose twelve words from 25A8 reach 25B3: the samples start at
        // 25B2 and replace its last two zeros.
        slave->setHoldingRegisters(0x25B2, samples);
        ASSERT_NO_FATAL_FAILURE(AddMadeForm(3, kAddress, QStringLiteral("Feeder")));
        form->UIFrame->TimerOnShowTimer();
        ASSERT_TRUE(connection->StartPolling());
        ASSERT_TRUE(WaitFor([&] { return form->CTSecondary == 5.0; }));
    }

    template <class T>
    T* Show(int pageId)
    {
        // Selecting the node is what changes the page. The cast gives null when the current page
        // is not a T, so callers check the result first.
        QTreeWidget* tree = form->UIFrame->TreeViewData;
        tree->setCurrentItem(TFormDeviceUI::FindNodeByPath(tree, TFormDornixZ::PagePath(pageId)));
        return qobject_cast<T*>(form->UIFrame->CurrentPage.data());
    }

    QTemporaryDir dir;
};

TEST_F(DornixZRetrievalPeer, TheTrendRingComesOverTheWireIntoItsFile)
{
    auto* page = Show<TFrameQZ_Trend>(40);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->TrendRecordInterval == 30; }, kWaitMs));
    ASSERT_TRUE(page->ButtonReadTrend->isEnabled());
    page->ButtonReadTrend->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->ButtonSaveTrend->isEnabled(); }, kWaitMs));
    EXPECT_EQ(form->TrendRetrievalCount, 0);
    EXPECT_EQ(form->TrendPointer, 200);
    EXPECT_EQ(page->LabelTrendCaption->text(), QStringLiteral("Trending Graph  [Logging data interval is 30 minutes]"));
    EXPECT_DOUBLE_EQ(page->ZyTrend1->ChannelValues[0][335], 219.9);  // record 199, the newest

    const QString path = dir.filePath("trend.csv");
    prompt.answerSaveFile(path);
    page->ButtonSaveTrend->click();
    const QStringList lines = ZFileLines(path);
    ASSERT_EQ(lines.size(), 342);
    EXPECT_EQ(lines[2], QStringLiteral("Time of the newest trending record: 2026-03-04 12:30:00"));
    EXPECT_EQ(lines[6], QStringLiteral("0,52,220,0,0,0,0,0"));        // record 200, the oldest
    EXPECT_EQ(lines[6 + 136], QStringLiteral("136,50,200,0,0,0,0,0"));  // record 0
    EXPECT_EQ(lines.last(), QStringLiteral("335,51.99,219.9,0,0,0,0,0"));
}

TEST_F(DornixZRetrievalPeer, AWaveformRecordComesOverTheWireIntoItsRow)
{
    auto* page = Show<TFrameQZ_Wave>(39);
    ASSERT_NE(page, nullptr);
    QTreeWidgetItem* row = page->List->topLevelItem(4);
    // 500 is the header's seventh word, the milliseconds, so the header has arrived once the row
    // shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->text(2) == QStringLiteral("500"); }, kWaitMs));
    page->List->setCurrentItem(row);
    page->ButtonReadWave->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->ButtonSaveWave->isEnabled(); }, kWaitMs));
    const QStringList tokens = row->text(4).split(u';');
    // Six channels of 160 samples, one channel after the other: token 160 + 100 is sample 100 of
    // channel 1, sent as 200.
    ASSERT_EQ(tokens.size(), 960);
    EXPECT_EQ(tokens[1], QStringLiteral("0.4"));        // 1 x 0.3571
    EXPECT_EQ(tokens[160 + 100], QStringLiteral("0.869"));  // 200 x 0.004343
    EXPECT_EQ(page->LabelWaveCaption->text(), QStringLiteral("Waveform Graph  [2026-03-04 12:00:01.500 Manual trigger]"));
}

} // namespace
