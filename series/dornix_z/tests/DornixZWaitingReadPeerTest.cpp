#include "DornixZTestSupport.h"

#include "device/SeriesRequests.h"
#include "series/dornix_z/frmQZ_Trend.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/SeriesPeerFixture.h"
#include "tests/support/kit/WaitingCommandMoments.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t kAddressA = 3;
constexpr uint8_t kAddressB = 5;
constexpr uint16_t kGeneral = 0x1000;
constexpr int kGeneralCount = 19;
constexpr int kTimeoutMs = 150;

// Two Dornix-SZ meters whose identities (and so CT secondaries), ratios and trend intervals differ.
struct ZMeter {
    QByteArray identity;
    std::vector<uint16_t> general;
    uint16_t trendInterval;
};
const ZMeter kMeterA{"BDZ1 101 102", Words(ZGeneralBlock(0, kAddressA, 0, 1000, 1000, 5)), 30};
const ZMeter kMeterB{"BDZ2 103 104", Words(ZGeneralBlock(0, kAddressB, 0, 4000, 1000, 50)), 60};

// A "Dornix-SZ" window on its trend page over a network connection or a serial line, meter A
// holding its general block (the ratios) back.
class DornixZWaitingReadPeer : public SeriesPeerFixture<TFormDornixZForm, ZShell>,
                               public ::testing::WithParamInterface<TransportAndMoment> {
protected:
    DornixZWaitingReadPeer() : SeriesPeerFixture(10000) {}

    bool Network() const { return std::get<0>(GetParam()) == ModbusSlave::Transport::Tcp; }
    WaitingMoment Moment() const { return std::get<1>(GetParam()); }

    void Serve(const ZMeter& meter)
    {
        slave->setHoldingRegisters(0x0400, Words(ZIdentityBlock(meter.identity)));
        slave->setHoldingRegisters(kGeneral, meter.general);
        slave->setHoldingRegisters(0x1027, {meter.trendInterval, 0});
    }

    bool Reports(const ZMeter& meter) const
    {
        const auto general = form->ReportedWords(kGeneral, kGeneralCount);
        return form->ReportedWords(0x0400, 10) == ZIdentityBlock(meter.identity) && general
               && std::vector<uint16_t>(general->begin(), general->end()) == meter.general
               && form->TrendRecordInterval == meter.trendInterval;
    }

    void StartOnMeterA()
    {
        if (Network())
            ASSERT_NO_FATAL_FAILURE(StartTcp({20, kTimeoutMs}));
        else
            ASSERT_NO_FATAL_FAILURE(StartSerial(13, {20, kTimeoutMs}));
        Serve(kMeterA);
        slave->setBlockFault(kAddressA, kGeneral, kGeneralCount, ModbusSlave::BlockFault::Ignore);
        ASSERT_NO_FATAL_FAILURE(AddMadeForm(3, kAddressA, QStringLiteral("Feeder")));
        form->AddressChangePauseMs = 0;
        form->UIFrame->TimerOnShowTimer();
        ASSERT_TRUE(connection->StartPolling());
        ASSERT_TRUE(WaitFor([&] { return form->CTSecondary == 5.0; }));
        QTreeWidget* tree = form->UIFrame->TreeViewData;
        tree->setCurrentItem(TFormDeviceUI::FindNodeByPath(tree, TFormDornixZ::PagePath(40)));
        page = qobject_cast<TFrameQZ_Trend*>(form->UIFrame->CurrentPage.data());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(WaitFor([&] { return form->TrendRecordInterval == kMeterA.trendInterval; }));
    }

    void EndRun()
    {
        StopPolling();
        page = nullptr;
        form.reset();
        connection.reset();
        route.reset();
        slave.reset();
    }

    TFrameQZ_Trend* page = nullptr;
};

// Read Trend given before meter A reported its ratios waits for its general block: the read is
// queued and the user told so. At each moment that read goes nowhere: the meter behind the window
// takes as many reads of the block as the same window and meter take without the command
// waiting (those that learn it), and nothing of the trend; the user is told nothing more; the
// page's read reaches that meter and shows its interval.
TEST_P(DornixZWaitingReadPeer, TheTrendReadsWaitingReadGoesNowhereAfterTheMoment)
{
    const ZMeter& after = Moment() == WaitingMoment::Reconnect ? kMeterA : kMeterB;
    LineAfterMoment lines[2];
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "the trend read waiting" : "nothing waiting");
        ASSERT_NO_FATAL_FAILURE(StartOnMeterA());
        ASSERT_FALSE(form->ReportedWords(kGeneral, kGeneralCount));
        if (waiting) {
            prompt.answer(UserPrompt::Answer::Ok,
                          TFormDeviceLogic::NotReportedText(TFormDornixZForm::RatiosWaitedFor(), true));
            ASSERT_TRUE(page->ButtonReadTrend->isEnabled());
            page->ButtonReadTrend->click();
            ASSERT_EQ(prompt.pendingAnswers(), 0);
            ASSERT_EQ(form->CommandReads(), QStringList{ReadRequestText(kGeneral, kGeneralCount)});
        }
        const WaitingCommandLine line{*slave, *connection, *form, prompt, Network(), kAddressA,
                                      {[&] { Serve(kMeterB); }, kAddressB},
                                      kGeneral, kGeneralCount, kTimeoutMs, waitMs};
        ASSERT_NO_FATAL_FAILURE(line.Run(Moment(), [&] { return Reports(after); }, lines[waiting]));
        // The trend's pointer is read only once Read Trend went.
        EXPECT_EQ(lines[waiting].all.filter(QStringLiteral(":03:107bx1")).size(), 0)
            << lines[waiting].all.join(u' ').toStdString();
        EndRun();
    }
    ExpectNoWaitingReadSent(lines);
}

INSTANTIATE_TEST_SUITE_P(Moments, DornixZWaitingReadPeer, TransportsAndMoments(), TransportAndMomentName);

}  // namespace
