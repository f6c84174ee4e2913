#include "app/frmMain.h"

#include "StubSeries.h"
#include "app/tests/ConnectionFixtures.h"

#include "app/DeviceSettingsTools.h"
#include "foundation/DeviceSettingsFile.h"
#include "foundation/DeviceTypes.h"
#include "foundation/IniFile.h"
#include "foundation/glbMain.h"
#include "app/frmDevice.h"
#include "app/frmPortManager.h"
#include "comm/SerialLine.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "comm/ZyPolling.h"
#include "device/PageTextSize.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/shell/MainWindowFirstShow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QMenuBar>
#include <QStatusBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace {

// A frame with one readings node and its page, so that pages made again show.
class PagedFrame : public TFormDeviceUI {
public:
    explicit PagedFrame(TFormDeviceLogic* owner) : TFormDeviceUI(owner) { ++made; }
    static inline int made = 0;
    void BuildTrees() override { (new QTreeWidgetItem(TreeViewData))->setText(0, QStringLiteral("Basic")); }
    QWidget* CreatePage(int) override { return new QLabel(QStringLiteral("readings"), this); }
    void TreeViewDataChange(QTreeWidgetItem* node) override
    {
        if (node)
            ShowNodePage(node, 1);
    }
};

// A device window whose settings file is one line.
class TestDevice : public TFormDeviceLogic {
public:
    TestDevice(const QString& description, uint8_t address)
        : TFormDeviceLogic(nullptr, 0, &TFormDeviceUI::Create<PagedFrame>)
    {
        Description = description;
        DeviceAddress = address;
        FormCreate();
    }
    void ExportSettings(const QString& fileName, bool) override
    {
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly))
            file.write("[Test]\n");
    }
};

// A device window that refuses every settings file until told otherwise.
class RefusingDevice : public TestDevice {
public:
    using TestDevice::TestDevice;
    bool ImportSettings(const QString& fileName) override { return !refuse && TestDevice::ImportSettings(fileName); }
    bool refuse = true;
};

// A program folder of its own per test, with the settings file, the template folder and the
// help file as the test wants them.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ProgramFolder = folder.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        window.reset();
        for (TFormPModbus* connection : std::as_const(madeConnections)) {
            ConnectionList.removeOne(connection);
            delete connection;
        }
        madeConnections.clear();
        ConnectionList.clear();
        ConnectionListBusy = false;
    }

    void writeSettings(const QString& text)
    {
        QFile file(ProgramFolder + QStringLiteral("Tivora.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    void makeTemplates() { QDir(folder.path()).mkdir(QStringLiteral("TMPL")); }
    void makeHelpFile()
    {
        QFile file(ProgramFolder + QStringLiteral("Tivora.pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }

    // Creates the window (FormCreate) and lets the test wire hooks before it shows.
    TFormTivora& create(const QStringList& args = {})
    {
        window = std::make_unique<TFormTivora>(args);
        window->resize(1000, 700);
        return *window;
    }
    // Showing starts the first-run timer. The tests take its steps themselves by calling
    // TimerShowDialogTimer, so it is stopped unless the test looks at it: left running, it fires
    // in the first event loop the test runs 100 ms or more later and, with no device window open
    // by then, opens the real connection dialog, which waits for a click no test gives. The
    // frames of the windows restored meanwhile do not show their first pages by themselves either.
    enum class FirstRunTimer { Stopped, Running };
    TFormTivora& show(FirstRunTimer timer = FirstRunTimer::Stopped)
    {
        window->show();
        const bool running = window->TimerShowDialog->isActive();
        StopFirstShow(*window);
        if (timer == FirstRunTimer::Running && running)
            window->TimerShowDialog->start();
        return *window;
    }

    // A connection made by a test (the connection manager's part).
    // A frame longer than the panels show, of the widest byte texts, sent and answered on a
    // network connection (which shows the most bytes) of the active window: each panel shows its
    // text whole, the trailing "..." of the cut included.
    void expectCutFramesWhole(TFormTivora& w)
    {
        TFormPModbus* line = makeConnection(QStringLiteral("Wide frames"));
        line->IsNetwork = true;
        auto* device = new StubLogic(QStringLiteral("Wide"), 1);
        line->AddDevice(device);
        w.ShowDeviceWindow(device);
        line->ActiveDevice = device;
        for (char byte : {'\xDD', '\x0D', '\xFF', '\x88'}) {
            const QByteArray frame(20, byte);
            line->ModbusRtuSendData(frame);
            line->ModbusRtuRecvData(frame);
            for (int i : {1, 2}) {
                QLabel* panel = w.StatusPanels[i];
                SCOPED_TRACE(panel->text().toStdString());
                EXPECT_TRUE(panel->text().endsWith(QStringLiteral("...")));
                EXPECT_GE(panel->contentsRect().width() - panel->indent(),
                          panel->fontMetrics().horizontalAdvance(panel->text()));
            }
        }
    }

    TFormPModbus* makeConnection(const QString& name)
    {
        auto* connection = new TFormPModbus;
        connection->ConnectionName = name;
        ConnectionList.append(connection);
        madeConnections.append(connection);
        return connection;
    }
    // Restores each device section as a window of the class given through the factory's
    // settings step; importing reads its device-settings file (a RefusingDevice refuses it).
    template <class Device>
    void restoreDevicesAs(TFormTivora& w, bool importing)
    {
        w.Hooks.RestoreDevice = [importing](const DeviceSettings& section) {
            auto* device = new Device(section.DevMemo, uint8_t(section.DevAddr));
            ConnectionList.value(0)->AddDevice(device);
            TFormDevice::ApplyDeviceSettings(device, section, importing);
            return DeviceRestoreResult{};
        };
    }
    void restoreTestDevices(TFormTivora& w) { restoreDevicesAs<TestDevice>(w, false); }
    // Under "/L", one logging meter (address 3, a stub) on the network connection "Plant" to the
    // local port given, with a short time-out.
    // The bar at 1024 pixels with every panel and the failure label holding a text, polished: a
    // label's first text and paint polish it once (what a paint posts goes at the next turn).
    static void fillStatusBar(TFormTivora& w)
    {
        w.statusBar()->resize(1024, 24);
        w.StatusBarResize();
        for (int i = 0; i < 3; ++i)
            w.SetStatusPanel(i, QStringLiteral("TXD:  01 03 01 30 00 24"));
        w.LabelError->setText(FailureStatusText(1, 1));
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::sendPostedEvents();
    }

    TFormTivora& createWithNetworkMeter(quint16 port) { return createWithNetworkMeters({port}); }
    // The same with a connection per port given: "Plant" (meter "Feeder" at 3), "Yard" ("Pump"
    // at 4), each meter restored on its own connection.
    TFormTivora& createWithNetworkMeters(const QList<quint16>& ports)
    {
        static const char* const names[][2] = {{"Plant", "Feeder"}, {"Yard", "Pump"}};
        makeTemplates();
        QString settings = QStringLiteral("[Comm]\nComCount=%1\n").arg(ports.size());
        for (int i = 0; i < ports.size(); ++i)
            settings += QStringLiteral("[Port_%1]\nName=%2\nType=1\nHost=127.0.0.1\nPort=%3\nQueryInterval=20\n")
                            .arg(i)
                            .arg(QLatin1String(names[i][0]))
                            .arg(ports[i]);
        settings += QStringLiteral("[Monitoring]\nMonCount=%1\n").arg(ports.size());
        for (int i = 0; i < ports.size(); ++i)
            settings += QStringLiteral("[Meter_%1]\nPortID=%2\nDevAddr=%3\nDevMemo=%4\nMonEnabled=1\n")
                            .arg(i)
                            .arg(QLatin1String(names[i][0]))
                            .arg(3 + i)
                            .arg(QLatin1String(names[i][1]));
        writeSettings(settings);
        TFormTivora& w = create({QStringLiteral("/L")});
        for (TFormPModbus* connection : std::as_const(ConnectionList))
            connection->ModbusTcp->setQueryTimeout(300);
        w.Hooks.RestoreDevice = [](const DeviceSettings& section) {
            auto* device = new StubLogic(section.DevMemo, uint8_t(section.DevAddr));
            for (TFormPModbus* connection : std::as_const(ConnectionList))
                if (connection->ConnectionName == section.PortID)
                    connection->AddDevice(device);
            TFormDevice::ApplyDeviceSettings(device, section, false);
            return DeviceRestoreResult{};
        };
        return w;
    }
    void restoreRefusingDevices(TFormTivora& w) { restoreDevicesAs<RefusingDevice>(w, true); }
    TestDevice* addDevice(TFormPModbus* connection, const QString& description, uint8_t address)
    {
        auto* device = new TestDevice(description, address);
        if (connection)
            connection->AddDevice(device);
        window->ShowDeviceWindow(device);
        StopFirstShow(device);
        return device;
    }

    QTemporaryDir folder;
    ScriptedPrompt prompt;
    std::unique_ptr<TFormTivora> window;
    QList<TFormPModbus*> madeConnections;
};

const QString RestoredSettings = QStringLiteral("[Comm]\nComCount=1\n"
                                                "[Port_0]\nName=Line 1\nType=0\nPortNum=12\n"
                                                "[Monitoring]\nMonCount=1\n"
                                                "[Meter_0]\nPortID=Line 1\nDevTypeIndex=4\nDevTypeName=Dornix\n"
                                                "DevAddr=3\nDevMemo=Feeder\nMonEnabled=1\nLogFileName=feeder\n");

} // namespace

// --- the program's start ---------------------------------------------------------------------

// A desktop login's soft limit of 1 024 files stands below what hundreds of logs and connections
// need: the program's start takes what the hard limit allows.
TEST_F(MainWindowTest, StartRaisesTheSoftOpenFileLimitToTheHardOne)
{
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &saved); });
    rlimit lowered = saved;
    lowered.rlim_cur = std::min<rlim_t>(saved.rlim_max, 1024);
    if (lowered.rlim_cur == saved.rlim_max)
        GTEST_SKIP() << "the hard limit leaves no soft limit below it";
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    create();
    rlimit now {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_max, saved.rlim_max);
    if (saved.rlim_max != RLIM_INFINITY) {
        EXPECT_EQ(now.rlim_cur, saved.rlim_max);
    } else {
        // The kernel's own ceiling of files per process.
        QFile ceiling(QStringLiteral("/proc/sys/fs/nr_open"));
        ASSERT_TRUE(ceiling.open(QIODevice::ReadOnly));
        EXPECT_EQ(now.rlim_cur, rlim_t(ceiling.readAll().trimmed().toULongLong()));
    }
}

// --- the first run ---------------------------------------------------------------------------

TEST_F(MainWindowTest, FirstStartOpensNewConnectionThenAddDeviceThenConnect)
{
    TFormTivora& w = create();
    QStringList steps;
    TFormPModbus* made = nullptr;
    w.Hooks.ConnectionRowCount = [&] { return int(ConnectionList.size()); };
    w.Hooks.NewConnection = [&] {
        steps << QStringLiteral("New Connection");
        made = makeConnection(QStringLiteral("Line 1"));
    };
    w.Hooks.EditConnection = [&](int) { steps << QStringLiteral("Edit"); };
    w.Hooks.AddDevice = [&] {
        steps << QStringLiteral("Add Device");
        addDevice(made, QStringLiteral("Feeder"), 1);
    };
    w.Hooks.TestConnections = [&](const auto&) {
        steps << QStringLiteral("Testing Connection");
        return true;
    };
    show(FirstRunTimer::Running);

    // Nothing opens before the timer's first tick, 100 ms after showing.
    EXPECT_TRUE(steps.isEmpty());
    ASSERT_TRUE(w.TimerShowDialog->isActive());
    EXPECT_EQ(w.TimerShowDialog->interval(), 100);
    EXPECT_TRUE(w.TimerShowDialog->isSingleShot());

    // The connection does not open here, and Connect says so instead of staying silent.
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("These connections could not be started:\n'Line 1'"));
    w.TimerShowDialogTimer();
    EXPECT_EQ(steps, (QStringList{"New Connection", "Add Device", "Testing Connection"}));
    EXPECT_FALSE(w.TimerShowDialog->isActive());
    EXPECT_EQ(prompt.captions(), QStringList{"Error"});
}

TEST_F(MainWindowTest, FirstRunDialogFollowsTheNumberOfConnections)
{
    struct Case {
        int connections;
        QString dialog; // what the first tick opens before Add Device
    };
    const Case cases[] = {{0, "New"}, {1, "Edit 0"}, {2, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connections);
        TFormTivora& w = create();
        QStringList steps;
        w.Hooks.ConnectionRowCount = [&] { return int(ConnectionList.size()); };
        w.Hooks.NewConnection = [&] { steps << QStringLiteral("New"); };
        w.Hooks.EditConnection = [&](int row) { steps << QStringLiteral("Edit %1").arg(row); };
        w.Hooks.AddDevice = [&] { steps << QStringLiteral("Add Device"); };
        for (int i = 0; i < c.connections; ++i)
            makeConnection(QStringLiteral("Line %1").arg(i));
        show();
        w.TimerShowDialogTimer();
        QStringList expected;
        if (!c.dialog.isEmpty())
            expected << c.dialog;
        // Add Device follows whenever a connection exists; Connect only when one has devices.
        if (c.connections > 0)
            expected << QStringLiteral("Add Device");
        EXPECT_EQ(steps, expected);
        TearDown();
    }
}

TEST_F(MainWindowTest, CommandLineLConnectsAfterTwoSecondsThenStartsLoggingThirtySecondsLater)
{
    // The restored connection reaches the libmodbus slave on a pseudo-terminal.
    constexpr int com = 12;
    auto slave = ModbusSlave::startRtu();
    ASSERT_TRUE(slave);
    const auto previousResolver = SerialLine::defaultResolver();
    SerialLine::setDefaultResolver([path = slave->devicePath()](int n) { return n == com ? path : QString(); });
    const auto restoreResolver = qScopeGuard([&] { SerialLine::setDefaultResolver(previousResolver); });

    makeTemplates();
    writeSettings(RestoredSettings);
    TFormTivora& w = create({QStringLiteral("/l")});
    ASSERT_EQ(ConnectionList.size(), 1);
    auto& master = *ConnectionList[0]->ModbusRtu;
    master.setPortNum(com);
    master.setQueryInterval(20);
    ASSERT_TRUE(master.Open());
    int tests = 0;
    int loggingStarts = 0;
    restoreTestDevices(w);
    w.Hooks.TestConnections = [&](const auto&) {
        ++tests;
        return true;
    };
    w.Hooks.StartDataLogging = [&] { ++loggingStarts; };
    show();
    ASSERT_EQ(w.DeviceWindowCount(), 1);

    w.TimerShowDialogTimer();
    EXPECT_EQ(tests, 0);
    EXPECT_FALSE(w.AnyConnectionPolling());
    ASSERT_TRUE(w.TimerShowDialog->isActive());
    EXPECT_EQ(w.TimerShowDialog->interval(), 2000);

    w.TimerShowDialogTimer();
    EXPECT_EQ(tests, 1);
    EXPECT_TRUE(w.AnyConnectionPolling());
    ASSERT_TRUE(w.TimerShowDialog->isActive());
    EXPECT_EQ(w.TimerShowDialog->interval(), 30000);

    w.TimerShowDialogTimer();
    EXPECT_EQ(loggingStarts, 1);
    EXPECT_FALSE(w.TimerShowDialog->isActive());

    w.OperateStopCommExecute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.AnyConnectionPolling(); }, 5000));
}

TEST_F(MainWindowTest, LChainConsidersLoggingEvenWhenConnectStartedNothing)
{
    makeTemplates();
    writeSettings(RestoredSettings);
    TFormTivora& w = create({QStringLiteral("/L")});
    int loggingStarts = 0;
    restoreTestDevices(w);
    w.Hooks.StartDataLogging = [&] { ++loggingStarts; };
    show();
    w.TimerShowDialogTimer();
    // The connection's port does not exist: unattended, nothing waits for a click (no connection
    // test window); Connect names the connection in the notice row, and the 30 s step still comes.
    w.TimerShowDialogTimer();
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_EQ(w.NoticeText(),
              QStringLiteral("These connections could not be started; they are tried again every 3 seconds: 'Line 1'"));
    ASSERT_TRUE(w.TimerShowDialog->isActive());
    EXPECT_EQ(w.TimerShowDialog->interval(), 30000);
    w.TimerShowDialogTimer();
    EXPECT_EQ(loggingStarts, 0);
}

// Under "/L" a network connection whose meter is not up when the program starts (a gateway
// that boots after the computer) is tried again at the serial port's reopening pace with its
// notices, said once; once the slave answers it polls and the logging the chain could not
// start begins.
TEST_F(MainWindowTest, LTriesAConnectionThatCameUpLateAgainAndThenStartsLogging)
{
    const quint16 port = RefusedTcpPort();
    TFormTivora& w = createWithNetworkMeter(port);
    ASSERT_EQ(ConnectionList.size(), 1);
    TFormPModbus& plant = *ConnectionList[0];
    int loggingStarts = 0;
    w.Hooks.StartDataLogging = [&] { ++loggingStarts; };
    show();
    ASSERT_EQ(w.DeviceWindowCount(), 1);
    auto* feeder = static_cast<StubLogic*>(w.DeviceWindowList()[0]);
    feeder->poll = {QStringLiteral("03,03,00,00,00,01")};

    const QString failure = QStringLiteral("Cannot connect the host '127.0.0.1' at %1").arg(port);
    const QString unstarted =
        QStringLiteral("These connections could not be started; they are tried again every 3 seconds: 'Plant'");
    testing::internal::CaptureStderr();
    w.TimerShowDialogTimer();
    w.TimerShowDialogTimer(); // Connect
    EXPECT_FALSE(plant.Started);
    ASSERT_TRUE(w.TimerRetryConnect->isActive());
    EXPECT_EQ(w.TimerRetryConnect->interval(), TZyPolling::ReopenIntervalMs);
    w.TimerShowDialogTimer(); // the logging step: nothing polls yet
    EXPECT_EQ(loggingStarts, 0);
    for (int period = 0; period < 3; ++period) {
        w.RetryConnectTimer();
        EXPECT_FALSE(plant.Started);
        EXPECT_TRUE(w.TimerRetryConnect->isActive());
    }
    EXPECT_TRUE(w.Notices().contains(failure)) << w.Notices().join(u'|').toStdString();
    EXPECT_TRUE(w.Notices().contains(unstarted)) << w.Notices().join(u'|').toStdString();
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(said.count(failure), 1) << said.toStdString();
    EXPECT_EQ(said.count(unstarted), 1) << said.toStdString();

    const auto slave = ModbusSlave::startTcp(port);
    ASSERT_TRUE(slave);
    slave->setHoldingRegisters(0, {42});
    w.RetryConnectTimer();
    EXPECT_TRUE(plant.Started);
    EXPECT_EQ(loggingStarts, 1);
    EXPECT_FALSE(w.TimerRetryConnect->isActive());
    EXPECT_FALSE(w.Notices().contains(failure)) << w.Notices().join(u'|').toStdString();
    EXPECT_FALSE(w.Notices().contains(unstarted)) << w.Notices().join(u'|').toStdString();
    EXPECT_TRUE(prompt.records().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feeder->decoded.isEmpty(); }, 5000)) << "the meter answers";
    EXPECT_EQ(feeder->decoded[0].second, QList<uint16_t>{42});

    w.OperateStopCommExecute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.AnyConnectionPolling(); }, 5000));
}

// Disconnect ends the tries: what the user stopped is not started again.
TEST_F(MainWindowTest, DisconnectEndsTheTriesOfLateConnections)
{
    makeTemplates();
    writeSettings(RestoredSettings);
    TFormTivora& w = create({QStringLiteral("/L")});
    restoreTestDevices(w);
    show();
    w.TimerShowDialogTimer();
    w.TimerShowDialogTimer();
    ASSERT_TRUE(w.TimerRetryConnect->isActive());
    w.OperateStopCommExecute();
    EXPECT_FALSE(w.TimerRetryConnect->isActive());
    w.RetryConnectTimer();
    EXPECT_FALSE(w.TimerRetryConnect->isActive());
    EXPECT_FALSE(w.AnyConnectionPolling());
}

// Under "/L", a network connection whose meter is not up yet, tried again every 3 seconds: what
// Disconnect, a box the user opens and a connect that comes back late do to the tries.
class LateConnectionTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        port = RefusedTcpPort();
        TFormTivora& w = createWithNetworkMeter(port);
        ASSERT_EQ(ConnectionList.size(), 1);
        plant = ConnectionList[0];
        w.Hooks.StartDataLogging = [this] { ++loggingStarts; };
        show();
        failure = QStringLiteral("Cannot connect the host '127.0.0.1' at %1").arg(port);
        testing::internal::CaptureStderr();
        w.TimerShowDialogTimer();
        w.TimerShowDialogTimer(); // Connect
        w.TimerShowDialogTimer(); // the logging step: nothing polls yet
        w.RetryConnectTimer();
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(plant->Started);
        ASSERT_TRUE(w.TimerRetryConnect->isActive());
        ASSERT_TRUE(w.Notices().contains(failure)) << w.Notices().join(u'|').toStdString();
        ASSERT_TRUE(w.Notices().contains(kTried)) << w.Notices().join(u'|').toStdString();
    }

    const QString kTried =
        QStringLiteral("These connections could not be started; they are tried again every 3 seconds: 'Plant'");
    quint16 port = 0;
    TFormPModbus* plant = nullptr;
    QString failure;
    int loggingStarts = 0;
};

// Disconnect ends the tries, and with them the notices that said the connection is tried and
// why its test failed: nothing is tried any more.
TEST_F(LateConnectionTest, DisconnectEndsTheTriesAndTheirNotices)
{
    TFormTivora& w = *window;
    w.OperateStopCommExecute();
    EXPECT_FALSE(w.TimerRetryConnect->isActive());
    EXPECT_FALSE(w.Notices().contains(kTried)) << w.Notices().join(u'|').toStdString();
    EXPECT_FALSE(w.Notices().contains(failure)) << w.Notices().join(u'|').toStdString();
    w.RetryConnectTimer();
    EXPECT_FALSE(plant->Started);
    EXPECT_TRUE(w.Notices().isEmpty()) << w.Notices().join(u'|').toStdString();
    EXPECT_TRUE(prompt.records().isEmpty());
}

// The user clicks Disconnect while a retry waits for its connect: the connect that comes back
// (the meter is up now) is closed, not started, and nothing is tried again.
TEST_F(LateConnectionTest, AConnectReturningAfterADisconnectIsClosedNotStarted)
{
    TFormTivora& w = *window;
    const auto slave = ModbusSlave::startTcp(port);
    ASSERT_TRUE(slave);
    const auto test = w.Hooks.TestConnection;
    bool opened = false;
    w.Hooks.TestConnection = [&](const QString& name) {
        opened = test(name);
        w.OperateStopCommExecute();  // handled while the connect was waited for
        return opened;
    };
    w.RetryConnectTimer();
    ASSERT_TRUE(opened) << "the slave answers the connect";
    EXPECT_FALSE(plant->Started);
    EXPECT_FALSE(plant->IsOpen()) << "closed";
    EXPECT_FALSE(w.TimerRetryConnect->isActive());
    EXPECT_EQ(loggingStarts, 0);
    EXPECT_FALSE(w.Notices().contains(kTried)) << w.Notices().join(u'|').toStdString();
    EXPECT_FALSE(w.Notices().contains(failure)) << w.Notices().join(u'|').toStdString();
    w.RetryConnectTimer();
    EXPECT_FALSE(plant->IsOpen());
}

// A box the user opens while the retry waits for its network connect is a box the user answers;
// only the retry's own reports become notices.
TEST_F(LateConnectionTest, ABoxOpenedWhileARetryWaitsIsTheUsers)
{
    TFormTivora& w = *window;
    const auto test = w.Hooks.TestConnection;
    const QString question = QStringLiteral("Are you sure you want to delete the device window 'Feeder'?");
    prompt.answer(UserPrompt::Answer::Yes, question);
    bool confirmed = false;
    w.Hooks.TestConnection = [&](const QString& name) {
        confirmed = Prompt().confirm(question);  // opened while the connect was waited for
        return test(name);
    };
    w.RetryConnectTimer();
    EXPECT_TRUE(confirmed) << "answered by the user, not by itself";
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, question);
    for (const QString& notice : w.Notices())
        EXPECT_FALSE(notice.contains(question)) << notice.toStdString();
    // The retry's own reports are still notices.
    EXPECT_TRUE(w.Notices().contains(failure)) << w.Notices().join(u'|').toStdString();
    EXPECT_TRUE(w.Notices().contains(kTried)) << w.Notices().join(u'|').toStdString();
    EXPECT_TRUE(w.TimerRetryConnect->isActive());
}

// The start-up's notices follow a later Connect of the user's: a connection that polls now is no
// longer said to fail its test nor to be tried again, and nothing is tried any more.
TEST_F(LateConnectionTest, AConnectThatStartsTheConnectionEndsTheStartupNotices)
{
    TFormTivora& w = *window;
    const auto slave = ModbusSlave::startTcp(port);
    ASSERT_TRUE(slave);
    testing::internal::CaptureStderr();
    w.OperateStartCommExecute();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(plant->Started);
    EXPECT_FALSE(w.TimerRetryConnect->isActive());
    EXPECT_TRUE(w.Notices().isEmpty()) << w.Notices().join(u'|').toStdString();
    EXPECT_TRUE(prompt.records().isEmpty()) << prompt.texts().join(u'|').toStdString();
    w.OperateStopCommExecute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.AnyConnectionPolling(); }, 5000));
}

// Two connections down at the start; the user's Connect starts the one whose meter came up. Its
// notices end; the other's test failure and its tries are said in boxes and stay in the notices,
// which now name only it.
TEST_F(MainWindowTest, AConnectThatStartsSomeConnectionsLeavesTheStartupNoticesOfTheOthers)
{
    const quint16 plantPort = RefusedTcpPort();
    quint16 yardPort = RefusedTcpPort();
    while (yardPort == plantPort)
        yardPort = RefusedTcpPort();
    TFormTivora& w = createWithNetworkMeters({plantPort, yardPort});
    ASSERT_EQ(ConnectionList.size(), 2);
    TFormPModbus* plant = ConnectionList[0];
    TFormPModbus* yard = ConnectionList[1];
    show();
    const QString plantFailure = QStringLiteral("Cannot connect the host '127.0.0.1' at %1").arg(plantPort);
    const QString yardFailure = QStringLiteral("Cannot connect the host '127.0.0.1' at %1").arg(yardPort);
    const QString tried =
        QStringLiteral("These connections could not be started; they are tried again every 3 seconds:");
    testing::internal::CaptureStderr();
    w.TimerShowDialogTimer();
    w.TimerShowDialogTimer(); // Connect: both refused
    w.TimerShowDialog->stop();
    ASSERT_TRUE(prompt.records().isEmpty()) << prompt.texts().join(u'|').toStdString();
    ASSERT_EQ(w.Notices(), (QStringList{plantFailure, yardFailure, tried + QStringLiteral(" 'Plant' 'Yard'")}));

    const auto slave = ModbusSlave::startTcp(plantPort);
    ASSERT_TRUE(slave);
    prompt.answer(UserPrompt::Answer::Ok, yardFailure);
    prompt.answer(UserPrompt::Answer::Ok, tried + QStringLiteral("\n'Yard'"));
    w.OperateStartCommExecute();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(plant->Started);
    EXPECT_FALSE(yard->Started);
    EXPECT_EQ(prompt.captions(), (QStringList{"Error", "Error"}));
    EXPECT_EQ(w.Notices(), (QStringList{yardFailure, tried + QStringLiteral(" 'Yard'")}));
    EXPECT_TRUE(w.TimerRetryConnect->isActive());
    w.OperateStopCommExecute();
    EXPECT_TRUE(w.Notices().isEmpty()) << w.Notices().join(u'|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.AnyConnectionPolling(); }, 5000));
}

// Under "/L", a box the user opens while the start-up Connect waits for its network connect (here
// Delete Current Device from its menu, handled by the connect's event loop) is the user's box;
// only Connect's own reports become notices. The meter is down (the connect is refused) or up (a
// libmodbus slave answers it).
TEST_F(MainWindowTest, ABoxOpenedWhileTheStartupConnectWaitsIsTheUsers)
{
    const QString question = QStringLiteral("Are you sure you want to delete the device window");
    for (const bool meterUp : {false, true}) {
        SCOPED_TRACE(meterUp ? "meter up" : "meter down");
        const quint16 port = RefusedTcpPort();
        std::unique_ptr<ModbusSlave> slave;
        if (meterUp) {
            slave = ModbusSlave::startTcp(port);
            ASSERT_TRUE(slave);
        }
        TFormTivora& w = createWithNetworkMeter(port);
        ASSERT_EQ(ConnectionList.size(), 1);
        TFormPModbus* plant = ConnectionList[0];
        show();
        auto* manager = w.findChild<TFormPortManager*>();
        ASSERT_NE(manager, nullptr);
        QString statusAtBox;
        bool clicked = false;
        QObject::connect(manager->ListViewPorts, &QTreeWidget::itemChanged, &w, [&](QTreeWidgetItem* item, int column) {
            if (clicked || column != TFormPortManager::ColStatus || item->text(column) != QStringLiteral("Testing"))
                return;
            clicked = true;
            // Posted now, handled by the first event loop that runs: the one the connect waits in.
            QMetaObject::invokeMethod(
                &w,
                [&w, &statusAtBox, item] {
                    statusAtBox = item->text(TFormPortManager::ColStatus);
                    w.Action(QStringLiteral("OperateDeleteDevice"))->trigger();
                },
                Qt::QueuedConnection);
        });
        prompt.answer(UserPrompt::Answer::No);
        const qsizetype boxesBefore = prompt.records().size();
        testing::internal::CaptureStderr();
        w.TimerShowDialogTimer();
        w.TimerShowDialogTimer(); // Connect
        testing::internal::GetCapturedStderr();
        w.TimerShowDialog->stop();
        ASSERT_TRUE(clicked);
        EXPECT_EQ(statusAtBox, QStringLiteral("Testing")) << "the box came while the connect waited";
        ASSERT_EQ(prompt.records().size(), boxesBefore + 1) << "answered by the user, not by itself";
        EXPECT_TRUE(prompt.records().last().text.startsWith(question)) << prompt.records().last().text.toStdString();
        EXPECT_EQ(w.DeviceWindowCount(), 1);
        for (const QString& notice : w.Notices())
            EXPECT_FALSE(notice.contains(question)) << notice.toStdString();
        // Connect's own reports are still notices.
        if (meterUp) {
            EXPECT_TRUE(plant->Started);
            EXPECT_TRUE(w.Notices().isEmpty()) << w.Notices().join(u'|').toStdString();
        } else {
            EXPECT_FALSE(plant->Started);
            EXPECT_EQ(w.Notices(),
                      (QStringList{QStringLiteral("Cannot connect the host '127.0.0.1' at %1").arg(port),
                                   QStringLiteral("These connections could not be started; they are tried again "
                                                  "every 3 seconds: 'Plant'")}));
        }
        w.OperateStopCommExecute();
        EXPECT_FALSE(w.TimerRetryConnect->isActive());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.AnyConnectionPolling(); }, 5000));
        TearDown();
    }
}

TEST_F(MainWindowTest, RestoredWindowsStartNothingWithoutLOrTemplates)
{
    struct Case {
        QStringList args;
        bool templates;
    };
    const Case cases[] = {{{}, true}, {{"/L"}, false}, {{"/X", "/L"}, true}, {{"-l"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString() + (c.templates ? " with TMPL" : " without TMPL"));
        QDir(folder.path()).rmdir(QStringLiteral("TMPL"));
        if (c.templates)
            makeTemplates();
        writeSettings(RestoredSettings);
        TFormTivora& w = create(c.args);
        int addDevices = 0;
        restoreTestDevices(w);
        w.Hooks.AddDevice = [&] { ++addDevices; };
        show();
        w.TimerShowDialogTimer();
        EXPECT_FALSE(w.TimerShowDialog->isActive());
        EXPECT_EQ(addDevices, 0);
        TearDown();
    }
}

// Windows are restored from the highest "Meter_" index down, so Meter_0 ends in front; each
// keeps the index it was restored from (the summary's order, whichever window is active later).
TEST_F(MainWindowTest, RestoredWindowsKeepTheirSavedIndex)
{
    writeSettings(QString(RestoredSettings).replace(QStringLiteral("MonCount=1"), QStringLiteral("MonCount=2"))
                  + QStringLiteral("[Meter_1]\nPortID=Line 1\nDevTypeIndex=4\nDevTypeName=Dornix\n"
                                   "DevAddr=4\nDevMemo=Second\nMonEnabled=1\nLogFileName=second\n"));
    TFormTivora& w = create();
    restoreTestDevices(w);
    show();
    const QList<TFormDeviceLogic*> devices = w.DeviceWindowList();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0]->Description, QStringLiteral("Feeder"));
    EXPECT_EQ(devices[0]->SavedDeviceIndex, 0);
    EXPECT_EQ(devices[1]->Description, QStringLiteral("Second"));
    EXPECT_EQ(devices[1]->SavedDeviceIndex, 1);
    EXPECT_EQ(addDevice(ConnectionList.value(0), QStringLiteral("New"), 9)->SavedDeviceIndex, -1);
}

// --- Connect and Disconnect ---------------------------------------------------------------------

TEST_F(MainWindowTest, ConnectRefusesDuplicateAddressesBeforeTesting)
{
    TFormTivora& w = create();
    show();
    auto* first = makeConnection(QStringLiteral("Line 1"));
    auto* second = makeConnection(QStringLiteral("Line 2"));
    addDevice(first, QStringLiteral("A"), 1);
    addDevice(second, QStringLiteral("B"), 5);
    addDevice(second, QStringLiteral("C"), 5);
    int tests = 0;
    w.Hooks.TestConnections = [&](const auto&) {
        ++tests;
        return true;
    };
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Device address in 'Line 2' does not allow duplicates"));
    w.OperateStartCommExecute();
    EXPECT_EQ(tests, 0);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(prompt.records()[0].icon, UserPrompt::Icon::Error);
}

TEST_F(MainWindowTest, ConnectNamesDevicesWhoseAddressIsNeverPolled)
{
    TFormTivora& w = create();
    show();
    auto* line = makeConnection(QStringLiteral("Line 1"));
    addDevice(line, QStringLiteral("A"), 1);
    addDevice(line, QStringLiteral("B"), 0);
    addDevice(line, QStringLiteral("C"), 248);
    w.Hooks.TestConnections = [](const auto&) { return false; };
    prompt.answer(UserPrompt::Answer::Ok,
                  QStringLiteral("Invalid device address\n'B (Line 1,0)'\n'C (Line 1,248)'"));
    w.OperateStartCommExecute();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Error"));
}

TEST_F(MainWindowTest, CancelledConnectionTestCancelsConnect)
{
    TFormTivora& w = create();
    show();
    addDevice(makeConnection(QStringLiteral("Line 1")), QStringLiteral("A"), 1);
    w.Hooks.TestConnections = [](const auto&) { return false; };
    w.OperateStartCommExecute();
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(MainWindowTest, DisconnectIsRefusedWhileLogging)
{
    TFormTivora& w = create();
    show();
    auto* connection = makeConnection(QStringLiteral("Line 1"));
    addDevice(connection, QStringLiteral("A"), 1);
    connection->Started = true;
    w.SetLoggingActive(true);
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Please stop data logging before disconnecting."));
    w.OperateStopCommExecute();
    EXPECT_EQ(prompt.captions(), QStringList{"Prompt"});
    EXPECT_TRUE(connection->Started);
}

// --- actions -----------------------------------------------------------------------------------

TEST_F(MainWindowTest, EnablingRulesFollowConnectionsWindowsAndPolling)
{
    TFormTivora& w = create();
    show();
    struct Expect {
        const char* action;
        bool enabled;
    };
    const auto check = [&](const QList<Expect>& rows, const char* state) {
        w.UpdateActions();
        for (const Expect& row : rows)
            EXPECT_EQ(w.Action(QString::fromLatin1(row.action))->isEnabled(), row.enabled)
                << row.action << " " << state;
    };
    check({{"OperateStartComm", false}, {"OperateStopComm", false}, {"OperateAddDevice", false},
           {"OperateDeleteDevice", false}, {"SetConnSettings", false}, {"SetDeviceManager", false},
           {"WindowCascade", false}, {"OperateExit", true}, {"SetOptions", true}, {"ToolsSearchDevice", true}},
          "empty");
    EXPECT_FALSE(w.ToolTextSize1->isEnabled());

    auto* connection = makeConnection(QStringLiteral("Line 1"));
    check({{"OperateStartComm", false}, {"OperateAddDevice", true}, {"SetConnSettings", true}}, "connection");

    addDevice(connection, QStringLiteral("A"), 1);
    check({{"OperateStartComm", true}, {"OperateStopComm", false}, {"OperateDeleteDevice", true},
           {"SetDeviceManager", true}, {"SetMeterPara", true}, {"WindowCascade", true},
           {"ToolsExportDevicePara", true}, {"ToolsDeviceAllPara", false}},
          "device");
    EXPECT_TRUE(w.ToolTextSize1->isEnabled());

    connection->Started = true;
    check({{"OperateStartComm", false}, {"OperateStopComm", true}, {"OperateAddDevice", false},
           {"OperateDeleteDevice", false}},
          "polling");

    // After a confirmed quit no command that depends on the connections is on.
    ConnectionListBusy = true;
    check({{"OperateStartComm", false}, {"OperateStopComm", false}, {"OperateAddDevice", false},
           {"SetConnSettings", false}},
          "busy");
}

TEST_F(MainWindowTest, MenusAndToolBarShareTheActionsInTheirOrder)
{
    TFormTivora& w = create();
    show();
    const auto texts = [](const QList<QAction*>& actions) {
        QStringList out;
        for (const QAction* action : actions)
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    };
    const auto menus = w.menuBar()->actions();
    EXPECT_EQ(texts(menus), (QStringList{"&Operation", "&Settings", "&Tools", "&Window", "&Help"}));
    EXPECT_EQ(texts(menus[0]->menu()->actions()),
              (QStringList{"Connec&t", "Di&sconnect", "-", "Start Data &Logging", "Stop Data Lo&gging", "-",
                           "&Add Device", "&Delete Current Device", "-", "E&xit"}));
    EXPECT_EQ(texts(menus[1]->menu()->actions()),
              (QStringList{"&Connection Manager...", "-", "Data &Log Settings...", "&Options...", "-",
                           "&Device Manager", "D&evice Properties...", "Co&nnection Settings...", "-",
                           "&Explorer Bar", "&Text Size"}));
    EXPECT_EQ(texts(w.MenuTextSize->actions()),
              (QStringList{"Normal", "Large 1", "Large 2", "Extra Large 1", "Extra Large 2", "Extra Large 3"}));
    EXPECT_EQ(w.Action(QStringLiteral("OperateStartComm"))->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(w.Action(QStringLiteral("OperateStopComm"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F2));
    EXPECT_EQ(w.Action(QStringLiteral("SetMonitorPara"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(w.Action(QStringLiteral("SetTextExtraLarge3"))->statusTip(), QStringLiteral("Set font size to 24"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Norvexa 3.6.1 -- Kestrovane"));

    // Each tool-bar button is the menu's action, so both follow the same rule.
    const auto toolActions = w.ToolBar2->actions();
    EXPECT_TRUE(toolActions.contains(w.Action(QStringLiteral("OperateStartComm"))));
    EXPECT_EQ(toolActions.first(), w.Action(QStringLiteral("OperateStartComm")));
    EXPECT_EQ(toolActions.last(), w.Action(QStringLiteral("HelpAbout")));
}

TEST_F(MainWindowTest, MissingTemplatesHideTheLoggingCommands)
{
    TFormTivora& w = create();
    show();
    for (const char* name : {"OperateStartMonitor", "OperateStopMonitor", "SetPortManager", "SetMonitorPara"})
        EXPECT_FALSE(w.Action(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_FALSE(w.ToolSeparatorLogging->isVisible());
    EXPECT_TRUE(w.Action(QStringLiteral("SetConnSettings"))->isVisible());
    EXPECT_TRUE(w.TemplatesMissing());
}

TEST_F(MainWindowTest, TemplatesPresentKeepTheLoggingCommands)
{
    makeTemplates();
    TFormTivora& w = create();
    show();
    for (const char* name : {"OperateStartMonitor", "OperateStopMonitor", "SetPortManager", "SetMonitorPara"})
        EXPECT_TRUE(w.Action(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_TRUE(w.ToolSeparatorLogging->isVisible());
}

TEST_F(MainWindowTest, HelpOpensThePdfAndIsOffWithoutIt)
{
    {
        TFormTivora& w = create();
        show();
        w.UpdateActions();
        EXPECT_FALSE(w.Action(QStringLiteral("HelpContents"))->isEnabled());
        TearDown();
    }
    makeHelpFile();
    TFormTivora& w = create();
    show();
    w.UpdateActions();
    ASSERT_TRUE(w.Action(QStringLiteral("HelpContents"))->isEnabled());
    w.Action(QStringLiteral("HelpContents"))->trigger();
    ASSERT_EQ(prompt.openedUrls().size(), 1);
    EXPECT_EQ(prompt.openedUrls()[0], QUrl::fromLocalFile(ProgramFolder + QStringLiteral("Tivora.pdf")));
}

// --- text size ---------------------------------------------------------------------------------

TEST_F(MainWindowTest, TextSizeButtonCyclesThroughTheSixSizes)
{
    TFormTivora& w = create();
    show();
    addDevice(makeConnection(QStringLiteral("Line 1")), QStringLiteral("A"), 1);
    w.UpdateActions();
    ASSERT_TRUE(w.ToolTextSize1->isEnabled());
    EXPECT_EQ(PageTextSize(), 8);
    QList<int> sizes;
    for (int i = 0; i < 7; ++i) {
        w.ToolTextSize1->click();
        sizes << PageTextSize();
    }
    EXPECT_EQ(sizes, (QList<int>{10, 12, 16, 20, 24, 8, 10}));
    EXPECT_TRUE(w.Action(QStringLiteral("SetTextLarge1"))->isChecked());

    // A size chosen from the menu continues the cycle from there.
    w.Action(QStringLiteral("SetTextExtraLarge2"))->trigger();
    EXPECT_EQ(PageTextSize(), 20);
    EXPECT_EQ(w.NextTextSizeIndex, 6);
    w.ToolTextSize1->click();
    EXPECT_EQ(PageTextSize(), 24);
    w.ToolTextSize1->click();
    EXPECT_EQ(PageTextSize(), 8);
}

TEST_F(MainWindowTest, TextSizeChangeRecreatesEveryShownFrame)
{
    TFormTivora& w = create();
    show();
    auto* device = addDevice(makeConnection(QStringLiteral("Line 1")), QStringLiteral("A"), 1);
    ASSERT_NE(device->UIFrame, nullptr);
    device->UIFrame->TimerOnShowTimer();
    QPointer<QWidget> before = device->UIFrame->CurrentPage;
    ASSERT_TRUE(before);
    EXPECT_EQ(before->font().pointSize(), 8);
    w.SetTextSizeIndex(3);
    EXPECT_FALSE(before);
    ASSERT_TRUE(device->UIFrame->CurrentPage);
    EXPECT_EQ(device->UIFrame->CurrentPage->font().pointSize(), 12);
}

// --- window limit ------------------------------------------------------------------------------

TEST_F(MainWindowTest, WindowLimitMinimizesTheDeactivatedWindowAndFreesItsFrame)
{
    writeSettings(QStringLiteral("[Comm]\nMaxMDIChildCount=1\n"));
    TFormTivora& w = create();
    show();
    ASSERT_EQ(w.Settings.MaxMDIChildCount, 1);
    auto* connection = makeConnection(QStringLiteral("Line 1"));
    auto* first = addDevice(connection, QStringLiteral("A"), 1);
    auto* second = addDevice(connection, QStringLiteral("B"), 2);
    // Adding the second deactivated the first, which the limit minimized.
    EXPECT_TRUE(w.SubWindowOf(first)->isMinimized());
    EXPECT_EQ(first->UIFrame, nullptr);
    EXPECT_NE(second->UIFrame, nullptr);

    // Using the first again gives it its frame back and minimizes the second.
    w.BringDeviceWindowToFront(first);
    EXPECT_FALSE(w.SubWindowOf(first)->isMinimized());
    EXPECT_NE(first->UIFrame, nullptr);
    EXPECT_TRUE(w.SubWindowOf(second)->isMinimized());
    EXPECT_EQ(second->UIFrame, nullptr);
}

TEST_F(MainWindowTest, WindowsRestoredBeyondTheLimitAreMadeMinimizedWithoutFrames)
{
    QString settings = QStringLiteral("[Comm]\nComCount=1\nMaxMDIChildCount=2\n"
                                      "[Port_0]\nName=Line 1\nType=0\nPortNum=12\n"
                                      "[Monitoring]\nMonCount=5\n");
    for (int i = 0; i < 5; ++i)
        settings += QStringLiteral("[Meter_%1]\nPortID=Line 1\nDevTypeIndex=4\nDevTypeName=Dornix\nDevAddr=%2\n"
                                   "DevMemo=M%1\n")
                        .arg(i)
                        .arg(i + 1);
    writeSettings(settings);
    TFormTivora& w = create();
    makeConnection(QStringLiteral("Line 1"));
    restoreTestDevices(w);
    PagedFrame::made = 0;
    show();
    const QList<TFormDeviceLogic*> devices = w.DeviceWindowList();
    ASSERT_EQ(devices.size(), 5);
    // Meter_0 and Meter_1 in front with their frames; the other three were never shown
    // maximized and never had a frame.
    EXPECT_EQ(PagedFrame::made, 2);
    for (TFormDeviceLogic* device : devices) {
        SCOPED_TRACE(device->Description.toStdString());
        const bool front = device->Description == QLatin1String("M0") || device->Description == QLatin1String("M1");
        EXPECT_EQ(w.SubWindowOf(device)->isMinimized(), !front);
        EXPECT_EQ(device->UIFrame != nullptr, front);
    }
    EXPECT_EQ(w.ActiveMdiChild(), devices.first());
    EXPECT_EQ(devices.first()->Description, QStringLiteral("M0"));

    // A minimized one gets its frame when it is used.
    TFormDeviceLogic* back = devices.last();
    w.BringDeviceWindowToFront(back);
    EXPECT_NE(back->UIFrame, nullptr);
}

TEST_F(MainWindowTest, CascadeRestoresOnlyUpToTheLimit)
{
    writeSettings(QStringLiteral("[Comm]\nMaxMDIChildCount=2\n"));
    TFormTivora& w = create();
    show();
    auto* connection = makeConnection(QStringLiteral("Line 1"));
    QList<TestDevice*> devices;
    for (int i = 1; i <= 3; ++i)
        devices << addDevice(connection, QStringLiteral("D%1").arg(i), uint8_t(i));
    w.WindowMinimizeAllExecute();
    for (auto* device : devices) {
        EXPECT_TRUE(w.SubWindowOf(device)->isMinimized());
        EXPECT_EQ(device->UIFrame, nullptr);
    }
    w.WindowCascadeExecute();
    int shown = 0;
    for (auto* device : devices)
        shown += w.SubWindowOf(device)->isMinimized() ? 0 : 1;
    EXPECT_EQ(shown, 2);
}

// --- status bar ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, FailureLabelCountsFailedLinksAndLostSamplesWhilePolling)
{
    TFormTivora& w = create();
    show();
    auto* connection = makeConnection(QStringLiteral("Line 1"));
    auto* a = addDevice(connection, QStringLiteral("A"), 1);
    auto* b = addDevice(connection, QStringLiteral("B"), 2);
    const QColor normal = w.statusBar()->palette().color(QPalette::WindowText);

    w.UpdateFailureStatus();
    EXPECT_EQ(w.LabelError->text(), QString());

    connection->Started = true;
    a->LinkState = lsNormal;
    b->LinkState = lsNormal;
    w.UpdateFailureStatus();
    EXPECT_EQ(w.LabelError->text(), QStringLiteral("Com Failure= 0, Log Failure= 0"));
    EXPECT_EQ(w.LabelError->palette().color(QPalette::WindowText), normal);

    struct Case {
        TLinkState b;
        int lostInLastSample;
        QString text;
        bool red;
    };
    const Case cases[] = {
        {lsFailure, 0, "Com Failure= 1, Log Failure= 0", true},
        {lsNormal, 2, "Com Failure= 0, Log Failure= 1", true},
        {lsNormal, 0, "Com Failure= 0, Log Failure= 0", false},
    };
    for (const Case& c : cases) {
        b->LinkState = c.b;
        b->LastSampleFailedRequests = c.lostInLastSample;
        w.UpdateFailureStatus();
        EXPECT_EQ(w.LabelError->text(), c.text);
        EXPECT_EQ(w.LabelError->palette().color(QPalette::WindowText) == QColor(Qt::red), c.red) << c.text.toStdString();
    }
    EXPECT_EQ(w.LinkOkCount, 2);

    connection->Started = false;
    w.UpdateFailureStatus();
    EXPECT_EQ(w.LabelError->text(), QString());
}

TEST_F(MainWindowTest, StatusPanelsShareTheBarAndHintsGoToTheFirst)
{
    TFormTivora& w = create();
    show();
    // Wide enough: a quarter each.
    w.statusBar()->resize(2000, 24);
    w.StatusBarResize();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.StatusPanels[i]->x(), i * 500);
    EXPECT_EQ(w.LabelError->geometry().left(), 2000 - 500 + 4);
    EXPECT_EQ(w.LabelError->width(), 480);
    // In a window of 1024 pixels the TXD and RXD panels and the failure label keep their longest
    // texts whole; the hints panel takes what is left.
    w.statusBar()->resize(1024, 24);
    w.StatusBarResize();
    expectCutFramesWhole(w);
    EXPECT_GE(w.LabelError->width(), w.LabelError->fontMetrics().horizontalAdvance(FailureStatusText(128, 128)));
    EXPECT_LE(w.LabelError->geometry().right(), 1024);
    EXPECT_LE(w.StatusPanels[2]->geometry().right(), w.LabelError->geometry().left());

    w.SetStatusPanel(1, QStringLiteral("TXD:  01 03"));
    EXPECT_EQ(w.StatusPanel(1), QStringLiteral("TXD:  01 03"));
    w.Action(QStringLiteral("OperateStartComm"))->showStatusText(&w);
    EXPECT_EQ(w.StatusPanel(0), QStringLiteral("Connect"));
    EXPECT_EQ(w.StatusPanel(1), QStringLiteral("TXD:  01 03"));
}

// The TXD and RXD panels change at every query of the line shown, and the failure label with the
// counts: a new text repaints the label and lays out neither the bar nor the window (with 128 device
// windows that layout held the query loop for milliseconds).
TEST_F(MainWindowTest, ANewStatusTextLaysOutNothing)
{
    TFormTivora& w = create();
    show();
    fillStatusBar(w);
    struct LayoutRequests : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } requests;
    w.installEventFilter(&requests);
    w.statusBar()->installEventFilter(&requests);
    const QRect txd = w.StatusPanels[1]->geometry();
    for (const QString& text : {QStringLiteral("TXD:  01 03 01 30 00 2"), QStringLiteral("TXD:  01"), QString()}) {
        w.SetStatusPanel(1, text);
        w.SetStatusPanel(2, text + QStringLiteral(" 48"));
        w.SetStatusPanel(0, text.repeated(8));
        w.LabelError->setText(FailureStatusText(int(text.size()), 3));
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(w.StatusPanels[1]->geometry(), txd);
    EXPECT_EQ(w.StatusPanel(2), QStringLiteral(" 48"));
    w.removeEventFilter(&requests);
    w.statusBar()->removeEventFilter(&requests);
}

// In a window too narrow for the panels and the failure label side by side, the label takes a
// row of its own: it covers neither the TXD nor the RXD panel and shows its widest text whole.
TEST_F(MainWindowTest, TheFailureLabelCoversNoPanelAtAnyWidth)
{
    TFormTivora& w = create();
    show();
    QStatusBar* bar = w.statusBar();
    for (int width : {1400, 1024, 900, 700}) {
        SCOPED_TRACE(width);
        bar->resize(width, bar->height());
        w.StatusBarResize();
        w.LabelError->setText(FailureStatusText(9999, 9999));
        const QRect failure = w.LabelError->geometry();
        EXPECT_GE(failure.left(), 0);
        EXPECT_LE(failure.right(), width - 1);
        EXPECT_LE(failure.bottom(), bar->height() - 1);
        EXPECT_GE(failure.width(), w.LabelError->fontMetrics().horizontalAdvance(w.LabelError->text()));
        for (int i = 1; i < 3; ++i) {
            EXPECT_FALSE(w.StatusPanels[i]->geometry().intersects(failure))
                << i << ": " << w.StatusPanels[i]->geometry().x() << "+" << w.StatusPanels[i]->width() << " / "
                << failure.x();
            EXPECT_LE(w.StatusPanels[i]->geometry().bottom(), bar->height() - 1);
        }
    }
}

// A panel's new text repaints that panel alone: neither the bar nor the window beneath it is
// painted again (TXD and RXD change about ten times a second while a line is polled).
TEST_F(MainWindowTest, ANewStatusTextPaintsThePanelAlone)
{
    TFormTivora& w = create();
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    fillStatusBar(w);
    struct Paints : QObject {
        QHash<QObject*, int> count;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            count[watched] += event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    QList<QWidget*> watched = {&w, w.statusBar(), w.LabelError};
    for (QLabel* panel : w.StatusPanels)
        watched.append(panel);
    for (QWidget* widget : watched)
        widget->installEventFilter(&paints);
    for (int i = 1; i < 3; ++i) {
        w.SetStatusPanel(i, QStringLiteral("TXD:  01 03 %1").arg(i));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(paints.count.value(w.StatusPanels[i]), 1) << "panel " << i;
    }
    EXPECT_EQ(paints.count.value(w.statusBar()), 0);
    EXPECT_EQ(paints.count.value(&w), 0);
    for (QWidget* widget : watched)
        widget->removeEventFilter(&paints);
}

// Every notice of the program has one place: a row of its own above the panels, as wide as the
// window, so that at 1024 pixels it is read whole and covers no panel; it stays while its
// condition lasts and goes when it ends. Lower folders reach it through the shell's hooks.
TEST_F(MainWindowTest, NoticesHaveARowOfTheirOwnAndEndWithTheirCondition)
{
    TFormTivora& w = create();
    show();
    w.statusBar()->resize(1024, 24);
    w.StatusBarResize();
    const int panelRow = w.statusBar()->height();
    EXPECT_FALSE(w.LabelNotice->isVisible());

    TFormPModbus* line = makeConnection(QStringLiteral("Line 1"));
    line->ModbusRtu->OnLineLost();
    const QString gone = QStringLiteral(
        "Connection 'Line 1': the serial port is gone; it is opened again as soon as it is back.");
    EXPECT_EQ(w.NoticeText(), gone);
    ASSERT_TRUE(w.LabelNotice->isVisible());
    EXPECT_EQ(w.LabelNotice->text(), gone); // whole, not cut
    EXPECT_EQ(w.statusBar()->height(), 2 * panelRow);
    const QRect notice = w.LabelNotice->geometry();
    EXPECT_LE(notice.right(), 1024);
    for (QLabel* label : {w.StatusPanels[0], w.StatusPanels[1], w.StatusPanels[2], w.StatusPanels[3], w.LabelError})
        EXPECT_FALSE(notice.intersects(label->geometry())) << label->objectName().toStdString();
    expectCutFramesWhole(w);

    // The newest notice shows, the others are counted and listed in the hint.
    Shell().ShowNotice(QStringLiteral("log/device/7"), QStringLiteral("Failed to write the log file - full"));
    EXPECT_EQ(w.NoticeText(), QStringLiteral("Failed to write the log file - full"));
    EXPECT_EQ(w.LabelNotice->text(), QStringLiteral("Failed to write the log file - full  (+1 more)"));
    EXPECT_EQ(w.LabelNotice->toolTip(), gone + QStringLiteral("\nFailed to write the log file - full"));
    // A key clears itself and the keys below it; the row goes with the last notice.
    Shell().ClearNotice(QStringLiteral("log"));
    EXPECT_EQ(w.Notices(), QStringList{gone});
    line->ModbusRtu->OnLineBack();
    EXPECT_TRUE(w.Notices().isEmpty());
    EXPECT_FALSE(w.LabelNotice->isVisible());
    EXPECT_EQ(w.statusBar()->height(), panelRow);
    EXPECT_EQ(w.StatusPanels[1]->y(), 1);

    // A notice longer than the row wraps to the lines it needs, every word kept, the panels
    // below it; one without blanks wraps where it must; the hint holds it whole.
    const QString sentence = QStringLiteral(
        "Feeder (COM4,1): these device windows keep their settings from the settings file; their device settings "
        "files are left as they are until the settings are saved or imported: the device settings file "
        "'Feeder (COM4,1).pmt' could not be read");
    for (const QString& text : {sentence, QStringLiteral("x").repeated(400)}) {
        Shell().ShowNotice(QStringLiteral("long"), text);
        const QStringList lines = w.LabelNotice->text().split(u'\n');
        EXPECT_GT(lines.size(), 1);
        QString joined = lines.join(QString());
        EXPECT_EQ(joined.remove(u' '), QString(text).remove(u' '));
        for (const QString& line : lines)
            EXPECT_LE(w.LabelNotice->fontMetrics().horizontalAdvance(line), w.LabelNotice->width());
        EXPECT_GE(w.LabelNotice->height(), lines.size() * w.LabelNotice->fontMetrics().height());
        EXPECT_LE(w.LabelNotice->geometry().bottom(), w.StatusPanels[0]->y());
        EXPECT_EQ(w.LabelNotice->toolTip(), text);
        Shell().ClearNotice(QStringLiteral("long"));
    }
    EXPECT_EQ(w.statusBar()->height(), panelRow);
}

// Started with "/L", what the start-up would say in a box goes to the notice row and to the
// error output, and the chain (Connect after 2 s, Start Data Logging after 30 s) goes on.
TEST_F(MainWindowTest, UnattendedStartTellsWhatWentWrongWithoutABoxAndGoesOn)
{
    enum class Fault { DamagedDeviceFile, DeviceNotRestored, NoDevice, RowLimitOutOfRange };
    const struct {
        Fault fault;
        const char* notice; // the start of a notice
    } rows[] = {
        {Fault::DamagedDeviceFile, "These device windows keep their settings from the settings file"},
        {Fault::DeviceNotRestored, "These devices could not be restored and are kept in the settings file: "
                                   "'Feeder (Line 1,3)': no such type"},
        {Fault::NoDevice, "Started with /L, but there is no device window"},
        {Fault::RowLimitOutOfRange, "ExcelSheetMaxRow=0 in the settings file is out of range (1 to 983040); 1 is used."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.notice);
        makeTemplates();
        QDir(ProgramFolder + QStringLiteral("PMT")).removeRecursively();
        QString settings = RestoredSettings;
        if (row.fault == Fault::NoDevice)
            settings.replace(QStringLiteral("MonCount=1"), QStringLiteral("MonCount=0"));
        if (row.fault == Fault::RowLimitOutOfRange)
            settings.replace(QStringLiteral("[Monitoring]\n"), QStringLiteral("[Monitoring]\nExcelSheetMaxRow=0\n"));
        writeSettings(settings);
        if (row.fault == Fault::DamagedDeviceFile) {
            QDir().mkpath(ProgramFolder + QStringLiteral("PMT"));
            QFile file(ProgramFolder + QStringLiteral("PMT/Feeder (Line 1,3).pmt"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("damaged");
        }
        TFormTivora& w = create({QStringLiteral("/L")});
        restoreRefusingDevices(w);
        if (row.fault == Fault::DeviceNotRestored)
            w.Hooks.RestoreDevice = [](const DeviceSettings&) {
                return DeviceRestoreResult{DeviceRestoreResult::Outcome::Failed, QStringLiteral("no such type")};
            };
        int newConnections = 0;
        w.Hooks.NewConnection = [&] { ++newConnections; };
        w.Hooks.EditConnection = [&](int) { ++newConnections; };
        testing::internal::CaptureStderr();
        show();
        w.TimerShowDialogTimer();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(prompt.records().isEmpty());
        EXPECT_EQ(newConnections, 0); // no first-run dialog waits either
        const QStringList notices = w.Notices();
        ASSERT_FALSE(notices.isEmpty());
        EXPECT_TRUE(std::any_of(notices.cbegin(), notices.cend(),
                                [&](const QString& n) { return n.startsWith(QString::fromUtf8(row.notice)); }))
            << notices.join(u'|').toStdString();
        EXPECT_NE(said.find(row.notice), std::string::npos) << said;
        // The chain goes on to Connect wherever there is a window to connect.
        const bool windows = row.fault == Fault::DamagedDeviceFile || row.fault == Fault::RowLimitOutOfRange;
        EXPECT_EQ(w.DeviceWindowCount(), windows ? 1 : 0);
        EXPECT_EQ(w.TimerShowDialog->isActive(), windows);
        if (windows) {
            EXPECT_EQ(w.TimerShowDialog->interval(), 2000);
        }
        TearDown();
    }
}

// A SIGTERM that comes while a start-up box waits ends the program with the one clean close
// (settings written, no question), and the program body then does not begin its loop.
TEST_F(MainWindowTest, ASignalDuringAStartUpBoxEndsTheProgramOnce)
{
    writeSettings(RestoredSettings);
    QDir().mkpath(ProgramFolder + QStringLiteral("PMT"));
    {
        QFile file(ProgramFolder + QStringLiteral("PMT/Feeder (Line 1,3).pmt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("damaged");
    }
    TFormTivora& w = create();
    makeConnection(QStringLiteral("Line 1"));
    restoreRefusingDevices(w);
    int closes = 0;
    w.Hooks.EndDataLogging = [&] { ++closes; };
    w.SetLoggingActive(true);
    w.InstallTerminationSignals();
    prompt.answer(UserPrompt::Answer::Ok).whileOpen([&] {
        StopFirstShow(w);  // the windows restored before the box
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.Terminated(); }, 5000));
    });
    window->show();
    EXPECT_TRUE(w.Terminated());
    EXPECT_EQ(closes, 1); // logging ended once, without a question
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.TimerShowDialog->isActive()); // the start-up chain does not go on
    EXPECT_EQ(prompt.records().size(), 1);
    // The settings were written at the close.
    QFile file(ProgramFolder + QStringLiteral("Tivora.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("MultiwindowRefresh"));
    // A second signal finds nothing more to do.
    ASSERT_EQ(::raise(SIGTERM), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 1);
}

// --- closing -----------------------------------------------------------------------------------

TEST_F(MainWindowTest, EveryCloseAttemptWritesTheSettingsFile)
{
    writeSettings(RestoredSettings);
    TFormTivora& w = create();
    restoreTestDevices(w);
    show();
    ASSERT_EQ(w.DeviceWindowCount(), 1);
    auto* device = w.DeviceWindowList().first();
    const QString path = ProgramFolder + QStringLiteral("Tivora.ini");
    const auto readBack = [&] {
        IniFile file;
        QFile in(path);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        file.setText(QString::fromUtf8(in.readAll()));
        return file;
    };

    // Refused while logging: written all the same.
    device->Description = QStringLiteral("Renamed");
    w.SetLoggingActive(true);
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Please stop data logging before quitting the application."));
    EXPECT_FALSE(w.close());
    EXPECT_EQ(readBack().readString(QStringLiteral("Meter_0"), QStringLiteral("DevMemo"), {}), "Renamed");
    // What the window does not hold itself is written back from its section.
    EXPECT_EQ(readBack().readString(QStringLiteral("Meter_0"), QStringLiteral("LogFileName"), {}), "feeder");

    // The logging flags as the window logs now, in its series' order (here a stand-in series at
    // the window's type), not the list it was restored with.
    {
        DeviceSeries series;
        series.Base = 4;
        series.CreateDevice = [](int) -> TFormDeviceLogic* { return nullptr; };
        series.LogItemCount = 3;
        series.LogItemOrder = {&TLogItems::RealTime, &TLogItems::Demand, &TLogItems::Energy};
        ScopedDeviceSeries scoped(series);
        device->DeviceLogItems.Demand = true;
        device->DeviceLogItems.Energy = true;
        prompt.answer(UserPrompt::Answer::Ok,
                      QStringLiteral("Please stop data logging before quitting the application."));
        EXPECT_FALSE(w.close());
        EXPECT_EQ(readBack().readString(QStringLiteral("Meter_0"), QStringLiteral("MonItems"), {}), "0,1,1");
    }

    // Refused by the user: written too.
    w.SetLoggingActive(false);
    device->DeviceAddress = 9;
    prompt.answer(UserPrompt::Answer::No, QStringLiteral("Are you sure you want to quit the application?"));
    EXPECT_FALSE(w.close());
    EXPECT_EQ(readBack().readInteger(QStringLiteral("Meter_0"), QStringLiteral("DevAddr"), 0), 9);
    EXPECT_FALSE(ConnectionListBusy);

    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to quit the application?"));
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(ConnectionListBusy);
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeReadKeepsTheWindowAndIsLeftAlone)
{
    writeSettings(RestoredSettings);
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("PMT")));
    const QString pmt = ProgramFolder + QStringLiteral("PMT/Feeder (Line 1,3).pmt");
    const auto fileText = [&pmt] {
        QFile file(pmt);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        QFile file(pmt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("damaged");
    }
    TFormTivora& w = create();
    restoreRefusingDevices(w);
    prompt.answer(UserPrompt::Answer::Ok);
    show();
    QCoreApplication::processEvents();

    // Restored with the settings of its section; the failed file is told once.
    ASSERT_EQ(w.DeviceWindowCount(), 1);
    auto* device = static_cast<RefusingDevice*>(w.DeviceWindowList().first());
    EXPECT_EQ(device->DeviceAddress, 3);
    EXPECT_TRUE(device->MonEnabled);
    EXPECT_EQ(device->LogFileName, "feeder");
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, "Error");
    EXPECT_TRUE(prompt.records()[0].text.endsWith(
        ":\nthe device settings file 'Feeder (Line 1,3).pmt' could not be read"))
        << prompt.records()[0].text.toStdString();

    // The automatic save leaves the file as it is ...
    prompt.answer(UserPrompt::Answer::No, QStringLiteral("Are you sure you want to quit the application?"));
    EXPECT_FALSE(w.close());
    EXPECT_EQ(fileText(), "damaged");
    EXPECT_EQ(prompt.records().size(), 2);

    // ... until the user has imported settings into the window.
    device->refuse = false;
    DeviceLogicSettingsHost host(*device);
    EXPECT_TRUE(host.ImportSettings(pmt, nullptr));
    prompt.answer(UserPrompt::Answer::No, QStringLiteral("Are you sure you want to quit the application?"));
    EXPECT_FALSE(w.close());
    EXPECT_EQ(fileText(), "[Test]\n");
}

TEST_F(MainWindowTest, ACloseFromOutsideStopsLoggingAndWritesTheSettingsWithoutQuestions)
{
    writeSettings(RestoredSettings);
    TFormTivora& w = create();
    restoreTestDevices(w);
    show();
    ASSERT_EQ(w.DeviceWindowCount(), 1);
    w.DeviceWindowList().first()->Description = QStringLiteral("Changed since start");
    QStringList steps;
    w.Hooks.EndDataLogging = [&] {
        steps.append(QStringLiteral("logging stopped"));
        w.SetLoggingActive(false);
    };
    w.SetLoggingActive(true);

    w.CloseWithoutQuestions();
    EXPECT_EQ(steps, QStringList{"logging stopped"});
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ConnectionListBusy);
    IniFile written(ProgramFolder + QStringLiteral("Tivora.ini"));
    EXPECT_EQ(written.readString(QStringLiteral("Meter_0"), QStringLiteral("DevMemo")), "Changed since start");
    EXPECT_TRUE(QFileInfo(ProgramFolder + QStringLiteral("PMT")).isDir());
}

TEST_F(MainWindowTest, DeleteDeviceAsksWithTheWindowCaption)
{
    TFormTivora& w = create();
    show();
    auto* connection = makeConnection(QStringLiteral("Line 1"));
    QPointer<TestDevice> device = addDevice(connection, QStringLiteral("Feeder"), 4);
    const QString question = QStringLiteral("Are you sure you want to delete the device window 'Feeder (Line 1,4)'?");
    prompt.answer(UserPrompt::Answer::No, question);
    w.OperateDeleteDeviceExecute();
    EXPECT_TRUE(device);

    prompt.answer(UserPrompt::Answer::Yes, question);
    w.OperateDeleteDeviceExecute();
    EXPECT_FALSE(device);
    EXPECT_TRUE(connection->DeviceList.isEmpty());
    EXPECT_EQ(w.DeviceWindowCount(), 0);
}

TEST_F(MainWindowTest, CloseBoxGoesThroughDeleteCurrentDevice)
{
    TFormTivora& w = create();
    show();
    auto* connection = makeConnection(QStringLiteral("Line 1"));
    QPointer<TestDevice> device = addDevice(connection, QStringLiteral("Feeder"), 4);
    QPointer<QMdiSubWindow> sub = w.SubWindowOf(device);
    ASSERT_TRUE(sub);
    const QString question = QStringLiteral("Are you sure you want to delete the device window 'Feeder (Line 1,4)'?");

    // Refused while a connection polls: the window and its connection stay as they are.
    connection->Started = true;
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Please disconnect before deleting a device window."));
    sub->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.pendingAnswers(), 0);
    EXPECT_TRUE(device);
    EXPECT_EQ(connection->DeviceList.size(), 1);
    connection->Started = false;

    // Answered No: kept; Yes: gone from the area and from its connection.
    prompt.answer(UserPrompt::Answer::No, question);
    sub->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(device);
    EXPECT_TRUE(sub);
    prompt.answer(UserPrompt::Answer::Yes, question);
    sub->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(device);
    EXPECT_FALSE(sub);
    EXPECT_TRUE(connection->DeviceList.isEmpty());
    EXPECT_EQ(w.DeviceWindowCount(), 0);
}

TEST_F(MainWindowTest, AConnectionThatLostItsLastDeviceCanStillBeStopped)
{
    TFormTivora& w = create();
    show();
    auto* connection = makeConnection(QStringLiteral("Line 1"));
    TestDevice* device = addDevice(connection, QStringLiteral("Feeder"), 4);
    connection->Started = true;
    connection->RemoveDevice(device);
    w.UpdateActions();
    EXPECT_TRUE(w.Action(QStringLiteral("OperateStopComm"))->isEnabled());
    w.OperateStopCommExecute();
    EXPECT_FALSE(connection->Started);
    EXPECT_TRUE(w.Action(QStringLiteral("OperateAddDevice"))->isEnabled());
}

// --- against the libmodbus slave ---------------------------------------------------------------

TEST_F(MainWindowTest, FailureLabelFollowsAPollingRunWhereOneDeviceDoesNotAnswer)
{
    constexpr int com = 11;
    auto slave = ModbusSlave::startRtu();
    ASSERT_TRUE(slave);
    slave->setSilentAddresses({2});
    const auto previousResolver = SerialLine::defaultResolver();
    SerialLine::setDefaultResolver([path = slave->devicePath()](int n) { return n == com ? path : QString(); });
    const auto restoreResolver = qScopeGuard([&] { SerialLine::setDefaultResolver(previousResolver); });

    TFormTivora& w = create();
    show();
    auto* connection = makeConnection(QStringLiteral("COM11"));
    auto& master = *connection->ModbusRtu;
    master.setPortNum(com);
    master.setQueryInterval(20);
    master.setQueryTimeout(150);
    ASSERT_TRUE(master.Open());
    auto* answering = new StubLogic(QStringLiteral("Answers"), 1);
    auto* silent = new StubLogic(QStringLiteral("Silent"), 2);
    for (StubLogic* device : {answering, silent}) {
        device->poll = {QStringLiteral("01,03,00,01,00,01")};
        connection->AddDevice(device);
        w.ShowDeviceWindow(device);
    }

    w.OperateStartCommExecute();
    ASSERT_TRUE(connection->Started);
    w.UpdateActions();
    EXPECT_TRUE(w.Action(QStringLiteral("OperateStopComm"))->isEnabled());

    // The silent device fails once its request was tried four times; the other stays normal.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.LabelError->text() == QStringLiteral("Com Failure= 1, Log Failure= 0"); }, 10000))
        << w.LabelError->text().toStdString();
    EXPECT_EQ(w.LabelError->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(answering->LinkState, lsNormal);
    EXPECT_EQ(w.LinkOkCount, 1);
    // The active window's connection shows its bytes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.StatusPanel(1).startsWith(QStringLiteral("TXD:  ")); }, 5000));

    w.OperateStopCommExecute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !connection->Started; }, 5000));
    EXPECT_EQ(w.LabelError->text(), QString());
}
