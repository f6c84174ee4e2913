// The user's edits that may put another meter behind a device window, as the shell takes them:
// the connection's line in the Connection Manager, the address and connection in Edit Device and
// the Device Manager. At such a moment what the meters reported goes for every window it
// touches and each window's frame is made anew (its pages held texts and flags of the replies
// they showed); an edit that reaches the same meters keeps both.

#include "app/PModbusConnection.h"
#include "app/frmCommPara.h"
#include "app/frmDevice.h"
#include "app/frmDeviceManager.h"
#include "app/frmPortManager.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "device/frmPModbus.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include "app/tests/ConnectionFixtures.h"
#include "app/tests/DeviceShell.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SeriesTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

using Answer = UserPrompt::Answer;

// A window that has heard its meter: its identity, a coil state, register words, and the
// frame's record of the replies it showed.
void HearMeter(SeriesLogic* window)
{
    window->IdentityText = QStringLiteral("stub meter");
    window->F01Response(0, {true});
    window->BeforeDecoding(0x0100, {7, 8});
    window->F03Response(0x0100, {7, 8});
    ASSERT_NE(window->Frame(), nullptr);
    ASSERT_FALSE(window->Frame()->registers.isEmpty());
}

// What the window holds of the meter it heard, all of it or none of it.
void ExpectMeterHeard(SeriesLogic* window, const QPointer<TFormDeviceUI>& frameBefore, bool kept)
{
    EXPECT_EQ(window->CoilReported(0), kept) << window->windowTitle().toStdString();
    EXPECT_EQ(window->ReportedWords(0x0100, 2).has_value(), kept) << window->windowTitle().toStdString();
    EXPECT_EQ(!frameBefore.isNull() && window->UIFrame == frameBefore.data(), kept)
        << window->windowTitle().toStdString() << ": the frame that showed the meter's replies";
    ASSERT_NE(window->Frame(), nullptr) << "the window keeps a frame";
    EXPECT_EQ(!window->Frame()->registers.isEmpty(), kept) << window->windowTitle().toStdString();
}

struct LineEdit {
    const char* edit;
    bool network;  // the connection's type before the edit
    std::function<void(TFormCommPara&, quint16 otherTcpPort)> fill;
    bool kept;
};

} // namespace

// Every edit of a connection in the Connection Manager, one row each: another COM port, host,
// TCP port or type forgets what the meters of every window on that connection reported (the
// window on another connection keeps it); baud, parity, stop bits, the scan interval and the name
// reach the same meters and keep it.
TEST(MeterMomentsShell, ALineEditForgetsForEveryWindowOnTheConnectionAndOtherEditsKeep)
{
    PseudoTerminal com3;
    PseudoTerminal com8;
    PseudoTerminal com5;
    ScopedPortTable table({{3, com3.path()}, {8, com8.path()}, {5, com5.path()}});
    // Both hosts of the rows reach these listeners (127.0.0.0/8 is the loopback).
    QTcpServer meter;
    QTcpServer otherMeter;
    ASSERT_TRUE(meter.listen(QHostAddress::AnyIPv4));
    ASSERT_TRUE(otherMeter.listen(QHostAddress::AnyIPv4));
    const QString port = QString::number(meter.serverPort());

    const LineEdit rows[] = {
        {"another COM port", false, [](TFormCommPara& p, quint16) { p.SelectPort(QStringLiteral("COM8")); }, false},
        {"the serial line made network", false,
         [port](TFormCommPara& p, quint16) {
             p.RadioNet->setChecked(true);
             p.EditHost->setText(QStringLiteral("127.0.0.1"));
             p.EditTcpPort->setText(port);
         },
         false},
        {"another host", true, [](TFormCommPara& p, quint16) { p.EditHost->setText(QStringLiteral("127.0.0.2")); },
         false},
        {"another TCP port", true,
         [](TFormCommPara& p, quint16 other) { p.EditTcpPort->setText(QString::number(other)); }, false},
        {"the network line made serial", true,
         [](TFormCommPara& p, quint16) {
             p.RadioSerial->setChecked(true);
             p.SelectPort(QStringLiteral("COM3"));
         },
         false},
        {"another baud rate", false,
         [](TFormCommPara& p, quint16) { p.ComboBaudrate->setCurrentText(QStringLiteral("19200")); }, true},
        {"another parity", false,
         [](TFormCommPara& p, quint16) { p.ComboParity->setCurrentText(QStringLiteral("Odd")); }, true},
        {"other stop bits", false,
         [](TFormCommPara& p, quint16) { p.ComboParity->setCurrentText(QStringLiteral("None 2")); }, true},
        {"another serial scan interval", false,
         [](TFormCommPara& p, quint16) { p.EditQueryInterval->setText(QStringLiteral("900")); }, true},
        {"another network scan interval", true,
         [](TFormCommPara& p, quint16) { p.EditQueryInterval->setText(QStringLiteral("900")); }, true},
        {"another name", false, [](TFormCommPara& p, quint16) { p.EditConnName->setText(QStringLiteral("Cabinet")); },
         true},
        {"nothing changed", true, [](TFormCommPara&, quint16) {}, true},
    };
    for (const LineEdit& row : rows) {
        SCOPED_TRACE(row.edit);
        MdiShell shell;
        SeriesRegistration classic{12};
        const ConnectionRow edited = row.network
                                         ? ConnectionRow{"Edited", "Network", "", "127.0.0.1", port, "300", ""}
                                         : ConnectionRow{"Edited", "Serial", "", "3", "9600", "500", "None 1"};
        TFormPortManager manager;
        manager.FormCreate({edited, {"Other", "Serial", "", "5", "9600", "500", "None 1"}});
        for (int index = 0; index < manager.RowCount(); ++index)
            manager.CreateConnection(index);
        QList<SeriesLogic*> windows;
        for (const auto& [connection, address] : {std::pair{"Edited", 1}, {"Edited", 2}, {"Other", 1}}) {
            windows.append(static_cast<SeriesLogic*>(TFormDevice::CreateDeviceOfType(
                NewDevice(QLatin1String(connection), 12, address, QStringLiteral("Meter %1").arg(address)), false)));
            ASSERT_NE(windows.last(), nullptr);
            HearMeter(windows.last());
        }
        QList<QPointer<TFormDeviceUI>> frames;
        for (SeriesLogic* window : windows)
            frames.append(window->UIFrame);

        manager.SelectRow(0);
        const quint16 otherPort = otherMeter.serverPort();
        manager.ShowModal = [&row, otherPort](QDialog& dialog) {
            auto& para = static_cast<TFormCommPara&>(dialog);
            para.show();
            row.fill(para, otherPort);
            para.ButtonOk->click();
            if (para.isVisible())
                para.reject();
            return para.result();
        };
        manager.ButtonEditClick();
        ASSERT_EQ(manager.Row(0).Status, QStringLiteral("Available")) << "the edited line was tested and opens";

        ExpectMeterHeard(windows[0], frames[0], row.kept);
        ExpectMeterHeard(windows[1], frames[1], row.kept);
        ExpectMeterHeard(windows[2], frames[2], true);
        qDeleteAll(windows);
    }
}

namespace {

class DevicePropertiesMoments : public ::testing::Test {
protected:
    void SetUp() override
    {
        com4 = connections.add(QStringLiteral("COM4"));
        com7 = connections.add(QStringLiteral("COM7"));
    }
    void TearDown() override { qDeleteAll(windows); }

    SeriesLogic* Device(const QString& conn, int address)
    {
        auto* d = static_cast<SeriesLogic*>(TFormDevice::CreateDeviceOfType(
            NewDevice(conn, 12, address, QStringLiteral("Meter %1").arg(address)), false));
        windows.append(d);
        return d;
    }

    MdiShell shell;
    TestConnections connections;
    SeriesRegistration classic{12};
    TFormPModbus* com4 = nullptr;
    TFormPModbus* com7 = nullptr;
    QList<QWidget*> windows;
};

// Runs the Device Manager's Properties of its only row; edit fills the device dialog, which is
// answered from the event loop it runs, then OK is clicked (and Cancel, when OK left it open).
void EditInDeviceManager(const std::function<void(TFormDevice&)>& edit)
{
    TFormDeviceManager manager;
    manager.show();
    QTimer::singleShot(0, [edit] {
        auto* dialog = qobject_cast<TFormDevice*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        edit(*dialog);
        dialog->ButtonOk->click();
        if (dialog->isVisible())
            dialog->ButtonCancel->click();
    });
    manager.ButtonProperties->click();
}

} // namespace

// The Device Manager's Properties go through the same edit as Edit Device: another address forgets
// what the meter reported and makes the frame anew; a description edit keeps both.
TEST_F(DevicePropertiesMoments, TheDeviceManagersAddressEditForgetsWhatTheMeterReported)
{
    const struct {
        const char* edit;
        const char* address;
        bool kept;
    } rows[] = {
        {"another address", "17", false},
        {"the description only", "5", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.edit);
        qDeleteAll(std::exchange(windows, {}));
        SeriesLogic* device = Device("COM4", 5);
        HearMeter(device);
        const QPointer<TFormDeviceUI> frame = device->UIFrame;
        EditInDeviceManager([&row](TFormDevice& dialog) {
            dialog.EditDevAddr->setText(QLatin1String(row.address));
            dialog.EditMemo->setText(QStringLiteral("Edited"));
        });
        EXPECT_EQ(device->DeviceAddress, QByteArray(row.address).toInt());
        EXPECT_EQ(device->Description, QStringLiteral("Edited"));
        ExpectMeterHeard(device, frame, row.kept);
    }
}

// While polling, Edit Device (directly, or from the Device Manager) refuses another address or
// connection: the fields are disabled, and an edit that reaches OK anyway (polling began after the
// dialog showed) is refused with a box and leaves the dialog open, the window where it was and
// what its meter reported kept; the description still goes.
TEST_F(DevicePropertiesMoments, EditDeviceRefusesAddressAndConnectionEditsWhilePolling)
{
    const QString refusal = QStringLiteral("Please disconnect before changing the address or the connection of a device.");
    const struct {
        const char* edit;
        const char* address;
        const char* connection;
    } rows[] = {
        {"another address", "9", "COM4"},
        {"another connection", "3", "COM7"},
        {"another address and connection", "9", "COM7"},
    };
    for (const auto& row : rows) {
        for (const bool pollingAtShow : {true, false}) {
            SCOPED_TRACE(std::string(row.edit) + (pollingAtShow ? ", polling when shown" : ", polling began later"));
            qDeleteAll(std::exchange(windows, {}));
            SeriesLogic* device = Device("COM4", 3);
            HearMeter(device);
            const QPointer<TFormDeviceUI> frame = device->UIFrame;
            shell.polling = pollingAtShow;
            TFormDevice dialog;
            dialog.EditDevice = device;
            dialog.show();
            EXPECT_EQ(dialog.EditDevAddr->isEnabled(), !pollingAtShow);
            EXPECT_EQ(dialog.UpDownAddr->isEnabled(), !pollingAtShow);
            EXPECT_EQ(dialog.ComboConn->isEnabled(), !pollingAtShow);
            shell.polling = true;
            dialog.EditDevAddr->setText(QLatin1String(row.address));
            dialog.ComboConn->setCurrentText(QLatin1String(row.connection));
            dialog.EditMemo->setText(QStringLiteral("Edited"));
            {
                ScriptedPrompt prompt;
                prompt.answer(Answer::Ok, refusal);
                dialog.ButtonOk->click();
            }
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(device->DeviceAddress, 3);
            EXPECT_EQ(device->Connection, com4);
            ExpectMeterHeard(device, frame, true);
            // The fields show the window's own again, disabled; OK now takes the description.
            EXPECT_EQ(dialog.EditDevAddr->text(), QStringLiteral("3"));
            EXPECT_EQ(dialog.ComboConn->currentText(), QStringLiteral("COM4"));
            EXPECT_FALSE(dialog.EditDevAddr->isEnabled());
            EXPECT_FALSE(dialog.ComboConn->isEnabled());
            dialog.ButtonOk->click();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(device->Description, QStringLiteral("Edited"));
            EXPECT_EQ(device->DeviceAddress, 3);
            ExpectMeterHeard(device, frame, true);
        }
    }

    // From the Device Manager, the same.
    qDeleteAll(std::exchange(windows, {}));
    SeriesLogic* device = Device("COM4", 3);
    HearMeter(device);
    const QPointer<TFormDeviceUI> frame = device->UIFrame;
    shell.polling = true;
    ScriptedPrompt prompt;
    prompt.answer(Answer::Ok, refusal);
    EditInDeviceManager([](TFormDevice& dialog) {
        EXPECT_FALSE(dialog.EditDevAddr->isEnabled());
        dialog.EditDevAddr->setText(QStringLiteral("9"));
    });
    EXPECT_EQ(device->DeviceAddress, 3);
    ExpectMeterHeard(device, frame, true);
}

// The meter's acknowledged address write moves a polling window to the meter's new address: the
// same meter, what it reported stays. An Edit Device opened before and closed with OK after it
// (the address field untouched) leaves the window at the meter's new address.
TEST_F(DevicePropertiesMoments, AnAcknowledgedAddressWriteIsNoMomentAndEditDeviceKeepsItsAddress)
{
    SeriesLogic* device = Device("COM4", 3);
    HearMeter(device);
    const QPointer<TFormDeviceUI> frame = device->UIFrame;
    device->AddressWriteBlocks = {0x0200};
    shell.polling = true;
    TFormDevice dialog;
    dialog.EditDevice = device;
    dialog.show();
    EXPECT_EQ(dialog.EditDevAddr->text(), QStringLiteral("3"));

    device->PendingAddress = 12;
    device->F10Response(0x0200, 1);
    ASSERT_EQ(device->DeviceAddress, 12);
    ExpectMeterHeard(device, frame, true);

    dialog.EditMemo->setText(QStringLiteral("Renamed"));
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(device->DeviceAddress, 12) << "the meter answers at its new address";
    EXPECT_EQ(device->Description, QStringLiteral("Renamed"));
    ExpectMeterHeard(device, frame, true);
}

namespace {

// Selects the node of the readings tree that opens the page, as a click does.
bool OpenReadingsPage(TFormDeviceUI& frame, int page)
{
    for (QTreeWidgetItemIterator it(frame.TreeViewData); *it; ++it)
        if (frame.PageOfNode(*it) == page) {
            frame.TreeViewData->setCurrentItem(*it);
            return true;
        }
    return false;
}

// Edit Device on the window as the user closes it: fill sets the fields, then OK.
void EditDevice(TFormDeviceLogic& window, const std::function<void(TFormDevice&)>& fill)
{
    TFormDevice dialog;
    dialog.EditDevice = &window;
    dialog.show();
    fill(dialog);
    dialog.ButtonOk->click();
}

QString LabelText(const TFormDeviceLogic& window, const char* name)
{
    const QLabel* label = window.UIFrame ? window.UIFrame->findChild<QLabel*>(QLatin1String(name)) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

// A real series' page keeps a flag from a meter's reply: the Dornix-N information page shows a
// Profibus address only behind the ZRQ-Profi module the meter reported. Each moment that may put
// another meter behind the window (the user's edits, another identity) makes the frame anew
// through the factory's adoption, the page the user was on shown again, and the new meter's
// Profibus-address block is not taken for a module of the meter before; a baud edit, a Disconnect
// and Connect and a description edit keep the page and its flag.
TEST(MeterMomentsShell, AMomentMakesTheFrameAnewAndAPageFlagFromTheMeterBeforeGoes)
{
    using TN = TFormDornixTNForm;
    const struct {
        const char* moment;
        std::function<void(TFormDeviceLogic&, PModbusConnection&)> apply;
        bool kept;
    } rows[] = {
        {"an address edit in Edit Device",
         [](TFormDeviceLogic& window, PModbusConnection&) {
             EditDevice(window, [](TFormDevice& d) { d.EditDevAddr->setText(QStringLiteral("9")); });
         },
         false},
        {"a move to another connection in Edit Device",
         [](TFormDeviceLogic& window, PModbusConnection&) {
             EditDevice(window, [](TFormDevice& d) { d.ComboConn->setCurrentText(QStringLiteral("COM7")); });
         },
         false},
        {"another identity (another firmware)",
         [](TFormDeviceLogic& window, PModbusConnection&) {
             window.F03Response(0xF000, MeterIdentityBlock("FE", ' ', '1', "2.11"));
         },
         false},
        {"the connection's COM port edited",
         [](TFormDeviceLogic&, PModbusConnection& line) { line.ApplySerial({8, 9600, LineParity::None, 1, 200}); },
         false},
        {"the connection's baud rate edited",
         [](TFormDeviceLogic&, PModbusConnection& line) { line.ApplySerial({4, 19200, LineParity::None, 1, 200}); },
         true},
        {"a Disconnect and Connect",
         [](TFormDeviceLogic& window, PModbusConnection& line) {
             line.Connection()->Started = false;
             window.PollingStopped();
             line.Connection()->Started = true;
             window.PollingStarted();
         },
         true},
        {"the description edited in Edit Device",
         [](TFormDeviceLogic& window, PModbusConnection&) {
             EditDevice(window, [](TFormDevice& d) { d.EditMemo->setText(QStringLiteral("Feeder")); });
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.moment);
        MdiShell shell;
        // Not on screen: the pages show what they receive at once.
        shell.area.hide();
        TestConnections connections;
        PModbusConnection line;
        line.SetName(QStringLiteral("COM4"));
        line.ApplySerial({4, 9600, LineParity::None, 1, 200});
        connections.add(QStringLiteral("COM7"));
        std::unique_ptr<TFormDeviceLogic> window(
            TFormDevice::CreateDeviceOfType(NewDevice(QStringLiteral("COM4"), TN::SeriesBase + 2, 1, "Incomer"), false));
        ASSERT_NE(window, nullptr);
        StopFirstShow(window.get());
        // The meter's identity: the frame of its model and firmware.
        window->F03Response(0xF000, MeterIdentityBlock("FE", ' ', '1', "2.10"));
        StopFirstShow(window.get());
        ASSERT_NE(window->UIFrame, nullptr);
        ASSERT_TRUE(OpenReadingsPage(*window->UIFrame, TN::PageDeviceInfo));
        const TFormDeviceUI::View view = window->UIFrame->CurrentView();
        window->F03Response(0xF025, TextWords("P2200201"));
        window->F03Response(0xFF00, {5});
        ASSERT_EQ(LabelText(*window, "LabelModuleType"), QStringLiteral("P2 (ZRQ-Profi)"));
        ASSERT_EQ(LabelText(*window, "LabelProfibusAddr"), QStringLiteral("5"));
        const QPointer<TFormDeviceUI> frame = window->UIFrame;

        row.apply(*window, line);
        EXPECT_EQ(frame.isNull(), !row.kept) << "the frame that showed the meter before";
        ASSERT_NE(window->UIFrame, nullptr);
        if (!row.kept) {
            StopFirstShow(window.get());
            window->UIFrame->TimerOnShowTimer();
        }
        EXPECT_EQ(window->UIFrame->CurrentView().path, view.path) << "the page the user was on";
        window->F03Response(0xFF00, {7});
        EXPECT_EQ(LabelText(*window, "LabelProfibusAddr") == QStringLiteral("7"), row.kept)
            << "a Profibus address taken for the module of the meter before";
        EXPECT_EQ(LabelText(*window, "LabelModuleType") == QStringLiteral("P2 (ZRQ-Profi)"), row.kept);
    }
}
