/*
 * Raises real SIGTERM and SIGHUP in the test process and checks that the callback receives them
 * later, in order, and that default handling returns when the object is destroyed.
 */
#include "app/TerminationSignals.h"

#include <QList>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

TEST(TerminationSignalsTest, TermAndHangUpArriveOnTheMainThreadAndDefaultsComeBack)
{
    QList<int> received;
    {
        const TerminationSignals handlers([&received](int signalNumber) { received.append(signalNumber); });
        // This must hold before anything is raised: under default handling SIGTERM would end the
        // whole test run.
        ASSERT_TRUE(handlers.installed());
        // A second object at the same time installs nothing.
        const TerminationSignals second([](int) {});
        EXPECT_FALSE(second.installed());

        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(received.isEmpty()); // nothing runs inside the signal handler
        QTRY_COMPARE_WITH_TIMEOUT(received, QList<int>{SIGTERM}, 5000);
        ASSERT_EQ(::raise(SIGHUP), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received, (QList<int>{SIGTERM, SIGHUP}), 5000);
    }
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        struct sigaction now {};
        // With no new action given, sigaction only reports the present one.
        ASSERT_EQ(::sigaction(signalNumber, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signalNumber;
    }
}
