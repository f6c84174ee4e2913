/*
 * Drives the connection settings dialog through its widgets and checks what ends up in the rows of
 * the port manager that hands it out. The dialog loads the selected row, or the defaults of a new
 * connection, when it is shown, so a test that changes rows or the selection hides it and shows it
 * again. A click on OK either writes the row and closes the dialog, or raises a prompt and leaves
 * the rows and the open dialog as they are. The port list test builds its managers itself, because
 * the port table must be in place before they fill their lists.
 */
#include "app/PModbusConnection.h"
#include "app/frmCommPara.h"
#include "app/frmPortManager.h"
#include "device/frmPModbus.h"

#include "app/tests/ConnectionFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using Answer = UserPrompt::Answer;

namespace {

// Fields in order: name, type, status, port number or host, baud rate or TCP port, query interval,
// parity. A serial row holds the bare number, so "7" shows in the dialog as COM7.
const ConnectionRow kSerialRow{"Panel A", "Serial", "", "7", "9600", "1000", "Even"};
const ConnectionRow kNetworkRow{"Roof", "Network", "Available", "10.0.0.5", "1502", "300", ""};

// The manager with its settings dialog shown the way New or Edit shows it.
struct SettingsDialog {
    // The rows and IsNew go in before show(), since showing is what fills the fields.
    explicit SettingsDialog(QList<ConnectionRow> rows = {}, bool isNew = true)
    {
        manager.FormCreate(rows);
        para.IsNew = isNew;
        para.show();
    }
    // Runs before the members are destroyed, so the dialog is off screen before its manager goes.
    ~SettingsDialog() { para.hide(); }
    // Both conditions are needed: a dialog that is merely hidden or rejected is also invisible,
    // but it has not accepted its entries.
    bool clickOk()
    {
        para.ButtonOk->click();
        return !para.isVisible() && para.result() == QDialog::Accepted;
    }

    TFormPortManager manager;
    // Declared after manager because members are initialised in that order, and this reference is
    // taken from the finished manager.
    TFormCommPara& para = *manager.CommPara();
};

} // namespace

TEST(ConnectionSettingsTest, NameFollowsThePortAndHostUntilTyped)
{
    SettingsDialog dialog;
    TFormCommPara& para = dialog.para;
    EXPECT_EQ(para.windowTitle(), QStringLiteral("New Connection"));
    EXPECT_EQ(para.PortName(), QStringLiteral("COM4"));
    EXPECT_EQ(para.EditConnName->text(), QStringLiteral("COM4"));
    // Where no window gets the focus, as on a headless platform, focusWidget() is null and the
    // check passes.
    EXPECT_TRUE(para.RadioSerial->hasFocus() || !QApplication::focusWidget());

    para.SelectPort(QStringLiteral("COM6"));
    EXPECT_EQ(para.EditConnName->text(), QStringLiteral("COM6"));
    para.RadioNet->setChecked(true);
    EXPECT_EQ(para.EditConnName->text(), QStringLiteral("127.0.0.1"));
    // isVisibleTo() asks about the widget's state relative to the dialog, so it tells the fields
    // of one type from those of the other.
    EXPECT_FALSE(para.ComboPortName->isVisibleTo(&para));
    EXPECT_TRUE(para.EditHost->isVisibleTo(&para));
    EXPECT_TRUE(para.LabelNoteMbPort->isVisibleTo(&para));
    EXPECT_FALSE(para.LabelNoteBaudrate->isVisibleTo(&para));
    para.EditHost->setText(QStringLiteral("meter-7"));
    EXPECT_EQ(para.EditConnName->text(), QStringLiteral("meter-7"));
    // The port chosen before the detour to network is kept: the name goes back to COM6, not to the
    // initial COM4.
    para.RadioSerial->setChecked(true);
    EXPECT_EQ(para.EditConnName->text(), QStringLiteral("COM6"));

    // A typed name stays whatever port, host or type is chosen.
    para.EditConnName->setText(QStringLiteral("Substation"));
    para.SelectPort(QStringLiteral("COM2"));
    para.RadioNet->setChecked(true);
    para.EditHost->setText(QStringLiteral("10.1.1.1"));
    para.RadioSerial->setChecked(true);
    EXPECT_EQ(para.EditConnName->text(), QStringLiteral("Substation"));
}

TEST(ConnectionSettingsTest, ShowingFillsTheDialogFromTheSelectedRow)
{
    // No row is selected explicitly; FormCreate leaves the first one selected, so Panel A is
    // loaded.
    SettingsDialog dialog({kSerialRow, kNetworkRow}, false);
    TFormCommPara& para = dialog.para;
    EXPECT_EQ(para.windowTitle(), QStringLiteral("Connection Settings"));
    EXPECT_EQ(para.PortName(), QStringLiteral("COM7"));
    EXPECT_EQ(para.ComboBaudrate->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(para.ComboParity->currentText(), QStringLiteral("Even"));
    EXPECT_EQ(para.EditQueryInterval->text(), QStringLiteral("1000"));
    EXPECT_EQ(para.EditConnName->text(), QStringLiteral("Panel A"));
    // Loading records the row's port here, and its host in LastHostName below, even though the
    // row's name matches neither.
    EXPECT_EQ(para.LastPortName, QStringLiteral("COM7"));

    para.hide();
    dialog.manager.SelectRow(1);
    para.show();
    EXPECT_TRUE(para.RadioNet->isChecked());
    EXPECT_EQ(para.EditHost->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(para.EditTcpPort->text(), QStringLiteral("1502"));
    EXPECT_EQ(para.EditConnName->text(), QStringLiteral("Roof"));
    EXPECT_EQ(para.LastHostName, QStringLiteral("10.0.0.5"));

    // Texts that are not in the lists: first port, first baud rate, parity read as "None 1".
    para.hide();
    dialog.manager.SetRow(0, {"Odd one", "Serial", "", "200", "31250", "1000", "Mark"});
    dialog.manager.SelectRow(0);
    para.show();
    EXPECT_EQ(para.PortName(), QStringLiteral("COM1"));
    EXPECT_EQ(para.ComboBaudrate->currentText(), QStringLiteral("600"));
    EXPECT_EQ(para.ComboParity->currentText(), QStringLiteral("None 1"));
}

TEST(ConnectionSettingsTest, OkWritesTheRowWithDefaultsAndClamps)
{
    struct Case {
        const char* what;
        bool network;
        QString tcpPort;
        QString interval;
        QString host;
        ConnectionRow expected;
    };
    // An interval that is empty or no number becomes 200, while a number out of range is clamped:
    // 99999 gives 60000 and -5 gives 0. A TCP port that is empty or no number becomes 502. Blanks
    // are dropped from the host, inside it as well, so " meter 7 " is stored as "meter7". A
    // network row leaves the parity empty.
    const Case cases[] = {
        {"serial", false, "", "250", "", {"COM4", "Serial", "", "4", "19200", "250", "None 1"}},
        {"empty interval", false, "", "", "", {"COM4", "Serial", "", "4", "19200", "200", "None 1"}},
        {"interval not a number", false, "", "fast", "", {"COM4", "Serial", "", "4", "19200", "200", "None 1"}},
        {"interval above range", false, "", "99999", "", {"COM4", "Serial", "", "4", "19200", "60000", "None 1"}},
        {"interval below range", false, "", "-5", "", {"COM4", "Serial", "", "4", "19200", "0", "None 1"}},
        {"network", true, "1502", "100", "10.0.0.9", {"10.0.0.9", "Network", "", "10.0.0.9", "1502", "100", ""}},
        {"empty tcp port", true, "", "100", "10.0.0.9", {"10.0.0.9", "Network", "", "10.0.0.9", "502", "100", ""}},
        {"tcp port not a number", true, "x1", "100", "h", {"h", "Network", "", "h", "502", "100", ""}},
        {"host filtered", true, "502", "100", " meter 7 ", {"meter7", "Network", "", "meter7", "502", "100", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case, so the row written is the only one and sits at index 0.
        SettingsDialog dialog;
        if (c.network) {
            dialog.para.RadioNet->setChecked(true);
            dialog.para.EditHost->setText(c.host);
            dialog.para.EditTcpPort->setText(c.tcpPort);
        }
        dialog.para.EditQueryInterval->setText(c.interval);
        if (c.network) // the name followed the typed host; the row takes it filtered
            dialog.para.EditConnName->setText(c.expected.Name);
        ASSERT_TRUE(dialog.clickOk());
        ASSERT_EQ(dialog.manager.RowCount(), 1);
        EXPECT_EQ(dialog.manager.SelectedRow(), 0);
        EXPECT_EQ(dialog.manager.Row(0), c.expected);
    }
}

TEST(ConnectionSettingsTest, RefusedEntriesKeepTheDialogOpen)
{
    struct Case {
        const char* what;
        bool isNew;
        QString name;
        QString tcpPort; // empty: a serial connection
        QString message;
    };
    // The dialog edits row 0, so "Roof" in the edit case belongs to the other row. Unlike text
    // that is no number, a numeric TCP port outside 1 to 65535 is refused rather than replaced.
    const Case cases[] = {
        {"empty name", true, "", "", "Invalid name"},
        {"only blanks", true, "   ", "", "Invalid name"},
        {"taken by another row", true, "Roof", "", "Name already in use"},
        {"taken once blanks are trimmed", true, " Panel A ", "", "Name already in use"},
        {"edit: another row's name", false, "Roof", "", "Name already in use"},
        {"tcp port zero", true, "Net", "0", "The Modbus port must be from 1 to 65535."},
        {"tcp port above range", true, "Net", "70000", "The Modbus port must be from 1 to 65535."},
        {"tcp port negative", true, "Net", "-1", "The Modbus port must be from 1 to 65535."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsDialog dialog({kSerialRow, kNetworkRow}, c.isNew);
        ScriptedPrompt prompt;
        // Queued before the click, because the prompt is raised while clickOk() is still running.
        prompt.answer(Answer::Ok, c.message);
        if (!c.tcpPort.isEmpty()) {
            dialog.para.RadioNet->setChecked(true);
            dialog.para.EditTcpPort->setText(c.tcpPort);
        }
        dialog.para.EditConnName->setText(c.name);
        EXPECT_FALSE(dialog.clickOk());
        EXPECT_TRUE(dialog.para.isVisible());
        EXPECT_EQ(dialog.manager.RowCount(), 2);
        // Asserted, not expected, since the lines below index the first record.
        ASSERT_EQ(prompt.records().size(), 1);
        EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Prompt"));
        EXPECT_EQ(prompt.records()[0].icon, UserPrompt::Icon::Information);
    }
}

TEST(ConnectionSettingsTest, EditKeepsItsOwnNameAndTheRowStatus)
{
    SettingsDialog dialog({kSerialRow, kNetworkRow}, false);
    EXPECT_EQ(dialog.manager.Row(1).Status, QString()); // every run starts untested
    // FormCreate cleared the status, so it is put back here to give OK something to preserve.
    dialog.manager.SetRow(1, kNetworkRow);
    dialog.manager.SelectRow(1);
    dialog.para.hide();
    dialog.para.show();
    dialog.para.EditQueryInterval->setText(QStringLiteral("400"));
    ASSERT_TRUE(dialog.clickOk());
    EXPECT_EQ(dialog.manager.RowCount(), 2);
    // Only the interval differs, 300 to 400. "Roof" is accepted because a row does not clash with
    // its own name.
    EXPECT_EQ(dialog.manager.Row(1), (ConnectionRow{"Roof", "Network", "Available", "10.0.0.5", "1502", "400", ""}));
}

TEST(ConnectionSettingsTest, NameFieldRefusesReservedCharacters)
{
    SettingsDialog dialog;
    QLineEdit* edit = dialog.para.EditConnName;
    edit->clear();
    // Typed key by key, so a refused character is dropped alone and the letters around it stay.
    QTest::keyClicks(edit, QStringLiteral("A(b)*+,/:;<=>?[\\]|\"c"));
    EXPECT_EQ(edit->text(), QStringLiteral("Abc"));
    edit->setText(QString(50, u'x'));
    // setText() is cut at the maximum length too: 50 characters become 40.
    EXPECT_EQ(edit->text().size(), 40);
    EXPECT_EQ(dialog.para.EditHost->maxLength(), 32);
    // Five digits leave room for 65535 but also for 70000, so the length limit does not replace
    // the range check on OK.
    EXPECT_EQ(dialog.para.EditTcpPort->maxLength(), 5);
}

TEST(ConnectionSettingsTest, PortListShowsDevicePathsAndOnlyIdlePortsWhenAsked)
{
    PseudoTerminal idle;
    PseudoTerminal held;
    ASSERT_FALSE(idle.path().isEmpty());
    // COM2 leads to a free terminal, COM5 to one that is opened below, and COM9 to a path with no
    // device.
    ScopedPortTable table({{2, idle.path()}, {5, held.path()}, {9, QStringLiteral("/dev/norvexa-no-such-port")}});
    QSerialPort holder;
    holder.setPortName(held.path());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));

    {
        TFormPortManager manager(false);
        QComboBox* ports = manager.CommPara()->ComboPortName;
        ASSERT_EQ(ports->count(), 128);
        EXPECT_EQ(ports->itemText(0), QStringLiteral("COM1"));
        // The device path appears in the text only; the item data keeps the plain port name. Index
        // 1 is COM2, as the list starts at COM1.
        EXPECT_EQ(ports->itemText(1), QStringLiteral("COM2  (%1)").arg(idle.path()));
        EXPECT_EQ(ports->itemData(127).toString(), QStringLiteral("COM128"));
        EXPECT_EQ(manager.CommPara()->PortName(), QStringLiteral("COM4"));
    }
    {
        TFormPortManager manager(true);
        TFormCommPara& para = *manager.CommPara();
        // COM5 is held open and COM9 does not exist, which leaves COM2. The usual COM4 is not
        // listed, so the port and the name both fall to COM2.
        ASSERT_EQ(para.ComboPortName->count(), 1);
        EXPECT_EQ(para.PortName(), QStringLiteral("COM2"));
        EXPECT_EQ(para.EditConnName->text(), QStringLiteral("COM2"));
    }
    holder.close();
    {
        // No idle port at all: a serial connection cannot be confirmed, a network one can.
        ScopedPortTable none;
        // Built while the empty table is in force, so the list has no entry.
        TFormPortManager manager(true);
        TFormCommPara& para = *manager.CommPara();
        para.show();
        EXPECT_EQ(para.ComboPortName->count(), 0);
        EXPECT_FALSE(para.ButtonOk->isEnabled());
        para.RadioNet->setChecked(true);
        EXPECT_TRUE(para.ButtonOk->isEnabled());
        para.hide();
    }
}

TEST(ConnectionSettingsTest, PollingConnectionsAllowOnlyTheScanInterval)
{
    SettingsDialog dialog({kSerialRow}, false);
    // Hidden while the connection is set up, so that the next show() sees it as started.
    dialog.para.hide();
    dialog.manager.CreateConnection(0);
    auto* connection = dynamic_cast<PModbusConnection*>(dialog.manager.ConnectionList.value(0));
    // The cast gives null for a missing connection as well as for one of another type.
    ASSERT_NE(connection, nullptr);
    connection->Connection()->Started = true;
    bool logging = false;
    // Captures the flag by reference, so changing it later changes the answer without a new
    // callback.
    dialog.manager.LoggingActive = [&logging] { return logging; };
    dialog.para.show();
    TFormCommPara& para = dialog.para;
    // The casts give the braced list one element type, which the range loop needs.
    for (QWidget* widget : {static_cast<QWidget*>(para.EditConnName), static_cast<QWidget*>(para.ComboPortName),
                            static_cast<QWidget*>(para.ComboBaudrate), static_cast<QWidget*>(para.ComboParity),
                            static_cast<QWidget*>(para.EditHost), static_cast<QWidget*>(para.EditTcpPort),
                            static_cast<QWidget*>(para.RadioNet)})
        EXPECT_FALSE(widget->isEnabled()) << widget->metaObject()->className();
    // The checked type stays enabled; disabling the other one is enough to prevent a switch.
    EXPECT_TRUE(para.RadioSerial->isEnabled());
    EXPECT_TRUE(para.EditQueryInterval->isEnabled());

    logging = true;
    // Flipping a local variable notifies nobody, so the controls are refreshed by hand.
    para.UpdateControls();
    EXPECT_FALSE(para.EditQueryInterval->isEnabled());
}

TEST(ConnectionSettingsTest, HelpShowsTheTextOfTheCheckedType)
{
    SettingsDialog dialog;
    ScriptedPrompt prompt;
    // The answers are queued in click order: the serial help comes first, then the network help.
    prompt.answer(Answer::Ok, SerialHelpText()).answer(Answer::Ok, NetworkHelpText());
    dialog.para.ImageHelp->click();
    dialog.para.RadioNet->setChecked(true);
    // Checked before the second click, so the tooltip must follow the radio button and not the
    // opening of the help.
    EXPECT_EQ(dialog.para.ImageHelp->toolTip(), NetworkHelpText());
    dialog.para.ImageHelp->click();
    EXPECT_EQ(prompt.captions(), (QStringList{"Help - Com Port", "Help - IP Address"}));
    EXPECT_EQ(prompt.records()[0].icon, UserPrompt::Icon::Information);
}
