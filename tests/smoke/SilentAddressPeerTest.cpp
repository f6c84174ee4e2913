#include "tests/smoke/SeriesLinePeer.h"

#include <QMap>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// Each series' own window (its frame, the reads that learn its meter, its page's reads) against
// the libmodbus slave, over a network connection and over a serial line on a pseudo-terminal:
// alone, then beside one and two addresses where nothing answers, all probed at Connect. Judged
// from the requests the slave received: each silent address is tried at most once before the
// live meter's first page read, and from that read until the silent addresses rest their tries
// hold at most a third of the line.

namespace {

constexpr int kTimeoutMs = 250;
constexpr int kIntervalMs = 20;
constexpr uint8_t kLive = 5;

struct SilentCase {
    int type;  // a device type of the series, as the smoke rows identify it
    bool serial;
};

std::ostream& operator<<(std::ostream& os, const SilentCase& c)
{
    return os << "type " << c.type << (c.serial ? " serial" : " network");
}

class SilentAddressPeer : public SeriesLinePeer, public ::testing::WithParamInterface<SilentCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartLine(GetParam().type, GetParam().serial, PeerPace{kIntervalMs, kTimeoutMs}));
    }

    struct Outcome {
        qsizetype firstPage = -1;  // the live meter's first page read in the log
        QList<Received> log;
        int liveTimeouts = 0;
        QSet<qsizetype> missed;  // the live meter's requests left unanswered, in the log
    };

    // Polls the live meter beside silentCount silent addresses (added first, probed first) until
    // the silent ones rest and the live meter had some page reads, or alone for a while. With
    // missEvery, the live meter leaves every missEvery-th of its page reads (not its probe nor
    // what learns it) unanswered.
    Outcome Run(int silentCount, const QSet<QString>& learning, int missEvery = 0)
    {
        Outcome outcome;
        slave->clearRequests();
        const QString probeText = ProbeText();
        const auto livePageRead = [&learning, probeText](uint8_t address, const QString& text) {
            return address == kLive && text != probeText && !learning.contains(text);
        };
        if (missEvery > 0) {
            const int header = serial ? 1 : 7;
            slave->setReplyFilter([=, count = std::make_shared<std::atomic<int>>(0)](
                                      const QByteArray& request, const QByteArray&) -> std::optional<QByteArray> {
                if (request.size() < header + 5)
                    return std::nullopt;
                const auto byte = [&request](int at) { return int(uint8_t(request[at])); };
                const QString text = TextOf(byte(header), byte(header + 1) * 256 + byte(header + 2),
                                            byte(header + 3) * 256 + byte(header + 4));
                if (!livePageRead(uint8_t(byte(header - 1)), text) || ++*count % missEvery != 0)
                    return std::nullopt;
                return QByteArray();
            });
        } else {
            slave->setReplyFilter({});
        }
        std::set<int> silentAddresses;
        std::vector<TFormDeviceLogic*> silent;
        for (int i = 0; i < silentCount; ++i) {
            silentAddresses.insert(8 + i);
            silent.push_back(Add(uint8_t(8 + i)));
        }
        slave->setSilentAddresses(silentAddresses);
        TFormDeviceLogic* live = Add(kLive);
        const auto firstPage = [&](const QList<Received>& log) {
            for (qsizetype i = 0; i < log.size(); ++i)
                if (livePageRead(log[i].address, log[i].text))
                    return i;
            return qsizetype(-1);
        };
        const auto livePageReads = [&](const QList<Received>& log, qsizetype from) {
            int n = 0;
            for (qsizetype i = from; i < log.size(); ++i)
                n += log[i].address == kLive ? 1 : 0;
            return n;
        };
        {
            // The windows' frames may be made again for what their meters report.
            const FirstShowTimers::LetRun rebuilt;
            EXPECT_TRUE(connection->StartPolling());
            EXPECT_TRUE(WaitFor([&] {
                if (!std::all_of(silent.begin(), silent.end(), [](const TFormDeviceLogic* s) { return s->Resting(); }))
                    return false;
                const QList<Received> log = Log();
                const qsizetype first = firstPage(log);
                return first >= 0 && livePageReads(log, first) >= 5;
            })) << "the silent addresses rest and the live meter's pages are read";
        }
        outcome.liveTimeouts = live->NoResponseCount;
        EndRun();
        slave->setReplyFilter({});
        outcome.log = Log();
        outcome.firstPage = firstPage(outcome.log);
        // The filter saw the requests in the order the log holds them.
        int pageReads = 0;
        for (qsizetype i = 0; i < outcome.log.size() && missEvery > 0; ++i)
            if (livePageRead(outcome.log[i].address, outcome.log[i].text) && ++pageReads % missEvery == 0)
                outcome.missed << i;
        return outcome;
    }
};

TEST_P(SilentAddressPeer, ASilentAddressCostsTheLiveMeterOneTryAndAThirdOfTheLine)
{
    const QSet<QString> learning = LearningReads();
    ASSERT_FALSE(learning.isEmpty());
    // The yardstick: the same meter alone; its page reads all go within the time-out.
    const Outcome alone = Run(0, learning);
    ASSERT_GE(alone.firstPage, 0);
    EXPECT_EQ(alone.liveTimeouts, 0) << "every page read of the series goes within the time-out";
    const auto aloneMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             alone.log[alone.firstPage].at - alone.log[0].at).count();

    for (const int silentCount : {1, 2}) {
        SCOPED_TRACE(testing::Message() << silentCount << " silent addresses");
        const Outcome beside = Run(silentCount, learning);
        ASSERT_GE(beside.firstPage, 0);
        const QList<Received>& log = beside.log;
        QStringList shown;
        for (const Received& r : log)
            shown << QStringLiteral("%1:%2").arg(r.address).arg(r.text);
        SCOPED_TRACE(shown.join(u' ').toStdString());

        // Each silent address's four owed tries (the rest probes come later).
        QMap<int, QList<qsizetype>> tries;
        for (qsizetype i = 0; i < log.size(); ++i)
            if (log[i].address != kLive && tries[log[i].address].size() < 4)
                tries[log[i].address] << i;
        ASSERT_EQ(tries.size(), silentCount);
        qsizetype lastTry = 0;
        int triesInWindow = 0;
        for (auto [address, list] : tries.asKeyValueRange()) {
            ASSERT_EQ(list.size(), 4) << "address " << address;
            int before = 0;
            for (qsizetype k = 0; k < list.size(); ++k) {
                const qsizetype i = list[k];
                // A retry held back a whole rest interval goes as a rest probe does (on a loaded
                // machine the live meter's first pages may take that long): no share of the line
                // the rule holds it to, before the first page read or after it.
                const bool overdue = k > 0 && std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  log[i].at - log[list[k - 1]].at).count()
                                                  >= connection->ProbeRestMs() + kTimeoutMs;
                before += i < beside.firstPage && !overdue ? 1 : 0;
                triesInWindow += i > beside.firstPage && !overdue ? 1 : 0;
            }
            EXPECT_LE(before, 1) << "address " << address << ": tries before the live meter's first page read";
            lastTry = std::max(lastTry, list.last());
        }
        // The line from the first page read to the end of the last owed try's time-out.
        const auto windowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  log[lastTry].at - log[beside.firstPage].at).count()
                              + kTimeoutMs;
        EXPECT_LE(3LL * triesInWindow * kTimeoutMs, windowMs)
            << triesInWindow << " silent tries in " << windowMs << " ms";
        // Times with slack only: the first page read comes about a time-out and a gap later
        // per silent address than alone.
        const auto besideMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  log[beside.firstPage].at - log[0].at).count();
        EXPECT_LE(besideMs, aloneMs + silentCount * (kTimeoutMs + kIntervalMs) + 3000) << "alone: " << aloneMs << " ms";
    }
}

// The live meter leaves every third of its page reads unanswered (each is answered when tried
// again, so it never rests) beside one silent address. A retry of the silent address waits for
// the live meter's whole pass and for two time-outs of line its answered queries held since the
// try before, or else for a whole rest interval: the live meter's time-outs are no answered line.
// The line its answered queries held is at most the time from each to the next request.
TEST_P(SilentAddressPeer, ALiveMetersTimeOutsAreNoAnsweredLineForASilentAddressesRetry)
{
    const QSet<QString> learning = LearningReads();
    ASSERT_FALSE(learning.isEmpty());
    const Outcome beside = Run(1, learning, 3);
    ASSERT_GE(beside.firstPage, 0);
    const QList<Received>& log = beside.log;
    QStringList shown;
    for (qsizetype i = 0; i < log.size(); ++i)
        shown << QStringLiteral("%1:%2%3").arg(log[i].address).arg(log[i].text, beside.missed.contains(i) ? "(missed)" : "");
    SCOPED_TRACE(shown.join(u' ').toStdString());
    QList<qsizetype> tries;
    for (qsizetype i = 0; i < log.size() && tries.size() < 4; ++i)
        if (log[i].address != kLive)
            tries << i;
    ASSERT_EQ(tries.size(), 4);
    int missedBetween = 0;
    const qint64 restMs = connection->ProbeRestMs();
    for (qsizetype k = 1; k < tries.size(); ++k) {
        qint64 answeredMs = 0;
        for (qsizetype i = tries[k - 1] + 1; i < tries[k]; ++i) {
            if (log[i].address != kLive)
                continue;
            if (beside.missed.contains(i))
                ++missedBetween;
            else
                answeredMs += std::chrono::duration_cast<std::chrono::milliseconds>(log[i + 1].at - log[i].at).count();
        }
        const auto gapMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(log[tries[k]].at - log[tries[k - 1]].at).count();
        EXPECT_TRUE(answeredMs >= 2 * kTimeoutMs || gapMs >= restMs)
            << "try " << k + 1 << ": " << gapMs << " ms after the try before, the live meter's answered reads held "
            << answeredMs << " ms of it";
    }
    EXPECT_GE(missedBetween, 2) << "the live meter missed replies between the silent address's tries";
}

// A CTest test per series and kind of line.
const SilentCase kCases[] = {
    {1, false}, {1, true},    // Dornix-Z
    {6, false}, {6, true},    // Dornix-N
    {8, false}, {8, true},    // Dornix VI
    {12, false}, {12, true},  // classic
    {15, false}, {15, true},  // Falko 350
    {16, false}, {16, true},  // Selvar 680
};

std::string CaseName(const testing::TestParamInfo<SilentCase>& info)
{
    return std::string(RowOf(info.param.type).series) + (info.param.serial ? "_Serial" : "_Tcp");
}

INSTANTIATE_TEST_SUITE_P(Series, SilentAddressPeer, testing::ValuesIn(kCases), CaseName);

} // namespace
