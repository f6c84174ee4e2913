#include "DornixVIPeerSupport.h"

#include "device/RetrievalGuard.h"
#include "device/ZyTrend.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmQMP_Waveform.h"
#include "tests/support/ModbusSlave.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

using Words = QList<uint16_t>;

// The window block of a Dornix VIP with two waveform records: record, segment, ready, newest
// record, then the segment's data. Segment 0 lists the records, segment 1 is the record's
// header, segment s of 2..121 holds 64 samples of s x 100.
std::vector<uint16_t> WaveWindow(int record, int segment)
{
    std::vector<uint16_t> w = {uint16_t(record), uint16_t(segment), 0x000B, 2};
    if (segment == 0) {
        for (int ms : {1, 250})
            w.insert(w.end(), {2015, 3, 4, 5, 6, 7, uint16_t(ms), 0, 0, 0, 0, 0, 0, 0, 0, 0});
    } else if (segment == 1) {
        w.insert(w.end(), {2015, 3, 4, 5, 6, 7, 250, 0, 0, 0, 0, 1, 0, 0});
    } else {
        w.insert(w.end(), 64, uint16_t(100 * segment));
    }
    w.resize(68);
    return w;
}

// What the meter does with the window: a write selects a record and segment, every read hands
// out that segment and moves on to the next. The read of refusedSegment is refused once.
struct WaveMeter {
    std::atomic<int> record{1};
    std::atomic<int> segment{0};
    std::atomic<int> refusedSegment{-1};
};

class DornixVIWaveformPeer : public DornixVIPeerFixture {
protected:
    void ServeMeter()
    {
        slave->setHoldingRegisters(0xF000, ::Words(ViIdentityBlock("CM", '1', "3.50")));
        slave->setHoldingRegisters(0x8E02, {0, 2});
        // The general block: PT 100.0 / 100.0 V and CT 5 / 5 A, by which the samples are scaled.
        QList<uint16_t> general(29, 0);
        general[1] = 1;
        general[6] = 1000;
        general[7] = 1000;
        general[8] = 5;
        general[9] = 5;
        slave->setHoldingRegisters(0x1000, ::Words(general));
        slave->setHoldingRegisters(0x8E00, WaveWindow(1, 0));
        ModbusSlave* peer = slave.get();
        std::shared_ptr<WaveMeter> state = meter;
        slave->setReplyFilter([peer, state](const QByteArray& request, const QByteArray&) -> std::optional<QByteArray> {
            const QByteArray pdu = request.mid(7);
            if (pdu.mid(1, 2) != QByteArray::fromHex("8E00"))
                return std::nullopt;
            if (uint8_t(pdu[0]) == 0x10) {
                state->record = (uint8_t(pdu[6]) << 8) | uint8_t(pdu[7]);
                state->segment = (uint8_t(pdu[8]) << 8) | uint8_t(pdu[9]);
            } else if (state->segment == state->refusedSegment) {
                state->refusedSegment = -1;
                // Exception 4 (device failure) in place of the window.
                return request.left(4) + QByteArray::fromHex("0003") + request.mid(6, 1) + QByteArray::fromHex("8304");
            } else {
                state->segment = state->segment + 1;
            }
            peer->setHoldingRegisters(0x8E00, WaveWindow(state->record, state->segment));
            return std::nullopt;
        });
    }

    TFrameQMP_Waveform* OpenWaveformLog()
    {
        auto* frame = static_cast<TFormDornixVI*>(form->UIFrame);
        if (!frame)
            return nullptr;
        frame->TimerOnShowTimer();
        QTreeWidgetItem* node =
            frame->TreeViewData->findItems(QStringLiteral("Waveform Log"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
        if (!node)
            return nullptr;
        frame->TreeViewData->setCurrentItem(node);
        return qobject_cast<TFrameQMP_Waveform*>(frame->CurrentPage.data());
    }

    // Record 2 retrieved with Retrieve until the read ends.
    bool Retrieve(TFrameQMP_Waveform* page)
    {
        if (!WaitFor([&] { return page->ButtonReadWave->isEnabled(); }))
            return false;
        page->ListViewWave->setCurrentItem(page->ListViewWave->topLevelItem(1));
        page->ButtonReadWave->click();
        return page->ButtonStop->isEnabled() && QTest::qWaitFor([&] { return !page->ButtonStop->isEnabled(); }, 10000);
    }

    std::shared_ptr<WaveMeter> meter = std::make_shared<WaveMeter>();
};

TEST_F(DornixVIWaveformPeer, ARetrievalEndedOnTheWayIsRetrievedAgainFromNothing)
{
    ServeMeter();
    AddForm(3, &TFormDeviceUI::Create<TFormDornixVI>, 4);
    ASSERT_TRUE(PollUntilFirmware("3.50"));
    TFrameQMP_Waveform* page = OpenWaveformLog();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFor([&] { return page->ListViewWave->topLevelItemCount() == 2; }));
    QTreeWidgetItem* row = page->ListViewWave->topLevelItem(1);

    // The meter refuses the read of segment 41: 39 of 120 sample pages are in, and the read ends.
    meter->refusedSegment = 41;
    prompt.answer(UserPrompt::Answer::Ok, RetrievalGuard::RefusedText(4));
    ASSERT_TRUE(Retrieve(page));
    ASSERT_TRUE(WaitFor([&] { return prompt.pendingAnswers() == 0; })) << "the refusal is told";
    EXPECT_TRUE(row->text(4).isEmpty()) << "no part of the record is kept";
    EXPECT_FALSE(page->ButtonSaveWave->isEnabled());
    EXPECT_TRUE(page->ZyAlarmTrend1->isHidden());
    EXPECT_EQ(page->LabelRetrieval->text(), QStringLiteral("Record 2: retrieval incomplete"));

    // Polls come and go: nothing takes the ended read up again. Then Retrieve reads it whole.
    slave->clearRequests();
    ASSERT_TRUE(WaitFor([&] { return slave->requests().size() >= 3; }));
    EXPECT_TRUE(row->text(4).isEmpty());
    ASSERT_TRUE(Retrieve(page));
    const QStringList values = row->text(4).split(u';');
    ASSERT_EQ(values.size(), 12 * 640) << "exactly one pass of the record";
    for (int b : {0, 1, 2, 6, 7, 8}) {
        SCOPED_TRACE(b);
        // Block b holds segments 2 + 10 b .. 11 + 10 b.
        const double first = std::round(100.0 * (2 + 10 * b) * form->Meter.PtRatio.value_or(0) / 36.2511 * 10) / 10;
        const double last = std::round(100.0 * (11 + 10 * b) * form->Meter.PtRatio.value_or(0) / 36.2511 * 10) / 10;
        EXPECT_DOUBLE_EQ(values[b * 640].toDouble(), first);
        EXPECT_DOUBLE_EQ(values[b * 640 + 639].toDouble(), last);
    }
    EXPECT_TRUE(page->ButtonSaveWave->isEnabled());
    EXPECT_FALSE(page->ZyAlarmTrend1->isHidden());
    EXPECT_TRUE(page->LabelRetrieval->text().isEmpty());

    // The second retrieval asked for record 2 from its header once, then only read on.
    int windowWrites = 0;
    for (const QByteArray& request : slave->requests())
        if (request.mid(7, 3) == QByteArray::fromHex("108E00")) {
            ++windowWrites;
            EXPECT_EQ(request.mid(7), QByteArray::fromHex("108E0000020400020001"));
        }
    EXPECT_EQ(windowWrites, 1);
}

// The page made anew each time it is shown starts from an empty list: the records the meter
// keeps are listed again, not taken for listed already.
TEST_F(DornixVIWaveformPeer, TheLogShownAgainListsItsRecordsAgain)
{
    ServeMeter();
    AddForm(3, &TFormDeviceUI::Create<TFormDornixVI>, 4);
    ASSERT_TRUE(PollUntilFirmware("3.50"));
    for (int shown = 1; shown <= 2; ++shown) {
        SCOPED_TRACE(shown);
        TFrameQMP_Waveform* page = OpenWaveformLog();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(WaitFor([&] {
            return page->ListViewWave->topLevelItemCount() == 2 && !page->ListViewWave->topLevelItem(0)->text(1).isEmpty()
                   && !page->ListViewWave->topLevelItem(1)->text(1).isEmpty();
        })) << "rows: " << page->ListViewWave->topLevelItemCount();
        // Another page in between.
        QTreeWidget* tree = form->UIFrame->TreeViewData;
        tree->setCurrentItem(tree->topLevelItem(0));
        ASSERT_NE(form->UIFrame->PageIndex, TFormDornixVIForm::PageWaveformLog);
    }
}

}  // namespace
