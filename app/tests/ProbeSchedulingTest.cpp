#include "StubSeries.h"

#include "comm/ModbusFrame.h"
#include "comm/SerialLine.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "comm/tests/FakeSerialLine.h"
#include "device/SeriesLogic.h"
#include "device/frmPModbus.h"
#include "tests/support/ManualClock.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The identification probe and the reads that learn a meter, as the connection schedules them
// on the manual clock over both kinds of connection: a probe and the identity reads are never
// lost to a sample's end, a silent address costs a live meter no more than one time-out, a
// waiting command's read goes whatever the window options; and what Stop leaves behind.

namespace {

// A network master on the test's clock whose link the test scripts: what goes out is recorded,
// replies come when the test hands them over.
class ScriptedTcpMaster final : public TZyModbusTcp {
public:
    explicit ScriptedTcpMaster(PollClock* clock) : TZyModbusTcp(clock) {}
    bool Open() override
    {
        m_active = true;
        return true;
    }
    void receive(const QByteArray& bytes) { ReceiveData(bytes); }
    QList<QByteArray> written;

protected:
    void BeforeQuery() override {}
    void SendFramedQuery() override { PollingEngine::SendFramedQuery(); }
    bool WriteFrame(const QByteArray& frame) override
    {
        written << frame;
        return true;
    }
};

// One frame that went out, as a meter reads it.
struct Asked {
    uint8_t address = 0;
    uint8_t function = 0;
    uint16_t start = 0;
    uint16_t count = 0;
};

// A connection of either kind on a scripted line or link and the manual clock (query interval
// 20 ms), with meters played by the test: each frame is answered after replyMs (10 ms) by an
// address for which answers(address, now) holds, with zeros (its identity block with letters).
struct ScriptedLink {
    ScriptedLink(bool network, int timeoutMs) : network(network)
    {
        connection.IsNetwork = network;
        connection.ConnectionName = network ? QStringLiteral("Plant") : QStringLiteral("COM3");
        for (PollingEngine* master : {static_cast<PollingEngine*>(connection.ModbusRtu.get()),
                                      static_cast<PollingEngine*>(connection.ModbusTcp.get())}) {
            master->setQueryInterval(20);
            master->setQueryTimeout(timeoutMs);
        }
    }
    ~ScriptedLink()
    {
        connection.StopPolling();
        clock.advance(20000);
        connection.RemoveAllDevices();
    }
    bool Open() { return network ? tcp->Open() : connection.ModbusRtu->Open(); }
    const QList<QByteArray>& Written() const { return network ? tcp->written : serial->written; }
    Asked At(qsizetype i) const
    {
        const QByteArray& f = Written().at(i);
        const int at = network ? 6 : 0;
        return {uint8_t(f[at]), uint8_t(f[at + 1]), uint16_t((uint8_t(f[at + 2]) << 8) | uint8_t(f[at + 3])),
                uint16_t((uint8_t(f[at + 4]) << 8) | uint8_t(f[at + 5]))};
    }
    // The reply to frame i: count words of value word.
    QByteArray ReplyTo(qsizetype i, uint16_t word) const
    {
        const Asked asked = At(i);
        QByteArray pdu;
        pdu.append(char(asked.address)).append(char(0x03)).append(char(asked.count * 2));
        for (int k = 0; k < asked.count; ++k)
            pdu.append(char(word >> 8)).append(char(word & 0xFF));
        if (!network) {
            const quint16 crc = Crc16(pdu);
            return pdu.append(char(crc & 0xFF)).append(char(crc >> 8));
        }
        QByteArray mbap = Written().at(i).first(4);
        mbap.append(char(pdu.size() >> 8)).append(char(pdu.size() & 0xFF));
        return mbap + pdu;
    }
    void Receive(const QByteArray& bytes)
    {
        if (network)
            tcp->receive(bytes);
        else
            serial->receive(bytes);
    }
    // Answers what went out since the last call, as the meters do.
    void Serve()
    {
        for (; served < Written().size(); ++served) {
            const Asked asked = At(served);
            if (asked.function != 0x03 || !answers || !answers(asked.address, clock.elapsedMs()))
                continue;
            const QByteArray reply = ReplyTo(served, asked.start == 0xF000 ? 0x4142 : 0);
            replies.push_back(clock.createTimer([this, reply] { Receive(reply); }));
            replies.back()->start(replyMs);
        }
    }
    // Runs the clock to untilMs, serving what goes out and calling each step after every timer.
    void RunUntil(qint64 untilMs, const std::function<void()>& each = {})
    {
        while (clock.nextDueIn() >= 0 && clock.elapsedMs() + clock.nextDueIn() <= untilMs) {
            clock.advanceToNext();
            Serve();
            QCoreApplication::sendPostedEvents();
            if (each)
                each();
        }
        clock.advance(untilMs - clock.elapsedMs());
        Serve();
    }
    // When frame i went out (the query's start), by the clock of the run that recorded it.
    bool network;
    FakeMainWindow shell;
    ManualClock clock;
    FakeSerialLine* serial = new FakeSerialLine;
    ScriptedTcpMaster* tcp = new ScriptedTcpMaster(&clock);
    TFormPModbus connection{std::make_unique<TZyModbus>(std::unique_ptr<SerialLine>(serial), &clock),
                            std::unique_ptr<TZyModbusTcp>(tcp)};
    std::function<bool(uint8_t address, qint64 nowMs)> answers;
    int replyMs = 10;
    qsizetype served = 0;
    std::vector<std::unique_ptr<PollTimer>> replies;
};

const char* KindName(bool network) { return network ? "network" : "serial"; }

const QString kGeneralRead = QStringLiteral("01,03,01,00,00,13");
const QString kPagePoll = QStringLiteral("01,03,03,00,00,02");
const QStringList kSampleReads = {QStringLiteral("01,03,02,00,00,04"), QStringLiteral("01,03,02,10,00,02")};

// A meter with a probe that learns its general block at the identity reply.
void DescribeMeter(StubLogic& meter)
{
    meter.queueProbe = true;
    meter.identityReads = {kGeneralRead, QStringLiteral("01,03,01,40,00,02")};
    meter.poll = {kPagePoll};
}

} // namespace

// A meter off for its first 20 s, then answering, logs with "No window refresh while logging" on,
// or with multi-window refresh off and another window active (its pages are never served). The
// logging ticks end its samples while its probe is owed and (a tick placed at that moment) while
// the reads of its identity reply wait: it is identified and its general block read within one
// rest interval and one sample of answering, and no logging read of it is lost from the first
// sample begun after that.
TEST(ProbeFromState, AMeterLateToAnswerIsIdentifiedAndLogsWhateverTheTicksAndOptions)
{
    struct Options {
        const char* name;
        bool noWindowRefresh;
        bool multiwindow;
    } const options[] = {{"no window refresh while logging", true, true},
                         {"multi-window refresh off, another window active", false, false}};
    constexpr qint64 kAnswersFromMs = 20000;
    int ticksWhileProbeOwed = 0;
    int ticksWhileIdentityReadsWait = 0;
    for (const bool network : {false, true})
        for (const Options& option : options)
            for (const int intervalS : {1, 2, 5})
                for (int phase = 0; phase < 5; ++phase) {
                    const qint64 phaseMs = intervalS * 1000LL * phase / 5 + 7 * phase;
                    SCOPED_TRACE(testing::Message() << KindName(network) << ", " << option.name << ", interval "
                                                    << intervalS << " s, first tick at " << phaseMs << " ms");
                    ScriptedLink link(network, 500);
                    link.shell.loggingActive = true;
                    link.shell.noWindowRefresh = option.noWindowRefresh;
                    link.shell.multiwindowRefresh = option.multiwindow;
                    StubLogic late("Late", 7);
                    StubLogic other("Other", 5);
                    DescribeMeter(late);
                    DescribeMeter(other);
                    late.MonEnabled = true;
                    late.MonUnitIsSec = true;
                    late.MonIntervalMin = intervalS;
                    link.connection.AddDevice(&late);
                    link.connection.AddDevice(&other);
                    link.connection.ActiveDevice = &other;
                    link.shell.activeChild = &other;
                    link.answers = [&](uint8_t address, qint64 now) {
                        return address == 5 || (address == 7 && now >= kAnswersFromMs);
                    };
                    const qint64 restMs = link.connection.ProbeRestMs();

                    qint64 generalReadAt = -1;
                    qint64 sampleBegunAt = -1;
                    int lostAtBegin = 0;
                    int samplesChecked = 0;
                    bool tickedAtIdentityReads = false;
                    const auto tick = [&] {
                        const qint64 now = link.clock.elapsedMs();
                        if (late.ProbeOwed())
                            ++ticksWhileProbeOwed;
                        if (!late.IdentityReads().isEmpty())
                            ++ticksWhileIdentityReadsWait;
                        if (generalReadAt >= 0 && sampleBegunAt > generalReadAt) {
                            EXPECT_TRUE(late.LogQueue.isEmpty())
                                << "sample begun at " << sampleBegunAt << " ms ends at " << now << " ms with "
                                << late.LogQueue.size() << " reads to go";
                            EXPECT_EQ(late.LostCount, lostAtBegin) << "sample begun at " << sampleBegunAt << " ms";
                            ++samplesChecked;
                        }
                        if (late.LogSamplePending)
                            late.FinishLogSample();
                        StartLogSampleWith(late, kSampleReads, {});
                        sampleBegunAt = now;
                        lostAtBegin = late.LostCount;
                    };
                    std::unique_ptr<PollTimer> ticks = link.clock.createTimer(tick, false);
                    std::unique_ptr<PollTimer> first = link.clock.createTimer([&] {
                        tick();
                        ticks->start(intervalS * 1000);
                    });
                    first->start(phaseMs);
                    ASSERT_TRUE(link.Open());
                    ASSERT_TRUE(link.connection.StartPolling());
                    const qint64 until = kAnswersFromMs + restMs + 6 * intervalS * 1000LL;
                    link.RunUntil(until, [&] {
                        // A tick while the identity reply's reads wait.
                        if (!tickedAtIdentityReads && !late.IdentityReads().isEmpty()) {
                            tickedAtIdentityReads = true;
                            tick();
                        }
                        if (generalReadAt < 0)
                            for (const auto& [start, words] : std::as_const(late.decoded))
                                if (start == 0x0100)
                                    generalReadAt = link.clock.elapsedMs();
                    });
                    EXPECT_TRUE(tickedAtIdentityReads);
                    EXPECT_FALSE(late.IdentityText.isEmpty()) << "identified";
                    ASSERT_GE(generalReadAt, kAnswersFromMs) << "its general block read";
                    EXPECT_LE(generalReadAt, kAnswersFromMs + restMs + intervalS * 1000LL)
                        << "within one rest interval and one sample of answering";
                    EXPECT_GE(samplesChecked, 3);
                }
    EXPECT_GT(ticksWhileProbeOwed, 0);
    EXPECT_GT(ticksWhileIdentityReadsWait, 0);
}

// A live meter beside one and two silent addresses, all probed at Connect: its first page read
// (its cyclic poll) comes no later than alone plus one time-out per silent address, on both
// kinds of connection; and, logging at an interval of one time-out plus its sample's time and a
// little, no sample of it is lost while the silent addresses are tried and probed at rest.
TEST(ProbeFromState, ASilentAddressCostsALiveMeterAtMostOneTimeOut)
{
    constexpr int kTimeoutMs = 1000;
    constexpr int kGapMs = 10;
    for (const bool network : {false, true}) {
        SCOPED_TRACE(KindName(network));
        qint64 alone = -1;
        for (const int silentCount : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << silentCount << " silent addresses");
            ScriptedLink link(network, kTimeoutMs);
            link.shell.loggingActive = true;
            StubLogic live("Live", 5);
            DescribeMeter(live);
            live.MonEnabled = true;
            live.MonUnitIsSec = true;
            live.MonIntervalMin = 2;  // at least one time-out and its sample's reads
            std::vector<std::unique_ptr<StubLogic>> silent;
            for (int i = 0; i < silentCount; ++i) {
                silent.push_back(std::make_unique<StubLogic>(QStringLiteral("Silent"), uint8_t(8 + i)));
                DescribeMeter(*silent.back());
            }
            // The silent ones first: their probes go ahead of the live meter's at Connect.
            for (auto& meter : silent)
                link.connection.AddDevice(meter.get());
            link.connection.AddDevice(&live);
            link.answers = [](uint8_t address, qint64) { return address == 5; };

            int samplesChecked = 0;
            qint64 sampleBegunAt = -1;
            int lostAtBegin = 0;
            bool learnedAtBegin = false;
            const auto tick = [&] {
                if (learnedAtBegin) {
                    EXPECT_TRUE(live.LogQueue.isEmpty()) << "sample begun at " << sampleBegunAt << " ms";
                    EXPECT_EQ(live.LostCount, lostAtBegin) << "sample begun at " << sampleBegunAt << " ms";
                    ++samplesChecked;
                }
                if (live.LogSamplePending)
                    live.FinishLogSample();
                // From the first sample begun once its identity reads were answered.
                learnedAtBegin = !live.IdentityText.isEmpty() && live.IdentityReads().isEmpty() && !live.ProbeOwed();
                StartLogSampleWith(live, kSampleReads, {});
                sampleBegunAt = link.clock.elapsedMs();
                lostAtBegin = live.LostCount;
            };
            std::unique_ptr<PollTimer> ticks = link.clock.createTimer(tick, false);
            ASSERT_TRUE(link.Open());
            ASSERT_TRUE(link.connection.StartPolling());
            // Logging begins with the first page read, while the silent addresses are still tried.
            qint64 firstPageRead = -1;
            int silentAskedBefore = 0;
            qsizetype seen = 0;
            link.RunUntil(60000, [&] {
                for (; seen < link.Written().size() && firstPageRead < 0; ++seen) {
                    if (link.At(seen).address != 5)
                        ++silentAskedBefore;
                    else if (link.At(seen).start == 0x0300) {
                        firstPageRead = link.clock.elapsedMs();
                        ticks->start(2000);
                    }
                }
            });
            ASSERT_GE(firstPageRead, 0);
            if (silentCount == 0)
                alone = firstPageRead;
            EXPECT_EQ(silentAskedBefore, silentCount) << "one query of each silent address before it";
            // A query that times out holds the line for its time-out and the line's gap after it.
            EXPECT_LE(firstPageRead, alone + silentCount * (kTimeoutMs + kGapMs)) << "alone: " << alone << " ms";
            EXPECT_GE(samplesChecked, 20);
            for (auto& meter : silent)
                EXPECT_TRUE(meter->Resting()) << "tried four times, then probed at the rest rate";
        }
    }
}

// A live meter whose replies take a good part of the time-out, with three page reads queued at
// its identity and a cycle of three reads, beside one and two silent addresses: a silent
// address's retry waits until the live meter's page queue is empty and it had one whole pass of
// its cycle since that address's failed try, and until the live meter had the line for two
// time-outs of answered queries since the last unanswered try of any address (a live meter that
// misses some replies: its time-outs are no answered line). So each silent address is tried once
// before the live meter's first cyclic read, and from then until they rest the silent tries hold
// at most a third of the line.
TEST(ProbeFromState, ASilentAddressWaitsForAWholePassAndTwoTimeOutsOfTheLine)
{
    constexpr int kTimeoutMs = 1000;
    const QList<uint16_t> cycle = {0x0300, 0x0310, 0x0320};
    const QList<uint16_t> pageReads = {0x0400, 0x0410, 0x0420};
    for (const bool network : {false, true})
        for (const int silentCount : {1, 2})
        for (const bool missing : {false, true}) {
            SCOPED_TRACE(testing::Message() << KindName(network) << ", " << silentCount << " silent addresses"
                                            << (missing ? ", the live meter misses every third cyclic read" : ""));
            ScriptedLink link(network, kTimeoutMs);
            link.replyMs = 400;
            StubLogic live("Live", 5);
            DescribeMeter(live);
            live.poll.clear();
            for (const uint16_t start : cycle)
                live.poll << TFormDeviceLogic::ReadRequest(start, 2);
            bool pageQueued = false;
            live.onAfterResponse = [&](StubLogic& meter) {
                if (pageQueued || meter.IdentityText.isEmpty())
                    return;
                pageQueued = true;
                for (const uint16_t start : pageReads)
                    meter.PageQueue << TFormDeviceLogic::ReadRequest(start, 2);
            };
            std::vector<std::unique_ptr<StubLogic>> silent;
            for (int i = 0; i < silentCount; ++i) {
                silent.push_back(std::make_unique<StubLogic>(QStringLiteral("Silent"), uint8_t(8 + i)));
                DescribeMeter(*silent.back());
                link.connection.AddDevice(silent.back().get());
            }
            link.connection.AddDevice(&live);
            // The frames the live meter left unanswered.
            QSet<qsizetype> missed;
            int cyclicReads = 0;
            link.answers = [&](uint8_t address, qint64) {
                if (address != 5)
                    return false;
                if (missing && cycle.contains(link.At(link.served).start) && ++cyclicReads % 3 == 0) {
                    missed << link.served;
                    return false;
                }
                return true;
            };
            ASSERT_TRUE(link.Open());
            ASSERT_TRUE(link.connection.StartPolling());
            // When each frame went out.
            std::vector<qint64> at;
            link.RunUntil(120000, [&] {
                while (qsizetype(at.size()) < link.Written().size())
                    at.push_back(link.clock.elapsedMs());
            });
            for (auto& meter : silent)
                ASSERT_TRUE(meter->Resting()) << "tried four times, then probed at the rest rate";

            const qsizetype sent = link.Written().size();
            // The live meter's first page read (the queue's, then its cycle's).
            qsizetype firstPage = -1;
            qsizetype firstCyclic = -1;
            for (qsizetype i = 0; i < sent; ++i) {
                if (link.At(i).address != 5)
                    continue;
                if (firstPage < 0 && (pageReads.contains(link.At(i).start) || cycle.contains(link.At(i).start)))
                    firstPage = i;
                if (firstCyclic < 0 && cycle.contains(link.At(i).start))
                    firstCyclic = i;
            }
            ASSERT_GE(firstPage, 0);
            ASSERT_GE(firstCyclic, 0);
            // Each silent address's four owed tries; the rest probes come after them.
            QMap<uint8_t, QList<qsizetype>> tries;
            for (qsizetype i = 0; i < sent; ++i)
                if (link.At(i).address != 5 && tries[link.At(i).address].size() < 4)
                    tries[link.At(i).address] << i;
            qsizetype lastTry = 0;
            for (auto [address, list] : tries.asKeyValueRange()) {
                SCOPED_TRACE(testing::Message() << "address " << int(address));
                ASSERT_EQ(list.size(), 4);
                EXPECT_LT(list[0], firstCyclic) << "its first try before the live meter's first cyclic read";
                EXPECT_GT(list[1], firstCyclic) << "at most one try before it";
                for (qsizetype k = 1; k < list.size(); ++k) {
                    QList<uint16_t> cycleReads;
                    for (qsizetype i = list[k - 1] + 1; i < list[k]; ++i)
                        if (link.At(i).address == 5 && cycle.contains(link.At(i).start))
                            cycleReads << link.At(i).start;
                    for (const uint16_t start : cycle)
                        EXPECT_TRUE(cycleReads.contains(start)) << "try " << k + 1 << ": the whole cycle before it";
                    for (qsizetype i = list[k]; i < sent; ++i)
                        EXPECT_FALSE(link.At(i).address == 5 && pageReads.contains(link.At(i).start))
                            << "try " << k + 1 << ": the page queue empty before it";
                }
                lastTry = std::max(lastTry, list.last());
            }
            // Before a retry, the live meter had the line (its queries and replies) for two
            // time-outs since the last silent try of any address, unless the retry had waited a
            // whole rest interval since its own address's last try.
            const qint64 restMs = link.connection.ProbeRestMs();
            for (const QList<qsizetype>& list : std::as_const(tries))
                for (qsizetype k = 1; k < list.size(); ++k) {
                    const qsizetype retry = list[k];
                    qsizetype previous = retry - 1;
                    while (previous >= 0 && link.At(previous).address == 5)
                        --previous;
                    qint64 liveLine = 0;
                    for (qsizetype i = previous + 1; i < retry; ++i)
                        liveLine += missed.contains(i) ? 0 : link.replyMs;
                    const bool overdue = at[size_t(retry)] - (at[size_t(list[k - 1])] + kTimeoutMs) >= restMs;
                    EXPECT_TRUE(overdue || liveLine >= 2 * kTimeoutMs)
                        << "frame " << retry << ": " << liveLine << " ms of the live meter's line before it";
                }
            // So, with one silent address, from the live meter's first page read until it rests,
            // the silent tries hold at most a third of the line.
            if (silentCount == 1) {
                int triesInWindow = 0;
                for (const qsizetype i : tries.first())
                    triesInWindow += i > firstPage ? 1 : 0;
                const qint64 window = at[size_t(lastTry)] + kTimeoutMs - at[size_t(firstPage)];
                EXPECT_LE(3LL * triesInWindow * kTimeoutMs, window)
                    << triesInWindow << " silent tries in " << window << " ms";
            }
        }
}

// A command that waits for words the meter has not reported reads them in a pass that runs
// whatever the window options, right after the samples already begun: "It is being read" holds
// with "No window refresh while logging", and with multi-window refresh off and another window
// active.
TEST(ProbeFromState, AWaitingCommandsReadGoesWhateverTheWindowOptions)
{
    struct Options {
        const char* name;
        bool noWindowRefresh;
        bool multiwindow;
    } const options[] = {{"no window refresh while logging", true, true},
                         {"multi-window refresh off, another window active", false, false}};
    for (const bool network : {false, true})
        for (const Options& option : options) {
            SCOPED_TRACE(testing::Message() << KindName(network) << ", " << option.name);
            ScriptedPrompt prompt;
            ScriptedLink link(network, 500);
            link.shell.loggingActive = true;
            link.shell.noWindowRefresh = option.noWindowRefresh;
            link.shell.multiwindowRefresh = option.multiwindow;
            StubLogic meter("Meter", 7);
            StubLogic other("Other", 5);
            DescribeMeter(meter);
            DescribeMeter(other);
            meter.MonEnabled = true;
            link.connection.AddDevice(&meter);
            link.connection.AddDevice(&other);
            link.connection.ActiveDevice = &other;
            link.answers = [](uint8_t, qint64) { return true; };
            ASSERT_TRUE(link.Open());
            ASSERT_TRUE(link.connection.StartPolling());
            link.RunUntil(1000);
            ASSERT_FALSE(meter.IdentityText.isEmpty());
            StartLogSampleWith(meter, kSampleReads, {});
            prompt.answer(UserPrompt::Answer::Ok, TFormDeviceLogic::NotReportedText(QStringLiteral("setting"), true));
            EXPECT_FALSE(meter.ReportedWordsFor(QStringLiteral("Command"), 0x0400, 2, QStringLiteral("setting")));
            const qsizetype from = link.Written().size();
            link.RunUntil(link.clock.elapsedMs() + 1000);
            QList<uint16_t> order;
            for (qsizetype i = from; i < link.Written().size(); ++i)
                if (link.At(i).address == 7)
                    order << link.At(i).start;
            EXPECT_EQ(order.mid(0, 3), (QList<uint16_t>{0x0200, 0x0210, 0x0400}))
                << "the sample begun first, then the command's read";
            EXPECT_TRUE(std::any_of(meter.decoded.cbegin(), meter.decoded.cend(),
                                    [](const auto& reply) { return reply.first == 0x0400; }))
                << "it is read";
        }
}

// --- what Stop leaves behind ------------------------------------------------------------------

// Stop and Connect inside the gap after an answered query: the first query of the new run goes
// at once, and nothing else goes while it waits for its reply (no gap timer of the old run left).
TEST(ConnectionStop, AConnectInsideTheGapSendsOneQueryAtATime)
{
    for (const bool network : {false, true}) {
        SCOPED_TRACE(KindName(network));
        ScriptedLink link(network, 300);
        StubLogic meter("Meter", 1);
        meter.poll = {kPagePoll};
        link.connection.AddDevice(&meter);
        link.answers = [](uint8_t, qint64) { return true; };
        ASSERT_TRUE(link.Open());
        ASSERT_TRUE(link.connection.StartPolling());
        while (meter.decoded.isEmpty() && link.clock.elapsedMs() < 1000)
            link.RunUntil(link.clock.elapsedMs() + 1);
        ASSERT_FALSE(meter.decoded.isEmpty());
        ASSERT_EQ(link.Written().size(), 1) << "answered and evaluated, the next query only timed";
        link.answers = nullptr;  // the meter says nothing more
        ASSERT_TRUE(link.connection.StopPolling());
        ASSERT_TRUE(link.connection.StartPolling());
        EXPECT_EQ(link.Written().size(), 2) << "Connect asks at once";
        link.RunUntil(link.clock.elapsedMs() + 300 - 1);
        EXPECT_EQ(link.Written().size(), 2) << "nothing else while the query waits for its reply";
    }
}

// Once polling stops the connection builds no query, on either kind of connection, whoever asks.
TEST(ConnectionStop, NoQueryIsBuiltAfterStop)
{
    for (const bool network : {false, true}) {
        SCOPED_TRACE(KindName(network));
        ScriptedLink link(network, 300);
        StubLogic meter("Meter", 1);
        meter.poll = {kPagePoll};
        meter.PageQueue << kPagePoll;
        link.connection.AddDevice(&meter);
        ASSERT_TRUE(link.Open());
        ASSERT_TRUE(link.connection.StartPolling());
        ASSERT_TRUE(link.connection.StopPolling());
        meter.PageQueue << kPagePoll;
        meter.LogQueue << kPagePoll;
        QString text = QStringLiteral("x");
        link.connection.ModbusRtuQueryData(text);
        EXPECT_TRUE(text.isEmpty());
        EXPECT_FALSE(link.connection.ModbusRtu->Running());
        EXPECT_FALSE(link.connection.ModbusTcp->Running());
        const qsizetype sent = link.Written().size();
        link.RunUntil(10000);
        EXPECT_EQ(link.Written().size(), sent);
    }
}

// A Connect right after a Disconnect that abandoned a query: a serial line stays quiet until that
// query's reply can no longer come (a reply does not say which query it answers); a network link
// names each reply's query and asks at once.
TEST(ConnectionStop, OnlyASerialLineWaitsOutAnAbandonedReply)
{
    for (const bool network : {false, true}) {
        SCOPED_TRACE(KindName(network));
        ScriptedLink link(network, 300);
        StubLogic meter("Meter", 1);
        meter.poll = {kPagePoll};
        link.connection.AddDevice(&meter);
        ASSERT_TRUE(link.Open());
        ASSERT_TRUE(link.connection.StartPolling());
        link.RunUntil(5);
        ASSERT_EQ(link.Written().size(), 1);
        ASSERT_TRUE(link.connection.StopPolling());
        ASSERT_TRUE(link.connection.StartPolling());
        EXPECT_EQ(link.Written().size(), network ? 2 : 1);
        link.RunUntil(300 - 1);
        EXPECT_EQ(link.Written().size(), network ? 2 : 1);
        link.RunUntil(300);
        EXPECT_EQ(link.Written().size(), 2);
    }
}
