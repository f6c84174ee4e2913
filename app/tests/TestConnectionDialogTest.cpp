/*
 * Tests the dialog that tries every untested connection, one row for each timer tick, and writes
 * the outcome into the row's Status. Two tests stop the dialog's timer and call its handler
 * themselves, which makes each step observable; the third lets the timer run through
 * TestUntestedConnections, the function Connect relies on. Serial ports are pseudo terminals
 * entered in a port table, and a port without an entry is one that cannot be opened. An empty
 * Status means not tested yet.
 */
#include "app/ManagedConnection.h"
#include "app/frmPortManager.h"
#include "app/frmTestConnect.h"

#include "app/tests/ConnectionFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

using Answer = UserPrompt::Answer;

namespace {

// Owns a port manager filled with the given rows and creates a connection for each, since the
// dialog opens the connections the manager holds.
struct Connections {
    explicit Connections(const QList<ConnectionRow>& rows)
    {
        manager.FormCreate(rows);
        for (int index = 0; index < manager.RowCount(); ++index)
            manager.CreateConnection(index);
    }
    void setStatus(int index, const QString& status)
    {
        // Row() is copied, changed and stored again, so the other columns keep their values.
        ConnectionRow row = manager.Row(index);
        row.Status = status;
        manager.SetRow(index, row);
    }
    QStringList statuses() const
    {
        QStringList result;
        for (int index = 0; index < manager.RowCount(); ++index)
            result << manager.Row(index).Status;
        return result;
    }
    TFormPortManager manager;
};

ConnectionRow SerialRow(const QString& name, int port)
{
    return {name, "Serial", "", QString::number(port), "19200", "200", "None 1"};
}

} // namespace

TEST(TestConnectionDialogTest, TestsEachUntestedRowInTurn)
{
    PseudoTerminal first;
    PseudoTerminal second;
    // Only ports 1 and 3 can be opened; 9 and 4, used by rows B and D, have no entry and must
    // fail.
    ScopedPortTable table({{1, first.path()}, {3, second.path()}});
    Connections c({SerialRow("A", 1), SerialRow("B", 9), SerialRow("C", 3), SerialRow("D", 4)});
    c.setStatus(2, "Available"); // tested earlier in this run

    TFormTestConnnetion dialog(&c.manager);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Testing Connection"));
    // The total counts all rows, and the row tested earlier counts as done from the start, so the
    // display begins at 1/4 rather than 0/3.
    EXPECT_EQ(dialog.TotalCount, 4);
    EXPECT_EQ(dialog.TestedCount, 1);
    dialog.show();
    dialog.TimerTest->stop(); // the test drives the ticks
    EXPECT_EQ(dialog.LabelTested->text(), QStringLiteral("1/4"));
    EXPECT_EQ(dialog.ProgressBar1->maximum(), 4);
    EXPECT_EQ(dialog.ProgressBar1->value(), 1);

    ScriptedPrompt prompt;
    // One message for each port that fails, in row order: B on COM9, then D on COM4.
    prompt.answer(Answer::Ok, QStringLiteral("Cannot open the serial port 'COM9'"))
        .answer(Answer::Ok, QStringLiteral("Cannot open the serial port 'COM4'"));
    dialog.TimerTestTimer();
    EXPECT_EQ(dialog.LabelProgress->text(), QStringLiteral("'A' is being testing..."));
    EXPECT_EQ(dialog.LabelTested->text(), QStringLiteral("2/4"));
    EXPECT_TRUE(dialog.TimerTest->isActive());
    // One tick tests one row: B and D are still blank.
    EXPECT_EQ(c.statuses(), (QStringList{"Available", "", "Available", ""}));
    dialog.TimerTestTimer();
    EXPECT_EQ(dialog.LabelTested->text(), QStringLiteral("3/4"));
    dialog.TimerTestTimer(); // C was tested before: skipped
    EXPECT_EQ(dialog.LabelTested->text(), QStringLiteral("3/4"));
    // Skipping C uses up a tick without raising the count, which included C from the start; the
    // dialog stays open because D remains.
    EXPECT_TRUE(dialog.isVisible());
    dialog.TimerTestTimer();
    EXPECT_EQ(c.statuses(), (QStringList{"Available", "Not Available", "Available", "Not Available"}));
    EXPECT_EQ(dialog.LabelTested->text(), QStringLiteral("4/4"));
    EXPECT_EQ(dialog.ProgressBar1->value(), 4);
    EXPECT_EQ(dialog.LabelProgress->text(), QStringLiteral("All the connnections have been tested."));
    EXPECT_FALSE(dialog.isVisible());
    // The result tells that the test ran to its end, not that every connection works: B and D
    // failed.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(TestConnectionDialogTest, ClosingWhileAConnectionOpensCancelsConnect)
{
    // A connection whose opening takes long enough for the person to close the dialog.
    struct SlowConnection final : ManagedConnection {
        // Runs in the middle of Open(), the moment at which a person could close the dialog.
        std::function<void()> whileOpening;
        QString name;
        QString Name() const override { return name; }
        void SetName(const QString& value) override { name = value; }
        bool IsNetwork() const override { return true; }
        bool PollingStarted() const override { return false; }
        void ApplySerial(const SerialLinkSettings&) override {}
        void ApplyNetwork(const NetworkLinkSettings&) override {}
        bool Open() override
        {
            if (whileOpening)
                whileOpening();
            return true;
        }
        void Close() override {}
        bool IsOpen() const override { return false; }
    };
    TFormPortManager manager;
    // The connections are made before the dialog exists, so they refer to this function, which is
    // filled in later. It has to be set before the first tick, as calling an empty std::function
    // throws.
    std::function<void()> closeDialog;
    manager.MakeConnection = [&closeDialog] {
        auto connection = std::make_unique<SlowConnection>();
        connection->whileOpening = [&closeDialog] { closeDialog(); };
        return connection;
    };
    manager.FormCreate({{"A", "Network", "", "10.0.0.1", "502", "200", ""},
                        {"B", "Network", "", "10.0.0.2", "502", "200", ""}});
    manager.CreateConnection(0);
    manager.CreateConnection(1);

    TFormTestConnnetion dialog(&manager);
    closeDialog = [&dialog] { dialog.close(); };
    dialog.show();
    dialog.TimerTest->stop();
    // Opening A closes the dialog from within this very tick. A's result is still recorded, but
    // the tick must neither turn the rejection into an acceptance nor keep the timer going.
    dialog.TimerTestTimer();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.TimerTest->isActive());
    dialog.TimerTestTimer(); // a tick already queued tests nothing more
    EXPECT_EQ(manager.Row(0).Status, QStringLiteral("Available"));
    EXPECT_EQ(manager.Row(1).Status, QString());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(TestConnectionDialogTest, ConnectGoesOnWhenEverythingWasTestedOrTheTestEnds)
{
    {
        // With no rows there is nothing to test, and Connect may go on at once.
        Connections none({});
        EXPECT_TRUE(TestUntestedConnections(none.manager));
    }
    PseudoTerminal pty;
    ScopedPortTable table({{1, pty.path()}});
    Connections c({SerialRow("A", 1), SerialRow("B", 2)});
    // B counts as tested, so its port 2, which is not in the table, is not tried and no message
    // has to be answered.
    c.setStatus(1, "Not Available");
    // The dialog runs by its own timer and closes itself; a stuck run fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        // TestUntestedConnections creates the dialog itself and hands out no pointer, so the guard
        // finds it as the active modal window. Rejecting it ends the wait.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    guard.start(20000);
    EXPECT_TRUE(TestUntestedConnections(c.manager));
    EXPECT_EQ(c.statuses(), (QStringList{"Available", "Not Available"}));

    // Every row tested: no dialog, Connect goes on.
    EXPECT_TRUE(TestUntestedConnections(c.manager));
}
