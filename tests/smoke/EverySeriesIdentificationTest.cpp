#include "foundation/DeviceTypes.h"
#include "device/frmDeviceLogic.h"
#include "device/tests/DeviceTestDoubles.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/smoke/SmokeDeviceTypes.h"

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
        std::unique_ptr<TFormDeviceLogic> meter(CreateDeviceForType(type.Index));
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

// Every device type's window, at its identity reply with a logging sample's read queued: the reads
// its series makes there to learn the meter (the general block and the others) go first, each
// once, and the sample's read after them; a sample's end in between leaves them.
TEST(DeviceLogicIdentity, EveryDeviceTypeLearnsItsMeterBeforeTheReadingsThatDependOnIt)
{
    FakeShell shell;
    ScriptedPrompt prompt;
    QSet<QString> seriesSeen;
    const QString sampleRead = TFormDeviceLogic::ReadRequest(0x7F00, 2);
    for (const smoke::TypeRow& row : smoke::Rows) {
        for (const char* firmware : row.firmwares) {
            if (!firmware)
                continue;
            SCOPED_TRACE(testing::Message() << row.series << " type " << row.type << " firmware " << firmware);
            seriesSeen.insert(QString::fromLatin1(row.series));
            const DeviceSeries* series = DeviceSeriesOf(row.type);
            ASSERT_NE(series, nullptr);
            std::unique_ptr<TFormDeviceLogic> meter(CreateDeviceForType(row.type));
            StopFirstShow(meter.get());
            meter->DeviceAddress = 3;
            const QString probe = meter->IdentificationProbe();
            const QStringList bytes = probe.split(u',');
            ASSERT_EQ(bytes.size(), 6);
            const auto word = [&bytes](int at) { return uint16_t(bytes[at].toInt(nullptr, 16) * 256 + bytes[at + 1].toInt(nullptr, 16)); };
            meter->PollingStarted();
            meter->LogQueue << sampleRead;
            QString request;
            ASSERT_TRUE(meter->TakeLogRequest(request));
            ASSERT_EQ(request.mid(2), probe.mid(2)) << "the probe goes first";
            meter->F03Response(word(2), row.Identity(word(4), firmware));
            meter->AfterResponse();
            const QStringList learn = meter->IdentityReads();
            ASSERT_FALSE(learn.isEmpty()) << "the identity reply queues what learns the meter";
            // A tick ends the sample and begins the next while they wait.
            meter->FinishLogSample();
            meter->LogQueue << sampleRead;
            QStringList sent;
            for (qsizetype i = 0; i <= learn.size(); ++i) {
                ASSERT_TRUE(meter->TakeLogRequest(request));
                sent << request;
                meter->AfterResponse();
            }
            // Each with the device's address (the Dornix-Z reads carry a placeholder of 00).
            QStringList expected;
            for (const QString& read : learn + QStringList{sampleRead})
                expected << QStringLiteral("03") + read.mid(2);
            EXPECT_EQ(sent, expected);
            meter->PollingStopped();
        }
    }
    EXPECT_EQ(seriesSeen.size(), 6);
    EXPECT_TRUE(prompt.records().isEmpty());
}

} // namespace
