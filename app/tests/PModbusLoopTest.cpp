#include "StubSeries.h"

#include "comm/ModbusFrame.h"
#include "comm/SerialLine.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "comm/tests/FakeSerialLine.h"
#include "device/SeriesLogic.h"
#include "device/frmPModbus.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/QueueingListener.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SeriesPeerFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr int kCom = 9;
constexpr int kWaitMs = 5000;

QByteArray withCrc(QByteArray bytes)
{
    const quint16 crc = Crc16(bytes);
    bytes.append(char(crc & 0xFF));
    bytes.append(char(crc >> 8));
    return bytes;
}

// A connection polling stub devices against the libmodbus slave, with a fast scan.
class QueryLoop : public PeerConnectionFixture {
protected:
    ~QueryLoop() override
    {
        StopPolling();
        devices.clear();
        connection.reset();
    }

    void start(ModbusSlave::Transport transport, int queryTimeout = 300)
    {
        if (transport == ModbusSlave::Transport::Tcp)
            StartTcp({20, queryTimeout});
        else
            StartSerial(kCom, {20, queryTimeout});
    }

    StubLogic* add(const QString& name, uint8_t address, QStringList poll = {})
    {
        auto device = std::make_unique<StubLogic>(name, address);
        device->poll = std::move(poll);
        connection->AddDevice(device.get());
        devices.push_back(std::move(device));
        return devices.back().get();
    }

    bool waitForRequests(int count)
    {
        return WaitFor([&] { return slave->requests().size() >= count; });
    }

    // The first count requests the slave received as "address:start" (start in hex).
    QStringList requestLog(int count) const
    {
        QStringList log;
        const auto requests = slave->requests();
        for (int i = 0; i < count && i < requests.size(); ++i) {
            const QByteArray& r = requests[i];
            const int at = slave->transport() == ModbusSlave::Transport::Tcp ? 6 : 0;
            log.append(QStringLiteral("%1:%2")
                           .arg(uint8_t(r[at]))
                           .arg((uint8_t(r[at + 2]) << 8) | uint8_t(r[at + 3]), 4, 16, QLatin1Char('0')));
        }
        return log;
    }

    FakeMainWindow shell;
    std::vector<std::unique_ptr<StubLogic>> devices;
};

// The silence and rest cases run on both kinds of connection with a short query timeout.
class QueryLoopOnBoth : public QueryLoop, public ::testing::WithParamInterface<ModbusSlave::Transport> {
protected:
    void SetUp() override { start(GetParam()); }
};

// The order cases assert every request the slave saw, so a reply held up by a busy machine
// must not time out and be asked again: they wait long for each answer.
class QueryOrderOnBoth : public QueryLoop, public ::testing::WithParamInterface<ModbusSlave::Transport> {
protected:
    void SetUp() override { start(GetParam(), 3000); }
};

const auto kTransportName = [](const auto& info) {
    return info.param == ModbusSlave::Transport::Tcp ? "Tcp" : "Serial";
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Connections, QueryLoopOnBoth,
                         ::testing::Values(ModbusSlave::Transport::Rtu, ModbusSlave::Transport::Tcp), kTransportName);
INSTANTIATE_TEST_SUITE_P(Connections, QueryOrderOnBoth,
                         ::testing::Values(ModbusSlave::Transport::Rtu, ModbusSlave::Transport::Tcp), kTransportName);

TEST_P(QueryOrderOnBoth, DevicesAreServedInTurnAndPollingStopsClean)
{
    auto* a = add("A", 1, {"01,03,00,01,00,01"});
    auto* b = add("B", 2, {"01,03,00,02,00,01"});
    auto* c = add("C", 3, {"01,03,00,03,00,01"});
    ASSERT_TRUE(connection->StartPolling());
    EXPECT_FALSE(connection->StartPolling());
    ASSERT_TRUE(waitForRequests(7));
    EXPECT_EQ(requestLog(7),
              (QStringList{"1:0001", "2:0002", "3:0003", "1:0001", "2:0002", "3:0003", "1:0001"}));
    for (auto* device : {a, b, c}) {
        EXPECT_EQ(device->LinkState, lsNormal);
        EXPECT_EQ(device->ErrorCount, 0);
    }
    EXPECT_EQ(c->decoded.first().second, QList<uint16_t>{0});

    a->PageQueue = {"01,03,00,09,00,01"};
    ASSERT_TRUE(connection->StopPolling());
    EXPECT_FALSE(connection->IsPolling());
    EXPECT_TRUE(a->PageQueue.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connection->Started; }, kWaitMs));
    for (auto* device : {a, b, c})
        EXPECT_EQ(device->LinkState, lsIdle);
    EXPECT_FALSE(connection->ModbusRtu->Running());
    EXPECT_FALSE(connection->ModbusTcp->Running());
}

TEST_P(QueryOrderOnBoth, PendingLoggingRequestGoesFirstAndPagesGoOnAfterIt)
{
    auto* a = add("A", 1, {"01,03,00,01,00,01"});
    auto* b = add("B", 2, {"01,03,00,02,00,01"});
    add("C", 3, {"01,03,00,03,00,01"});
    int polls = 0;
    a->onPoll = [&](StubLogic&) {
        if (++polls == 2)
            b->LogQueue.append("01,03,01,00,00,02");
    };
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(waitForRequests(8));
    EXPECT_EQ(requestLog(8), (QStringList{"1:0001", "2:0002", "3:0003", "1:0001", "2:0100", "3:0003",
                                          "1:0001", "2:0002"}));
}

TEST_P(QueryOrderOnBoth, WithoutMultiwindowRefreshOnlyTheActiveDeviceGetsPageRequests)
{
    shell.multiwindowRefresh = false;
    auto* a = add("A", 1, {"01,03,00,01,00,01"});
    auto* b = add("B", 2, {"01,03,00,02,00,01"});
    add("C", 3, {"01,03,00,03,00,01"});
    for (auto* device : {a, b})
        device->queueProbe = true;
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(waitForRequests(5));
    EXPECT_EQ(requestLog(5), (QStringList{"1:f000", "2:f000", "3:0003", "3:0003", "3:0003"}));

    shell.activeChild = a;
    a->FormActivate();
    slave->clearRequests();
    ASSERT_TRUE(waitForRequests(3));
    EXPECT_EQ(requestLog(3).mid(1), (QStringList{"1:0001", "1:0001"}));
}

TEST_F(QueryLoop, WhileLoggingWithNoWindowRefreshOnlyLoggingRequestsGoOut)
{
    start(ModbusSlave::Transport::Rtu);
    shell.loggingActive = true;
    shell.noWindowRefresh = true;
    auto* logger = add("Logger", 1);
    logger->MonEnabled = true;
    logger->LogQueue = {"01,03,01,00,00,02", "01,03,01,10,00,02"};
    add("Viewer", 2, {"01,03,00,02,00,01"});
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(connection->HasLoggingDevices());
    ASSERT_TRUE(waitForRequests(2));
    // Null queries run between samples; the next logging read still comes first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logger->SentCount == 2 && logger->LinkState == lsNormal; },
                                kWaitMs));
    logger->LogQueue = {"01,03,01,20,00,02"};
    ASSERT_TRUE(waitForRequests(3));
    EXPECT_EQ(requestLog(3), (QStringList{"1:0100", "1:0110", "1:0120"}));
    EXPECT_EQ(logger->SentCount, 3) << "null queries are not counted";

    shell.loggingActive = false;
    ASSERT_TRUE(waitForRequests(4));
    EXPECT_EQ(requestLog(4).last(), "2:0002");
}

TEST_F(QueryLoop, SerialFrameFormatFollowsTheFunctionCode)
{
    // Both private functions are answered with the echo of their first six bytes.
    StartSerial(ModbusSlave::startRawPty([](const QByteArray& received) -> std::optional<QByteArray> {
        if (received.size() < 11)
            return std::nullopt;
        return withCrc(received.left(6));
    }), kCom);
    auto* device = add("A", 1);
    shell.activeChild = device;
    QList<TProtocolVersion> formats;
    shell.onStatus = [&](int index, const QString& text) {
        if (index == 1 && !text.isEmpty())
            formats.append(connection->ModbusRtu->ProtocolVersion());
    };
    device->PageQueue = {"01,B0,00,10,00,01,02,00,05", "01,6A,00,20,00,01,02,00,06"};
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(waitForRequests(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->SentCount == 2 && device->LinkState == lsNormal; },
                                kWaitMs));
    EXPECT_EQ(slave->requests()[0], withCrc(QByteArray::fromHex("01B000100001020005")));
    EXPECT_EQ(slave->requests()[1], withCrc(QByteArray::fromHex("016A00200001020006")));
    EXPECT_EQ(formats.mid(0, 2), (QList<TProtocolVersion>{pvOldFormat, pvGB19582_2008}));
    EXPECT_EQ(device->ErrorCount, 0) << "each echo is a valid reply only in the format it went out in";
}

TEST_F(QueryLoop, IdentificationProbeShowsItsBytesInTheStatusBar)
{
    start(ModbusSlave::Transport::Rtu);
    slave->setHoldingRegisters(0xF000, {0x3531, 0x2031, 0x2020, 0x2020, 0x332E, 0x3031, 0, 0, 0});
    auto* device = add("Meter", 12);
    device->queueProbe = true;
    shell.activeChild = device;
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device->decoded.isEmpty(); }, kWaitMs));
    EXPECT_EQ(shell.sentLines.first(), "TXD:  0C 03 F0 00 00 09 B7 D1 ");
    EXPECT_TRUE(shell.receivedLines.contains("RXD:  0C 03 12 35 31 20 31 20 ...")) << shell.receivedLines.join('|').toStdString();
    EXPECT_EQ(device->decoded.first().first, 0xF000);
    EXPECT_EQ(device->decoded.first().second.size(), 9);
    EXPECT_EQ(device->Frame()->registers.size(), 1);
    EXPECT_FALSE(device->ProbePending);
    EXPECT_EQ(device->LinkState, lsNormal);
}

TEST_F(QueryLoop, ReadIsTriedFourTimesThenCountedLostAndTheSilentMeterRests)
{
    start(ModbusSlave::Transport::Rtu, 100);
    slave->setSilentAddresses({4});
    auto* device = add("Dead", 4);
    device->PageQueue = {"01,03,00,10,00,02", "01,03,00,20,00,01"};
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(waitForRequests(5));
    // After the fourth time-out only the unanswered read goes again, as the probe at rest;
    // the next page request waits for an answer.
    EXPECT_EQ(requestLog(5), QStringList(5, "4:0010"));
    EXPECT_EQ(device->LostCount, 1);
    EXPECT_EQ(device->LinkState, lsFailure);
    EXPECT_GE(device->NoResponseCount, 4);
    EXPECT_EQ(device->PageQueue, QStringList{"01,03,00,20,00,01"});
}

// A relay command goes once; given up unanswered, it is said as a refused write is.
TEST_F(QueryLoop, FailedRelayCommandIsNotRepeated)
{
    ScriptedPrompt prompt;
    prompt.answer(UserPrompt::Answer::Ok,
                  QStringLiteral("The write: the device did not answer the write of coil 0x0001. Writing failed."));
    start(ModbusSlave::Transport::Rtu, 100);
    slave->setSilentAddresses({4});
    auto* device = add("Relay", 4);
    device->PageQueue = {"01,05,00,01,FF,00", "01,03,00,20,00,01"};
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(requestLog(2), (QStringList{"4:0001", "4:0020"}));
    EXPECT_GE(device->LostCount, 1);
    EXPECT_EQ(device->LinkState, lsFailure);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt.records().size() == 1; }, kWaitMs));
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Confirm"));
}

TEST_P(QueryLoopOnBoth, ExceptionRepliesAreShownAndRefusedWritesReportedOnceAndNotRepeated)
{
    ScriptedPrompt prompt;
    slave->setExceptionCode(2);
    auto* device = add("A", 1);
    device->QueueNamed(QStringLiteral("Settings > Relay"),
                       {"01,03,00,10,00,02", "01,05,00,01,FF,00", "01,10,00,00,00,01,02,00,01"});
    device->Frame()->LabelSheetPath->setText(QStringLiteral("Readings > Basic"));
    // One command: one box at its end names each block refused, with the meter's reason.
    prompt.answer(UserPrompt::Answer::Ok,
                  QStringLiteral("Settings > Relay: the device refused the write of coil 0x0001 (illegal data address); "
                                 "register 0x0000 (illegal data address). Writing failed."));
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt.records().size() == 1; }, kWaitMs));
    EXPECT_EQ(device->Frame()->exceptions,
              (QList<QPair<int, int>>{{0x03, 2}, {0x05, 2}, {0x10, 2}}));
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Confirm"));
    // The read's exception answers the query; each refused write is given up at once.
    EXPECT_EQ(device->ErrorCount, 0);
    EXPECT_EQ(device->LostCount, 2);
    EXPECT_EQ(device->LinkState, lsFailure);
    EXPECT_TRUE(device->PageQueue.isEmpty());
    EXPECT_EQ(slave->requests().size() >= 3 ? requestLog(3) : QStringList(),
              (QStringList{"1:0010", "1:0001", "1:0000"}));
}

TEST_F(QueryLoop, InvalidAddressDeviceIsPassedOver)
{
    start(ModbusSlave::Transport::Rtu);
    auto* bad = add("Bad", 0, {"01,03,00,09,00,01"});
    bad->queueProbe = true;
    add("Good", 2, {"01,03,00,02,00,01"});
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(waitForRequests(3));
    EXPECT_EQ(requestLog(3), (QStringList{"2:0002", "2:0002", "2:0002"}));
    EXPECT_EQ(bad->SentCount, 0);
    EXPECT_EQ(bad->LinkState, lsIdle);
}

TEST_F(QueryLoop, FailedNetworkReadResetsTheSocket)
{
    start(ModbusSlave::Transport::Tcp, 150);
    int replies = 0;
    // The first request goes unanswered; the repeat is answered on a new connection.
    slave->setReplyFilter([&replies](const QByteArray&, const QByteArray&) -> std::optional<QByteArray> {
        return replies++ == 0 ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    });
    auto* device = add("A", 1);
    device->PageQueue = {"01,03,00,10,00,02"};
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device->decoded.isEmpty(); }, kWaitMs));
    EXPECT_EQ(slave->connectionCount(), 2);
    EXPECT_EQ(requestLog(2), (QStringList{"1:0010", "1:0010"}));
    EXPECT_EQ(device->NoResponseCount, 1);
    EXPECT_EQ(device->LinkState, lsNormal);
}

TEST_F(QueryLoop, SilentMeterRestsBetweenProbesAndKeepsItsSocketWhileResting)
{
    start(ModbusSlave::Transport::Tcp, 60);
    slave->setSilent(true);
    auto* device = add("A", 1);
    device->queueProbe = true;
    // When each failed attempt ended.
    QList<qint64> endedMs;
    QElapsedTimer since;
    since.start();
    device->onAfterResponse = [&](StubLogic&) { endedMs.append(since.elapsed()); };
    ASSERT_TRUE(connection->StartPolling());
    // The slave's thread records a request some time after the attempt sent it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return endedMs.size() >= 6 && slave->requests().size() >= 6; }, kWaitMs));
    // The connection each attempt went on: three repeats with a reset each; then the meter rests
    // (360 ms, six time-outs) on the socket it had, and each probe at rest, with nobody else
    // answering on the link, resets it again.
    const std::vector<int> on = slave->requestConnections();
    EXPECT_EQ(std::vector<int>(on.begin(), on.begin() + 6), (std::vector<int>{1, 2, 3, 4, 4, 5}));
    EXPECT_GE(endedMs[4] - endedMs[3], 360);
    EXPECT_GE(endedMs[5] - endedMs[4], 360);
    EXPECT_EQ(device->LostCount, 0);
    EXPECT_EQ(requestLog(6), QStringList(6, "1:f000"));
}

namespace {

int requestsTo(const QStringList& log, int address)
{
    const QString prefix = QString::number(address) + u':';
    return int(std::count_if(log.begin(), log.end(), [&](const QString& r) { return r.startsWith(prefix); }));
}

} // namespace

// Two meters on one line, the second silent or unknown: the first is identified, page-polled
// and logged as if it were alone, and the second is probed only at the rest rate.
TEST_P(QueryLoopOnBoth, MeterSilentFromTheStartDoesNotStarveTheOther)
{
    slave->setSilentAddresses({2});
    auto* good = add("Good", 1, {"01,03,00,01,00,01"});
    good->queueProbe = true;
    auto* silent = add("Silent", 2, {"01,03,00,02,00,01"});
    silent->queueProbe = true;
    ASSERT_TRUE(connection->StartPolling());
    good->LogQueue << "01,03,00,05,00,01";
    QElapsedTimer since;
    since.start();
    // The silent meter's retries wait for the other's pages and share of the line, or a rest time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return good->decoded.size() >= 40 && silent->Resting(); }, 4 * kWaitMs));
    const qint64 elapsed = since.elapsed();
    const QStringList log = requestLog(int(slave->requests().size()));

    EXPECT_EQ(good->decoded[0].first, 0xF000) << "identified";
    EXPECT_TRUE(std::any_of(good->decoded.begin(), good->decoded.end(),
                            [](const auto& reply) { return reply.first == 0x0005; }))
        << "logged";
    EXPECT_EQ(good->LostCount, 0);
    // Four attempts, then one probe per rest time (1800 ms) at most.
    EXPECT_LE(requestsTo(log, 2), 4 + int(elapsed / 1800) + 1) << log.join(u' ').toStdString();
    EXPECT_TRUE(silent->Resting());
    EXPECT_EQ(log.filter(QStringLiteral("2:0002")).size(), 0) << "no page poll of a silent meter";
    if (GetParam() == ModbusSlave::Transport::Tcp) {
        EXPECT_EQ(slave->connectionCount(), 1) << "the other meter's answers keep the socket";
    }
}

TEST_P(QueryLoopOnBoth, MeterFallingSilentLaterRestsWhileTheOtherGoesOn)
{
    auto* good = add("Good", 1, {"01,03,00,01,00,01"});
    auto* later = add("Later", 2, {"01,03,00,02,00,01"});
    later->queueProbe = true;
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->decoded.size() >= 5; }, kWaitMs));
    slave->setSilentAddresses({2});
    const qsizetype before = slave->requests().size();
    const qsizetype goodBefore = good->decoded.size();
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return good->decoded.size() >= goodBefore + 40; }, 3 * kWaitMs));
    const qint64 elapsed = since.elapsed();
    const QStringList log = requestLog(int(slave->requests().size())).mid(int(before));

    // The poll in flight and three repeats, then the probe at the rest rate.
    EXPECT_LE(requestsTo(log, 2), 1 + 4 + int(elapsed / 1800) + 1) << log.join(u' ').toStdString();
    EXPECT_TRUE(later->Resting());
    EXPECT_EQ(later->LostCount, 1);
    EXPECT_EQ(good->LostCount, 0);
    if (GetParam() == ModbusSlave::Transport::Tcp) {
        EXPECT_EQ(slave->connectionCount(), 1);
    }

    // Answering again ends the rest at the next probe.
    slave->setSilentAddresses({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !later->Resting(); }, 3 * kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->decoded.last().first == 0x0002; }, kWaitMs));
}

TEST_P(QueryLoopOnBoth, UnknownModelIsProbedAtTheRestRateOnly)
{
    auto* good = add("Good", 1, {"01,03,00,01,00,01"});
    auto* unknown = add("Unknown", 2, {"01,03,00,02,00,01"});
    unknown->queueProbe = true;
    unknown->reportsUnknownModel = true;
    ASSERT_TRUE(connection->StartPolling());
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return good->decoded.size() >= 40; }, 3 * kWaitMs));
    const qint64 elapsed = since.elapsed();
    const QStringList log = requestLog(int(slave->requests().size()));
    EXPECT_LE(requestsTo(log, 2), 1 + int(elapsed / 1800) + 1) << log.join(u' ').toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("2:")).filter(QStringLiteral("2:f000")).size(), requestsTo(log, 2))
        << "the probe only";
    EXPECT_TRUE(unknown->Resting());
    EXPECT_EQ(unknown->LinkState, lsNormal);
}

TEST_P(QueryLoopOnBoth, ARestingMeterIsProbedOnALineThatLoggingKeepsBusy)
{
    // The logger has a logging read waiting at every turn, as a short interval with many
    // categories keeps it.
    auto* logger = add("Logger", 1);
    logger->LogQueue << "01,03,00,05,00,01";
    logger->onAfterResponse = [](StubLogic& device) {
        if (device.LogQueue.isEmpty())
            device.LogQueue << "01,03,00,05,00,01";
    };
    slave->setSilentAddresses({2});
    auto* resting = add("Resting", 2, {"01,03,00,02,00,01"});
    resting->queueProbe = true;
    ASSERT_TRUE(connection->StartPolling());
    // Its probe's retries yield to the logging reads, each at least once a rest time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return resting->Resting(); }, 3 * kWaitMs));

    slave->setSilentAddresses({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !resting->Resting(); }, 3 * kWaitMs)) << "its probe got its turn";
    EXPECT_EQ(logger->LostCount, 0);
}

TEST_P(QueryLoopOnBoth, AMeterIgnoringOneBlockKeepsLogging)
{
    // The meter answers every read but one block's, which it leaves unanswered.
    const int header = GetParam() == ModbusSlave::Transport::Tcp ? 6 : 0;
    slave->setReplyFilter([header](const QByteArray& request, const QByteArray&) -> std::optional<QByteArray> {
        const bool ignored = uint8_t(request[header + 2]) == 0x00 && uint8_t(request[header + 3]) == 0x20;
        return ignored ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    });
    auto* meter = add("Meter", 1, {"01,03,00,20,00,01"});
    meter->queueProbe = true;
    int tries = 0;
    int logged = 0;
    // A logging sample's read comes as the block is given up (every fourth try of the page's read).
    meter->onAfterResponse = [&](StubLogic& device) {
        if (device.RequestSource == rsLogQueue)
            logged += device.RequestFailed ? 0 : 1;
        else if (device.LastRequest.endsWith(QLatin1String("00,20,00,01")) && ++tries % 4 == 0)
            device.LogQueue << "01,03,00,05,00,01";
    };
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return meter->LostCount >= 3 && logged >= 3; }, 3 * kWaitMs))
        << "given up " << meter->LostCount << ", logged " << logged;
    EXPECT_EQ(meter->LogFailedRequests, 0) << "no logging read lost";
}

TEST(ConnectionLink, LastAnsweredNamesOnlyADeviceOfThisConnectionPolledInThisRun)
{
    FakeMainWindow shell;
    TFormPModbus connection;
    StubLogic a("A", 1);
    StubLogic b("B", 2);
    connection.AddDevice(&a);
    connection.AddDevice(&b);

    connection.LastAnswered = &a;
    connection.NotifyPollingStarted();
    EXPECT_EQ(connection.LastAnswered, nullptr) << "an answer of an earlier run";

    connection.LastAnswered = &a;
    connection.Started = true;
    ASSERT_TRUE(connection.StopPolling());
    EXPECT_EQ(connection.LastAnswered, nullptr) << "polling stopped";

    connection.LastAnswered = &b;
    connection.RemoveDevice(&a);
    EXPECT_EQ(connection.LastAnswered, &b) << "another device's leaving changes nothing";
    connection.RemoveDevice(&b);
    EXPECT_EQ(connection.LastAnswered, nullptr) << "the device left the connection";
}

TEST(ConnectionLine, MetersSilentWhileTheLineWasGoneAreAskedAgainOnceItIsBack)
{
    FakeMainWindow shell;
    ManualClock clock;
    auto* line = new FakeSerialLine;
    TFormPModbus connection(std::make_unique<TZyModbus>(std::unique_ptr<SerialLine>(line), &clock));
    connection.ConnectionName = QStringLiteral("COM3");
    connection.ModbusRtu->setQueryInterval(20);
    connection.ModbusRtu->setQueryTimeout(3000);  // a rest of 18 s between probes
    StubLogic meter("Meter", 1);
    meter.queueProbe = true;
    connection.AddDevice(&meter);
    ASSERT_TRUE(connection.ModbusRtu->Open());
    ASSERT_TRUE(connection.StartPolling());

    // The adapter is pulled: the meter's probes go unanswered and it rests.
    line->failOpen = true;
    line->lose();
    while (!meter.Resting() && clock.elapsedMs() < 60000)
        clock.advance(100);
    ASSERT_TRUE(meter.Resting());

    // Plugged in again: the port opens at the next try, and the meter is asked at once
    // instead of after its rest time.
    line->failOpen = false;
    const qsizetype sentBefore = line->written.size();
    while (!line->isOpen() && clock.elapsedMs() < 60000)
        clock.advance(10);
    ASSERT_TRUE(line->isOpen());
    clock.advance(TZyPolling::ReopenIntervalMs);
    EXPECT_GT(line->written.size(), sentBefore) << "a request within 3 s of the port being open";
    EXPECT_EQ(shell.notices,
              QStringList{"Connection 'COM3': the serial port is gone; it is opened again as soon as it is back."});
    EXPECT_GE(shell.noticesCleared, 1) << "the notice ends with the port back";
    connection.StopPolling();
    clock.advance(10000);
    connection.RemoveDevice(&meter);
}

// --- stop, and meters never identified ---------------------------------------------------------

namespace {

// A serial connection on a scripted line and the manual clock: what goes out is what the line
// was written, and replies come when the test hands them over.
struct ScriptedSerialConnection {
    ScriptedSerialConnection()
    {
        connection.ModbusRtu->setQueryInterval(20);
        connection.ModbusRtu->setQueryTimeout(300);
    }
    ~ScriptedSerialConnection()
    {
        connection.StopPolling();
        connection.RemoveAllDevices();
    }
    // The registers asked for by the written frame at, as "address:start".
    QString Asked(qsizetype at) const
    {
        const QByteArray& r = line->written.at(at);
        return QStringLiteral("%1:%2").arg(uint8_t(r[0])).arg((uint8_t(r[2]) << 8) | uint8_t(r[3]), 4, 16,
                                                                QLatin1Char('0'));
    }
    // A function-03 reply of `count` words of value `word` from `address`.
    static QByteArray Reply(uint8_t address, int count, uint16_t word = 0x4142)
    {
        QByteArray bytes;
        bytes.append(char(address)).append(char(0x03)).append(char(count * 2));
        for (int i = 0; i < count; ++i)
            bytes.append(char(word >> 8)).append(char(word & 0xFF));
        return withCrc(bytes);
    }

    FakeMainWindow shell;
    ManualClock clock;
    FakeSerialLine* line = new FakeSerialLine;
    TFormPModbus connection{std::make_unique<TZyModbus>(std::unique_ptr<SerialLine>(line), &clock)};
};

} // namespace

// Once polling stops nothing more goes out, whatever the master had timed: the connection is idle
// at once (a query on its way abandoned), and Connect polls again at once, or, after a query
// abandoned on a serial line, once that query's reply can no longer come.
TEST(ConnectionStop, NothingGoesOutAfterStopAndConnectPollsAgain)
{
    ScriptedSerialConnection line;
    auto& connection = line.connection;
    StubLogic meter("Meter", 1);
    meter.poll = {"01,03,00,01,00,01"};
    connection.AddDevice(&meter);
    ASSERT_TRUE(connection.ModbusRtu->Open());

    for (const bool inFlight : {false, true}) {
        SCOPED_TRACE(inFlight ? "a query on its way" : "the next query timed");
        auto& written = line.line->written;
        const qsizetype before = written.size();
        const qsizetype decoded = meter.decoded.size();
        ASSERT_TRUE(connection.StartPolling());
        ASSERT_EQ(written.size(), before + 1) << "the first query goes at once";
        line.clock.advance(5);
        line.line->receive(ScriptedSerialConnection::Reply(1, 1));
        while (meter.decoded.size() == decoded && line.clock.elapsedMs() < 100000)
            line.clock.advance(1);
        ASSERT_EQ(meter.decoded.size(), decoded + 1);
        ASSERT_EQ(written.size(), before + 1) << "answered and evaluated, the next query only timed";
        if (inFlight) {
            while (written.size() == before + 1 && line.clock.elapsedMs() < 100000)
                line.clock.advance(1);
            ASSERT_EQ(written.size(), before + 2) << "the next query on its way";
        }
        const qsizetype sent = written.size();
        ASSERT_TRUE(connection.StopPolling());
        EXPECT_FALSE(connection.IsPolling());
        EXPECT_FALSE(connection.Started) << "idle at once";
        EXPECT_FALSE(connection.ModbusRtu->Running());
        EXPECT_EQ(meter.LinkState, lsIdle);
        // A reply to the abandoned query arrives: nobody takes it.
        line.line->receive(ScriptedSerialConnection::Reply(1, 1));
        line.clock.advance(10000);
        EXPECT_EQ(written.size(), sent) << "nothing is sent after Stop";
        EXPECT_EQ(meter.decoded.size(), decoded + 1);
        // The master asks for a query although polling stopped: none is built.
        QString text = QStringLiteral("x");
        connection.ModbusRtuQueryData(text);
        EXPECT_TRUE(text.isEmpty());
    }

    // Connect right after a Disconnect that abandoned a query: polling starts at once, and its first
    // query waits until the abandoned one's reply can no longer come.
    ASSERT_TRUE(connection.StartPolling());
    line.clock.advance(5);
    const qsizetype sent = line.line->written.size();
    ASSERT_TRUE(connection.StopPolling());
    ASSERT_TRUE(connection.StartPolling()) << "Connect starts it again at once";
    EXPECT_TRUE(connection.IsPolling());
    line.clock.advance(300 - 5 - 1);
    EXPECT_EQ(line.line->written.size(), sent);
    line.clock.advance(1);
    EXPECT_EQ(line.line->written.size(), sent + 1);
    connection.RemoveDevice(&meter);
}

// Stop while the socket reconnects after a reset: the query that waited for the connect (a
// write the user stopped) does not go when the connect completes, nothing else reaches the peer,
// and the master stops at once.
TEST(ConnectionStop, AQueryWaitingForTheReconnectDoesNotGoAfterStop)
{
    FakeMainWindow shell;
    QueueingListener listener;
    ASSERT_NE(listener.port, 0);
    TFormPModbus connection;
    connection.IsNetwork = true;
    connection.ConnectionName = QStringLiteral("Plant");
    TZyModbusTcp& master = *connection.ModbusTcp;
    master.setHost(QStringLiteral("127.0.0.1"));
    master.setPort(listener.port);
    master.setQueryInterval(20);
    // The write still waits for its reply when the connect completes (a second after it began).
    master.setQueryTimeout(5000);
    StubLogic meter("Meter", 1);
    meter.poll = {QStringLiteral("01,03,00,01,00,01")};
    connection.AddDevice(&meter);
    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(QTest::qWaitFor([&listener] { return listener.acceptOne(); }, kWaitMs));
    // Another client fills the listener's queue: from now on a connect waits.
    QTcpSocket filler;
    filler.connectToHost(QStringLiteral("127.0.0.1"), listener.port);
    ASSERT_TRUE(filler.waitForConnected(kWaitMs));

    // The socket was reset after a failure; the next query, a write, starts the reconnect.
    const QString write = QStringLiteral("01,10,01,00,00,01,02,00,2D");
    connection.ResetTcpConnection();
    meter.QueueNamed(QStringLiteral("Settings > General"), {write});
    ASSERT_TRUE(connection.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return master.Transport().IsConnecting() && meter.LastRequest == write; },
                                kWaitMs));

    ASSERT_TRUE(connection.StopPolling());
    EXPECT_FALSE(master.Running()) << "the master stops with the connection";
    // The listener has room: the connect completes, and the peer reads what came on it.
    ASSERT_TRUE(listener.acceptOne());
    ASSERT_TRUE(QTest::qWaitFor([&master] { return master.Transport().IsConnected(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&listener] { return listener.acceptOne(); }, kWaitMs)) << "the reconnect reached the peer";
    // The peer answers nothing: a frame written at the connect would be in its buffer by now.
    QTest::qWait(300);
    EXPECT_EQ(listener.received(), QByteArray()) << "nothing reaches the peer after Stop";
    EXPECT_FALSE(master.Running());
    EXPECT_EQ(meter.SentCount, 1) << "the write taken before Stop, and nothing after it";
    connection.RemoveDevice(&meter);
}

// A meter that never reported its identity is asked for its identification probe and nothing
// else: not its page's reads, not the cyclic poll, not its logging reads (lost, as a resting
// meter's are), whatever was queued; once it answers the probe, the rest goes.
TEST(ConnectionIdentity, AMeterNeverIdentifiedIsSentOnlyItsProbe)
{
    ScriptedSerialConnection line;
    auto& connection = line.connection;
    StubLogic silent("Silent", 9);
    silent.queueProbe = true;
    silent.poll = {"01,03,02,00,00,10"};
    StubLogic later("Later", 7);
    later.queueProbe = true;
    later.poll = {"01,03,02,00,00,10"};
    // It answers every request, the probe too, with an exception 02 (it lacks the register): never
    // identified, and resting at once, so its probe goes only at the rest rate.
    StubLogic refusing("Refusing", 5);
    refusing.queueProbe = true;
    refusing.poll = {"01,03,02,00,00,10"};
    connection.AddDevice(&silent);
    connection.AddDevice(&later);
    connection.AddDevice(&refusing);
    refusing.PageQueue << QStringLiteral("01,03,03,00,00,01");
    silent.LogQueue << QStringLiteral("01,03,01,00,00,02");
    silent.PageQueue << QStringLiteral("01,03,03,00,00,01");
    later.PageQueue << QStringLiteral("01,03,03,00,00,01");
    ASSERT_TRUE(connection.ModbusRtu->Open());
    ASSERT_TRUE(connection.StartPolling());

    // Meter 7 stays silent for its first eight queries, then answers everything.
    int askedOf7 = 0;
    qsizetype seen = 0;
    QList<qint64> askedOf5Ms;
    while (line.clock.elapsedMs() < 120000) {
        line.clock.advance(1);
        for (; seen < line.line->written.size(); ++seen) {
            const QByteArray& frame = line.line->written.at(seen);
            if (uint8_t(frame[0]) == 7 && ++askedOf7 > 8)
                line.line->receive(ScriptedSerialConnection::Reply(7, (uint8_t(frame[4]) << 8) | uint8_t(frame[5])));
            if (uint8_t(frame[0]) == 5) {
                askedOf5Ms << line.clock.elapsedMs();
                line.line->receive(withCrc(QByteArray::fromHex("058302")));
            }
        }
    }
    QHash<int, QStringList> asked;
    for (qsizetype i = 0; i < line.line->written.size(); ++i)
        asked[uint8_t(line.line->written[i][0])] << line.Asked(i);
    const QStringList asked9 = asked[9];
    const QStringList asked7 = asked[7];
    ASSERT_GE(asked9.size(), 4);
    EXPECT_EQ(asked9.count(QStringLiteral("9:f000")), asked9.size()) << asked9.join(u' ').toStdString();
    ASSERT_GE(asked[5].size(), 8);
    EXPECT_EQ(asked[5].count(QStringLiteral("5:f000")), asked[5].size()) << asked[5].join(u' ').toStdString();
    EXPECT_TRUE(refusing.Resting()) << "a refusal as lacking rests the meter at once";
    // A 300 ms time-out: the rest is 1.8 s between one refusal and the next probe.
    for (qsizetype i = 1; i < askedOf5Ms.size(); ++i)
        EXPECT_GE(askedOf5Ms[i] - askedOf5Ms[i - 1], 1800) << "probe " << i;
    EXPECT_GE(silent.LostCount, 1) << "its logging read counts as lost";
    EXPECT_TRUE(silent.Resting());

    // Meter 7: probes only until it answered one, then its page read and cyclic poll.
    const qsizetype identified = asked7.indexOf(QStringLiteral("7:f000"), 8);
    ASSERT_GE(identified, 8) << asked7.join(u' ').toStdString();
    for (qsizetype i = 0; i < identified; ++i)
        EXPECT_EQ(asked7[i], QStringLiteral("7:f000")) << i;
    EXPECT_TRUE(asked7.contains(QStringLiteral("7:0300")));
    EXPECT_TRUE(asked7.contains(QStringLiteral("7:0200")));
    EXPECT_FALSE(later.IdentityText.isEmpty());
    connection.StopPolling();
    connection.RemoveAllDevices();
}

TEST(ConnectionLogging, FeasibilityFollowsQueryIntervalRequestsAndShortestInterval)
{
    FakeMainWindow shell;
    struct Row {
        bool network;
        int queryInterval;
        int requests;
        int seconds;
        bool noWindowRefresh;
        bool feasible;
    } rows[] = {
        {false, 100, 10, 1, false, false},  // (200 + 125) x 11 = 3575 ms
        {false, 100, 10, 4, false, true},
        {false, 100, 10, 3, true, false},   // 325 x 10 = 3250 ms
        {false, 300, 10, 5, true, true},    // 425 x 10 = 4250 ms
        {false, 300, 10, 4, true, false},
        {true, 200, 10, 6, true, false},    // (500 + 125) x 10 = 6250 ms
        {true, 200, 10, 7, true, true},
        {true, 600, 4, 4, false, true},     // 725 x 5 = 3625 ms
    };
    for (const auto& row : rows) {
        TFormPModbus connection;
        connection.IsNetwork = row.network;
        connection.ModbusRtu->setQueryInterval(row.network ? 10 : row.queryInterval);
        connection.ModbusTcp->setQueryInterval(row.network ? row.queryInterval : 10);
        shell.noWindowRefresh = row.noWindowRefresh;
        StubLogic device("A", 1);
        connection.AddDevice(&device);
        EXPECT_TRUE(connection.LoggingFeasible()) << "no logging device";
        device.MonEnabled = true;
        device.MonUnitIsSec = true;
        device.MonIntervalMin = row.seconds;
        device.logRequestCount = row.requests;
        EXPECT_EQ(connection.LoggingFeasible(), row.feasible)
            << row.network << " " << row.queryInterval << " " << row.seconds;
        connection.RemoveDevice(&device);
    }
}

// --- resting meters beside live ones, logging -----------------------------------------------

namespace {

// The seeds of the query-loop properties: NORVEXA_SEED sets the first (CI runs several),
// NORVEXA_SEEDS how many follow it (a longer run is one variable away).
std::vector<unsigned> PropertySeeds(unsigned count)
{
    bool ok = false;
    const unsigned first = qEnvironmentVariableIntValue("NORVEXA_SEED", &ok);
    const int more = qEnvironmentVariableIntValue("NORVEXA_SEEDS");
    std::vector<unsigned> seeds;
    for (unsigned i = 0; i < (more > 0 ? unsigned(more) : count); ++i)
        seeds.push_back((ok ? first : 56u) + i);
    return seeds;
}

// A write to a live meter's address block that moves it to another address (or, with `moves`
// off, a write that only pauses it), queued `leadMs` before the logging tick of second `second`,
// so that it is often in flight when samples begin; the meter is left alone for `pauseMs` after
// it acknowledged.
struct AddressChange {
    int live = 0;  // index into the live meters
    int second = 0;
    int leadMs = 0;
    bool moves = true;
    uint8_t to = 0;
    int pauseMs = 2000;
};

// One line of meters: the live ones answer every read after their reply delay, the silent ones
// never. All of them log, each on its own interval of whole seconds, as the logging ticks of the
// program begin samples; a live meter's sample is a few reads. Some live meters are written a
// new address (or a write that pauses them) now and then, and one may fall silent for good (its
// rest then begins out of the turn of the silent meters' probes).
struct SharedLineCase {
    QList<uint8_t> live;
    QList<uint8_t> silent;
    QList<int> intervalSeconds;  // per live meter
    QList<int> reads;            // per live meter
    int timeoutMs = 2000;
    int queryIntervalMs = 20;
    int replyDelayMs = 10;
    QList<AddressChange> changes;
    QList<int> silentFrom;       // per live meter: the second from which it answers no more, or -1

    QString Describe() const
    {
        QStringList live;
        for (int i = 0; i < this->live.size(); ++i)
            live << QStringLiteral("%1 (%2 reads every %3 s%4)")
                        .arg(this->live[i])
                        .arg(reads[i])
                        .arg(intervalSeconds[i])
                        .arg(FallsSilent(i) ? QStringLiteral(", silent from second %1").arg(silentFrom[i]) : QString());
        QStringList silent;
        for (uint8_t address : this->silent)
            silent << QString::number(address);
        QStringList changes;
        for (const AddressChange& change : this->changes)
            changes << QStringLiteral("%1 %2 %3 ms before second %4, pause %5 ms")
                           .arg(this->live[change.live])
                           .arg(change.moves ? QStringLiteral("to %1").arg(change.to) : QStringLiteral("paused"))
                           .arg(change.leadMs)
                           .arg(change.second)
                           .arg(change.pauseMs);
        return QStringLiteral("live %1; silent %2; time-out %3 ms, query interval %4 ms, reply after %5 ms; writes: %6")
            .arg(live.join(QStringLiteral(", ")), silent.join(QStringLiteral(", ")))
            .arg(timeoutMs)
            .arg(queryIntervalMs)
            .arg(replyDelayMs)
            .arg(changes.isEmpty() ? QStringLiteral("none") : changes.join(QStringLiteral("; ")));
    }
    bool FallsSilent(int live) const { return silentFrom.value(live, -1) >= 0; }
    // What one read of a live meter holds the line for, with the master's own gaps and frame times.
    int ReadMs() const { return queryIntervalMs + replyDelayMs + 20; }
    int RoundMs() const
    {
        int reads = 0;
        for (int r : this->reads)
            reads += r;
        return reads * ReadMs();
    }
};

// 1 to 3 live meters, 1 to 4 silent ones, intervals and time-outs such that one time-out and one
// round of the live meters' reads fit in every interval; none to three address writes (several
// meters in one second now and then, one meter's writes some seconds apart), most of them just
// before a tick, with the meter's pause drawn about the default 2 s; in two cases of three a live
// meter without writes falls silent in the first half of the run.
SharedLineCase DrawSharedLine(std::mt19937& random, int samples)
{
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    SharedLineCase c;
    QList<uint8_t> addresses;
    for (int a = 1; a <= 247; ++a)
        addresses << uint8_t(a);
    std::shuffle(addresses.begin(), addresses.end(), random);
    const int live = pick(1, 3);
    const int silent = pick(1, 4);
    c.live = addresses.mid(0, live);
    c.silent = addresses.mid(live, silent);
    for (int i = 0; i < live; ++i)
        c.reads << pick(1, 3);
    c.queryIntervalMs = QList<int>{20, 50, 100, 200}[pick(0, 3)];
    c.replyDelayMs = pick(5, 60);
    c.timeoutMs = pick(3, 30) * 100;
    const int shortest = (c.timeoutMs + c.RoundMs() + 999) / 1000;
    int longest = 0;
    for (int i = 0; i < live; ++i) {
        c.intervalSeconds << shortest + pick(0, 2);
        longest = std::max(longest, c.intervalSeconds.back());
    }
    qsizetype unused = live + silent;
    const int changes = pick(0, 3);
    for (int n = 0; n < changes; ++n) {
        AddressChange change;
        change.live = pick(0, live - 1);
        change.second = n > 0 && pick(0, 2) == 0 ? c.changes.back().second : pick(2, samples * longest - 2);
        // A meter's next write comes once the last was acknowledged and its pause is over.
        const bool meterBusy = std::any_of(c.changes.cbegin(), c.changes.cend(), [&](const AddressChange& other) {
            return other.live == change.live && std::abs(other.second - change.second) < 5;
        });
        if (meterBusy)
            continue;
        change.leadMs = pick(0, 3) == 0 ? pick(0, 900) : pick(0, c.queryIntervalMs + c.replyDelayMs);
        change.moves = pick(0, 2) > 0;
        change.to = change.moves ? addresses[unused++] : c.live[change.live];
        change.pauseMs = QList<int>{300, 1000, 2000, 2000, 3000}[pick(0, 4)];
        c.changes << change;
    }
    c.silentFrom = QList<int>(live, -1);
    QList<int> unwritten;
    for (int i = 0; i < live; ++i)
        if (std::none_of(c.changes.cbegin(), c.changes.cend(), [i](const AddressChange& change) { return change.live == i; }))
            unwritten << i;
    if (!unwritten.isEmpty() && pick(0, 2) > 0)
        c.silentFrom[unwritten[pick(0, int(unwritten.size()) - 1)]] = pick(2, samples * longest / 2);
    return c;
}

// A line that logging keeps busy (two live meters reading three blocks every 2 s hold it about
// 1.5 s of every 2) beside four silent meters resting from the start: one probe fits between the
// samples, and the silent meters take turns; none of them waits for good behind the others.
SharedLineCase BusyLineCase()
{
    SharedLineCase c;
    c.live = {5, 6};
    c.silent = {7, 8, 9, 10};
    c.intervalSeconds = {2, 2};
    c.reads = {3, 3};
    c.timeoutMs = 300;
    c.queryIntervalMs = 200;
    c.replyDelayMs = 44;
    return c;
}

// Probes falling due at different moments while samples are in flight: two live meters reading
// three blocks every 5 s, a silent one resting from the start, and the second live meter falling
// silent at second 10, so that its rest begins out of the silent meter's turn. Its probe falls
// due while the silent meter's probe, due earlier, still waits for a sample, and the samples of
// the tick that came between are still reading: it waits for those too.
SharedLineCase StaggeredProbesCase()
{
    SharedLineCase c;
    c.live = {5, 6};
    c.silent = {9};
    c.intervalSeconds = {5, 5};
    c.reads = {3, 3};
    c.timeoutMs = 2900;
    c.queryIntervalMs = 50;
    c.replyDelayMs = 16;
    c.silentFrom = {-1, 10};
    return c;
}

// The register blocks of the live meters' address (moving) and pausing writes.
constexpr uint16_t kAddressBlock = 0x0300;
constexpr uint16_t kPausingBlock = 0x0310;

// Runs the case on a scripted serial line and the test clock and returns what broke the rules:
// a probe of a resting meter (a silent one, or a live one that fell silent) written while a
// sample of a live meter (not resting) begun at or before the moment the line found that probe
// due (the first query start once its rest was over) still had reads to go, held ones included;
// a live meter's sample not whole when its next sample begins (unless an address-change pause
// fell in it, or the tries of a meter falling silent); or a resting meter not probed within its
// rest period plus (resting meters) x (interval + time-out) of its last probe, plus the pauses
// since. With `staggered`, counts the query starts that found a probe due while another one found
// due earlier still waited and a sample begun between the two was still reading.
QStringList RunSharedLine(const SharedLineCase& c, int samples, int* staggered = nullptr)
{
    FakeMainWindow shell;
    ManualClock clock;
    auto* line = new FakeSerialLine;
    TFormPModbus connection(std::make_unique<TZyModbus>(std::unique_ptr<SerialLine>(line), &clock));
    connection.ConnectionName = QStringLiteral("COM3");
    connection.ModbusRtu->setQueryInterval(c.queryIntervalMs);
    connection.ModbusRtu->setQueryTimeout(c.timeoutMs);

    std::vector<std::unique_ptr<StubLogic>> meters;
    QHash<uint8_t, StubLogic*> byAddress;
    QHash<uint8_t, int> liveAt;          // the live meter (index) answering at an address
    QList<int> answered(c.live.size());  // logging reads of the sample in progress answered
    QList<int> sampleNumber(c.live.size());
    QList<int> writtenIn(c.live.size(), -1);  // the sample in progress when a read last went out
    QList<int> readsLeft(c.live.size()); // reads of the sample in progress not yet written
    QList<qint64> sampleBegun(c.live.size(), -1);
    QHash<uint8_t, qint64> restSince;    // when a resting meter's last request went unanswered
    QHash<uint8_t, qint64> probeDueAt;   // the query start that found its probe due, -1 before
    int second = -1;                     // the logging tick last begun
    // The live meters that fell silent: from their first tick of silence until they rest, their
    // tries hold the line as a pause does.
    QList<std::pair<qint64, qint64>> falls(c.live.size(), {-1, -1});
    const auto fallen = [&](int live) { return live >= 0 && c.FallsSilent(live) && second >= c.silentFrom[live]; };
    QList<uint8_t> resting = c.silent;   // the meters that rest, or will
    for (int i = 0; i < c.live.size(); ++i)
        if (c.FallsSilent(i))
            resting << c.live[i];
    // Each live meter's address-change pauses: from its acknowledgement to the end, on this clock
    // (the meters' own pause timer is left far off; the test ends each pause as it would).
    QList<QList<std::pair<qint64, qint64>>> pauses(c.live.size());
    std::vector<std::unique_ptr<PollTimer>> pauseEnds;
    for (int i = 0; i < c.live.size(); ++i) {
        liveAt.insert(c.live[i], i);
        pauseEnds.push_back(clock.createTimer([&, i] {
            pauses[i].back().second = clock.elapsedMs();
            meters[size_t(i)]->ReleaseHeldRequests();
        }));
    }
    QList<int> pauseMs(c.live.size(), -1);  // the pause of each live meter's last write queued
    QList<bool> writeOwed(c.live.size());   // a live meter's last write queued is not acknowledged yet
    for (uint8_t address : c.live + c.silent) {
        auto meter = std::make_unique<StubLogic>(QStringLiteral("M%1").arg(address), address);
        meter->MonEnabled = true;
        meter->AddressWriteBlocks = {kAddressBlock};
        meter->PausingWriteBlocks = {kPausingBlock};
        meter->AddressChangePauseMs = 24 * 3600 * 1000;
        const bool silent = c.silent.contains(address);
        const int live = int(c.live.indexOf(address));
        meter->queueProbe = silent;
        meter->onAfterResponse = [&, address, silent, live](StubLogic& device) {
            if ((silent || fallen(live)) && device.RequestFailed) {
                restSince[address] = clock.elapsedMs();
                probeDueAt[address] = -1;
            } else if (!silent && device.RequestSource == rsLogQueue && !device.RequestFailed) {
                // A read that went out before the tick belongs to the sample that ended there.
                answered[live] += writtenIn[live] == sampleNumber[live] ? 1 : 0;
            } else if (!silent && device.HoldingRequests() && !device.RequestFailed && pauseMs[live] >= 0) {
                // The write was acknowledged: the meter's pause begins (or begins anew).
                writeOwed[live] = false;
                if (pauses[live].isEmpty() || pauses[live].back().second >= 0)
                    pauses[live].append({clock.elapsedMs(), -1});
                pauseEnds[size_t(live)]->start(pauseMs[live]);
            }
        };
        connection.AddDevice(meter.get());
        byAddress.insert(address, meter.get());
        meters.push_back(std::move(meter));
    }

    QStringList broken;
    int maxInterval = 0;
    for (int seconds : c.intervalSeconds)
        maxInterval = std::max(maxInterval, seconds);
    const qint64 rest = connection.ProbeRestMs();
    const qint64 probeBound = rest + resting.size() * (maxInterval * 1000LL + c.timeoutMs);
    // The time of the pauses of all live meters, and of the tries of those falling silent, that
    // fell in [from, to].
    const auto pausedWithin = [&](qint64 from, qint64 to) {
        qint64 paused = 0;
        const auto add = [&](qint64 begin, qint64 end) {
            if (begin >= 0)
                paused += std::max<qint64>(0, std::min(end < 0 ? to : end, to) - std::max(begin, from));
        };
        for (const auto& meterPauses : pauses)
            for (const auto& [begin, end] : meterPauses)
                add(begin, end);
        for (const auto& [begin, end] : falls)
            add(begin, end);
        return paused;
    };
    // The meter at a resting address rests now (a silent one, or a live one since it fell silent).
    const auto restsNow = [&](uint8_t address) {
        return resting.contains(address) && byAddress[address]->Resting();
    };
    bool logging = false;

    // The line finds a probe due at the first query start once the resting meter's rest is over.
    connection.ModbusRtu->OnQueryData = [&, build = connection.ModbusRtu->OnQueryData](QString& text) {
        const qint64 now = clock.elapsedMs();
        for (int i = 0; i < c.live.size(); ++i) {
            if (fallen(i) && falls[i].second < 0 && byAddress[c.live[i]]->Resting()) {
                falls[i].second = restSince.value(c.live[i], now);
                // Its silence began with its own read's tries: its first probe is due at once.
                restSince[c.live[i]] = falls[i].second - rest;
            }
        }
        for (uint8_t address : resting) {
            if (!restsNow(address) || probeDueAt.value(address, -1) >= 0 || !restSince.contains(address)
                || now < restSince[address] + rest)
                continue;
            probeDueAt[address] = now;
            if (!staggered || !logging)
                continue;
            for (uint8_t other : resting) {
                const qint64 otherDue = probeDueAt.value(other, -1);
                if (other == address || otherDue < 0 || otherDue >= now)
                    continue;
                for (int i = 0; i < c.live.size(); ++i)
                    if (sampleBegun[i] > otherDue && readsLeft[i] > 0 && !byAddress[c.live[i]]->Resting()) {
                        ++*staggered;
                        break;
                    }
            }
        }
        build(text);
    };

    // The meters' side of the line: each frame written is answered by a live address after its
    // delay (a write to the address block moves the meter once acknowledged); one to a resting
    // meter is its probe; a meter falling silent answers nothing.
    qsizetype seen = 0;
    std::vector<std::unique_ptr<PollTimer>> replies;
    const auto serveWritten = [&] {
        for (; seen < line->written.size(); ++seen) {
            const QByteArray frame = line->written[seen];
            const uint8_t address = uint8_t(frame[0]);
            if (c.silent.contains(address) || restsNow(address)) {
                if (!logging)
                    continue;
                const qint64 now = clock.elapsedMs();
                const qint64 since = now - restSince.value(address);
                if (since > probeBound + pausedWithin(restSince.value(address), now))
                    broken << QStringLiteral("%1 ms: resting meter %2 probed %3 ms after its last probe (at most %4 and the pauses)")
                                  .arg(now)
                                  .arg(address)
                                  .arg(since)
                                  .arg(probeBound);
                const qint64 due = probeDueAt.value(address, -1) >= 0 ? probeDueAt[address] : now;
                for (int i = 0; i < c.live.size(); ++i)
                    if (sampleBegun[i] >= 0 && sampleBegun[i] <= due && readsLeft[i] > 0
                        && !byAddress[c.live[i]]->Resting())
                        broken << QStringLiteral("%1 ms: resting meter %2 probed (due at %3 ms) while the sample of "
                                                 "live meter %4 begun at %5 ms had %6 reads to go")
                                      .arg(now)
                                      .arg(address)
                                      .arg(due)
                                      .arg(c.live[i])
                                      .arg(sampleBegun[i])
                                      .arg(readsLeft[i]);
                probeDueAt[address] = -1;
                continue;
            }
            if (!liveAt.contains(address) || fallen(liveAt[address]))
                continue;
            const int live = liveAt[address];
            const uint8_t function = uint8_t(frame[1]);
            const uint16_t start = uint16_t((uint8_t(frame[2]) << 8) | uint8_t(frame[3]));
            QByteArray reply;
            if (function == 0x03) {
                if (readsLeft[live] > 0)
                    --readsLeft[live];
                writtenIn[live] = sampleNumber[live];
                const int count = (uint8_t(frame[4]) << 8) | uint8_t(frame[5]);
                reply.append(char(address)).append('\x03').append(char(2 * count)).append(QByteArray(2 * count, '\0'));
            } else if (function == 0x10) {
                reply = frame.first(6);
            } else {
                continue;
            }
            const uint8_t movesTo = function == 0x10 && start == kAddressBlock ? uint8_t(frame[8]) : 0;
            replies.push_back(clock.createTimer([&, line, live, address, movesTo, reply = withCrc(reply)] {
                if (movesTo) {
                    liveAt.remove(address);
                    liveAt.insert(movesTo, live);
                }
                line->receive(reply);
            }));
            replies.back()->start(c.replyDelayMs);
        }
    };
    const auto run = [&](qint64 untilMs) {
        while (clock.elapsedMs() < untilMs && clock.nextDueIn() >= 0
               && clock.elapsedMs() + clock.nextDueIn() <= untilMs) {
            clock.advanceToNext();
            serveWritten();
        }
        clock.advance(untilMs - clock.elapsedMs());
        serveWritten();
    };

    if (!connection.ModbusRtu->Open() || !connection.StartPolling())
        return {QStringLiteral("the line did not start")};
    // Every silent meter rests before logging begins.
    while (clock.elapsedMs() < 600000
           && !std::all_of(c.silent.cbegin(), c.silent.cend(), [&](uint8_t a) { return byAddress[a]->Resting(); }))
        run(clock.elapsedMs() + 100);

    // The logging ticks: every second, each meter whose interval is over ends its sample and
    // begins the next, as the program's logging does.
    logging = true;
    const qint64 firstTick = (clock.elapsedMs() / 1000 + 1) * 1000;
    run(firstTick);
    QHash<uint8_t, int> begun;
    const QStringList sampleReads = {QStringLiteral("01,03,01,00,00,02"), QStringLiteral("01,03,01,10,00,04"),
                                     QStringLiteral("01,03,01,20,00,06")};
    const int seconds = samples * maxInterval;
    for (int tick = 0; tick <= seconds; ++tick) {
        const qint64 now = clock.elapsedMs();
        second = tick;
        for (int i = 0; i < c.live.size(); ++i)
            if (c.FallsSilent(i) && c.silentFrom[i] == tick)
                falls[i].first = now;
        for (int i = 0; i < c.live.size() + c.silent.size(); ++i) {
            const bool live = i < c.live.size();
            const uint8_t address = live ? c.live[i] : c.silent[i - c.live.size()];
            const int interval = live ? c.intervalSeconds[i] : maxInterval;
            if (tick % interval != 0)
                continue;
            StubLogic* meter = byAddress[address];
            const int reads = live ? c.reads[i] : 1;
            const bool paused = live && pausedWithin(sampleBegun[i], now) > 0;
            if (live && begun.value(address) > 0 && answered[i] != reads && !paused && !fallen(i))
                broken << QStringLiteral("%1 ms: sample %2 of live meter %3 has %4 of its %5 reads")
                              .arg(now)
                              .arg(begun.value(address))
                              .arg(address)
                              .arg(answered[i])
                              .arg(reads);
            if (meter->LogSamplePending)
                meter->FinishLogSample();
            if (live) {
                ++sampleNumber[i];
                answered[i] = 0;
                readsLeft[i] = reads;
                sampleBegun[i] = now;
            }
            StartLogSampleWith(*meter, sampleReads.mid(0, reads), {});
            ++begun[address];
        }
        QCoreApplication::processEvents();  // the samples' done calls
        // The address writes of the next second, each queued its lead before that tick.
        QList<AddressChange> next;
        for (const AddressChange& change : c.changes)
            if (change.second == tick + 1)
                next << change;
        std::sort(next.begin(), next.end(), [](const auto& a, const auto& b) { return a.leadMs > b.leadMs; });
        for (const AddressChange& change : next) {
            run(now + 1000 - change.leadMs);
            // A meter's next write comes once its last was acknowledged and its pause is over; a
            // line held by a meter falling silent may keep the last one waiting: this one is left out.
            if (writeOwed[change.live] || (!pauses[change.live].isEmpty() && pauses[change.live].back().second < 0))
                continue;
            writeOwed[change.live] = true;
            StubLogic* meter = meters[size_t(change.live)].get();
            if (change.moves)
                meter->PendingAddress = change.to;
            pauseMs[change.live] = change.pauseMs;
            meter->WriteQueue() << QStringLiteral("01,10,%1,00,01,02,00,%2")
                                       .arg(change.moves ? QStringLiteral("03,00") : QStringLiteral("03,10"))
                                       .arg(change.moves ? change.to : 1, 2, 16, QLatin1Char('0'))
                                       .toUpper();
        }
        run(now + 1000);
    }
    for (uint8_t address : resting)
        if (clock.elapsedMs() - restSince.value(address)
            > probeBound + c.timeoutMs + pausedWithin(restSince.value(address), clock.elapsedMs()))
            broken << QStringLiteral("resting meter %1 not probed since %2 ms (now %3 ms)")
                          .arg(address)
                          .arg(restSince.value(address))
                          .arg(clock.elapsedMs());
    // A meter falling silent rests once its read was tried four times.
    for (int i = 0; i < c.live.size(); ++i)
        if (fallen(i) && falls[i].second < 0
            && clock.elapsedMs() - falls[i].first > maxInterval * 1000LL + 4 * (c.timeoutMs + c.RoundMs()))
            broken << QStringLiteral("live meter %1 silent since %2 ms does not rest").arg(c.live[i]).arg(falls[i].first);
    int probed = 0;
    for (const QByteArray& frame : line->written)
        probed += c.silent.contains(uint8_t(frame[0])) ? 1 : 0;
    if (probed == 0)
        broken << QStringLiteral("no silent meter was ever asked");

    connection.StopPolling();
    clock.advance(c.timeoutMs + 1000);
    QCoreApplication::processEvents();
    for (auto& meter : meters)
        connection.RemoveDevice(meter.get());
    return broken;
}

} // namespace

// A logging tick and a query start in the same millisecond: the line finds a resting meter's
// probe due at that query, while a live meter's sample is still reading, and the tick then
// begins that meter's next sample. The probe waits for the sample begun in that millisecond too.
TEST(SharedLineProperty, ASampleBegunInTheMillisecondTheProbeFellDueGoesFirst)
{
    FakeMainWindow shell;
    ManualClock clock;
    auto* line = new FakeSerialLine;
    TFormPModbus connection(std::make_unique<TZyModbus>(std::unique_ptr<SerialLine>(line), &clock));
    connection.ModbusRtu->setQueryInterval(100);
    connection.ModbusRtu->setQueryTimeout(300);
    StubLogic live(QStringLiteral("live"), 5);
    StubLogic silent(QStringLiteral("silent"), 9);
    live.MonEnabled = true;
    silent.queueProbe = true;
    qint64 restSince = -1;
    silent.onAfterResponse = [&](StubLogic& device) {
        if (device.RequestFailed)
            restSince = clock.elapsedMs();
    };
    connection.AddDevice(&live);
    connection.AddDevice(&silent);
    QList<qint64> starts;
    connection.ModbusRtu->OnQueryData = [&, build = connection.ModbusRtu->OnQueryData](QString& text) {
        starts << clock.elapsedMs();
        build(text);
    };
    qsizetype seen = 0;
    std::vector<std::unique_ptr<PollTimer>> replies;
    // Every step serves what was written: the live meter answers its reads after 10 ms.
    const auto step = [&] {
        clock.advanceToNext();
        for (; seen < line->written.size(); ++seen) {
            const QByteArray frame = line->written[seen];
            if (uint8_t(frame[0]) != 5 || uint8_t(frame[1]) != 0x03)
                continue;
            const int count = (uint8_t(frame[4]) << 8) | uint8_t(frame[5]);
            QByteArray reply = frame.first(2).append(char(2 * count)).append(QByteArray(2 * count, '\0'));
            replies.push_back(clock.createTimer([line, reply = withCrc(reply)] { line->receive(reply); }));
            replies.back()->start(10);
        }
    };
    ASSERT_TRUE(connection.ModbusRtu->Open());
    ASSERT_TRUE(connection.StartPolling());
    while (!silent.Resting() && clock.elapsedMs() < 60000)
        step();
    ASSERT_TRUE(silent.Resting());
    const qint64 due = restSince + connection.ProbeRestMs();
    const QStringList reads = {QStringLiteral("01,03,01,00,00,02"), QStringLiteral("01,03,01,10,00,04"),
                               QStringLiteral("01,03,01,20,00,06")};
    while (clock.elapsedMs() < due - 150)
        step();
    StartLogSampleWith(live, reads, {});
    // Query by query up to the first that starts once the probe is due.
    while (starts.last() < due)
        step();
    ASSERT_EQ(uint8_t(line->written.last()[0]), 5) << "the probe waits for the sample still reading";
    // The tick of that millisecond: the sample ends, the next begins.
    live.FinishLogSample();
    StartLogSampleWith(live, reads.mid(0, 1), {});
    const qsizetype after = line->written.size();
    const qint64 until = clock.elapsedMs() + 1000;
    while (clock.elapsedMs() < until)
        step();
    ASSERT_GE(line->written.size(), after + 2);
    EXPECT_EQ(uint8_t(line->written[after][0]), 5) << "the sample begun as the probe fell due goes first";
    EXPECT_EQ(uint8_t(line->written[after + 1][0]), 9) << "then the probe";
    connection.StopPolling();
    clock.advance(1000);
    connection.RemoveDevice(&live);
    connection.RemoveDevice(&silent);
}

// The query loop on one line of live and silent meters that all log, some live meters moved to
// another address or paused meanwhile, one falling silent now and then: a resting meter's probe
// never goes while a sample begun at or before the moment the line found it due still has reads
// to go (those an address-change pause holds included), so every sample of a live meter is whole
// by its next, and the probes of several resting meters still come within their rest period and
// one interval and time-out per resting meter.
TEST(SharedLineProperty, LiveMetersKeepEverySampleAndSilentMetersAreStillProbed)
{
    // A live meter at 5, silent meters at 8 and 9, Energy (one read) every 2 s, time-out 2 s.
    SharedLineCase issueCase;
    issueCase.live = {5};
    issueCase.silent = {8, 9};
    issueCase.intervalSeconds = {2};
    issueCase.reads = {1};
    const struct {
        const char* name;
        SharedLineCase c;
        int samples;
        bool staggers; // must reach a probe falling due while one due earlier waits
    } named[] = {
        {"two silent meters", issueCase, 40, false},
        {"a busy line", BusyLineCase(), 30, false},
        {"staggered probes", StaggeredProbesCase(), 30, true},
    };
    for (const auto& [name, c, samples, staggers] : named) {
        int staggered = 0;
        const QStringList broken = RunSharedLine(c, samples, &staggered);
        EXPECT_TRUE(broken.isEmpty()) << name << ": " << c.Describe().toStdString() << "\n"
                                      << broken.mid(0, 5).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(!staggers || staggered > 0) << name << ": no probe fell due while one due earlier waited "
                                                          "and a sample begun between the two was reading";
    }

    for (unsigned seed : PropertySeeds(12)) {
        std::mt19937 random(seed);
        const SharedLineCase c = DrawSharedLine(random, 30);
        const QStringList broken = RunSharedLine(c, 30);
        EXPECT_TRUE(broken.isEmpty()) << "seed " << seed << ": " << c.Describe().toStdString() << "\n"
                                      << broken.mid(0, 5).join(QLatin1Char('\n')).toStdString();
    }
}
