/*
 * Tests how connection settings, manager rows and the main window's hooks fit together. One test
 * converts settings to rows and back, one takes a serial connection on a pseudo-terminal through
 * the hooks from creation to an open port, and one checks the serial port lookup while two windows
 * close in turn. The connection list and the default port resolver are global, so the last two
 * tests put the earlier resolver back at the end.
 */
#include "app/ConnectionDialogs.h"
#include "app/SerialPortProbe.h"
#include "app/frmMain.h"
#include "device/frmPModbus.h"

#include "app/tests/ConnectionFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

TEST(ConnectionDialogsTest, SettingsConnectionsRoundTripThroughRows)
{
    ConnectionSettings serial;
    serial.Name = QStringLiteral("Line");
    serial.PortNum = 7;
    serial.Baudrate = 9600;
    serial.Parity = QStringLiteral("Odd");
    serial.QueryInterval = 350;
    ConnectionSettings network;
    network.Name = QStringLiteral("Roof");
    network.Network = true;
    network.Host = QStringLiteral("10.0.0.8");
    network.Port = 1502;
    // The network connection's 200 is the default QueryInterval, which the test leaves unset; both
    // statuses start empty.
    EXPECT_EQ(RowOfSettings(serial), (ConnectionRow{"Line", "Serial", "", "7", "9600", "350", "Odd"}));
    EXPECT_EQ(RowOfSettings(network), (ConnectionRow{"Roof", "Network", "", "10.0.0.8", "1502", "200", ""}));
    EXPECT_EQ(SettingsOfRow(RowOfSettings(serial)), serial);
    EXPECT_EQ(SettingsOfRow(RowOfSettings(network)), network);
}

TEST(ConnectionDialogsTest, MainWindowHooksReachTheManager)
{
    PseudoTerminal pty;
    const SerialLine::PortResolver previous = SerialLine::defaultResolver();
    {
        QWidget window;
        ProgramSettings settings;
        // COM3 leads to the pseudo-terminal, so the test step can open a port without hardware.
        settings.Ports.setDevice(3, pty.path());
        ConnectionSettings serial;
        serial.Name = QStringLiteral("Line");
        serial.PortNum = 3;
        settings.Connections = {serial};
        MainWindowHooks hooks;
        ConnectionDialogs dialogs(hooks, settings, &window);

        // Before the window hands over the connections, the rows are the settings' own.
        EXPECT_EQ(hooks.ConnectionRows(), settings.Connections);
        // The manager has no rows until CreateConnections, although ConnectionRows already answers
        // from the settings.
        EXPECT_EQ(hooks.ConnectionRowCount(), 0);
        hooks.CreateConnections(settings.Connections);
        ASSERT_NE(dialogs.Manager(), nullptr);
        EXPECT_EQ(hooks.ConnectionRowCount(), 1);
        ASSERT_EQ(ConnectionList.size(), 1);
        EXPECT_EQ(ConnectionList[0]->ConnectionName, QStringLiteral("Line"));
        EXPECT_EQ(hooks.ConnectionRows(), settings.Connections);
        EXPECT_EQ(SerialPortPath(3), pty.path());

        // Connect's test step runs the Testing Connection dialog to its end.
        QTimer guard;
        // Rejects a dialog still open after 20 s, so a stuck test step fails here instead of
        // blocking the run.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        guard.start(20000);
        EXPECT_TRUE(hooks.TestConnections({}));
        EXPECT_EQ(dialogs.Manager()->Row(0).Status, QStringLiteral("Available"));
        EXPECT_TRUE(ConnectionList[0]->IsOpen());
    }
    // Leaving the block destroyed dialogs, and its connection has to leave the global list with
    // it.
    EXPECT_TRUE(ConnectionList.isEmpty());
    SerialLine::setDefaultResolver(previous);
}

TEST(ConnectionDialogsTest, PortLookupSurvivesMainWindowsClosingInAnyOrder)
{
    const SerialLine::PortResolver previous = SerialLine::defaultResolver();
    SerialLine::setDefaultResolver([](int number) { return number == 9 ? QStringLiteral("/dev/before") : QString(); });
    struct Window {
        explicit Window(int com, const QString& path)
        {
            settings.Ports.setDevice(com, path);
            dialogs.emplace(hooks, settings, &widget);
            hooks.CreateConnections({});
        }
        QWidget widget;
        ProgramSettings settings;
        MainWindowHooks hooks;
        // Declared last and so destroyed first, while the widget, settings and hooks it was given
        // still exist.
        std::optional<ConnectionDialogs> dialogs;
    };
    auto first = std::make_unique<Window>(3, QStringLiteral("/dev/first"));
    auto second = std::make_unique<Window>(4, QStringLiteral("/dev/second"));
    EXPECT_EQ(SerialPortPath(3), QStringLiteral("/dev/first"));
    EXPECT_EQ(SerialPortPath(4), QStringLiteral("/dev/second"));

    // The first window closes before the second: the lookup must not reach its table.
    first.reset();
    // Port 3 was known to the first window alone. Port 9 is in neither table and still has to
    // reach the resolver set before both windows.
    EXPECT_EQ(SerialPortPath(3), QString());
    EXPECT_EQ(SerialPortPath(4), QStringLiteral("/dev/second"));
    EXPECT_EQ(SerialPortPath(9), QStringLiteral("/dev/before"));

    second.reset();
    EXPECT_EQ(SerialPortPath(4), QString());
    EXPECT_EQ(SerialPortPath(9), QStringLiteral("/dev/before"));
    SerialLine::setDefaultResolver(previous);
}
