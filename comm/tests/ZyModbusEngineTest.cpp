#include "comm/ZyModbus.h"
#include "comm/tests/EventLog.h"
#include "comm/tests/RtuFrames.h"
#include "comm/tests/FakeSerialLine.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <stdexcept>

namespace {

const char* const kRead2 = "01,03,01,00,00,02";
const QByteArray kReply2 = rtu("010304123400ff");

// A serial master's intervals (ms) and line speed.
void SetTiming(TZyModbus& master, int queryInterval, int frameInterval, int queryTimeout, int baudrate)
{
    master.setQueryInterval(queryInterval);
    master.setFrameInterval(frameInterval);
    master.setQueryTimeout(queryTimeout);
    master.setBaudrate(baudrate);
}

// The serial master on a scripted line and a manual clock, with the connection object's
// stored values: QueryInterval 200, FrameInterval 5, QueryTimeout 3000, 19200 baud.
class SerialMaster : public ::testing::Test {
protected:
    void SetUp() override
    {
        master.setQueryInterval(200);
        master.setFrameInterval(5);
        master.setQueryTimeout(3000);
        master.setBaudrate(19200);
        master.setIgnoreNullQuery(true);
        master.OnQueryData = [this](QString& text) {
            starts << clock.elapsedMs();
            text = texts.isEmpty() ? QString(QChar(0)) : texts.takeFirst();
        };
        log.bindOld(master);
        master.OnAfterResponse = [this] {
            evaluations << clock.elapsedMs();
            log.lines << QStringLiteral("After");
        };
        master.OnQueryFinish = [this] { log.lines << QStringLiteral("Finish"); };
    }

    // Runs one query: the reply (if any) arrives `at` ms after the start.
    void runOne(const QString& text, const QByteArray& reply = {}, qint64 at = 50)
    {
        texts << text;
        ASSERT_TRUE(master.Open());
        ASSERT_TRUE(master.Start(false));
        if (!reply.isEmpty()) {
            clock.advance(at);
            line->receive(reply);
        }
        clock.advance(10000);
    }

    ManualClock clock;
    FakeSerialLine* line = new FakeSerialLine;
    TZyModbus master{std::unique_ptr<SerialLine>(line), &clock};
    EventLog log;
    QStringList texts;
    QList<qint64> starts;
    QList<qint64> evaluations;
};

TEST_F(SerialMaster, StepTimingOfOneQuery)
{
    const struct {
        const char* name;
        int queryInterval, frameInterval, queryTimeout;
        const char* text;
        QByteArray reply;
        qint64 replyAt;
        qint64 evaluatedAt;
        const char* events;
    } rows[] = {
        // Send 7 ms, gap max(2, 5): step 3 waits to 195, step 4 finds the reply, +1 ms.
        {"quick reply waits for step 4", 200, 5, 3000, kRead2, kReply2, 50, 196, "F03 1 256 [4660,255] | After | Finish"},
        {"reply during step 5 ends the wait", 200, 5, 3000, kRead2, kReply2, 1000, 1001,
         "F03 1 256 [4660,255] | After | Finish"},
        {"no reply: QueryTimeout - gap", 200, 5, 3000, kRead2, {}, 0, 2996, "Error 1 | After | Finish"},
        {"time-out below interval", 200, 5, 100, kRead2, {}, 0, 196, "Error 1 | After | Finish"},
        {"null query is a pause", 200, 5, 3000, "", {}, 0, 196, "After | Finish"},
        {"unparsable text is the null query", 200, 5, 3000, "01,03,zz", {}, 0, 196, "After | Finish"},
        {"broadcast awaits no reply", 200, 5, 3000, "00,10,80,00,00,01,02,FF,00", {}, 0, 196, "After | Finish"},
        {"exception waits the full time-out", 200, 5, 3000, kRead2, rtu("018302"), 50, 2996,
         "FEx 1 3 2 | After | Finish"},
        {"noise + truncated frame waits", 200, 5, 3000, kRead2, "\x01" + kReply2.chopped(1), 50, 2996,
         "Error 2 | After | Finish"},
        {"no intervals", 0, 0, 3000, kRead2, kReply2, 10, 11, "F03 1 256 [4660,255] | After | Finish"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        master.Close();
        log.clear();
        evaluations.clear();
        const qint64 t0 = clock.elapsedMs();
        master.setQueryInterval(row.queryInterval);
        master.setFrameInterval(row.frameInterval);
        master.setQueryTimeout(row.queryTimeout);
        runOne(row.text, row.reply, row.replyAt);
        EXPECT_EQ(log.joined(), QString::fromLatin1(row.events));
        ASSERT_EQ(evaluations.size(), 1);
        EXPECT_EQ(evaluations[0] - t0, row.evaluatedAt);
    }
}

TEST_F(SerialMaster, CyclicQueriesFollowAfterTheGap)
{
    texts << kRead2 << kRead2 << kRead2;
    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(master.Start(true));
    clock.advance(50);
    line->receive(kReply2);
    clock.advance(160);
    // The wait was over at 195 and evaluated at 196; the gap of 5 ms counts from 195, so the
    // next query starts QueryInterval after the first.
    EXPECT_EQ(starts, (QList<qint64>{0, 200}));
    EXPECT_EQ(line->written, (QList<QByteArray>{rtu("010301000002"), rtu("010301000002")}));
    // Start while running only switches to single: the query in progress is the last.
    EXPECT_TRUE(master.Start(false));
    clock.advance(10000);
    EXPECT_EQ(starts.size(), 2);
    EXPECT_EQ(log.lines.last(), QStringLiteral("Finish"));
    EXPECT_FALSE(master.Running());
}

TEST(PollingScanPeriod, AtQueryIntervalZeroTheRoundTripLiesWithinTheStepBeforeTheEvaluation)
{
    // No interval and no gap (a line fast enough for no frame gap or send time): each query takes
    // the step before its evaluation, which ends at the clock's next whole millisecond, and the
    // next query follows at once. A reply within the millisecond its query started in costs
    // nothing more: one query a millisecond. Each reply is evaluated after it came, within a
    // millisecond.
    struct Case {
        qint64 roundTripNs;
        int queriesIn100Ms;
    };
    for (const Case c : {Case{100000, 100}, Case{999999, 100}, Case{1300000, 50}}) {
        SCOPED_TRACE(testing::Message() << "round trip " << c.roundTripNs << " ns");
        ManualClock clock;
        auto* line = new FakeSerialLine;
        TZyModbus master{std::unique_ptr<SerialLine>(line), &clock};
        SetTiming(master, 0, 0, 1000, 921600);
        const auto reply = clock.createTimer([line] { line->receive(kReply2); });
        QList<qint64> starts;
        QList<qint64> evaluations;
        master.OnQueryData = [&](QString& text) {
            starts << clock.elapsedNs();
            text = QString::fromLatin1(kRead2);
            reply->startUntilNs(clock.elapsedNs() + c.roundTripNs, clock.elapsedNs());
        };
        master.OnAfterResponse = [&] { evaluations << clock.elapsedNs(); };
        ASSERT_TRUE(master.Open());
        ASSERT_TRUE(master.Start(true));
        clock.advanceNs(100 * kNsPerMs - 1);
        master.Halt();
        EXPECT_EQ(starts.size(), c.queriesIn100Ms);
        for (qsizetype i = 0; i < evaluations.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_GT(evaluations[i], starts[i] + c.roundTripNs);
            EXPECT_LE(evaluations[i], starts[i] + c.roundTripNs + kNsPerMs);
        }
    }
}

// Timers that fire late, as a loaded machine's do: each firing by what `lateNs` gives it (a fixed
// lateness, or one drawn anew for every start).
class LateClock final : public PollClock {
public:
    LateClock(ManualClock& base, std::function<qint64()> lateNs) : m_base(base), m_lateNs(std::move(lateNs)) {}
    std::unique_ptr<PollTimer> createTimer(std::function<void()> onTimeout, bool singleShot) override
    {
        return std::make_unique<LateTimer>(*this, m_base.createTimer(std::move(onTimeout), singleShot));
    }
    qint64 elapsedMs() const override { return m_base.elapsedMs(); }
    qint64 elapsedNs() const override { return m_base.elapsedNs(); }
    QDateTime now() const override { return m_base.now(); }

private:
    struct LateTimer final : PollTimer {
        LateTimer(LateClock& c, std::unique_ptr<PollTimer> t) : clock(c), inner(std::move(t)) {}
        void start(int ms) override { startUntilNs(clock.elapsedNs() + ms * kNsPerMs, clock.elapsedNs()); }
        void startUntilNs(qint64 dueNs, qint64 nowNs) override
        {
            inner->startUntilNs(std::max(dueNs, nowNs) + clock.m_lateNs(), nowNs);
        }
        void stop() override { inner->stop(); }
        bool isActive() const override { return inner->isActive(); }
        int interval() const override { return inner->interval(); }
        bool isSingleShot() const override { return inner->isSingleShot(); }
        LateClock& clock;
        std::unique_ptr<PollTimer> inner;
    };
    ManualClock& m_base;
    std::function<qint64()> m_lateNs;
};

// The serial master on late timers, reading each reply 50 ms after its query started, started
// `startAtNs` into the clock, which steps `stepNs` at a time: the start of every query and the
// evaluation of every reply (ns), for 50 queries.
struct LatePolling {
    QList<qint64> starts;
    QList<qint64> evaluations;
};
LatePolling PollOnLateTimers(std::function<qint64()> lateNs, qint64 startAtNs, qint64 stepNs)
{
    ManualClock base;
    LateClock clock(base, std::move(lateNs));
    auto* line = new FakeSerialLine;
    TZyModbus master{std::unique_ptr<SerialLine>(line), &clock};
    SetTiming(master, 200, 5, 3000, 19200);
    master.setIgnoreNullQuery(true);
    LatePolling polled;
    master.OnQueryData = [&](QString& text) {
        polled.starts << base.elapsedNs();
        text = QString::fromLatin1(kRead2);
    };
    master.OnAfterResponse = [&] { polled.evaluations << base.elapsedNs(); };
    EXPECT_TRUE(master.Open());
    base.advanceNs(startAtNs);
    EXPECT_TRUE(master.Start(true));
    qsizetype answered = 0;
    while (polled.starts.size() < 50 && base.elapsedMs() < 20000) {
        base.advanceNs(stepNs);
        if (answered < polled.starts.size() && base.elapsedNs() >= polled.starts.last() + 50 * kNsPerMs) {
            line->receive(kReply2);
            answered = polled.starts.size();
        }
    }
    master.Halt();
    return polled;
}

// No gap between two starts shorter than QueryInterval or longer by more than `lateNs`, and no
// reply evaluated sooner than QueryInterval - FrameInterval after its query started.
void ExpectPeriodKept(const LatePolling& polled, qint64 lateNs)
{
    ASSERT_EQ(polled.starts.size(), 50);
    for (int i = 1; i < polled.starts.size(); ++i) {
        SCOPED_TRACE(i);
        const qint64 period = polled.starts[i] - polled.starts[i - 1];
        EXPECT_GE(period, 200 * kNsPerMs);
        EXPECT_LE(period, 200 * kNsPerMs + lateNs);
        EXPECT_GE(polled.evaluations[i - 1] - polled.starts[i - 1], 195 * kNsPerMs);
    }
}

TEST(PollingScanPeriod, LateTimersDoNotLengthenThePeriod)
{
    // Each timer fires 1 ms late. Waits counted from the query start absorb the lateness of the
    // step timers: only the timer that starts the next query can be late, never three of them
    // (203 ms), and no query starts early.
    ExpectPeriodKept(PollOnLateTimers([] { return kNsPerMs; }, 0, kNsPerMs), kNsPerMs);
}

TEST(PollingScanPeriod, StartsBetweenMillisecondsKeepTheWholeInterval)
{
    // The clock steps a quarter of a millisecond at a time, the polling starts between two
    // milliseconds and every timer fires late by a drawn fraction of one: the query start and
    // the deadlines counted from it are kept to the nanosecond, so no gap between two starts is
    // shorter than QueryInterval, none longer by more than a timer's lateness, and no reply is
    // evaluated sooner than QueryInterval - FrameInterval after its query started.
    for (const unsigned seed : PropertySeeds(1, 4)) {
        std::mt19937 random(seed);
        const qint64 startAtNs = (1 + qint64(random() % 999)) * 1000;
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", started at " << startAtNs << " ns");
        ExpectPeriodKept(PollOnLateTimers([&random] { return qint64(random() % 10) * 100000; }, startAtNs, kNsPerMs / 4),
                         kNsPerMs);
    }
}

// A manual clock whose timers falling due inside a hold fire together at its end, in the order
// they were started, as those of a thread held by something else (another handler, the machine)
// are handled once it runs again.
class HoldingClock final : public PollClock {
public:
    explicit HoldingClock(ManualClock& base) : m_base(base) {}
    void hold(qint64 from, qint64 to) { m_holds.emplace_back(from, to); }
    std::unique_ptr<PollTimer> createTimer(std::function<void()> onTimeout, bool singleShot) override
    {
        return std::make_unique<HeldTimer>(*this, m_base.createTimer(std::move(onTimeout), singleShot));
    }
    qint64 elapsedMs() const override { return m_base.elapsedMs(); }
    qint64 elapsedNs() const override { return m_base.elapsedNs(); }
    QDateTime now() const override { return m_base.now(); }
    // The end of the hold `dueNs` falls in, else `dueNs`.
    qint64 heldUntil(qint64 dueNs) const
    {
        for (const auto& [from, to] : m_holds)
            if (dueNs >= from * kNsPerMs && dueNs < to * kNsPerMs)
                return to * kNsPerMs;
        return dueNs;
    }

private:
    struct HeldTimer final : PollTimer {
        HeldTimer(HoldingClock& c, std::unique_ptr<PollTimer> t) : clock(c), inner(std::move(t)) {}
        void start(int ms) override { startUntilNs(clock.elapsedNs() + ms * kNsPerMs, clock.elapsedNs()); }
        void startUntilNs(qint64 dueNs, qint64 nowNs) override
        {
            inner->startUntilNs(clock.heldUntil(std::max(dueNs, nowNs)), nowNs);
        }
        void stop() override { inner->stop(); }
        bool isActive() const override { return inner->isActive(); }
        int interval() const override { return inner->interval(); }
        bool isSingleShot() const override { return inner->isSingleShot(); }
        HoldingClock& clock;
        std::unique_ptr<PollTimer> inner;
    };
    ManualClock& m_base;
    std::vector<std::pair<qint64, qint64>> m_holds;
};

// Serial masters on one manual clock, each polling the null query (nothing goes out, and each
// query is a pause of QueryInterval), with the time of every query start.
class Lines {
public:
    explicit Lines(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto& master = masters.emplace_back(std::make_unique<TZyModbus>(std::make_unique<FakeSerialLine>(), &held));
            master->setQueryInterval(200);
            master->setFrameInterval(5);
            master->setQueryTimeout(3000);
            master->setIgnoreNullQuery(true);
            master->OnQueryData = [this, i](QString& text) {
                starts[i] << clock.elapsedMs();
                text = QString(QChar(0));
            };
            EXPECT_TRUE(master->Open());
        }
        starts.resize(count);
    }
    // Where in the cycle (ms, 0 to 199) each line's last query started.
    QList<qint64> phases(const QList<int>& lines) const
    {
        QList<qint64> phases;
        for (int i : lines)
            phases << starts[i].last() % 200;
        return phases;
    }
    ManualClock clock;
    HoldingClock held{clock};
    std::vector<std::unique_ptr<TZyModbus>> masters;
    QList<QList<qint64>> starts;
};

// The nearest two of the phases, round the cycle.
qint64 NearestTwo(QList<qint64> phases)
{
    std::sort(phases.begin(), phases.end());
    qint64 nearest = phases.front() + 200 - phases.back();
    for (qsizetype i = 1; i < phases.size(); ++i)
        nearest = std::min(nearest, phases[i] - phases[i - 1]);
    return nearest;
}

TEST(PollingScanPeriod, LinesStartedTogetherTakeTurnsInTheCycleAtTheirOwnPeriod)
{
    for (const int count : {2, 3, 8, 32}) {
        SCOPED_TRACE(count);
        Lines lines(count);
        for (auto& master : lines.masters)
            ASSERT_TRUE(master->Start(true));
        lines.clock.advance(3000);
        QList<int> all;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            all << i;
            const QList<qint64>& starts = lines.starts[i];
            ASSERT_GE(starts.size(), 10);
            // The first query goes at once; only the first gap is longer, by less than a period.
            EXPECT_EQ(starts[0], 0);
            EXPECT_GE(starts[1] - starts[0], 200);
            EXPECT_LT(starts[1] - starts[0], 400);
            for (qsizetype k = 2; k < starts.size(); ++k)
                EXPECT_EQ(starts[k] - starts[k - 1], 200) << k;
        }
        // Spread over the cycle as evenly as halving the widest stretch gives: 100 ms apart for
        // two, 50 for three, 25 for eight, 6 for 32.
        int even = 1;
        while (even < count)
            even *= 2;
        EXPECT_GE(NearestTwo(lines.phases(all)), 200 / even);
    }
}

TEST(PollingScanPeriod, OfPlacesAsGoodALineTakesTheEarliest)
{
    // Lines started together place themselves one after another. The last finds two places as
    // good, equally far from the starts on either side: it takes the earlier, and so loses the
    // least of its first interval.
    struct Case {
        QList<int> intervals;
        qint64 lastSecondStart;  // the last line's second query, at the earlier place
    };
    // 200 ms: the first keeps its place, the second takes 100, the third 50 rather than 150.
    // 1000 ms beside 200 ms: at 996 the 200 ms line's query of 800 is under way; the first 1000
    // ms line takes 300, the second 50 rather than 550.
    for (const Case& c : {Case{{200, 200, 200}, 250}, Case{{200, 1000, 1000}, 1050}}) {
        SCOPED_TRACE(testing::Message() << c.intervals.size() << " lines, the last at " << c.intervals.last() << " ms");
        Lines lines(int(c.intervals.size()));
        for (qsizetype i = 0; i < c.intervals.size(); ++i) {
            lines.masters[i]->setQueryInterval(c.intervals[i]);
            ASSERT_TRUE(lines.masters[i]->Start(true));
        }
        lines.clock.advance(2000);
        const QList<qint64>& last = lines.starts.last();
        ASSERT_GE(last.size(), 2);
        EXPECT_EQ(last[1], c.lastSecondStart);
    }
}

TEST(PollingScanPeriod, ALineStartedLaterGoesBetweenThoseThatPoll)
{
    Lines lines(4);
    ASSERT_TRUE(lines.masters[0]->Start(true));
    ASSERT_TRUE(lines.masters[1]->Start(true));
    lines.clock.advance(1037);
    EXPECT_EQ(lines.phases({0, 1}), (QList<qint64>{0, 100}));
    ASSERT_TRUE(lines.masters[2]->Start(true));
    lines.clock.advance(1000);
    EXPECT_EQ(NearestTwo(lines.phases({0, 1, 2})), 50);
    // A line halted, or stopped, no longer counts: the next takes the stretch it left.
    lines.masters[1]->Halt();
    lines.masters[2]->Stop();
    lines.clock.advance(1000);
    ASSERT_TRUE(lines.masters[3]->Start(true));
    lines.clock.advance(1000);
    EXPECT_EQ(NearestTwo(lines.phases({0, 3})), 100);
    // Alone, a line keeps QueryInterval from its first query on.
    lines.masters[0]->Halt();
    lines.masters[3]->Halt();
    ASSERT_TRUE(lines.masters[1]->Start(true));
    const qint64 t0 = lines.clock.elapsedMs();
    lines.clock.advance(999);
    EXPECT_EQ(lines.starts[1].mid(lines.starts[1].size() - 5),
              (QList<qint64>{t0, t0 + 200, t0 + 400, t0 + 600, t0 + 800}));
}

TEST(PollingScanPeriod, LinesHeldTogetherDriftApartAgainAMillisecondOrTwoACycle)
{
    // Lines spread over the cycle, then holds of the thread (one at a time and several close
    // together, short and long) that bring lines into the same millisecond. Whatever the holds:
    // no gap is ever shorter than QueryInterval; a gap that does not end at a hold is longer by
    // two milliseconds at most, but for the one after a start a hold delayed, which may take
    // the line to another place in the cycle no further on than the hold delayed that start;
    // and a while after the last hold the lines lie apart again by half of what an even spread
    // gives them (at most 3 ms), as they did before, and keep QueryInterval exactly from then on.
    for (const unsigned seed : PropertySeeds(1, 4)) {
        std::mt19937 random(seed);
        const int count = std::array{2, 5, 16, 32, 40}[random() % 5];
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << count << " lines");
        Lines lines(count);
        for (auto& master : lines.masters)
            ASSERT_TRUE(master->Start(true));
        lines.clock.advance(2000);
        const qint64 apart = std::min<qint64>(3, 200 / (2 * count));
        QList<int> all;
        for (int i = 0; i < count; ++i)
            all << i;
        ASSERT_GE(NearestTwo(lines.phases(all)), apart);
        // Holds of 1 to 60 ms, now and then two or three in quick succession.
        QList<qint64> holdEnds;
        qint64 at = 2100;
        const int holds = 1 + int(random() % 6);
        for (int h = 0; h < holds; ++h) {
            const int inRow = random() % 3 == 0 ? 2 + int(random() % 2) : 1;
            for (int k = 0; k < inRow; ++k) {
                const qint64 length = 1 + qint64(random() % 60);
                lines.held.hold(at, at + length);
                holdEnds << at + length;
                at += length + 1 + qint64(random() % 20);
            }
            at += 200 + qint64(random() % 2000);
        }
        // Long enough after the last hold for a bunch of them all to spread out again.
        lines.clock.advance(at + 20000 - lines.clock.elapsedMs());
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const QList<qint64>& starts = lines.starts[i];
            for (qsizetype k = 2; k < starts.size(); ++k) {
                const qint64 gap = starts[k] - starts[k - 1];
                EXPECT_GE(gap, 200) << "at " << starts[k];
                if (holdEnds.contains(starts[k]))
                    continue;
                if (holdEnds.contains(starts[k - 1]))
                    EXPECT_LE(gap, std::max<qint64>(202, starts[k - 1] - starts[k - 2])) << "at " << starts[k];
                else
                    EXPECT_LE(gap, 202) << "at " << starts[k];
                if (starts[k] > lines.clock.elapsedMs() - 4000)
                    EXPECT_EQ(gap, 200) << "at " << starts[k];
            }
        }
        EXPECT_GE(NearestTwo(lines.phases(all)), apart);
    }
}

TEST(PollingScanPeriod, AHeldLineIsLateByTheHoldNeverByAWholeInterval)
{
    // Lines polling apart, one hold of the thread that delays some of them by more than 10 ms:
    // the query it delayed starts late by at most the hold, and the line takes its place among
    // the others again no further on than that, never going round the cycle to its old place
    // (a 15 ms hold at QueryInterval 1000 cost such a line a gap of about 2000 ms).
    struct Case {
        int interval;
        int count;
        qint64 holdMs;  // from a millisecond before the first line's next start
    };
    for (const Case c : {Case{1000, 2, 15}, Case{1000, 4, 15}, Case{1000, 3, 300}, Case{200, 32, 40},
                         Case{200, 8, 120}}) {
        SCOPED_TRACE(testing::Message() << c.count << " lines at " << c.interval << " ms, a hold of " << c.holdMs << " ms");
        Lines lines(c.count);
        for (auto& master : lines.masters) {
            master->setQueryInterval(c.interval);
            ASSERT_TRUE(master->Start(true));
        }
        lines.clock.advance(3 * qint64(c.interval));
        const qint64 holdAt = lines.starts[0].last() + c.interval - 1;
        lines.held.hold(holdAt, holdAt + c.holdMs);
        lines.clock.advance(10 * qint64(c.interval));
        int delayed = 0;
        for (int i = 0; i < c.count; ++i) {
            SCOPED_TRACE(i);
            const QList<qint64>& starts = lines.starts[i];
            for (qsizetype k = 2; k < starts.size(); ++k) {
                const qint64 gap = starts[k] - starts[k - 1];
                EXPECT_GE(gap, c.interval) << "at " << starts[k];
                EXPECT_LE(gap, c.interval + c.holdMs + 2) << "at " << starts[k];
                delayed += starts[k] == holdAt + c.holdMs && gap > c.interval + 10 ? 1 : 0;
            }
        }
        EXPECT_GE(delayed, 1) << "the hold delayed a start by more than 10 ms";
    }
}

TEST(PollingScanPeriod, ALineHeldAPeriodOrMoreTakesBackItsPlaceTheFirstTimeItComesRound)
{
    // A line of 200 ms beside one of 1000 ms, spread over the cycle; then a hold of the thread
    // (a window being built) that delays one of them by at least its own period. Every place in
    // the cycle lies within the hold: the line takes the best of them, the earliest of equals, a
    // place and the same place a period on being one. A line whose own place is still the best
    // takes it back the first time it comes round: after a delay of whole periods the next gap
    // is QueryInterval (a gap of 400 ms when the later of the two was taken). No gap is shorter
    // than QueryInterval, and none that does not end at the hold is as long as two.
    struct Case {
        int held;        // the line whose start the hold delays
        qint64 lateMs;   // by this much
        bool ownPlace;   // its own place is still the best (the others were not held)
    };
    for (const Case c : {Case{0, 200, true}, Case{0, 400, true}, Case{0, 600, true}, Case{0, 350, true},
                         Case{0, 260, true}, Case{1, 1000, false}, Case{1, 1500, false}, Case{1, 2000, false}}) {
        SCOPED_TRACE(testing::Message() << "line " << c.held << " delayed by " << c.lateMs << " ms");
        const int intervals[] = {200, 1000};
        Lines lines(2);
        for (int i = 0; i < 2; ++i) {
            lines.masters[i]->setQueryInterval(intervals[i]);
            ASSERT_TRUE(lines.masters[i]->Start(true));
        }
        // Right after the 1000 ms line started a query, so that a hold of up to 800 ms delays
        // the 200 ms line alone.
        lines.clock.advance(3000);
        const qsizetype started = lines.starts[1].size();
        while (lines.starts[1].size() == started)
            lines.clock.advance(1);
        const int period = intervals[c.held];
        const qint64 due = lines.starts[c.held].last() + period;
        lines.held.hold(due - 1, due + c.lateMs);
        lines.clock.advance(c.lateMs + 5 * 1000);
        const QList<qint64>& starts = lines.starts[c.held];
        const qsizetype heldStart = starts.indexOf(due + c.lateMs);
        ASSERT_GT(heldStart, 0);
        ASSERT_LT(heldStart + 1, starts.size());
        EXPECT_EQ(starts[heldStart] - starts[heldStart - 1], period + c.lateMs);
        const qint64 next = starts[heldStart + 1] - starts[heldStart];
        if (c.ownPlace) {
            // Back where it started before the hold, in the cycle.
            const qint64 own = period + (period - c.lateMs % period) % period;
            EXPECT_GE(next, own);
            EXPECT_LE(next, own + 2);
        }
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            for (qsizetype k = 1; k < lines.starts[i].size(); ++k) {
                const qint64 gap = lines.starts[i][k] - lines.starts[i][k - 1];
                EXPECT_GE(gap, intervals[i]) << "at " << lines.starts[i][k];
                if (lines.starts[i][k] != due + c.lateMs) {
                    EXPECT_LT(gap, 2 * intervals[i]) << "at " << lines.starts[i][k];
                }
            }
        }
    }
}

TEST(PollingScanPeriod, LinesHeldIntoOneMillisecondAreApartAgainWithinElevenCycles)
{
    // 32 lines, a hold of 100 ms gathering half of them into one millisecond: those it held
    // more than 10 ms take places among the others again no further on than they were held,
    // each the earliest of the best it finds, the rest move on a millisecond or two a cycle:
    // 3 ms apart again within 11 cycles.
    Lines lines(32);
    for (auto& master : lines.masters)
        ASSERT_TRUE(master->Start(true));
    lines.clock.advance(2000);
    lines.held.hold(2050, 2150);
    lines.clock.advance(200);
    QList<int> all;
    for (int i = 0; i < 32; ++i)
        all << i;
    EXPECT_EQ(NearestTwo(lines.phases(all)), 0);
    lines.clock.advance(11 * 200);
    EXPECT_GE(NearestTwo(lines.phases(all)), 3);
}

TEST_F(SerialMaster, AFailingReplyHandlerStillEndsItsQueryAndPollingGoesOn)
{
    int replies = 0;
    master.OnF03Response = [&](quint8, quint16, const QVector<quint16>&) {
        if (++replies == 1)
            throw std::runtime_error("not a number");
        log.lines << QStringLiteral("F03");
    };
    texts << kRead2 << kRead2;
    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(master.Start(true));
    clock.advance(50);
    line->receive(kReply2);
    // The failure reaches whoever delivered the timer event (at 196), once the next query has
    // been scheduled; it goes out after the gap.
    EXPECT_THROW(clock.advance(160), std::runtime_error);
    EXPECT_EQ(log.lines, QStringList{"After"});
    clock.advance(10);
    EXPECT_EQ(starts, (QList<qint64>{0, 200}));
    clock.advance(50);
    line->receive(kReply2);
    master.Stop();
    clock.advance(10000);
    EXPECT_EQ(log.lines, (QStringList{"After", "F03", "After", "Finish"}));
    EXPECT_FALSE(master.Running());
}

TEST_F(SerialMaster, StopHaltAndClosedPort)
{
    EXPECT_FALSE(master.Start(true));
    EXPECT_TRUE(starts.isEmpty());

    // Stop: the query in progress is evaluated, then the finish event, once.
    texts << kRead2;
    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(master.Start(true));
    clock.advance(20);
    master.Stop();
    clock.advance(10000);
    EXPECT_EQ(log.joined(), QStringLiteral("Error 1 | After | Finish"));
    EXPECT_EQ(starts.size(), 1);

    // Halt: neither evaluation nor finish, and no further query.
    log.clear();
    texts << kRead2;
    ASSERT_TRUE(master.Start(true));
    clock.advance(20);
    master.Halt();
    line->receive(kReply2);
    clock.advance(10000);
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(starts.size(), 2);
    EXPECT_FALSE(master.Running());

    // Halt from a reply handler: nothing more is asked for.
    texts << kRead2;
    ASSERT_TRUE(master.Start(true));
    clock.advance(198);
    EXPECT_EQ(log.joined(), QString());
    master.OnAfterResponse = [this] { master.Halt(); };
    clock.advance(10000);
    EXPECT_EQ(starts.size(), 3);
    EXPECT_FALSE(master.Running());

    // Close halts too.
    master.OnAfterResponse = nullptr;
    ASSERT_TRUE(master.Start(true));
    master.Close();
    clock.advance(10000);
    EXPECT_EQ(starts.size(), 4);
    EXPECT_FALSE(master.Active());
    EXPECT_FALSE(master.Start(true));
}

// Stop between two queries, with the next one timed, ends the run there: that query never goes.
// A query Halt abandoned may still be answered within its time-out, and a serial reply does not
// say which query it answers: the next Start keeps the line quiet until then.
TEST_F(SerialMaster, AQueryTimedBeforeStopNeverGoesAndAnAbandonedReplyIsWaitedOut)
{
    texts << kRead2 << kRead2 << kRead2;
    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(master.Start(true));
    clock.advance(50);
    line->receive(kReply2);
    clock.advance(148);  // evaluated at 196, the next query timed for 200
    ASSERT_EQ(starts, QList<qint64>{0});
    master.Stop();
    EXPECT_FALSE(master.Running()) << "idle at once";
    EXPECT_EQ(log.lines.last(), QStringLiteral("Finish"));
    clock.advance(10000);
    EXPECT_EQ(starts.size(), 1);
    EXPECT_EQ(line->written.size(), 1);
    EXPECT_EQ(log.lines.count(QStringLiteral("Finish")), 1);

    // Halted 20 ms into a query with a time-out of 3000 ms: a Start 100 ms later waits until the
    // abandoned query's reply could no longer come.
    texts = {kRead2, kRead2};
    const qint64 t0 = clock.elapsedMs();
    ASSERT_TRUE(master.Start(true));
    clock.advance(20);
    master.Halt();
    EXPECT_FALSE(master.Running());
    clock.advance(100);
    ASSERT_TRUE(master.Start(true));
    const qsizetype written = line->written.size();
    clock.advance(3000 - 120 - 1);
    EXPECT_EQ(line->written.size(), written) << "the line is quiet while the abandoned reply may come";
    master.Stop();
    EXPECT_FALSE(master.Running()) << "a Stop while it waits ends the run";
    clock.advance(10000);
    EXPECT_EQ(line->written.size(), written);
    ASSERT_TRUE(master.Start(true));
    EXPECT_EQ(line->written.size(), written + 1) << "once the time-out has passed, a Start asks at once";
    EXPECT_EQ(starts.last() - t0, 3000 - 1 + 10000);

    // Closed while it waits out an abandoned reply: nothing goes, then or later.
    clock.advance(20);
    master.Halt();
    ASSERT_TRUE(master.Start(true));
    master.Close();
    EXPECT_FALSE(master.Running());
    clock.advance(10000);
    EXPECT_EQ(line->written.size(), written + 1);
    EXPECT_FALSE(master.Start(true)) << "a closed port";
}

TEST_F(SerialMaster, ALostPortIsToldOnceAndReopenedEveryFewSecondsWhilePolling)
{
    int lost = 0;
    int back = 0;
    master.OnLineLost = [&] { ++lost; };
    master.OnLineBack = [&] { ++back; };
    ASSERT_TRUE(master.Open());
    for (int i = 0; i < 100; ++i)
        texts << kRead2;
    ASSERT_TRUE(master.Start(true));
    clock.advance(50);
    line->receive(kReply2);
    clock.advance(200);
    const int opensBefore = line->opens;

    line->failOpen = true;
    line->lose();
    line->lose(); // a second report of the same loss
    EXPECT_TRUE(master.LineLost());
    EXPECT_EQ(lost, 1);
    // Polling goes on, unanswered; the port is tried again every ReopenIntervalMs, not more.
    EXPECT_TRUE(master.Active());
    EXPECT_TRUE(master.Running());
    log.clear();
    clock.advance(3 * TZyPolling::ReopenIntervalMs + 10);
    EXPECT_EQ(line->opens - opensBefore, 3);
    EXPECT_TRUE(log.joined().startsWith(QStringLiteral("Error 1 | After"))) << log.joined().toStdString();
    EXPECT_EQ(lost, 1);

    // The device is back: the port opens with the line's settings and the replies come again.
    line->failOpen = false;
    clock.advance(TZyPolling::ReopenIntervalMs);
    EXPECT_TRUE(line->isOpen());
    EXPECT_FALSE(master.LineLost());
    EXPECT_EQ(back, 1);
    EXPECT_EQ(line->opens - opensBefore, 4);
    log.clear();
    clock.advance(10000); // the query under way runs out
    clock.advance(50);
    line->receive(kReply2);
    clock.advance(200);
    EXPECT_TRUE(log.joined().contains(QStringLiteral("F03 1 256 [4660,255]"))) << log.joined().toStdString();
    clock.advance(10 * TZyPolling::ReopenIntervalMs);
    EXPECT_EQ(line->opens - opensBefore, 4);

    // Lost again, then Close and Open (Disconnect, Connect): opened afresh, no reopening left over.
    line->lose();
    EXPECT_EQ(lost, 2);
    master.Close();
    EXPECT_FALSE(master.LineLost());
    clock.advance(10 * TZyPolling::ReopenIntervalMs);
    EXPECT_EQ(line->opens - opensBefore, 4);
    ASSERT_TRUE(master.Open());
    EXPECT_EQ(line->opens - opensBefore, 5);
    // A loss while closed is nobody's business.
    master.Close();
    line->lose();
    EXPECT_EQ(lost, 2);
}

// A connection test while the port is gone tries it once and leaves the reopening armed; the
// test that finds it back ends the loss as the reopening does; a Close ends it too.
TEST_F(SerialMaster, ATestWhileThePortIsGoneKeepsItsReopeningAndOneThatOpensItEndsTheLoss)
{
    int back = 0;
    master.OnLineBack = [&] { ++back; };
    ASSERT_TRUE(master.Open());
    line->failOpen = true;
    line->lose();
    ASSERT_TRUE(master.LineLost());
    const int opensBefore = line->opens;

    clock.advance(1000);
    EXPECT_FALSE(master.Open()) << "still gone";
    EXPECT_EQ(line->opens - opensBefore, 1);
    EXPECT_TRUE(master.LineLost());
    EXPECT_TRUE(master.Active());
    EXPECT_EQ(back, 0);
    // The reopening goes on at its own pace.
    line->failOpen = false;
    clock.advance(TZyPolling::ReopenIntervalMs - 1000);
    EXPECT_TRUE(line->isOpen());
    EXPECT_FALSE(master.LineLost());
    EXPECT_EQ(back, 1);

    // Lost again; this time a test finds it back before the next reopening.
    line->lose();
    clock.advance(500);
    ASSERT_TRUE(master.Open());
    EXPECT_FALSE(master.LineLost());
    EXPECT_EQ(back, 2);
    const int opensAfter = line->opens;
    clock.advance(10 * TZyPolling::ReopenIntervalMs);
    EXPECT_EQ(line->opens, opensAfter) << "no reopening left over";

    // Lost, then closed on purpose (another port, a deleted connection): no longer waited for.
    line->failOpen = true;
    line->lose();
    master.Close();
    EXPECT_FALSE(master.LineLost());
    EXPECT_EQ(back, 3);
    clock.advance(10 * TZyPolling::ReopenIntervalMs);
    EXPECT_EQ(line->opens, opensAfter);
}

TEST_F(SerialMaster, PortNumberAndLineSettings)
{
    master.setPortNum(4);
    ASSERT_TRUE(master.Open());
    EXPECT_EQ(line->openedPort, 4);
    master.setPortNum(4);
    EXPECT_TRUE(line->isOpen());
    master.setPortNum(5);
    EXPECT_FALSE(line->isOpen());
    EXPECT_FALSE(master.Active());

    line->failOpen = true;
    EXPECT_FALSE(master.Open());
    EXPECT_FALSE(master.Active());

    // Parity checking: on only with a parity and the standard format.
    EXPECT_EQ(line->settings.parity, TParity::Even);
    EXPECT_TRUE(line->settings.parityChecking);
    master.setProtocolVersion(pvOldFormat);
    EXPECT_FALSE(line->settings.parityChecking);
    master.setProtocolVersion(pvGB19582_2008);
    master.setParity(TParity::None);
    EXPECT_FALSE(line->settings.parityChecking);
    master.setDataBits(9);
    EXPECT_EQ(master.DataBits(), 8);
    master.setDataBits(7);
    EXPECT_EQ(line->settings.dataBits, 7);
}

TEST_F(SerialMaster, LineErrorsSpoilStandardQueriesOnly)
{
    texts << kRead2;
    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(master.Start(false));
    clock.advance(50);
    line->lineError(LineError::Parity);
    line->receive(kReply2);
    clock.advance(10000);
    EXPECT_EQ(log.joined(), QStringLiteral("Error 2 | After | Finish"));

    // The old format records no line errors; an error before the query is forgotten.
    log.clear();
    line->lineError(LineError::Framing);
    master.setProtocolVersion(pvOldFormat);
    runOne("01,B0,00,10,00,01,02,00,01", rtu("01b000100001"));
    EXPECT_EQ(log.joined(), QStringLiteral("FB0 1 16 1 | After | Finish"));
}

TEST_F(SerialMaster, SendAndReceiveEvents)
{
    QList<QByteArray> sent, received;
    master.OnSendData = [&](const QByteArray& d) { sent << d; };
    master.OnRecvData = [&](const QByteArray& d) { received << d; };
    ASSERT_TRUE(master.Open());
    // Bytes outside any query are reported too.
    line->receive("\x07");
    runOne(kRead2, kReply2);
    EXPECT_EQ(sent, (QList<QByteArray>{rtu("010301000002")}));
    EXPECT_EQ(received, (QList<QByteArray>{"\x07", kReply2}));

    // A refused write sends nothing and the query ends without reply.
    line->failWrite = true;
    log.clear();
    runOne(kRead2);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(log.joined(), QStringLiteral("Error 1 | After | Finish"));

    // The null query goes out when it is not ignored.
    line->failWrite = false;
    master.setIgnoreNullQuery(false);
    runOne("");
    EXPECT_EQ(sent.last(), QByteArray(1, '\0'));
}

TEST_F(SerialMaster, OldFormatFunctionC5WaitsOrEndsOnAnyByte)
{
    master.setProtocolVersion(pvOldFormat);
    // No character times in this format: step 3 waits 200 - 5, step 5 waits 3000 - 200.
    runOne("01,C5,00,01,FF,00");
    EXPECT_EQ(evaluations.last(), 2996);
    EXPECT_EQ(log.joined(), QStringLiteral("After | Finish"));
    const qint64 t0 = clock.elapsedMs();
    runOne("01,C5,00,01,FF,00", "\x01", 500);
    EXPECT_EQ(evaluations.last() - t0, 501);
}

} // namespace
