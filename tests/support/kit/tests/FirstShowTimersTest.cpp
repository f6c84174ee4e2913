#include "tests/support/kit/FirstShowTimers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Runs the event loop until the timer is no longer active (fired or stopped), 5 s at most.
void RunUntilIdle(const QTimer& timer)
{
    QElapsedTimer since;
    since.start();
    while (timer.isActive() && since.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

// A frame's or the main window's first-show timer that fires inside a test fails it, naming the
// timer and its owner, and does nothing: what it would show never replaces the page the test
// holds. While a test lets it run (a peer test waiting for a frame built again) it fires as in
// the program; other timers are never touched.
TEST(FirstShowTimersTest, AFirstShowTimerFiringInsideATestFailsItAndDoesNothing)
{
    static int shown = 0;
    QObject owner;
    owner.setObjectName(QStringLiteral("frame"));
    for (const char* name : {"TimerOnShow", "TimerShowDialog"}) {
        SCOPED_TRACE(name);
        static QTimer* timer = nullptr;
        timer = new QTimer(&owner);
        timer->setObjectName(QLatin1String(name));
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [] { ++shown; });
        shown = 0;
        timer->start();
        EXPECT_NONFATAL_FAILURE(RunUntilIdle(*timer), "fired inside the test");
        EXPECT_EQ(shown, 0);
        EXPECT_FALSE(timer->isActive()) << "stopped";

        {
            const FirstShowTimers::LetRun letRun;
            timer->setSingleShot(true);
            timer->start();
            RunUntilIdle(*timer);
        }
        EXPECT_EQ(shown, 1);
        delete timer;
    }

    QTimer other;
    other.setObjectName(QStringLiteral("TimerUpdateActions"));
    other.setSingleShot(true);
    other.setInterval(0);
    QObject::connect(&other, &QTimer::timeout, [] { ++shown; });
    other.start();
    RunUntilIdle(other);
    EXPECT_EQ(shown, 2);
}
