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
    // The exception reply to frame i.
    QByteArray ExceptionTo(qsizetype i, int code) const
    {
        const Asked asked = At(i);
        QByteArray pdu;
        pdu.append(char(asked.address)).append(char(asked.function | 0x80)).append(char(code));
        if (!network) {
            const quint16 crc = Crc16(pdu);
            return pdu.append(char(crc & 0xFF)).append(char(crc >> 8));
        }
        QByteArray mbap = Written().at(i).first(4);
        mbap.append(char(0)).append(char(pdu.size()));
        return mbap + pdu;
    }
    // Answers what went out since the last call, as the meters do: by reply when the test set it,
    // else with data where answers holds.
    void Serve()
    {
        for (; served < Written().size(); ++served) {
            const Asked asked = At(served);
            Answer answer;
            if (reply)
                answer = reply(asked, clock.elapsedMs());
            else if (asked.function != 0x03 || !answers || !answers(asked.address, clock.elapsedMs()))
                continue;
            if (answer.kind == Reply::Silent || asked.function != 0x03)
                continue;
            QByteArray bytes = answer.kind == Reply::Exception
                                   ? ExceptionTo(served, answer.code)
                                   : ReplyTo(served, asked.start == 0xF000 ? 0x4142 : 0);
            // A garbled reply: its check (serial) or its byte count (network) does not hold.
            if (answer.kind == Reply::Garbled) {
                const qsizetype at = network ? 8 : bytes.size() - 1;
                bytes[at] = char(bytes[at] ^ 0x5A);
            }
            replies.push_back(clock.createTimer([this, bytes] { Receive(bytes); }));
            replies.back()->start(replyMs);
            answeredAt.insert(served, answer.kind == Reply::Data);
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
    // What a meter makes of a frame: data, nothing, a reply that does not hold, or an exception.
    enum class Reply { Data, Silent, Garbled, Exception };
    struct Answer {
        Reply kind = Reply::Data;
        int code = 0;
    };
    std::function<Answer(const Asked& asked, qint64 nowMs)> reply;
    // Per frame that got a reply, whether it was data.
    QHash<qsizetype, bool> answeredAt;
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

// --- the rule of a failed try of a meter not yet fully known ------------------------------------

namespace {

using Reply = ScriptedLink::Reply;
using Answer = ScriptedLink::Answer;

constexpr uint8_t kFailing = 8;
constexpr uint8_t kLiveMeter = 5;
const QList<uint16_t> kCycle = {0x0300, 0x0310, 0x0320};
const QList<uint16_t> kPageReads = {0x0400, 0x0410, 0x0420};

// A live meter whose identity queues three page reads and whose page cycles through three reads.
void DescribeLiveMeter(StubLogic& live, bool& pageQueued)
{
    DescribeMeter(live);
    live.poll.clear();
    for (const uint16_t start : kCycle)
        live.poll << TFormDeviceLogic::ReadRequest(start, 2);
    live.onAfterResponse = [&pageQueued](StubLogic& meter) {
        if (pageQueued || meter.IdentityText.isEmpty())
            return;
        pageQueued = true;
        for (const uint16_t start : kPageReads)
            meter.PageQueue << TFormDeviceLogic::ReadRequest(start, 2);
    };
}

bool IsPageRead(const Asked& asked)
{
    return asked.address == kLiveMeter && (kCycle.contains(asked.start) || kPageReads.contains(asked.start));
}

// The frames that went out and when, as a run records them.
struct Frames {
    const ScriptedLink& link;
    std::vector<qint64> at;
    void Record()
    {
        while (qsizetype(at.size()) < link.Written().size())
            at.push_back(link.clock.elapsedMs());
    }
    QList<qsizetype> Of(uint8_t address, uint16_t start) const
    {
        QList<qsizetype> found;
        for (qsizetype i = 0; i < qsizetype(at.size()); ++i)
            if (link.At(i).address == address && link.At(i).start == start)
                found << i;
        return found;
    }
    qsizetype FirstPageRead() const
    {
        for (qsizetype i = 0; i < qsizetype(at.size()); ++i)
            if (IsPageRead(link.At(i)))
                return i;
        return -1;
    }
    // The line the queries answered with data held between two frames (each its reply time).
    qint64 AnsweredLineBetween(qsizetype from, qsizetype to) const
    {
        qint64 line = 0;
        for (qsizetype i = from + 1; i < to; ++i)
            line += link.answeredAt.value(i, false) ? link.replyMs : 0;
        return line;
    }
    qint64 Gap(qsizetype from, qsizetype to) const { return at[size_t(to)] - at[size_t(from)]; }
};

struct FailedTry {
    const char* name;
    bool probe;  // the identity read fails, else the first read that learns the meter
    Reply kind;
    int code;
    bool lacking;  // a refusal that says the register is lacking: the try rests at once
};

std::ostream& operator<<(std::ostream& os, const FailedTry& c) { return os << c.name; }

const FailedTry kFailedTries[] = {
    {"identity read unanswered", true, Reply::Silent, 0, false},
    {"identity read garbled", true, Reply::Garbled, 0, false},
    {"identity read acknowledged, not done (05)", true, Reply::Exception, 5, false},
    {"identity read busy (06)", true, Reply::Exception, 6, false},
    {"identity read gateway path unavailable (0A)", true, Reply::Exception, 10, false},
    {"identity read gateway target silent (0B)", true, Reply::Exception, 11, false},
    {"identity read illegal function (01)", true, Reply::Exception, 1, true},
    {"identity read illegal data address (02)", true, Reply::Exception, 2, true},
    {"identity read device failure (04)", true, Reply::Exception, 4, false},
    {"learning read unanswered", false, Reply::Silent, 0, false},
    {"learning read garbled", false, Reply::Garbled, 0, false},
    {"learning read busy (06)", false, Reply::Exception, 6, false},
    {"learning read device failure (04)", false, Reply::Exception, 4, false},
    {"learning read memory parity error (08)", false, Reply::Exception, 8, false},
    {"learning read gateway target silent (0B)", false, Reply::Exception, 11, false},
    {"learning read illegal data address (02)", false, Reply::Exception, 2, true},
    {"learning read illegal data value (03)", false, Reply::Exception, 3, true},
};

} // namespace

// A meter whose identity read, or first read that learns it, gets no usable answer, beside a live
// meter (its identity queues page reads, then a cycle of three), both probed at Connect, on both
// kinds of connection. A try without a usable answer is a failed try: the live meter's first page
// read comes after at most one try of it; each retry waits for a whole pass of the live meter's
// cycle and for two time-outs of line answered with data since the try before, unless it waited a
// whole rest interval; the line a failed try held is no answered line. After four failures in a
// row (a time-out, a garbled reply, busy, a device failure or an exception other than 01-03) the
// read rests, at once for 01-03: the next try comes a rest interval later, and so on. A resting probe stays at rest
// whatever its tries get, and an exception to it is said on the window.
TEST(FailedTryRule, EachKindOfFailedTryCostsTheLiveMeterOneTryThenRests)
{
    constexpr int kTimeoutMs = 1000;
    for (const bool network : {false, true})
        for (const FailedTry& failure : kFailedTries) {
            SCOPED_TRACE(testing::Message() << KindName(network) << ", " << failure);
            ScriptedLink link(network, kTimeoutMs);
            link.replyMs = 100;
            StubLogic failing("Failing", kFailing);
            StubLogic live("Live", kLiveMeter);
            DescribeMeter(failing);
            bool pageQueued = false;
            DescribeLiveMeter(live, pageQueued);
            link.connection.AddDevice(&failing);
            link.connection.AddDevice(&live);
            const uint16_t failingStart = failure.probe ? 0xF000 : 0x0100;
            link.reply = [&](const Asked& asked, qint64) {
                if (asked.address == kFailing && asked.start == failingStart)
                    return Answer{failure.kind, failure.code};
                return Answer{};
            };
            Frames frames{link, {}};
            ASSERT_TRUE(link.Open());
            ASSERT_TRUE(link.connection.StartPolling());
            link.RunUntil(60000, [&] { frames.Record(); });
            const qint64 restMs = link.connection.ProbeRestMs();
            const qint64 cost = failure.kind == Reply::Silent ? kTimeoutMs : link.replyMs;

            const QList<qsizetype> tries = frames.Of(kFailing, failingStart);
            const qsizetype firstPage = frames.FirstPageRead();
            ASSERT_GE(firstPage, 0);
            ASSERT_GE(tries.size(), failure.lacking ? 3 : 6);
            EXPECT_LT(tries[0], firstPage);
            EXPECT_GT(tries[1], firstPage) << "one try before the live meter's first page read";
            const int rule = failure.lacking ? 1 : 4;
            for (qsizetype k = 1; k < tries.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "try " << k + 1 << ", " << frames.Gap(tries[k - 1], tries[k])
                                                << " ms after the one before");
                if (k < rule) {
                    const bool overdue = frames.Gap(tries[k - 1], tries[k]) >= restMs + cost;
                    EXPECT_TRUE(overdue || frames.AnsweredLineBetween(tries[k - 1], tries[k]) >= 2 * kTimeoutMs)
                        << frames.AnsweredLineBetween(tries[k - 1], tries[k]) << " ms of answered line before it";
                    QSet<uint16_t> cycleSeen;
                    for (qsizetype i = tries[k - 1] + 1; i < tries[k]; ++i)
                        if (link.At(i).address == kLiveMeter && kCycle.contains(link.At(i).start))
                            cycleSeen << link.At(i).start;
                    EXPECT_TRUE(overdue || cycleSeen.size() == kCycle.size()) << "a whole pass of the live meter's cycle";
                } else {
                    EXPECT_GE(frames.Gap(tries[k - 1], tries[k]), restMs) << "at rest";
                }
            }
            // From the end of its first try until the read rests, its retries hold at most a third of
            // the line.
            if (!failure.lacking) {
                const qint64 window = frames.at[size_t(tries[3])] + cost - (frames.at[size_t(tries[0])] + cost);
                EXPECT_LE(3 * 3 * cost, window) << "3 retries in " << window << " ms";
            }
            if (failure.probe) {
                EXPECT_TRUE(failing.Resting()) << "the meter rests";
                EXPECT_TRUE(failing.IdentityText.isEmpty());
                EXPECT_EQ(failing.IdentityRefusal(), failure.kind == Reply::Exception ? failure.code : 0)
                    << "the window says the device refuses its identity";
            } else {
                EXPECT_FALSE(failing.Resting()) << "only the read rests; the meter's other reads go on";
                EXPECT_FALSE(frames.Of(kFailing, 0x0300).isEmpty());
            }
        }
}

// A live meter whose frame is made anew at its identity reply and shows its first pages (their
// reads queued) only a while later, beside a silent address: the live meter has work until the
// reads of those pages and a whole pass of its cycle are read, so the silent address is tried
// once before the live meter's first page read whenever its pages come.
TEST(FailedTryRule, ALiveMeterWhoseFirstPagesComeLateHasWorkUntilTheyAreRead)
{
    constexpr int kTimeoutMs = 1000;
    for (const bool network : {false, true})
        for (const int lateMs : {300, 1500, 4000}) {
            SCOPED_TRACE(testing::Message() << KindName(network) << ", first pages " << lateMs
                                            << " ms after the identity");
            ScriptedLink link(network, kTimeoutMs);
            link.replyMs = 100;
            StubLogic silent("Silent", kFailing);
            StubLogic live("Live", kLiveMeter);
            DescribeMeter(silent);
            DescribeMeter(live);
            live.poll.clear();
            std::unique_ptr<PollTimer> firstShow = link.clock.createTimer([&] {
                live.UIFrame->TimerOnShow->stop();
                for (const uint16_t start : kPageReads)
                    live.PageQueue << TFormDeviceLogic::ReadRequest(start, 2);
                for (const uint16_t start : kCycle)
                    live.poll << TFormDeviceLogic::ReadRequest(start, 2);
            });
            live.onAfterResponse = [&](StubLogic& meter) {
                if (meter.IdentityText.isEmpty() || firstShow->isActive() || !meter.poll.isEmpty())
                    return;
                // The frame made for the identity: its first pages show later.
                meter.UIFrame->TimerOnShow->start(3600000);
                firstShow->start(lateMs);
            };
            link.connection.AddDevice(&silent);
            link.connection.AddDevice(&live);
            link.reply = [](const Asked& asked, qint64) {
                return Answer{asked.address == kFailing ? Reply::Silent : Reply::Data};
            };
            Frames frames{link, {}};
            ASSERT_TRUE(link.Open());
            ASSERT_TRUE(link.connection.StartPolling());
            link.RunUntil(30000, [&] { frames.Record(); });
            const QList<qsizetype> tries = frames.Of(kFailing, 0xF000);
            const qsizetype firstPage = frames.FirstPageRead();
            ASSERT_GE(firstPage, 0);
            ASSERT_GE(tries.size(), 2);
            EXPECT_GT(tries[1], firstPage) << "one try before the live meter's first page read";
            qsizetype lastPageRead = 0;
            for (qsizetype i = 0; i < qsizetype(frames.at.size()); ++i)
                if (link.At(i).address == kLiveMeter && kPageReads.contains(link.At(i).start))
                    lastPageRead = i;
            EXPECT_GT(tries[1], lastPageRead) << "after the first pages' reads";
            EXPECT_GE(frames.AnsweredLineBetween(tries[0], tries[1]), 2 * kTimeoutMs);
            EXPECT_TRUE(silent.Resting());
        }
}

// Two meters whose tries fail, with and without a live meter beside them: a retry that waits is
// no work for the other's, so neither waits for the other until it is overdue. Two silent
// addresses alone on the line take turns at once; beside a live meter, or with page reads of
// their own, each retry waits for two time-outs of answered line after the other's failure too,
// and no longer: each gets its four tries within four rest intervals, and a probe then rests.
TEST(FailedTryRule, TwoFailingMetersNeverWaitOnEachOther)
{
    constexpr int kTimeoutMs = 1000;
    for (const bool network : {false, true})
        for (const bool probe : {true, false})
            for (const bool withLive : {false, true}) {
                SCOPED_TRACE(testing::Message() << KindName(network) << (probe ? ", probes" : ", learning reads")
                                                << (withLive ? ", beside a live meter" : ""));
                ScriptedLink link(network, kTimeoutMs);
                link.replyMs = 100;
                StubLogic first("First", 8);
                StubLogic second("Second", 9);
                StubLogic live("Live", kLiveMeter);
                DescribeMeter(first);
                DescribeMeter(second);
                bool pageQueued = false;
                DescribeLiveMeter(live, pageQueued);
                link.connection.AddDevice(&first);
                link.connection.AddDevice(&second);
                if (withLive)
                    link.connection.AddDevice(&live);
                const uint16_t failingStart = probe ? 0xF000 : 0x0100;
                link.reply = [&](const Asked& asked, qint64) {
                    return Answer{asked.address != kLiveMeter && asked.start == failingStart ? Reply::Silent
                                                                                              : Reply::Data};
                };
                Frames frames{link, {}};
                ASSERT_TRUE(link.Open());
                ASSERT_TRUE(link.connection.StartPolling());
                link.RunUntil(40000, [&] { frames.Record(); });
                const qint64 restMs = link.connection.ProbeRestMs();
                for (StubLogic* meter : {&first, &second}) {
                    SCOPED_TRACE(meter->Description.toStdString());
                    const QList<qsizetype> tries = frames.Of(meter->DeviceAddress, failingStart);
                    ASSERT_GE(tries.size(), 4);
                    EXPECT_LT(frames.at[size_t(tries[3])], 4 * restMs);
                    for (qsizetype k = 1; k < 4 && probe && !withLive; ++k)
                        EXPECT_LE(frames.Gap(tries[k - 1], tries[k]), 2 * (kTimeoutMs + 20) + 20)
                            << "try " << k + 1 << " right after the other's";
                    if (probe)
                        EXPECT_TRUE(meter->Resting());
                }
            }
}

// A meter whose read that learns it goes unanswered, beside a meter that logs with no window
// refreshed while logging: a logging sample is work until it ended, so no retry goes between a
// sample's begin and its last read, and the logging meter shares the line, so each retry waits for
// two time-outs of answered line or a whole rest interval; and on a line the samples keep busy (each sample's reads take
// longer than its interval, so one always waits) the retry held back a whole rest interval goes
// with the overdue probes, right after the samples begun by then.
TEST(FailedTryRule, ALearningRetryUnderLoggingOnlyWaitsForTheSampleAndIsNeverStarved)
{
    constexpr int kTimeoutMs = 1000;
    for (const bool network : {false, true})
        for (const bool busy : {false, true}) {
            SCOPED_TRACE(testing::Message() << KindName(network)
                                            << (busy ? ", samples back to back" : ", samples with room between"));
            ScriptedLink link(network, kTimeoutMs);
            link.shell.loggingActive = true;
            link.shell.noWindowRefresh = true;
            link.replyMs = busy ? 400 : 100;
            StubLogic failing("Failing", kFailing);
            StubLogic logger("Logger", kLiveMeter);
            DescribeMeter(failing);
            DescribeMeter(logger);
            logger.MonEnabled = true;
            link.connection.AddDevice(&failing);
            link.connection.AddDevice(&logger);
            const QStringList sampleReads = {QStringLiteral("01,03,02,00,00,04"), QStringLiteral("01,03,02,10,00,02"),
                                             QStringLiteral("01,03,02,20,00,02")};
            link.reply = [](const Asked& asked, qint64) {
                return Answer{asked.address == kFailing && asked.start == 0x0100 ? Reply::Silent : Reply::Data};
            };
            std::vector<qint64> ticks;
            std::unique_ptr<PollTimer> tick = link.clock.createTimer(
                [&] {
                    if (logger.LogSamplePending)
                        logger.FinishLogSample();
                    if (StartLogSampleWith(logger, sampleReads, {}))
                        ticks.push_back(link.clock.elapsedMs());
                },
                false);
            Frames frames{link, {}};
            ASSERT_TRUE(link.Open());
            ASSERT_TRUE(link.connection.StartPolling());
            tick->start(busy ? 1000 : 2000);
            link.RunUntil(40000, [&] { frames.Record(); });
            const qint64 restMs = link.connection.ProbeRestMs();
            const QList<qsizetype> tries = frames.Of(kFailing, 0x0100);
            ASSERT_GE(tries.size(), 4) << "the retries are never starved";
            for (qsizetype k = 1; k < tries.size(); ++k) {
                const qint64 at = frames.at[size_t(tries[k])];
                SCOPED_TRACE(testing::Message() << "try " << k + 1 << " at " << at << " ms");
                // The sample begun last before it: all of its reads went before it.
                const auto begun = std::find_if(ticks.rbegin(), ticks.rend(), [at](qint64 t) { return t < at; });
                if (!busy && begun != ticks.rend()) {
                    int readsOfSample = 0;
                    for (qsizetype i = 0; i < tries[k]; ++i)
                        if (link.At(i).address == kLiveMeter && link.At(i).start >= 0x0200 && link.At(i).start <= 0x0220
                            && frames.at[size_t(i)] >= *begun)
                            ++readsOfSample;
                    EXPECT_EQ(readsOfSample, sampleReads.size()) << "the sample begun at " << *begun << " ms ended";
                }
                if (k >= 4)
                    continue;
                // The logging meter shares the line: two time-outs of answered line since the try
                // before, or a whole rest interval.
                const bool overdue = frames.Gap(tries[k - 1], tries[k]) >= restMs + kTimeoutMs;
                EXPECT_TRUE(overdue || frames.AnsweredLineBetween(tries[k - 1], tries[k]) >= 2 * kTimeoutMs)
                    << frames.Gap(tries[k - 1], tries[k]) << " ms after the try before";
                if (busy)
                    EXPECT_LE(frames.Gap(tries[k - 1], tries[k]), restMs + kTimeoutMs + 2000)
                        << "a rest interval and a sample after the failure";
            }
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
