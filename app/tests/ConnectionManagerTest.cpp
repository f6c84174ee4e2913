/*
 * Drives the connection manager as the main window and a user would, and checks rows, connection
 * objects, buttons and messages against each other. The Manager helper fills the rows and creates
 * one connection for each; ShowModal is replaced so that the settings dialog is filled and
 * confirmed without a person, and ScriptedPrompt answers the message boxes. Serial ports are
 * pseudo-terminals reached through a scoped port table, network devices are local TCP servers. A
 * test that needs a port table installs it before the manager, so the ports resolve as long as the
 * manager lives.
 */
#include "app/PModbusConnection.h"
#include "app/frmCommPara.h"
#include "app/frmMain.h"
#include "app/frmPortManager.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "device/frmPModbus.h"

#include "app/tests/ConnectionFixtures.h"
#include "app/tests/StubSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SocatAdapter.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using Answer = UserPrompt::Answer;

namespace {

// value() gives null for an index outside the list, and the cast keeps it null; the tests
// dereference the result at once, so their index has to exist.
PModbusConnection* Link(const TFormPortManager& manager, int index)
{
    return dynamic_cast<PModbusConnection*>(manager.ConnectionList.value(index));
}

// The manager as the main window builds it: rows from the settings file, one connection each.
struct Manager {
    // FormCreate makes the rows. Creating the connections in row order then keeps
    // ConnectionList[i] the connection of row i, which Link relies on.
    explicit Manager(const QList<ConnectionRow>& rows = {})
    {
        manager.FormCreate(rows);
        for (int index = 0; index < manager.RowCount(); ++index)
            manager.CreateConnection(index);
    }
    // The settings dialog answers New or Edit: fill() sets its fields, then OK is clicked.
    void answerSettings(std::function<void(TFormCommPara&)> fill)
    {
        // show() instead of exec() lets the call go on to fill and confirm the fields. fill is
        // captured by value because the handler outlives answerSettings.
        manager.ShowModal = [fill](QDialog& dialog) {
            auto& para = static_cast<TFormCommPara&>(dialog);
            para.show();
            fill(para);
            para.ButtonOk->click();
            // If OK left the dialog open, rejecting it makes the result Rejected, as a cancelled
            // dialog gives.
            if (para.isVisible())
                para.reject();
            return para.result();
        };
    }
    // Tests the row and gives the text of its first message; value(0) avoids reading past the
    // records when no box was shown.
    QString errorOf(int row)
    {
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok);
        manager.TestConnection(row);
        return prompt.records().value(0).text;
    }

    TFormPortManager manager;
};

// The two rows differ in name, port and interval, so a value applied to the wrong connection
// shows.
const ConnectionRow kSerial{"Line 1", "Serial", "", "3", "9600", "500", "None 2"};
const ConnectionRow kNetwork{"Roof", "Network", "", "127.0.0.1", "1502", "300", ""};

} // namespace

TEST(ConnectionManagerTest, RowsFromTheSettingsBecomeConnections)
{
    Manager m({kSerial, kNetwork});
    EXPECT_EQ(m.manager.windowTitle(), QStringLiteral("Connection Manager"));
    EXPECT_EQ(m.manager.SelectedRow(), 0);
    ASSERT_EQ(m.manager.ConnectionList.size(), 2);
    const PModbusConnection* serial = Link(m.manager, 0);
    const TFormPModbus* object = serial->Connection();
    EXPECT_EQ(object->ConnectionName, QStringLiteral("Line 1"));
    EXPECT_FALSE(object->IsNetwork);
    EXPECT_EQ(object->ModbusRtu->PortNum(), 3);
    EXPECT_EQ(object->ModbusRtu->Baudrate(), 9600);
    EXPECT_EQ(object->ModbusRtu->DataBits(), 8);
    // "None 2" splits into no parity and two stop bits; the eight data bits come from no row text.
    EXPECT_EQ(object->ModbusRtu->Parity(), TParity::None);
    EXPECT_EQ(object->ModbusRtu->StopBits(), TStopBits::_2);
    EXPECT_EQ(object->ModbusRtu->QueryInterval(), 500);
    const PModbusConnection* network = Link(m.manager, 1);
    EXPECT_TRUE(network->Connection()->IsNetwork);
    EXPECT_EQ(network->Connection()->ModbusTcp->Host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(network->Connection()->ModbusTcp->Port(), 1502);
    EXPECT_EQ(network->Connection()->ModbusTcp->QueryInterval(), 300);
    // The program's connection objects are listed in row order.
    EXPECT_EQ(ConnectionList, (QList<TFormPModbus*>{serial->Connection(), network->Connection()}));
    EXPECT_EQ(m.manager.FindConnection(QStringLiteral("Roof")), network);
    // Lookup by name is case-sensitive: "roof" does not find "Roof".
    EXPECT_EQ(m.manager.FindConnection(QStringLiteral("roof")), nullptr);
}

TEST(ConnectionManagerTest, ParityTextsGiveTheLineFraming)
{
    struct Case {
        QString text;
        LineParity parity;
        int stopBits;
    };
    // The last four texts are not in the list and fall back to no parity and one stop bit. "even"
    // shows that case counts: read without regard to case it would give Even.
    const Case cases[] = {
        {"None 1", LineParity::None, 1}, {"None 2", LineParity::None, 2}, {"Odd", LineParity::Odd, 1},
        {"Even", LineParity::Even, 1},   {"Mark", LineParity::None, 1},   {"", LineParity::None, 1},
        {"None", LineParity::None, 1},   {"even", LineParity::None, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const SerialFraming framing = FramingOfParityText(c.text);
        EXPECT_EQ(framing.Parity, c.parity);
        EXPECT_EQ(framing.StopBits, c.stopBits);
    }
}

// New both creates and tests: nothing here calls TestConnection, yet the row ends with a status.
// The dialog is confirmed untouched, so COM4, the one port in the table, and 19200, 200 and "None
// 1" are what it offers by itself.
TEST(ConnectionManagerTest, NewOnComFourIsNamedAfterThePortAndTested)
{
    PseudoTerminal pty;
    ScopedPortTable table({{4, pty.path()}});
    Manager m;
    m.answerSettings([](TFormCommPara&) {});
    m.manager.ButtonNewClick();
    ASSERT_EQ(m.manager.RowCount(), 1);
    EXPECT_EQ(m.manager.Row(0), (ConnectionRow{"COM4", "Serial", "Available", "4", "19200", "200", "None 1"}));
    ASSERT_EQ(m.manager.ConnectionList.size(), 1);
    EXPECT_TRUE(Link(m.manager, 0)->IsOpen());

    // A second new connection switched to the network takes the host as its name.
    ScriptedPrompt prompt;
    prompt.answer(Answer::Ok, QStringLiteral("Cannot connect the host '127.0.0.1' at 502"));
    m.answerSettings([](TFormCommPara& para) {
        para.RadioNet->setChecked(true);
        EXPECT_EQ(para.EditConnName->text(), QStringLiteral("127.0.0.1"));
        para.EditTcpPort->setText(QString::number(RefusedTcpPort(502)));
    });
    // A failed test does not undo New: the row and its connection stay, selected, with "Not
    // Available".
    m.manager.ButtonNewClick();
    ASSERT_EQ(m.manager.RowCount(), 2);
    EXPECT_EQ(m.manager.SelectedRow(), 1);
    EXPECT_EQ(m.manager.Row(1).Name, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(m.manager.Row(1).Status, QStringLiteral("Not Available"));
    EXPECT_EQ(m.manager.ConnectionList.size(), 2);
}

TEST(ConnectionManagerTest, CancelledNewAddsNothing)
{
    Manager m({kSerial});
    // Answers Rejected without touching the dialog, so neither a row nor a connection may appear.
    m.manager.ShowModal = [](QDialog&) { return int(QDialog::Rejected); };
    m.manager.ButtonNewClick();
    EXPECT_EQ(m.manager.RowCount(), 1);
    EXPECT_EQ(m.manager.ConnectionList.size(), 1);
}

TEST(ConnectionManagerTest, EditRenamesAndReconfiguresTheConnection)
{
    PseudoTerminal pty;
    ScopedPortTable table({{8, pty.path()}});
    // Nothing here accepts the connection: the system completes it for a listening socket, which
    // is enough for the test to succeed.
    QTcpServer meter;
    ASSERT_TRUE(meter.listen(QHostAddress::LocalHost));
    Manager m({{"Roof", "Network", "", "127.0.0.1", QString::number(meter.serverPort()), "300", ""}});
    // Kept to check below that Edit reconfigures this same object instead of replacing it.
    ManagedConnection* connection = m.manager.ConnectionList.value(0);
    m.manager.TestConnection(0);
    ASSERT_EQ(m.manager.Row(0).Status, QStringLiteral("Available"));
    ASSERT_TRUE(Link(m.manager, 0)->Connection()->ModbusTcp->Active());
    m.answerSettings([](TFormCommPara& para) {
        EXPECT_EQ(para.windowTitle(), QStringLiteral("Connection Settings"));
        para.RadioSerial->setChecked(true);
        para.SelectPort(QStringLiteral("COM8"));
        para.ComboParity->setCurrentText(QStringLiteral("Odd"));
        para.EditConnName->setText(QStringLiteral("Cabinet"));
    });
    m.manager.ButtonEditClick();
    // The interval 300 carries over from the network row; the baud rate 19200 was not entered here
    // and is the dialog's own. "Available" means that Edit tested the new port.
    EXPECT_EQ(m.manager.Row(0), (ConnectionRow{"Cabinet", "Serial", "Available", "8", "19200", "300", "Odd"}));
    ASSERT_EQ(m.manager.ConnectionList.size(), 1);
    EXPECT_EQ(m.manager.ConnectionList[0], connection);
    EXPECT_EQ(connection->Name(), QStringLiteral("Cabinet"));
    EXPECT_FALSE(connection->IsNetwork());
    EXPECT_EQ(Link(m.manager, 0)->Connection()->ModbusRtu->Parity(), TParity::Odd);
    EXPECT_EQ(Link(m.manager, 0)->Connection()->ModbusRtu->PortNum(), 8);
    // The network master was closed when the connection became serial.
    EXPECT_FALSE(Link(m.manager, 0)->Connection()->ModbusTcp->Active());
    EXPECT_TRUE(Link(m.manager, 0)->Connection()->ModbusRtu->Active());
}

TEST(ConnectionManagerTest, EditingAPollingConnectionDoesNotTestIt)
{
    Manager m({kSerial});
    // Started marks the connection as polling. The new interval still reaches ModbusRtu, while the
    // empty status shows that no test ran.
    Link(m.manager, 0)->Connection()->Started = true;
    m.answerSettings([](TFormCommPara& para) { para.EditQueryInterval->setText(QStringLiteral("900")); });
    m.manager.ButtonEditClick();
    EXPECT_EQ(m.manager.Row(0).Interval, QStringLiteral("900"));
    EXPECT_EQ(m.manager.Row(0).Status, QString());
    EXPECT_EQ(Link(m.manager, 0)->Connection()->ModbusRtu->QueryInterval(), 900);
}

TEST(ConnectionManagerTest, DeleteAsksAndKeepsASelection)
{
    Manager m({kSerial, kNetwork, {"Third", "Serial", "", "5", "9600", "200", "None 1"}});
    ScriptedPrompt prompt;
    const QString question = QStringLiteral("Are you sure you want to delete the connection?");
    // Used in this order: No keeps all three rows, the two Yes answers delete Roof and then Third.
    prompt.answer(Answer::No, question).answer(Answer::Yes, question).answer(Answer::Yes, question);

    m.manager.SelectRow(1);
    m.manager.ButtonDeleteClick();
    EXPECT_EQ(m.manager.RowCount(), 3);

    m.manager.ButtonDeleteClick();
    ASSERT_EQ(m.manager.RowCount(), 2);
    EXPECT_EQ(m.manager.SelectedRow(), 1);
    EXPECT_EQ(m.manager.Row(1).Name, QStringLiteral("Third"));
    EXPECT_EQ(m.manager.FindConnection(QStringLiteral("Roof")), nullptr);
    ASSERT_EQ(m.manager.ConnectionList.size(), 2);
    // The global list, not the manager's: it has to lose the deleted object too, and its busy flag
    // has to be down again afterwards.
    EXPECT_EQ(ConnectionList.size(), 2);
    EXPECT_FALSE(ConnectionListBusy);
    EXPECT_EQ(m.manager.ConnectionList[1]->Name(), QStringLiteral("Third"));

    // The last row gone: the new last row is selected.
    m.manager.ButtonDeleteClick();
    EXPECT_EQ(m.manager.RowCount(), 1);
    EXPECT_EQ(m.manager.SelectedRow(), 0);
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(prompt.records()[0].buttons, UserPrompt::Buttons::YesNo);
}

TEST(ConnectionManagerTest, ButtonsFollowSelectionPollingTestingAndTheLimit)
{
    Manager m({kSerial});
    TFormPortManager& manager = m.manager;
    manager.UpdateButtons();
    EXPECT_TRUE(manager.ButtonNew->isEnabled());
    EXPECT_TRUE(manager.ButtonEdit->isEnabled());
    EXPECT_TRUE(manager.ButtonDelete->isEnabled());

    // SelectRow refreshes the buttons itself, so UpdateButtons is not called here; the test calls
    // it after SetRow and after a change of Started.
    manager.SelectRow(-1);
    EXPECT_TRUE(manager.ButtonNew->isEnabled());
    EXPECT_FALSE(manager.ButtonEdit->isEnabled());
    EXPECT_FALSE(manager.ButtonDelete->isEnabled());

    manager.SelectRow(0);
    manager.SetRow(0, {kSerial.Name, kSerial.Type, "Testing", "3", "9600", "500", "None 2"});
    manager.UpdateButtons();
    EXPECT_FALSE(manager.ButtonEdit->isEnabled());
    EXPECT_FALSE(manager.ButtonDelete->isEnabled());
    // Clears "Testing", so the next checks see the effect of polling alone.
    manager.SetRow(0, kSerial);

    // Polling blocks New and Delete, which change the list of connections, but leaves Edit
    // available.
    Link(manager, 0)->Connection()->Started = true;
    manager.UpdateButtons();
    EXPECT_FALSE(manager.ButtonNew->isEnabled());
    EXPECT_FALSE(manager.ButtonDelete->isEnabled());
    EXPECT_TRUE(manager.ButtonEdit->isEnabled());
    // The main window's New while polling does nothing.
    manager.ShowModal = [](QDialog&) -> int {
        ADD_FAILURE() << "the settings dialog was shown";
        return QDialog::Rejected;
    };
    manager.ButtonNewClick();
    // Otherwise polling, and not the limit, could explain the disabled New below.
    Link(manager, 0)->Connection()->Started = false;

    // Adds rows 1 to 127 to the one present, which makes 128. CreateConnection is not called for
    // them, as the limit counts rows.
    for (int index = manager.RowCount(); index < TFormPortManager::MaxConnections; ++index)
        manager.AddRow({QStringLiteral("C%1").arg(index), "Serial", "", "1", "9600", "200", "None 1"});
    manager.UpdateButtons();
    EXPECT_EQ(manager.RowCount(), 128);
    EXPECT_FALSE(manager.ButtonNew->isEnabled());
    EXPECT_EQ(manager.AddRow(kNetwork), -1);
    // ShowModal still fails the test when called, so this also checks that no dialog opens at the
    // limit.
    manager.ButtonNewClick();
    EXPECT_EQ(manager.RowCount(), 128);
}

TEST(ConnectionManagerTest, TestResultsAndMessages)
{
    PseudoTerminal pty;
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    const QString open = QString::number(listening.serverPort());
    // listening holds its port meanwhile, so the refused one is a different port.
    const QString refused = QString::number(RefusedTcpPort(1502));
    ScopedPortTable table({{2, pty.path()}, {12, QStringLiteral("/dev/norvexa-no-such-port")}});

    struct Case {
        ConnectionRow row;
        QString status;
        QString message;
    };
    // Port 2 opens the pseudo-terminal. Port 9 has no entry, so its path is empty, while 12 has a
    // path to a missing device; both give the same form of message. Names under .invalid are
    // reserved and do not resolve.
    const Case cases[] = {
        {{"pty", "Serial", "", "2", "19200", "200", "None 1"}, "Available", ""},
        {{"unmapped", "Serial", "", "9", "19200", "200", "None 1"}, "Not Available", "Cannot open the serial port 'COM9'"},
        {{"gone", "Serial", "", "12", "19200", "200", "None 1"}, "Not Available", "Cannot open the serial port 'COM12'"},
        {{"listening", "Network", "", "127.0.0.1", open, "200", ""}, "Available", ""},
        {{"refused", "Network", "", "127.0.0.1", refused, "200", ""},
         "Not Available",
         QStringLiteral("Cannot connect the host '127.0.0.1' at %1").arg(refused)},
        {{"unknown host", "Network", "", "norvexa-no-such-host.invalid", "502", "200", ""},
         "Not Available",
         "Cannot connect the host 'norvexa-no-such-host.invalid' at 502"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.Name.toStdString());
        Manager m({c.row});
        if (c.message.isEmpty()) {
            m.manager.TestConnection(0);
        } else {
            ScriptedPrompt prompt;
            prompt.answer(Answer::Ok, c.message);
            m.manager.TestConnection(0);
            ASSERT_EQ(prompt.records().size(), 1);
            EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Error"));
            EXPECT_EQ(prompt.records()[0].icon, UserPrompt::Icon::Error);
        }
        EXPECT_EQ(m.manager.Row(0).Status, c.status);
        EXPECT_EQ(Link(m.manager, 0)->IsOpen(), c.status == QLatin1String("Available"));
    }
    // The refused port of the issue, where free.
    if (refused == QLatin1String("1502")) {
        // RefusedTcpPort gives another port when 1502 is taken, and this check is then left out.
        Manager m({{"1502", "Network", "", "127.0.0.1", "1502", "200", ""}});
        EXPECT_EQ(m.errorOf(0), QStringLiteral("Cannot connect the host '127.0.0.1' at 1502"));
    }
}

TEST(ConnectionManagerTest, AVanishedPortFailsItsNextTestAndTheProgramGoesOn)
{
    // The device node is a link of the test's own, so no other pseudo-terminal can take its
    // name once it is gone.
    QTemporaryDir dir;
    const QString node = dir.filePath(QStringLiteral("ttyUSB0"));
    // On the heap, so that the device can be destroyed in mid-test while its link still stands.
    auto pty = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(QFile::link(pty->path(), node));
    ScopedPortTable table({{6, node}});
    Manager m({{"usb", "Serial", "", "6", "19200", "200", "None 1"}});
    m.manager.TestConnection(0);
    ASSERT_EQ(m.manager.Row(0).Status, QStringLiteral("Available"));

    pty.reset(); // the device goes away under the open port
    QFile::remove(node);
    // The port was open from the first test; this one has to open it anew and fail, not report the
    // old state.
    EXPECT_EQ(m.errorOf(0), QStringLiteral("Cannot open the serial port 'COM6'"));
    EXPECT_EQ(m.manager.Row(0).Status, QStringLiteral("Not Available"));
    EXPECT_FALSE(Link(m.manager, 0)->IsOpen());

    // A new device under the same name works again.
    PseudoTerminal replacement;
    ASSERT_TRUE(QFile::link(replacement.path(), node));
    m.manager.TestConnection(0);
    EXPECT_EQ(m.manager.Row(0).Status, QStringLiteral("Available"));
}

// An adapter pulled from an open serial connection: a test while it is gone fails and leaves
// the port to its reopening, which takes it back within a reopening period once it is plugged
// in again and ends the notice; a test that finds it back ends the notice at once.
TEST(ConnectionManagerTest, ATestWhileTheSerialPortIsGoneLeavesItsReopeningRunning)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) << "socat is not installed";
    // Stands in for the main window and holds the notices in force, which tell when a loss is
    // noticed and when it is over.
    FakeMainWindow shell;
    QTemporaryDir dir;
    SocatAdapter adapter(dir.path());
    ASSERT_TRUE(adapter.plugIn());
    ScopedPortTable table({{7, adapter.lineLink}});
    Manager m({{"usb", "Serial", "", "7", "19200", "200", "None 1"}});
    const TFormPModbus& connection = *Link(m.manager, 0)->Connection();
    const QString key = connection.SerialPortNoticeKey();
    m.manager.TestConnection(0);
    ASSERT_EQ(m.manager.Row(0).Status, QStringLiteral("Available"));

    const auto pullAndTest = [&] {
        adapter.unplug();
        // The loss has to be noticed before the test runs; otherwise the reopening whose survival
        // is checked would not have begun.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell.noticesInForce.contains(key); }, 5000)) << "the loss is told";
        EXPECT_EQ(m.errorOf(0), QStringLiteral("Cannot open the serial port 'COM7'"));
        EXPECT_EQ(m.manager.Row(0).Status, QStringLiteral("Not Available"));
        EXPECT_TRUE(connection.ModbusRtu->LineLost()) << "its reopening goes on";
        EXPECT_TRUE(shell.noticesInForce.contains(key));
    };

    pullAndTest();
    QElapsedTimer sincePlugged;
    ASSERT_TRUE(adapter.plugIn());
    sincePlugged.start();
    // Waits up to two periods, so that a late reopening is caught by the time check below with its
    // measured value; that check allows 500 ms beyond one period.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.noticesInForce.contains(key); },
                                2 * TZyPolling::ReopenIntervalMs));
    EXPECT_LE(sincePlugged.elapsed(), TZyPolling::ReopenIntervalMs + 500) << "reopened within one period";
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_TRUE(connection.ModbusRtu->Line().isOpen());

    // Gone again, and back; the next test opens it before the reopening does.
    pullAndTest();
    ASSERT_TRUE(adapter.plugIn());
    m.manager.TestConnection(0);
    EXPECT_EQ(m.manager.Row(0).Status, QStringLiteral("Available"));
    // No wait here: the notice has to be gone when TestConnection returns.
    EXPECT_FALSE(shell.noticesInForce.contains(key)) << "the notice ends with the test that opened it";
    EXPECT_FALSE(connection.ModbusRtu->LineLost());
}

TEST(ConnectionManagerTest, OperationsIgnoreRowsThatDoNotExist)
{
    Manager m({kSerial});
    // Below the range, one past the single row, and far beyond it.
    for (int index : {-1, 1, 50}) {
        m.manager.CreateConnection(index);
        m.manager.ApplyRowToConnection(index, kSerial.Name);
        m.manager.TestConnection(index);
        m.manager.RemoveConnection(index);
    }
    EXPECT_EQ(m.manager.ConnectionList.size(), 1);
    EXPECT_EQ(m.manager.Row(0).Status, QString());
}

TEST(ConnectionManagerTest, TheStatusColumnShowsItsTextWhole)
{
    Manager m({kSerial, kNetwork});
    m.manager.show();
    QTreeWidgetItem* row = m.manager.ListViewPorts->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    // Set on the item and not through SetRow, so the column has to follow the text itself.
    row->setText(TFormPortManager::ColStatus, QStringLiteral("Not Available"));
    // Lets queued resizing run before the width is read.
    QCoreApplication::processEvents();
    EXPECT_GE(m.manager.ListViewPorts->columnWidth(TFormPortManager::ColStatus),
              m.manager.ListViewPorts->fontMetrics().horizontalAdvance(QStringLiteral("Not Available")));
}
