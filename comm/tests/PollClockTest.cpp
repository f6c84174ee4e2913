#include "comm/PollClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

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
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(5000);
    loop.exec();
    ASSERT_EQ(fired.size(), 1);
    EXPECT_GE(fired[0], now + 5);
    EXPECT_FALSE(timer->isActive());

    // A deadline already passed fires from the event loop, not inside the call.
    fired.clear();
    const qint64 later = clock.elapsedMs();
    timer->startUntil(later - 10, later);
    EXPECT_TRUE(fired.isEmpty());
    guard.start(5000);
    loop.exec();
    EXPECT_EQ(fired.size(), 1);
}
