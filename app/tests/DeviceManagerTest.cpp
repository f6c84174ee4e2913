/*
 * Checks the dialog that lists the open device windows, by surrounding it with a test shell,
 * connections and devices and reading back its cells, colours, labels and buttons. The fixture
 * supplies the surroundings; a test creates its devices and then opens the manager over them.
 * Counters reach the table in two ways: a device that takes a request refreshes its own row, and a
 * counter written directly shows once UpdateDeviceRow is called. The last test replaces the values
 * set by hand with a polling run against a Modbus slave.
 */
#include "app/frmDeviceManager.h"

#include "app/frmDevice.h"
#include "app/tests/DeviceShell.h"

#include "comm/SerialLine.h"
#include "comm/ZyModbus.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Answer = UserPrompt::Answer;
using Col = TFormDeviceManager::Column;

// Members are destroyed in reverse order, after TearDown and after the test's own manager is gone,
// so the shell, declared first, outlives everything else here.
class DeviceManager : public ::testing::Test {
protected:
    // Devices refer to their connection by name, so both connections are in place before a test
    // body creates its first device.
    void SetUp() override
    {
        com4 = connections.add(QStringLiteral("COM4"));
        lan = connections.add(QStringLiteral("Plant LAN"), true);
    }
    // The windows go while the shell and the connections still exist. The list keeps its stale
    // pointers, which does no harm because each test gets a new fixture.
    void TearDown() override { qDeleteAll(windows); }

    // Notes the new window for TearDown, so the returned pointer is borrowed and a test must not
    // delete it. The order of calls matters: the device created last is the front window. In the
    // rows checked below, type 12 reads Dornix and type 13 reads Dornix+.
    TFormDeviceLogic* Device(const QString& conn, int type, int address, const QString& description)
    {
        auto* d = TFormDevice::CreateDeviceOfType(NewDevice(conn, type, address, description), false);
        windows.append(d);
        return d;
    }

    // Uses show instead of a modal loop, so control returns to the test while the manager stays
    // open. The manager lives exactly as long as the returned pointer is held.
    std::unique_ptr<TFormDeviceManager> Open()
    {
        auto manager = std::make_unique<TFormDeviceManager>();
        manager->show();
        return manager;
    }

    // Gives ColumnCount cells in any case: a row that does not exist yields empty strings, so a
    // comparison fails with a readable difference instead of dereferencing null.
    static QStringList Row(TFormDeviceManager& m, int row)
    {
        QStringList cells;
        QTreeWidgetItem* item = m.ListViewMeters->topLevelItem(row);
        for (int c = 0; c < TFormDeviceManager::ColumnCount; ++c)
            cells << (item ? item->text(c) : QString());
        return cells;
    }
    // The row has to exist here; callers take its index from RowOfDevice.
    static QColor Colour(TFormDeviceManager& m, int row, int column)
    {
        return m.ListViewMeters->topLevelItem(row)->foreground(column).color();
    }

    MdiShell shell;
    TestConnections connections;
    SeriesRegistration classic{12};
    TFormPModbus* com4 = nullptr;
    TFormPModbus* lan = nullptr;
    QList<QWidget*> windows;
};

// Creation stacks the windows A, B, C from back to front. Raising A makes that B, C, A, which
// gives rows 0, 1 and 2, with A selected as the front window.
TEST_F(DeviceManager, RowsRunFromTheBackWindowToTheFrontOneWhichIsSelected)
{
    auto* a = Device("COM4", 12, 1, "Alpha");
    auto* b = Device("COM4", 13, 2, "Beta");
    auto* c = Device("Plant LAN", 12, 1, "Gamma");  // created last: the front window
    shell.BringDeviceWindowToFront(a);               // now A is in front

    auto m = Open();
    EXPECT_EQ(m->windowTitle(), "Device Manager");
    ASSERT_EQ(m->ListViewMeters->topLevelItemCount(), 3);
    EXPECT_EQ(m->RowOfDevice(b), 0);
    EXPECT_EQ(m->RowOfDevice(c), 1);
    EXPECT_EQ(m->RowOfDevice(a), 2);
    EXPECT_EQ(m->SelectedDevice(), a);
    EXPECT_TRUE(m->ButtonProperties->isEnabled());
    EXPECT_TRUE(m->ButtonSelect->isEnabled());
    // A device that has not communicated yet: logging off, link state Unknown and all five
    // counters at zero.
    EXPECT_EQ(Row(*m, 1), (QStringList{"Dornix", "Plant LAN", "1", "Gamma", "No", "Unknown", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(m->LabelDevTotalNum->text(), "3");
    // A device that is not in the list, null included, gives -1 instead of a row.
    EXPECT_EQ(m->RowOfDevice(nullptr), -1);
    // Only a lower bound, because the test cares that the shell was told to update its failure
    // status, not how often.
    EXPECT_GE(shell.failureStatusUpdates, 1);

    QStringList captions;
    for (int col = 0; col < TFormDeviceManager::ColumnCount; ++col)
        captions << m->ListViewMeters->headerItem()->text(col);
    EXPECT_EQ(captions, (QStringList{"Device Type", "Connection", "Address", "Description", "Log Enabled",
                                     "Com Status", "Number of data sent", "Number of errors",
                                     "Number of no response", "Number of lost data",
                                     "Number of lost data (last log)"}));
}

TEST_F(DeviceManager, CellsShowLinkStateLoggingAndCounters)
{
    auto* logging = Device("COM4", 12, 1, "Logger");
    logging->MonEnabled = true;
    logging->LinkState = lsNormal;
    // Five different counter values, so that two columns exchanged by mistake would show up in the
    // row comparison.
    logging->SentCount = 120;
    logging->ErrorCount = 4;
    logging->NoResponseCount = 3;
    logging->LostCount = 1;
    logging->LastSampleFailedRequests = 2;
    auto* loose = Device("COM4", 13, 2, "Loose");
    com4->RemoveDevice(loose);  // no connection: no logging shown, even with the flag set
    loose->MonEnabled = true;
    loose->LinkState = lsFailure;

    auto m = Open();
    const int rl = m->RowOfDevice(logging);
    const int rs = m->RowOfDevice(loose);
    EXPECT_EQ(Row(*m, rl), (QStringList{"Dornix", "COM4", "1", "Logger", "Yes", "Normal", "120", "4", "3", "1", "2"}));
    // The removed connection leaves the Connection cell empty, while the address and the link
    // state are still the device's own.
    EXPECT_EQ(Row(*m, rs), (QStringList{"Dornix+", "", "2", "Loose", "No", "Failure", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(Colour(*m, rl, Col::ColStatus), QColor(Qt::green));
    EXPECT_EQ(Colour(*m, rs, Col::ColStatus), QColor(Qt::red));
    // Red needs a loss in the last sample: 2 gives red, 0 in the other row gives black. A non-zero
    // count alone is not enough, as the 120 in the Sent column stays black.
    EXPECT_EQ(Colour(*m, rl, Col::ColLostLastLog), QColor(Qt::red));
    EXPECT_EQ(Colour(*m, rs, Col::ColLostLastLog), QColor(Qt::black));
    EXPECT_EQ(Colour(*m, rl, Col::ColSent), QColor(Qt::black));

    EXPECT_EQ(m->LabelDevTotalNum->text(), "2");
    EXPECT_EQ(m->LabelCommNormNum->text(), "1");
    EXPECT_EQ(m->LabelCommFailNum->text(), "1");
    // Both devices have MonEnabled set, yet the total is 1: the one without a connection is left
    // out, in line with its "No" cell.
    EXPECT_EQ(m->LabelLoggingEnabledNum->text(), "1");
    // LastSampleFailedRequests is 2 while this total reads 1, so it is not the sum of those
    // failures.
    EXPECT_EQ(m->LabelLogFailNum->text(), "1");

    // The last-sample loss clears: the cell turns black again.
    logging->LastSampleFailedRequests = 0;
    // The field was written directly and no request was taken, so the row has to be refreshed by
    // hand.
    m->UpdateDeviceRow(logging);
    EXPECT_EQ(Row(*m, rl)[Col::ColLostLastLog], "0");
    EXPECT_EQ(Colour(*m, rl, Col::ColLostLastLog), QColor(Qt::black));
}

TEST_F(DeviceManager, LoggingTotalsAreHiddenWithoutTemplates)
{
    Device("COM4", 12, 1, "Alpha");
    // Set before the manager is created, so the condition already holds when it decides which
    // labels to show.
    shell.templatesMissing = true;
    auto m = Open();
    EXPECT_FALSE(m->LabelLoggingEnabled->isVisible());
    EXPECT_FALSE(m->LabelLogFailNum->isVisible());
    // The control case: isVisible is false for every child of a hidden window, so one label that
    // does show proves the other two were hidden on purpose.
    EXPECT_TRUE(m->LabelCommFailNum->isVisible());
}

TEST_F(DeviceManager, EveryRequestTakenRefreshesTheRowWhileOpen)
{
    auto* device = Device("COM4", 12, 1, "Alpha");
    QString request;
    device->PageQueue << QStringLiteral("01,03,00,00,00,01");
    device->TakePollRequest(request);  // no manager yet: nothing to refresh
    auto m = Open();
    // The request taken before the manager existed was still counted by the device, so the new row
    // starts at 1.
    EXPECT_EQ(Row(*m, 0)[Col::ColSent], "1");
    device->PageQueue << QStringLiteral("01,03,00,00,00,01");
    device->TakePollRequest(request);
    EXPECT_EQ(Row(*m, 0)[Col::ColSent], "2");
    // Log requests come from a queue of their own but raise the same counter as page requests.
    device->LogQueue << QStringLiteral("01,03,00,10,00,01");
    device->TakeLogRequest(request);
    EXPECT_EQ(Row(*m, 0)[Col::ColSent], "3");
    m.reset();
    // Destroying the manager also clears the pointer that OpenManager returns; devices would
    // otherwise refresh a dead window.
    EXPECT_EQ(TFormDeviceManager::OpenManager(), nullptr);
    device->PageQueue << QStringLiteral("01,03,00,00,00,01");
    device->TakePollRequest(request);  // the closed manager is not reached
    // Three page requests and one log request make 4; the last one was counted with no manager
    // open.
    EXPECT_EQ(device->SentCount, 4);
}

TEST_F(DeviceManager, ResetAsksThenZeroesEveryCounterButKeepsTheLinkState)
{
    auto* a = Device("COM4", 12, 1, "Alpha");
    auto* b = Device("COM4", 12, 2, "Beta");
    for (auto* d : {a, b}) {
        d->SentCount = 10;
        d->ErrorCount = 5;
        d->NoResponseCount = 4;
        d->LostCount = 2;
        d->LastSampleFailedRequests = 1;
        d->LinkState = lsFailure;
    }
    auto m = Open();
    const QString question = QStringLiteral("Are you sure you want to reset all of the communication counter?");

    ScriptedPrompt prompt;
    // The answer is scripted before the click, because the question is asked and answered inside
    // it.
    prompt.answer(Answer::No, question);
    m->ButtonReset->click();
    EXPECT_EQ(a->SentCount, 10);
    EXPECT_EQ(prompt.records().value(0).caption, "Confirm");

    prompt.answer(Answer::Yes, question);
    m->ButtonReset->click();
    for (auto* d : {a, b}) {
        // Before the reset this sum was 10 + 5 + 4 + 2 + 1 = 22 for each device.
        EXPECT_EQ(d->SentCount + d->ErrorCount + d->NoResponseCount + d->LostCount + d->LastSampleFailedRequests, 0);
        EXPECT_EQ(d->LinkState, lsFailure);
        // Cutting the row at ColStatus leaves six cells, the link state and the five counters.
        EXPECT_EQ(Row(*m, m->RowOfDevice(d)).mid(Col::ColStatus),
                  (QStringList{"Failure", "0", "0", "0", "0", "0"}));
    }
    EXPECT_EQ(m->LabelLogFailNum->text(), "0");
    // The failing total follows the link state, which the reset keeps, so both devices still count
    // here although the log failures have dropped to 0.
    EXPECT_EQ(m->LabelCommFailNum->text(), "2");
}

TEST_F(DeviceManager, SelectionEnablesPropertiesAndSelectWindow)
{
    auto* a = Device("COM4", 12, 1, "Alpha");
    auto* b = Device("COM4", 12, 2, "Beta");
    auto m = Open();
    m->ListViewMeters->clearSelection();
    EXPECT_FALSE(m->ButtonProperties->isEnabled());
    EXPECT_FALSE(m->ButtonSelect->isEnabled());
    // Called directly because clicking a disabled button does nothing in Qt; this reaches the
    // handler's own check for an empty selection.
    m->ButtonPropertiesClick();  // nothing selected: nothing happens

    m->ListViewMeters->setCurrentItem(m->ListViewMeters->topLevelItem(m->RowOfDevice(a)));
    EXPECT_TRUE(m->ButtonSelect->isEnabled());
    // Selecting a row does not raise its window; B, created last, stays in front until the button
    // is clicked.
    EXPECT_EQ(shell.ActiveMdiChild(), b);
    m->ButtonSelect->click();
    EXPECT_EQ(shell.ActiveMdiChild(), a);
    EXPECT_EQ(m->result(), QDialog::Accepted);
}

TEST_F(DeviceManager, PropertiesRewriteTheRowAfterOk)
{
    auto* a = Device("COM4", 12, 1, "Alpha");
    auto m = Open();
    // The device dialog runs modally; it is answered from the event loop it runs.
    QTimer::singleShot(0, [] {
        // A failed ASSERT leaves only this lambda, not the test around it.
        auto* dialog = qobject_cast<TFormDevice*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->EditDevAddr->setText("17");
        dialog->EditMemo->setText("Alpha 2");
        dialog->ButtonOk->click();
    });
    // The click returns only after the device dialog has closed, which is why the timer had to be
    // set up beforehand.
    m->ButtonProperties->click();
    EXPECT_EQ(a->DeviceAddress, 17);
    EXPECT_EQ(Row(*m, 0).mid(0, 5), (QStringList{"Dornix", "COM4", "17", "Alpha 2", "No"}));
}

// The counters of a polling run against the libmodbus slave: one meter answers, one is silent.
TEST_F(DeviceManager, CountersFollowAPollingRunAndResetZeroesThem)
{
    constexpr int com = 9;
    auto slave = ModbusSlave::startRtu();
    ASSERT_TRUE(slave);
    slave->setSilentAddresses({4});
    // The default resolver is static and therefore shared with other tests, so the old one is kept
    // and put back after the port is closed.
    const auto previousResolver = SerialLine::defaultResolver();
    // Only port 9 leads to the slave's device path; any other number resolves to an empty string.
    SerialLine::setDefaultResolver([path = slave->devicePath()](int n) { return n == com ? path : QString(); });
    TFormPModbus* line = connections.add(QStringLiteral("COM9"));
    line->ModbusRtu->setPortNum(com);
    line->ModbusRtu->setQueryInterval(20);
    line->ModbusRtu->setQueryTimeout(100);
    ASSERT_TRUE(line->ModbusRtu->Open());

    // The cast is unchecked: it relies on the registered series creating StubLogic windows, whose
    // poll list is needed below.
    auto* answering = static_cast<StubLogic*>(Device("COM9", 12, 1, "Answering"));
    auto* silent = static_cast<StubLogic*>(Device("COM9", 12, 4, "Silent"));
    // Both devices send the same request, so the address is the only difference between the one
    // that answers and the one that does not.
    answering->poll = {QStringLiteral("01,03,00,01,00,02")};
    silent->poll = {QStringLiteral("01,03,00,01,00,02")};
    auto m = Open();
    const int ra = m->RowOfDevice(answering);
    const int rs = m->RowOfDevice(silent);
    EXPECT_EQ(Row(*m, ra)[Col::ColSent], "0");

    ASSERT_TRUE(line->StartPolling());
    // The rows run with the requests taken; nobody refreshes them but the devices.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row(*m, rs)[Col::ColLost].toInt() >= 1; }, 10000));
    // The waits read the cells, not the counters, so they pass only if the refresh reached the
    // table. qWaitFor keeps the event loop running, and polling with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row(*m, ra)[Col::ColSent].toInt() >= 5; }, 10000));
    EXPECT_EQ(Row(*m, rs)[Col::ColStatus], "Failure");
    EXPECT_EQ(Colour(*m, rs, Col::ColStatus), QColor(Qt::red));
    EXPECT_EQ(Row(*m, ra)[Col::ColStatus], "Normal");
    EXPECT_EQ(m->LabelCommFailNum->text(), "1");
    EXPECT_EQ(m->LabelCommNormNum->text(), "1");

    ASSERT_TRUE(line->StopPolling());
    // A successful StopPolling is only the request to stop; Started drops later, and the port must
    // not be closed before that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line->Started; }, 5000));
    line->ModbusRtu->Close();
    SerialLine::setDefaultResolver(previousResolver);
    for (auto* device : {answering, silent}) {
        // Sent counts refresh at every take; the failures of the last query show at the next.
        const QStringList row = Row(*m, m->RowOfDevice(device));
        EXPECT_EQ(row[Col::ColSent], QString::number(device->SentCount));
        EXPECT_LE(row[Col::ColErrors].toInt(), device->ErrorCount);
        EXPECT_LE(row[Col::ColNoResponse].toInt(), device->NoResponseCount);
    }
    EXPECT_EQ(answering->ErrorCount, 0);
    // One request counted as lost goes with at least four unanswered tries.
    EXPECT_GE(silent->NoResponseCount, 4);
    // Equal counts mean that each error of this device was a missing answer, with no damaged
    // replies among them.
    EXPECT_EQ(silent->ErrorCount, silent->NoResponseCount);
    EXPECT_GE(silent->LostCount, 1);

    ScriptedPrompt prompt;
    prompt.answer(Answer::Yes, "Are you sure you want to reset all of the communication counter?");
    m->ButtonReset->click();
    for (auto* device : {answering, silent}) {
        EXPECT_EQ(Row(*m, m->RowOfDevice(device)).mid(Col::ColSent), (QStringList{"0", "0", "0", "0", "0"}));
        // The zeroes hold because polling ended before the reset; a running line would be counting
        // again by now.
        EXPECT_EQ(device->SentCount + device->ErrorCount + device->NoResponseCount + device->LostCount, 0);
    }
}

} // namespace
