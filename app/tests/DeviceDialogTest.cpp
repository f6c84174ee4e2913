/*
 * Drives the device dialog through its real widgets and checks the outcome in the connections'
 * device lists and in the device windows. The fixture puts connections and series in place, a test
 * may create devices through the dialog's own factory function, and Open then shows the dialog, so
 * the newest window is the active one it takes its proposals from. Expected prompts are scripted
 * before OK is clicked. Windows are collected in one list and deleted in TearDown, so a device
 * made by clicking OK has to be appended there by hand.
 */
#include "app/frmDevice.h"

#include "foundation/DeviceTypes.h"
#include "app/tests/DeviceShell.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Answer = UserPrompt::Answer;
using Icon = UserPrompt::Icon;

class DeviceDialog : public ::testing::Test {
protected:
    // COM4 is added first and is the connection proposed when no device window is active. Plant
    // LAN alone is added with the extra flag, and the dialog proposes address 1 for it instead of
    // counting on from the active device.
    void SetUp() override
    {
        com4 = connections.add(QStringLiteral("COM4"));
        com7 = connections.add(QStringLiteral("COM7"));
        net = connections.add(QStringLiteral("Plant LAN"), true);
    }
    // Runs before the members are destroyed, so the windows go while the shell, the connections
    // and the series still exist.
    void TearDown() override { qDeleteAll(windows); }

    // The cast is unchecked, so the type has to belong to a series that builds SeriesLogic
    // windows; the tests here pass 12 and 13. The last factory argument is false because this is a
    // new device, not a restore.
    SeriesLogic* Device(const QString& conn, int type, int address, const QString& description)
    {
        auto* d = static_cast<SeriesLogic*>(
            TFormDevice::CreateDeviceOfType(NewDevice(conn, type, address, description), false));
        windows.append(d);
        return d;
    }

    // The dialog as the main window shows it, without entering its modal loop.
    std::unique_ptr<TFormDevice> Open(QWidget* edit = nullptr)
    {
        auto dialog = std::make_unique<TFormDevice>();
        // Set before show, so the dialog knows as it appears whether it adds a device (null) or
        // edits the given one.
        dialog->EditDevice = edit;
        dialog->show();
        return dialog;
    }

    QStringList TypeItems(TFormDevice& d)
    {
        QStringList items;
        for (int i = 0; i < d.ComboDevice->count(); ++i)
            items << d.ComboDevice->itemText(i);
        return items;
    }

    MdiShell shell;
    TestConnections connections;
    SeriesRegistration classic{12};
    SeriesRegistration vi{8, 10};
    TFormPModbus* com4 = nullptr;
    TFormPModbus* com7 = nullptr;
    TFormPModbus* net = nullptr;
    QList<QWidget*> windows;
};

TEST_F(DeviceDialog, OffersTheBuiltTypesAndProposesDornixVI)
{
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), "Add Device");
    // The order is that of the type index, counted from 0: Dornix VI is 8, Dornix VIT 10, Dornix
    // 12 and Dornix+ 13. The other tests rely on these numbers.
    EXPECT_EQ(TypeItems(*d), (QStringList{"Dornix-PZ", "Dornix-MZ", "Dornix-RZ", "Dornix-SZ", "Dornix-RN",
                                          "Dornix-SN", "Dornix-TN", "Dornix-WN", "Dornix VI",
                                          "Dornix VIG", "Dornix VIT", "Dornix VIP", "Dornix", "Dornix+", "Falko 360",
                                          "Falko 380", "Selvar 683", "Selvar 687"}));
    EXPECT_EQ(d->SelectedType(), 8);
    EXPECT_EQ(d->EditMemo->text(), "Dornix VI");
    EXPECT_EQ(d->ComboConn->currentText(), "COM4");
    EXPECT_EQ(d->ComboConn->count(), 3);
    EXPECT_EQ(d->EditDevAddr->text(), "1");
    EXPECT_TRUE(d->ButtonOk->isEnabled());
    EXPECT_TRUE(d->ComboDevice->isEnabled());
}

TEST_F(DeviceDialog, WithoutSeriesVIItProposesTheFirstTypeBuilt)
{
    ScopedDeviceSeriesRegistry keep;
    // Removing the series at 8, 4 and 0 takes the first twelve types out of the list, so the
    // proposal falls to type 12.
    UnregisterDeviceSeries(8);
    UnregisterDeviceSeries(4);
    UnregisterDeviceSeries(0);
    auto d = Open();
    EXPECT_EQ(TypeItems(*d),
              (QStringList{"Dornix", "Dornix+", "Falko 360", "Falko 380", "Selvar 683", "Selvar 687"}));
    EXPECT_EQ(d->SelectedType(), 12);
    EXPECT_EQ(d->EditMemo->text(), "Dornix");
}

TEST_F(DeviceDialog, WithoutConnectionsOkIsDisabled)
{
    // The list is global and the fixture still needs it, so it is emptied just while the dialog
    // opens. Putting it back before the checks does not refill the combo box.
    const QList<TFormPModbus*> saved = ConnectionList;
    ConnectionList.clear();
    auto d = Open();
    ConnectionList = saved;
    EXPECT_EQ(d->ComboConn->count(), 0);
    EXPECT_FALSE(d->ButtonOk->isEnabled());
}

TEST_F(DeviceDialog, ProposesTheNextAddressAfterTheActiveDevice)
{
    const struct {
        const char* conn;
        int address;
        const char* proposed;
    } cases[] = {
        {"COM7", 5, "6"},
        {"Plant LAN", 5, "1"},
        {"COM4", 247, "248"},  // not limited here; OK refuses it
    };
    for (const auto& c : cases) {
        // The window created last is the active MDI child, and the dialog takes type, connection
        // and address from it. Devices of earlier passes stay open but sit on other connections,
        // so they don't disturb the proposal.
        SeriesLogic* active = Device(c.conn, 13, c.address, "Meter");
        auto d = Open();
        EXPECT_EQ(shell.ActiveMdiChild(), active);
        EXPECT_EQ(d->SelectedType(), 13) << c.conn;
        EXPECT_EQ(d->ComboConn->currentText(), c.conn);
        EXPECT_EQ(d->EditDevAddr->text(), c.proposed) << c.conn;
        // The description comes from the type name, not from the active device, which is called
        // "Meter".
        EXPECT_EQ(d->EditMemo->text(), "Dornix+");
    }
}

TEST_F(DeviceDialog, TheProposedAddressSkipsAddressesTakenOnTheLine)
{
    Device("COM7", 12, 6, "Six");
    Device("COM7", 12, 7, "Seven");
    Device("COM4", 12, 8, "Elsewhere");
    // Created last so that it is the active window. Counting starts at 5 + 1: 6 and 7 are taken on
    // COM7, while 8 is taken on COM4 only and is therefore free here.
    SeriesLogic* active = Device("COM7", 12, 5, "Five");
    auto d = Open();
    EXPECT_EQ(shell.ActiveMdiChild(), active);
    EXPECT_EQ(d->EditDevAddr->text(), "8");
}

TEST_F(DeviceDialog, AddsTheDeviceOnOk)
{
    ScriptedPrompt prompt;
    auto d = Open();
    // findData looks up the type index stored with the item, so the test does not depend on the
    // row.
    d->ComboDevice->setCurrentIndex(d->ComboDevice->findData(12));
    d->ComboConn->setCurrentText("COM7");
    d->EditDevAddr->setText("12");
    d->EditMemo->setText(" Pump: (north) ");  // markers that reached the edit by pasting go at OK
    d->ButtonOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);

    ASSERT_EQ(com7->DeviceList.size(), 1);
    auto* device = com7->DeviceList[0];
    // This window came from the dialog and not from Device(), so TearDown would not know of it
    // otherwise.
    windows.append(device);
    EXPECT_EQ(device->DeviceTypeIndex, 12);
    EXPECT_EQ(device->DeviceAddress, 12);
    // The colon, both parentheses and the outer blanks are gone, which leaves the parentheses in
    // the caption to the connection and address alone.
    EXPECT_EQ(device->Description, "Pump north");
    EXPECT_EQ(device->windowTitle(), "Pump north (COM7,12)");
    EXPECT_FALSE(device->MonEnabled);
    EXPECT_EQ(device->MonIntervalMin, 15);
    EXPECT_EQ(device->MonDays, 1);
    EXPECT_EQ(device->LogColumnName, 1);
}

TEST_F(DeviceDialog, AnInvalidAddressKeepsTheDialogAndTheEntries)
{
    // Valid addresses run from 1 to 247, so 0 and 248 lie just outside. "1x" has a valid start but
    // is no number as a whole, and 99999999999 does not fit a 32-bit integer.
    for (const char* address : {"0", "248", "abc", "", "-3", "1x", "99999999999"}) {
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok, "Invalid device address");
        auto d = Open();
        d->ComboDevice->setCurrentIndex(d->ComboDevice->findData(13));
        d->ComboConn->setCurrentText("COM7");
        d->EditDevAddr->setText(address);
        d->EditMemo->setText("Chiller");
        d->ButtonOk->click();

        ASSERT_EQ(prompt.records().size(), 1) << address;
        EXPECT_EQ(prompt.records()[0].caption, "Prompt");
        EXPECT_EQ(prompt.records()[0].icon, Icon::Information);
        EXPECT_TRUE(d->isVisible()) << address;
        // 0 is also the value of Rejected, so it is the visible dialog above that proves it is
        // still open.
        EXPECT_EQ(d->result(), 0);
        EXPECT_EQ(d->focusWidget(), d->EditDevAddr);
        EXPECT_EQ(d->EditDevAddr->text(), address);
        EXPECT_EQ(d->EditMemo->text(), "Chiller");
        EXPECT_EQ(d->SelectedType(), 13);
        EXPECT_EQ(d->ComboConn->currentText(), "COM7");
        EXPECT_TRUE(com7->DeviceList.isEmpty());
    }
}

TEST_F(DeviceDialog, ADuplicateAddressOnTheConnectionIsRefused)
{
    Device("COM4", 12, 5, "First");
    Device("COM7", 12, 6, "Elsewhere");
    ScriptedPrompt prompt;
    prompt.answer(Answer::Ok, "Device address in 'COM4' does not allow duplicates");
    auto d = Open();
    // Needed because "Elsewhere" was created last and is active, which makes COM7 the proposed
    // connection.
    d->ComboConn->setCurrentText("COM4");
    d->EditDevAddr->setText("5");
    d->ButtonOk->click();

    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, "Error");
    EXPECT_EQ(prompt.records()[0].icon, Icon::Error);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->focusWidget(), d->EditDevAddr);
    EXPECT_EQ(com4->DeviceList.size(), 1);

    // The same address on another line is fine.
    d->ComboConn->setCurrentText("COM7");
    // The same dialog goes on after the refusal, and no second answer is scripted because this OK
    // should pass without a prompt.
    d->ButtonOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(com7->DeviceList.size(), 2);
    windows.append(com7->DeviceList.last());
}

TEST_F(DeviceDialog, TheDescriptionRefusesCaptionMarkersWithABeep)
{
    auto d = Open();
    d->EditMemo->clear();
    d->EditMemo->setFocus();
    QSignalSpy refused(d.get(), &TFormDevice::DescriptionCharRefused);
    // Keys are typed one by one, so each refused character is reported when it is typed. Text set
    // by setText takes another way and is cleaned at OK.
    QTest::keyClicks(d->EditMemo, "A(b?c*d)e/f:g<h>i[j]k|l\"m\\n o");
    EXPECT_EQ(d->EditMemo->text(), "Abcdefghijklmn o");
    // Thirteen characters are refused: ( ? * ) / : < > [ ] | " and the backslash. The blank before
    // the last letter is accepted.
    EXPECT_EQ(refused.count(), 13);
}

TEST_F(DeviceDialog, TheDescriptionFollowsTheTypeUntilEdited)
{
    auto d = Open();
    d->ComboDevice->setCurrentIndex(d->ComboDevice->findData(10));
    EXPECT_EQ(d->EditMemo->text(), "Dornix VIT");
    // From here the text differs from the name of the selected type, which makes it the user's
    // own, and a change of type leaves it alone.
    d->EditMemo->setText("Main incomer");
    d->ComboDevice->setCurrentIndex(d->ComboDevice->findData(12));
    EXPECT_EQ(d->EditMemo->text(), "Main incomer");
    d->EditMemo->setText("Dornix");  // typed back to the type text: follows again
    d->ComboDevice->setCurrentIndex(d->ComboDevice->findData(13));
    EXPECT_EQ(d->EditMemo->text(), "Dornix+");
}

TEST_F(DeviceDialog, TheAddressButtonsStepAndWrap)
{
    auto d = Open();
    // Stepping wraps at both ends of 1 to 247. Text that is no number and a number out of range
    // both lead to 1, so 300 stepped down gives 1 and not 299.
    const struct {
        const char* start;
        int delta;
        const char* result;
    } cases[] = {{"1", 1, "2"}, {"247", 1, "1"}, {"1", -1, "247"}, {"abc", 1, "1"}, {"300", -1, "1"}};
    for (const auto& c : cases) {
        d->EditDevAddr->setText(c.start);
        (c.delta > 0 ? d->UpDownAddr->ButtonUp : d->UpDownAddr->ButtonDown)->click();
        EXPECT_EQ(d->EditDevAddr->text(), c.result) << c.start;
    }
}

TEST_F(DeviceDialog, PropertiesShowAndChangeTheDevice)
{
    SeriesLogic* device = Device("COM4", 13, 9, "Boiler");
    // This window is the active one, yet the dialog has to show the device it was given.
    Device("COM7", 12, 4, "Taken");
    auto d = Open(device);
    EXPECT_EQ(d->windowTitle(), "Device Properties");
    EXPECT_EQ(d->SelectedType(), 13);
    EXPECT_FALSE(d->ComboDevice->isEnabled());
    EXPECT_EQ(d->ComboConn->currentText(), "COM4");
    EXPECT_EQ(d->EditDevAddr->text(), "9");
    EXPECT_EQ(d->EditMemo->text(), "Boiler");
    EXPECT_EQ(d->OldConnectionName, "COM4");
    // Leaves a reported coil state behind, which shall survive the refused OK and vanish with the
    // accepted one.
    device->F01Response(0, {true});

    // Its own address is no duplicate; another device's on the new line is.
    ScriptedPrompt prompt;
    prompt.answer(Answer::Ok, "Device address in 'COM7' does not allow duplicates");
    d->ComboConn->setCurrentText("COM7");
    d->EditDevAddr->setText("4");
    d->ButtonOk->click();
    EXPECT_TRUE(d->isVisible());
    // A refused OK changes nothing on the device, although the connection in the dialog already
    // reads COM7.
    EXPECT_EQ(device->Connection, com4);
    EXPECT_TRUE(device->CoilReportedOn(0));

    d->EditDevAddr->setText("11");
    d->EditMemo->setText("Boiler 2");
    d->ButtonOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(device->Connection, com7);
    EXPECT_FALSE(com4->DeviceList.contains(device));
    EXPECT_EQ(device->DeviceAddress, 11);
    EXPECT_FALSE(device->CoilReportedOn(0)) << "a relay state of the meter at the old address";
    EXPECT_EQ(device->Description, "Boiler 2");
    // Nothing is polling, so the caption changes at once.
    EXPECT_EQ(device->windowTitle(), "Boiler 2 (COM7,11)");
}

// What the meter reported (coil states, register words) goes with an Edit Device that may put
// another meter behind the window (another address, another connection, both) and stays with one
// that keeps both, whatever else it changes.
TEST_F(DeviceDialog, AnEditToAnotherMeterForgetsWhatTheMeterReportedAndOneKeepingItKeepsIt)
{
    const struct {
        const char* edit;
        int addressStep;
        const char* connection;
        bool kept;
    } rows[] = {
        {"another address", 1, "COM4", false},
        {"another connection", 0, "COM7", false},
        {"another address and connection", 1, "COM7", false},
        {"the description only", 0, "COM4", true},
    };
    int address = 20;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.edit);
        // Steps of two keep the passes apart, since a row may move its device one address up: 22
        // becomes 23, and the next device starts at 24.
        address += 2;
        SeriesLogic* device = Device("COM4", 13, address, QStringLiteral("Boiler %1").arg(address));
        // One coil is on and one is off, to tell a coil reported as off from one not reported:
        // when kept, coil 1 still counts as reported.
        device->F01Response(0, {true, false});
        device->BeforeDecoding(0x0100, {7, 8});
        auto d = Open(device);
        d->ComboConn->setCurrentText(QLatin1String(row.connection));
        d->EditDevAddr->setText(QString::number(address + row.addressStep));
        d->EditMemo->setText(QStringLiteral("Edited %1").arg(address));
        d->ButtonOk->click();
        ASSERT_EQ(d->result(), QDialog::Accepted);
        ASSERT_EQ(device->Connection, QLatin1String(row.connection) == QLatin1String("COM7") ? com7 : com4);
        ASSERT_EQ(device->DeviceAddress, address + row.addressStep);
        EXPECT_EQ(device->CoilReported(0), row.kept);
        EXPECT_EQ(device->CoilReported(1), row.kept);
        EXPECT_EQ(device->CoilReportedOn(0), row.kept);
        EXPECT_EQ(device->ReportedWords(0x0100, 2).has_value(), row.kept);
    }
}

TEST_F(DeviceDialog, PropertiesWhilePollingDeferTheCaptionAndKeepTheConnection)
{
    SeriesLogic* device = Device("COM4", 12, 3, "Press");
    // Set before the dialog opens, because the fields are expected to be locked as soon as it is
    // shown.
    shell.polling = true;
    shell.loggingActive = true;
    auto d = Open(device);
    EXPECT_FALSE(d->ComboConn->isEnabled());
    EXPECT_FALSE(d->EditDevAddr->isEnabled());
    EXPECT_FALSE(d->UpDownAddr->isEnabled());
    EXPECT_FALSE(d->EditMemo->isEnabled());

    // A disabled edit still takes text from code, which lets the test reach the deferred caption.
    d->EditMemo->setText("Press 1");
    d->ButtonOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(device->Description, "Press 1");
    // The description is new at once, but the title keeps the old text and this flag records that
    // it has to be refreshed later.
    EXPECT_TRUE(device->CaptionRefreshPending);
    EXPECT_EQ(device->windowTitle(), "Press (COM4,3)");
    EXPECT_EQ(device->Connection, com4);
}

TEST_F(DeviceDialog, PropertiesOfAWindowThatIsNoDeviceCloseAtOnce)
{
    QWidget notADevice;
    auto d = Open(&notADevice);
    // Waits with the event loop running, so the dialog may also close after show has returned.
    QTRY_VERIFY(!d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

} // namespace
