#include "tests/smoke/SeriesLinePeer.h"

#include <QMap>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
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
    };

    // Polls the live meter beside silentCount silent addresses (added first, probed first) until
    // the silent ones rest and the live meter had some page reads, or alone for a while.
    Outcome Run(int silentCount, const QSet<QString>& learning)
    {
        Outcome outcome;
        slave->clearRequests();
        std::set<int> silentAddresses;
        std::vector<TFormDeviceLogic*> silent;
        for (int i = 0; i < silentCount; ++i) {
            silentAddresses.insert(8 + i);
            silent.push_back(Add(uint8_t(8 + i)));
        }
        slave->setSilentAddresses(silentAddresses);
        TFormDeviceLogic* live = Add(kLive);
        const QString probeText = ProbeText();
        const auto firstPage = [&](const QList<Received>& log) {
            for (qsizetype i = 0; i < log.size(); ++i)
                if (log[i].address == kLive && log[i].text != probeText && !learning.contains(log[i].text))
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
        outcome.log = Log();
        outcome.firstPage = firstPage(outcome.log);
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
            for (const qsizetype i : list) {
                before += i < beside.firstPage ? 1 : 0;
                triesInWindow += i > beside.firstPage ? 1 : 0;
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
