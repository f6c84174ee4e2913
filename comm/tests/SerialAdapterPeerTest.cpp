#include "comm/ZyModbus.h"
#include "comm/tests/EventLog.h"
#include "tests/support/SocatAdapter.h"
#include "tests/support/QtPrinters.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <ctime>
#include <memory>

namespace {

constexpr int kCom = 3;

// The master on the adapter's line, which is plugged in, counting the losses and returns it tells.
class SerialAdapterPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // scripts/norvexa.sh installs it.
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) << "socat is not installed";
        ASSERT_TRUE(adapter.plugIn());
        master.setPortNum(kCom);
        master.setParity(TParity::None);
        master.OnLineLost = [this] { ++lost; };
        master.OnLineBack = [this] { ++back; };
    }

    QTemporaryDir folder;
    SocatAdapter adapter{folder.path()};
    TZyModbus master{SerialLine::create([this](int n) { return n == kCom ? adapter.lineLink : QString(); })};
    int lost = 0;
    int back = 0;
};

} // namespace

TEST_F(SerialAdapterPeer, AnUnpluggedAdapterIsToldOnceAndPollingResumesWhenItIsBack)
{
    master.setQueryInterval(20);
    master.setQueryTimeout(300);
    master.OnQueryData = [](QString& text) { text = QStringLiteral("01,03,00,00,00,01"); };
    EventLog log;
    log.bind(master);
    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(master.Start(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.joined().contains(QStringLiteral("F03 1 0 [42]")); }, 5000));

    adapter.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost == 1; }, 5000));
    EXPECT_FALSE(master.Line().isOpen());
    EXPECT_TRUE(master.Running());

    log.clear();
    ASSERT_TRUE(adapter.plugIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return back == 1; }, 3 * TZyPolling::ReopenIntervalMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.joined().contains(QStringLiteral("F03 1 0 [42]")); }, 5000))
        << log.joined().toStdString();
    EXPECT_EQ(lost, 1);

    // Disconnect and Connect open the port afresh under the same name.
    master.Close();
    adapter.unplug();
    ASSERT_TRUE(adapter.plugIn());
    log.clear();
    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(master.Start(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.joined().contains(QStringLiteral("F03 1 0 [42]")); }, 5000))
        << log.joined().toStdString();
    master.Close();
}

TEST_F(SerialAdapterPeer, AnAdapterUnpluggedUnderAnIdleOpenPortIsClosedAndReopenedWithoutSpinning)
{
    // Connected but not polling (after Disconnect, or a connection just made or edited).
    ASSERT_TRUE(master.Open());
    ASSERT_FALSE(master.Running());

    QElapsedTimer wall;
    wall.start();
    const std::clock_t cpuBefore = std::clock();
    adapter.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost == 1; }, 5000)) << "the hang-up is told";
    EXPECT_FALSE(master.Line().isOpen());
    EXPECT_TRUE(master.LineLost()) << "its reopening is armed";
    EXPECT_TRUE(master.Active());

    ASSERT_TRUE(adapter.plugIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return back == 1; }, 3 * TZyPolling::ReopenIntervalMs));
    EXPECT_TRUE(master.Line().isOpen());
    EXPECT_FALSE(master.Running()) << "reopening starts no polling";
    // Between the hang-up and the reopening the program waited for its timer; a port left open
    // on the hung-up device reads errors in a tight loop and keeps a core busy all the while.
    const double cpuMs = double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
    EXPECT_LT(cpuMs, double(wall.elapsed()) / 4) << "CPU " << cpuMs << " ms in " << wall.elapsed() << " ms";
    EXPECT_EQ(lost, 1);
    master.Close();
}
