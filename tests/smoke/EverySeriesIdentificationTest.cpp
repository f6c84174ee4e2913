#include "foundation/DeviceTypes.h"
#include "device/frmDeviceLogic.h"
#include "device/tests/DeviceTestDoubles.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every device type's window, on a meter that never answers: from the start of polling, through
// its retries and its rest, what goes out is its identification probe and nothing else, whatever
// waits in its queues (the page's reads, a logging read, the cyclic poll), and the logging read
// counts as lost.
TEST(DeviceLogicIdentity, EveryDeviceTypeSendsAMeterNeverIdentifiedOnlyItsProbe)
{
    FakeShell shell;
    ScriptedPrompt prompt;
    QSet<int> seriesSeen;
    for (const DeviceTypeRow& type : DeviceTypeTable()) {
        seriesSeen.insert(type.SeriesBase);
        SCOPED_TRACE(type.Text.toStdString());
        const DeviceSeries* series = DeviceSeriesOf(type.Index);
        ASSERT_NE(series, nullptr);
        std::unique_ptr<TFormDeviceLogic> meter(series->CreateDevice(type.ModelIndex));
        StopFirstShow(meter.get());
        meter->DeviceAddress = 3;
        const QString probe = meter->IdentificationProbe();
        ASSERT_FALSE(probe.isEmpty());
        const QString sentProbe = QStringLiteral("03") + probe.mid(2);
        meter->LogQueue << TFormDeviceLogic::ReadRequest(0x0100, 2);
        meter->PageQueue << TFormDeviceLogic::ReadRequest(0x0300, 1);
        meter->PollingStarted();
        QStringList sent;
        for (int round = 0; round < 40; ++round) {
            QString request;
            if (!meter->TakeLogRequest(request))
                meter->TakePollRequest(request);
            if (!request.isEmpty()) {
                sent << request;
                meter->ResponseFailed(true);
            }
            meter->AfterResponse();
            if (round == 20)
                meter->ProbeWithoutRest();
        }
        ASSERT_GE(sent.size(), 5) << "the probe, its retries and one at rest";
        for (const QString& request : std::as_const(sent))
            EXPECT_EQ(request.compare(sentProbe, Qt::CaseInsensitive), 0) << request.toStdString();
        EXPECT_TRUE(meter->Resting());
        EXPECT_GE(meter->LostCount, 1) << "the logging read is lost, not sent";
        meter->PollingStopped();
    }
    EXPECT_EQ(seriesSeen.size(), 6);
    EXPECT_TRUE(prompt.records().isEmpty());
}

} // namespace
