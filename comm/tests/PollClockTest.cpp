#include "comm/PollClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the loop until a timer under test quits it, or 5 s have passed.
void RunUntilQuit(QEventLoop& loop)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(5000);
    loop.exec();
}

} // namespace

// The program's clock: a deadline timer never fires before its deadline, a stopped one never
// fires, and a later start replaces an earlier one.
TEST(SystemPollClock, DeadlinesAreMetNotAnticipated)
{
    PollClock& clock = PollClock::system();
    QList<qint64> fired;
    QEventLoop loop;
    auto timer = clock.createTimer([&] {
        fired << clock.elapsedMs();
        loop.quit();
    });
    auto other = clock.createTimer([&] { fired << -1; });

    const qint64 now = clock.elapsedMs();
    timer->startUntil(now + 3, now);
    other->startUntil(now + 1, now);
    other->stop();
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(other->isActive());
    // A later start replaces the first deadline.
    timer->startUntil(now + 5, now);
    RunUntilQuit(loop);
    ASSERT_EQ(fired.size(), 1);
    EXPECT_GE(fired[0], now + 5);
    EXPECT_FALSE(timer->isActive());

    // A deadline already passed fires from the event loop, not inside the call.
    fired.clear();
    const qint64 later = clock.elapsedMs();
    timer->startUntil(later - 10, later);
    EXPECT_TRUE(fired.isEmpty());
    RunUntilQuit(loop);
    EXPECT_EQ(fired.size(), 1);

    // A deadline between two milliseconds is met to the nanosecond, never before it.
    qint64 firedNs = 0;
    auto fine = clock.createTimer([&] {
        firedNs = clock.elapsedNs();
        loop.quit();
    });
    const qint64 nowNs = clock.elapsedNs();
    fine->startUntilNs(nowNs + 1500000, nowNs);
    RunUntilQuit(loop);
    EXPECT_GE(firedNs, nowNs + 1500000);
}

// An expiry the event loop has not handled yet (the main thread busy in a handler) is dropped by
// a stop and by a new start: the stopped timer never fires, the restarted one fires once, at its
// new deadline.
TEST(SystemPollClock, AnExpiryNotYetHandledIsDroppedByAStopOrANewStart)
{
    PollClock& clock = PollClock::system();
    QList<qint64> fired;
    QEventLoop loop;
    auto stopped = clock.createTimer([&] { fired << -1; });
    auto restarted = clock.createTimer([&] {
        fired << clock.elapsedMs();
        loop.quit();
    });
    const qint64 now = clock.elapsedMs();
    stopped->startUntil(now + 1, now);
    restarted->startUntil(now + 1, now);
    // A handler holding the thread past both deadlines.
    while (clock.elapsedMs() < now + 3) {
    }
    stopped->stop();
    const qint64 later = clock.elapsedMs();
    restarted->startUntil(later + 20, later);
    EXPECT_FALSE(stopped->isActive());
    RunUntilQuit(loop);
    ASSERT_EQ(fired.size(), 1);
    EXPECT_GE(fired[0], later + 20);
    EXPECT_FALSE(restarted->isActive());
}
