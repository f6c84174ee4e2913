/*
 * Drives the data log settings dialog without showing it and checks what it displays and stores.
 * Rows come either from the helper that fills them by hand or from real and stub device windows
 * turned into rows by MonitorParaRowsOf. Each test then builds the dialog, changes its controls,
 * calls the exit, change or OK handlers, and compares the list columns, the per-row arrays and the
 * settings handed back. The shell, the program folder and the scripted prompt replace the outside
 * world, so their state has to be in place before the dialog is built or the handler runs. OK
 * writes through the Store function of a row or into the device window it came from.
 */
#include "logging/DeviceLogBinding.h"
#include "logging/frmMonitorPara.h"

#include "foundation/ShellHooks.h"
#include "foundation/glbMain.h"
#include "app/frmMain.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "series/dornix/frmDornixForm.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window as the dialog sees it.
class LoggingShell : public ShellHooks {
public:
    // Installs itself as the shell for its lifetime. The destructor sets null instead of putting
    // back an earlier shell, so two of these must not overlap.
    LoggingShell() { SetShell(this); }
    ~LoggingShell() override { SetShell(nullptr); }
    bool LoggingActive() const override { return loggingActive; }
    bool AnyConnectionPolling() const override { return polling; }
    QList<QWidget*> DeviceWindows() const override { return windows; }

    bool loggingActive = false;
    bool polling = false;
    QList<QWidget*> windows;
};

// Points ProgramFolder at a folder of the test's own.
class ProgramFolderScope {
public:
    // The old folder is saved before the global is overwritten. The trailing slash matters,
    // because the tests expect default paths of the form ProgramFolder + "MonData" with no
    // separator added in between.
    ProgramFolderScope() : m_saved(ProgramFolder) { ProgramFolder = dir.path() + u'/'; }
    // This body runs before the members are destroyed, so ProgramFolder already points back at the
    // old folder when QTemporaryDir removes its own.
    ~ProgramFolderScope() { ProgramFolder = m_saved; }
    QTemporaryDir dir;

private:
    QString m_saved;
};

TMonitorItems ItemsOf(const char* digits)
{
    // One character per item, in item order: "1010000000" turns on items 0 and 2. The loop does
    // not look for the end of the string, so the text needs at least MonitorItemCount characters;
    // anything other than '1' means off.
    TMonitorItems items{};
    for (int k = 0; k < MonitorItemCount; ++k)
        items[k] = digits[k] == '1';
    return items;
}

TLogItems LogItemsOf(const char* digits)
{
    // Starts from a default TLogItems and sets just the monitor items, so a flag outside them,
    // such as Harmonics32, has to be set separately by the test that expects it.
    TLogItems items;
    SetMonitorItems(items, ItemsOf(digits));
    return items;
}

MonitorParaRow Row(const QString& description, int address, const QString& connection = QStringLiteral("COM1"))
{
    // Gives a row that is ready to log: enabled, with items 0 and 2 on. An empty connection name
    // also clears HasConnection. Interval, period, format, stem and folder stay at the defaults of
    // the settings type; the tests rely on these showing as 15 min with no period.
    MonitorParaRow row;
    row.DeviceTypeName = QStringLiteral("Dornix");
    row.Description = description;
    row.DeviceAddress = address;
    row.HasConnection = !connection.isEmpty();
    row.ConnectionName = connection;
    row.Series = TLogSeries::Dornix;
    row.Settings.MonEnabled = true;
    row.Settings.Items = LogItemsOf("1010000000");
    return row;
}

QStringList RowTextsOf(const TFormMonitorPara& dialog, int row)
{
    // Texts are read from column 0 up to ColumnCount, so an expected list must name every column
    // in that order. The check box state is not part of the text; column 0 holds the item digits
    // of an enabled row.
    QStringList texts;
    const auto* item = dialog.ListViewMeters->topLevelItem(row);
    for (int c = 0; c < TFormMonitorPara::ColumnCount; ++c)
        texts << item->text(c);
    return texts;
}

// Members are built before each test body and destroyed after it, so a dialog local to the test
// always has a shell and a program folder of its own around it.
class MonitorPara : public ::testing::Test {
protected:
    LoggingShell shell;
    ProgramFolderScope program;
};

// A frame that adds nothing to its base. The factory lambdas return it so that a device window,
// even a real classic one, can exist without its usual frame.
class BlankFrame : public TFormDeviceUI {
public:
    using TFormDeviceUI::TFormDeviceUI;
};

// A device of no series the dialog knows.
class StubDevice : public TFormDeviceLogic {
public:
    // Passes a frame factory to the base and runs FormCreate at once, so a stub is usable as soon
    // as it is declared. The real classic forms below need that call from the test.
    StubDevice() : TFormDeviceLogic(nullptr, 0, [](TFormDeviceLogic* owner) { return new BlankFrame(owner); })
    {
        FormCreate();
    }
    // Returns a plain number that a test can change between two presses of OK, which sets how much
    // load the device puts on its connection.
    int LogRequestCount() override { return logRequests; }
    int logRequests = 0;
};

namespace stand_in {
// Carries the class name of the submeter series.
class TFormSelvar680Form : public StubDevice {
    Q_OBJECT
};
} // namespace stand_in

} // namespace

TEST_F(MonitorPara, TheSubmeterLogsTheChosenItemsPerUserToo)
{
    // This class adds nothing to StubDevice except its own meta-object, yet its row gets the
    // Selvar680 series, while a plain StubDevice in the next test gets Other. Renaming the class
    // would therefore change what this test exercises.
    stand_in::TFormSelvar680Form submeter;
    submeter.DeviceLogItems.Harmonics32 = true;
    submeter.UserLogItems.PulseInput = true;
    const QList<MonitorParaRow> rows = MonitorParaRowsOf({&submeter});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Series, TLogSeries::Selvar680);
    TFormMonitorPara dialog(rows);
    dialog.ListViewMeters->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // PulseInput is checked before DI because the DI box depends on it. Together the four boxes
    // give digits 0, 3, 4 and 5, hence "1001110000" for the device; of these, just 0 and 3 also go
    // to the per-user items.
    for (QCheckBox* box : {dialog.CheckBase, dialog.CheckCurrentTou, dialog.CheckPulseInput, dialog.CheckDI})
        box->setChecked(true);
    dialog.ButtonOkClick();

    TLogItems device = LogItemsOf("1001110000");
    device.Harmonics32 = true;  // the series' own flag stays
    EXPECT_EQ(submeter.DeviceLogItems, device);
    TLogItems perUser = LogItemsOf("1001000000");
    perUser.PulseInput = true;  // not one of the per-user items: left as it was
    EXPECT_EQ(submeter.UserLogItems, perUser);
}

// --- rows of real device windows ----------------------------------------------------------------

TEST_F(MonitorPara, RowsOfAClassicAndAStubDeviceShowTheirSettings)
{
    TFormPModbus connection;
    connection.ConnectionName = QStringLiteral("COM3");
    auto classic = std::make_unique<TFormDornixForm>(nullptr, 1, [](TFormDeviceLogic* owner) { return new BlankFrame(owner); });
    classic->FormCreate();
    classic->DeviceTypeName = QStringLiteral("Dornix+");
    classic->DeviceAddress = 7;
    classic->Description = QStringLiteral("Feeder");
    classic->MonEnabled = true;
    // The number is kept in whichever unit MonUnitIsSec selects, so 10 with the flag set is shown
    // as "10 sec", not as minutes.
    classic->MonIntervalMin = 10;
    classic->MonUnitIsSec = true;
    classic->LogFileDurationFlag = true;
    // The stored value is a position in the period list, not a count of days: 5 stands for "4
    // Days", just as 46 stands for "45 Days" in a later test, and 1 is "1 Month".
    classic->MonDays = 5;
    classic->LogFileFormat = 1;
    classic->LogColumnName = 0;
    classic->LogFileName = QStringLiteral("Main feeder");
    classic->LogFilePath = program.dir.path();
    classic->DeviceLogItems = LogItemsOf("1000000110");
    connection.AddDevice(classic.get());

    StubDevice stub;
    stub.DeviceTypeName = QStringLiteral("Stub");
    stub.DeviceAddress = 12;
    stub.Description = QStringLiteral("Spare");
    stub.MonIntervalMin = 15;
    stub.MonDays = 0;
    stub.LogFileFormat = 2;
    stub.LogColumnName = 1;

    // Child order puts the front window first; the list shows the back window first.
    QWidget notADevice;
    // Three widgets go in and two rows come out: the plain QWidget is skipped and the order is
    // reversed, so the stub is row 0 and the classic window row 1.
    const QList<MonitorParaRow> rows = MonitorParaRowsOf({classic.get(), &notADevice, &stub});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Series, TLogSeries::Other);
    EXPECT_EQ(rows[1].Series, TLogSeries::Dornix);
    EXPECT_EQ(rows[1].ModelIndex, 1);

    TFormMonitorPara dialog(rows);
    EXPECT_EQ(dialog.windowTitle(), "Data Log Settings");
    // The stub is not enabled, so its items column is empty, and with no duration flag its period
    // is empty too. The stem is already filled from description, type, connection and address; the
    // missing connection leaves the gap between the two commas. The folder stays empty until the
    // edit is left or OK is pressed.
    EXPECT_EQ(RowTextsOf(dialog, 0), (QStringList{"", "Stub", "", "12", "Spare", "15 min", "", "Excel", "",
                                                  "Spare (Stub,,12)", "Name(Unit)"}));
    EXPECT_EQ(RowTextsOf(dialog, 1), (QStringList{"1000000110", "Dornix+", "COM3", "7", "Feeder", "10 sec", "4 Days",
                                                  "CSV", program.dir.path(), "Main feeder", "Name"}));
    // The front window's row is selected and fills the controls.
    EXPECT_EQ(dialog.SelectedRow(), 1);
    EXPECT_EQ(dialog.EditRecordInterval->text(), "10");
    EXPECT_EQ(dialog.ComboIUnit->currentText(), "sec");
    EXPECT_TRUE(dialog.RBLogFileDuration->isChecked());
    EXPECT_EQ(dialog.ComboDays->currentText(), "4 Days");
    EXPECT_EQ(dialog.EditFilename->text(), "Main feeder");
    // The unique_ptr owns the window, so the connection lets go of it while both objects still
    // exist.
    connection.RemoveAllDevices();
}

TEST_F(MonitorPara, OkStoresIntoTheWindowAndMarksItsCaption)
{
    auto classic = std::make_unique<TFormDornixForm>(nullptr, 0, [](TFormDeviceLogic* owner) { return new BlankFrame(owner); });
    classic->FormCreate();
    classic->DeviceTypeName = QStringLiteral("Dornix");
    classic->DeviceAddress = 3;
    classic->Description = QStringLiteral("Pump");
    classic->setWindowTitle(QStringLiteral("Pump (3)"));
    TFormMonitorPara dialog(MonitorParaRowsOf({classic.get()}));
    dialog.ListViewMeters->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dialog.EditRecordInterval->setText(QStringLiteral("30"));
    // THD goes first because the harmonic box depends on it. They are digits 7 and 8, which gives
    // the "0000000110" checked below.
    dialog.CheckTHD->setChecked(true);
    dialog.CheckHD_U_I->setChecked(true);
    dialog.ButtonOkClick();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(classic->MonEnabled);
    EXPECT_EQ(classic->MonIntervalMin, 30);
    EXPECT_EQ(classic->LogFileName, "Pump (Dornix,,3)");
    EXPECT_EQ(classic->LogFilePath, ProgramFolder + "MonData");
    EXPECT_EQ(classic->windowTitle(), "Pump (3) *");
    EXPECT_EQ(classic->DeviceLogItems, LogItemsOf("0000000110"));
    EXPECT_TRUE(classic->LogItems.THD) << "the classic form's own flags follow";
    EXPECT_TRUE(classic->LogItems.Harmonics);
    EXPECT_FALSE(classic->LogItems.RealTime);
    EXPECT_EQ(classic->DeviceLogItems, ToLogItems(classic->LogItems));
    EXPECT_EQ(classic->LogRequestCount(), 3) << "THD with the harmonic pair";

    // While a connection polls, the connection rebuilds the caption after its next query.
    shell.polling = true;
    // Logging is switched off again so that the second OK has a real change to store. With polling
    // reported, the window is flagged for a later caption refresh.
    classic->MonEnabled = false;
    TFormMonitorPara again(MonitorParaRowsOf({classic.get()}));
    again.ListViewMeters->topLevelItem(0)->setCheckState(0, Qt::Checked);
    again.ButtonOkClick();
    EXPECT_TRUE(classic->CaptionRefreshPending);
}

// --- the list ---------------------------------------------------------------------------------

TEST_F(MonitorPara, RowColoursFollowLoggingItemsAndConnection)
{
    // Four rows cover the colour rules. Logging on with no items is red, but not in the device
    // type column; logging off is grey; logging on without a connection is grey as well; a row
    // that can log is black.
    MonitorParaRow noItems = Row("A", 1);
    noItems.Settings.Items = {};
    MonitorParaRow off = Row("B", 2);
    off.Settings.MonEnabled = false;
    MonitorParaRow noConnection = Row("C", 3, QString());
    MonitorParaRow logging = Row("D", 4);
    TFormMonitorPara dialog({noItems, off, noConnection, logging});
    // Taken from the dialog's own palette, so the comparison holds under whatever style the tests
    // run with.
    const QColor grey = dialog.palette().color(QPalette::Disabled, QPalette::Text);
    auto colour = [&](int row, int column = TFormMonitorPara::ColDescription) {
        return dialog.ListViewMeters->topLevelItem(row)->foreground(column).color();
    };
    EXPECT_EQ(colour(0), QColor(Qt::red));
    EXPECT_EQ(colour(0, TFormMonitorPara::ColDeviceType), QColor(Qt::black));
    EXPECT_EQ(colour(1), grey);
    EXPECT_EQ(colour(2), grey);
    EXPECT_EQ(colour(3), QColor(Qt::black));

    // Unchecking the box empties the caption and greys the row.
    dialog.ListViewMeters->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dialog.ListViewMeters->topLevelItem(3)->text(0), "");
    EXPECT_EQ(colour(3), grey);
}

TEST_F(MonitorPara, WhileLoggingRunsTheDialogOnlyShowsAndOkStoresNothing)
{
    // Set before the dialog is built, which then comes up without check boxes and with its
    // controls disabled. A row marked as summary member is drawn in blue.
    shell.loggingActive = true;
    int stores = 0;
    MonitorParaRow member = Row("A", 1);
    member.SummaryMember = true;
    member.Store = [&](const DeviceLogSettings&) { ++stores; };
    MonitorParaRow other = Row("B", 2);
    other.Store = member.Store;
    TFormMonitorPara dialog({member, other});

    const auto* item = dialog.ListViewMeters->topLevelItem(0);
    EXPECT_FALSE(item->data(0, Qt::CheckStateRole).isValid()) << "no check boxes";
    EXPECT_EQ(item->text(0), "1010000000");
    EXPECT_EQ(item->foreground(1).color(), QColor(Qt::blue));
    EXPECT_EQ(dialog.ListViewMeters->topLevelItem(1)->foreground(1).color(), QColor(Qt::black));
    for (QWidget* control : std::initializer_list<QWidget*>{
             dialog.CheckBase, dialog.CheckRTEnergy, dialog.EditRecordInterval, dialog.ComboIUnit, dialog.ComboDays,
             dialog.EditFilename, dialog.EditFilePath, dialog.RBLogFileFull, dialog.ButtonDefault, dialog.ButtonBrower,
             dialog.ComboPulse})
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    EXPECT_TRUE(dialog.LabelRemainTime->isEnabled());

    // setText works on a disabled edit, so this plants a change the user could not type. OK must
    // still accept and close without calling Store on either row.
    dialog.EditRecordInterval->setText(QStringLiteral("3"));
    dialog.ButtonOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stores, 0);
}

// --- item boxes ---------------------------------------------------------------------------------

TEST_F(MonitorPara, SelectingARowKeepsOnlyTheItemsItsSeriesOffers)
{
    // Each row starts with all ten items on, so the kept digits are exactly what that series and
    // model offer. For example DornixN model 2 keeps digit 3, which models 0 and 1 lose, and
    // Falko350 model 1 keeps just digits 0 and 2. The single row is selected when the dialog is
    // built, and that selection does the trimming.
    struct Case {
        TLogSeries series;
        int model;
        const char* kept;
    } cases[] = {
        {TLogSeries::DornixZ, 1, "1110000110"},   {TLogSeries::DornixN, 0, "1110110111"},
        {TLogSeries::DornixN, 1, "1110110111"},   {TLogSeries::DornixN, 2, "1111110111"},
        {TLogSeries::DornixN, 3, "1010000000"},   {TLogSeries::DornixVI, 0, "1110111111"},
        {TLogSeries::DornixVI, 2, "1111111111"},  {TLogSeries::DornixVI, 3, "1110111111"},
        {TLogSeries::Selvar680, 0, "1111110000"}, {TLogSeries::Dornix, 0, "1110000110"},
        {TLogSeries::Falko350, 1, "1010000000"},  {TLogSeries::Other, 0, "1111111111"},
    };
    for (const Case& c : cases) {
        MonitorParaRow row = Row("A", 1);
        row.Series = c.series;
        row.ModelIndex = c.model;
        row.Settings.Items = LogItemsOf("1111111111");
        TFormMonitorPara dialog({row});
        const QString kept = QString::fromLatin1(c.kept);
        EXPECT_EQ(dialog.ListViewMeters->topLevelItem(0)->text(0), kept) << int(c.series) << " " << c.model;
        for (int k = 0; k < MonitorItemCount; ++k) {
            if (c.series != TLogSeries::Other) {
                EXPECT_EQ(dialog.ItemChecks[k]->isEnabled(), kept[k] == u'1')
                    << int(c.series) << " " << c.model << " " << k;
            }
        }
    }
}

TEST_F(MonitorPara, RowsNeverSelectedKeepTheirItems)
{
    // Trimming happens on selection, and the dialog opens with the last row selected, so row 0
    // keeps digits its series does not offer. Selecting it applies the Dornix set "1110000110" to
    // "1010011001", leaving "1010000000".
    MonitorParaRow withPhase = Row("A", 1);
    withPhase.Settings.Items = LogItemsOf("1010011001");
    MonitorParaRow front = Row("B", 2);
    TFormMonitorPara dialog({withPhase, front});
    EXPECT_EQ(dialog.ListViewMeters->topLevelItem(0)->text(0), "1010011001");
    dialog.SelectRow(0);
    EXPECT_EQ(dialog.ListViewMeters->topLevelItem(0)->text(0), "1010000000");
}

TEST_F(MonitorPara, DependentBoxesFollowTheBoxAboveThem)
{
    MonitorParaRow row = Row("A", 1);
    row.Series = TLogSeries::DornixVI;
    // Digits 0, 4, 5, 7 and 8 are on: base, pulse, DI, THD and its harmonics. Clearing pulse also
    // clears DI, and the name combo is usable while either pulse or analog input is on. Adding
    // analog (6) and clearing THD, which takes the harmonics with it, leaves digits 0 and 6,
    // "1000001000".
    row.Settings.Items = LogItemsOf("1000110110");
    TFormMonitorPara dialog({row});
    EXPECT_TRUE(dialog.CheckDI->isEnabled());
    EXPECT_TRUE(dialog.ComboPulse->isEnabled());

    dialog.CheckPulseInput->setChecked(false);
    EXPECT_FALSE(dialog.CheckDI->isChecked());
    EXPECT_FALSE(dialog.CheckDI->isEnabled());
    EXPECT_FALSE(dialog.ComboPulse->isEnabled());
    dialog.CheckAnalogInput->setChecked(true);
    EXPECT_TRUE(dialog.ComboPulse->isEnabled());

    dialog.CheckTHD->setChecked(false);
    EXPECT_FALSE(dialog.CheckHD_U_I->isChecked());
    EXPECT_FALSE(dialog.CheckHD_U_I->isEnabled());
    EXPECT_EQ(dialog.RowItems[0], ItemsOf("1000001000"));
    EXPECT_EQ(dialog.ListViewMeters->topLevelItem(0)->text(0), "1000001000");
}

// --- options ------------------------------------------------------------------------------------

TEST_F(MonitorPara, LeavingTheIntervalEditLimitsItsValue)
{
    // Leaving the edit trims blanks and holds the number between 1 and 1440. So 0 and -3 become 1,
    // 5000 becomes 1440, and text that is not a number ends at 15, the interval the row began
    // with.
    struct Case {
        const char* typed;
        const char* left;
    } cases[] = {{"0", "1"}, {"abc", "15"}, {"5000", "1440"}, {"-3", "1"}, {" 42 ", "42"}};
    for (const Case& c : cases) {
        TFormMonitorPara dialog({Row("A", 1)});
        dialog.EditRecordInterval->setText(QString::fromLatin1(c.typed));
        dialog.EditRecordIntervalExit();
        EXPECT_EQ(dialog.EditRecordInterval->text(), c.left) << c.typed;
        EXPECT_EQ(dialog.RowTexts[0][0], c.left) << c.typed;
        EXPECT_EQ(dialog.ListViewMeters->topLevelItem(0)->text(TFormMonitorPara::ColInterval),
                  QString::fromLatin1(c.left) + " min");
    }
}

TEST_F(MonitorPara, TypingAnIntervalOutOfRangeChangesNothing)
{
    TFormMonitorPara dialog({Row("A", 1)});
    // Typing and leaving are separate steps. A value over 1440 is ignored while it is being typed
    // and the row keeps 15; a valid one such as 20 reaches the row at once, without the exit
    // handler.
    dialog.EditRecordInterval->setText(QStringLiteral("2000"));
    EXPECT_EQ(dialog.RowTexts[0][0], "15");
    EXPECT_EQ(dialog.ListViewMeters->topLevelItem(0)->text(TFormMonitorPara::ColInterval), "15 min");
    dialog.EditRecordInterval->setText(QStringLiteral("20"));
    EXPECT_EQ(dialog.RowTexts[0][0], "20");
}

TEST_F(MonitorPara, PeriodFormatAndColumnNameReachTheRow)
{
    TFormMonitorPara dialog({Row("A", 1)});
    auto column = [&](int c) { return dialog.ListViewMeters->topLevelItem(0)->text(c); };
    dialog.RBLogFileDuration->setChecked(true);
    EXPECT_TRUE(dialog.RowDurationFlag[0]);
    EXPECT_EQ(column(TFormMonitorPara::ColDuration), "1 Month");
    // Index 46 is the last of the 47 entries. The row stores the index as text, "46", while the
    // column shows the entry's caption, "45 Days".
    dialog.ComboDays->setCurrentIndex(46);
    dialog.ComboDaysChange();
    EXPECT_EQ(column(TFormMonitorPara::ColDuration), "45 Days");
    EXPECT_EQ(dialog.RowTexts[0][1], "46");
    dialog.RBLogFileFull->setChecked(true);
    EXPECT_FALSE(dialog.RowDurationFlag[0]);
    EXPECT_EQ(column(TFormMonitorPara::ColDuration), "");

    dialog.FileFormatButtons->button(2)->setChecked(true);
    EXPECT_EQ(dialog.RowFileFormat[0], 2);
    EXPECT_EQ(column(TFormMonitorPara::ColFormat), "Excel");
    dialog.ComboPulse->setCurrentIndex(0);
    dialog.ComboPulseChange();
    EXPECT_EQ(column(TFormMonitorPara::ColColumnName), "Name");
    ASSERT_EQ(dialog.ComboDays->count(), 47);
    EXPECT_EQ(dialog.ComboDays->itemText(3), "2 Days");
}

TEST_F(MonitorPara, RemainingTimeWhileLoggingIsOff)
{
    // With logging off the estimate is the interval times 64800 samples, in minutes: 15 x 64800 =
    // 972000. An interval in seconds is divided by 60, so 10 x 64800 / 60 = 10800.
    struct Case {
        const char* interval;
        bool seconds;
        const char* remaining;
    } cases[] = {{"15", false, "972000 min"}, {"10", true, "10800 min"}, {"1440", false, "93312000 min"}};
    for (const Case& c : cases) {
        MonitorParaRow row = Row("A", 1);
        row.Settings.MonIntervalMin = QString::fromLatin1(c.interval).toInt();
        row.Settings.MonUnitIsSec = c.seconds;
        TFormMonitorPara dialog({row});
        EXPECT_EQ(dialog.LabelUsingTime->text(), "0 min");
        EXPECT_EQ(dialog.LabelRemainTime->text(), c.remaining) << c.interval;
        EXPECT_FALSE(dialog.LabelRemainTime->isEnabled());
    }
}

TEST_F(MonitorPara, RemainingTimeWhileLoggingRunsFollowsTheDevice)
{
    shell.loggingActive = true;
    // The first number is elapsed seconds: 3600 gives 60 min. Remaining time is the third number
    // less the second less 2, times the 15 minute interval: 64803 - 101 - 2 = 64700, so 970500
    // min.
    LogProgress progress{3600, 101, 64803};
    MonitorParaRow row = Row("A", 1);
    // The lambda captures progress by reference, so the values assigned later are seen on the next
    // refresh without rebuilding the row or the dialog.
    row.Progress = [&] { return progress; };
    TFormMonitorPara dialog({row});
    EXPECT_EQ(TFormMonitorPara::Current(), &dialog);
    EXPECT_EQ(dialog.LabelUsingTime->text(), "60 min");
    EXPECT_EQ(dialog.LabelRemainTime->text(), QString::number(15 * (64803 - 101 - 2)) + " min");
    // The monitoring tick refreshes the labels.
    progress = {7260, 106, 64803};
    TFormMonitorPara::Current()->UpdateRemainingTime();
    EXPECT_EQ(dialog.LabelUsingTime->text(), "121 min");
    EXPECT_EQ(dialog.LabelRemainTime->text(), QString::number(15 * (64803 - 106 - 2)) + " min");
}

// --- file name and folder ----------------------------------------------------------------------

TEST_F(MonitorPara, AnEmptyOrMissingFolderBecomesTheProgramsMonData)
{
    for (const QString& typed : {QString(), QStringLiteral("   "), program.dir.path() + "/nowhere"}) {
        TFormMonitorPara dialog({Row("A", 1)});
        dialog.EditFilePath->setText(typed);
        // One exit handler serves both edits, and its argument tells it which one was left. An
        // empty path, a blank one and one that does not exist are treated alike.
        dialog.EditFilenameExit(dialog.EditFilePath);
        EXPECT_EQ(dialog.EditFilePath->text(), ProgramFolder + "MonData") << typed.toStdString();
        EXPECT_EQ(dialog.RowTexts[0][3], ProgramFolder + "MonData");
    }
    // At OK too, without leaving the edit.
    MonitorParaRow row = Row("A", 1);
    row.Settings.LogFilePath = QStringLiteral("");
    TFormMonitorPara dialog({row});
    dialog.ButtonOkClick();
    EXPECT_EQ(dialog.Rows()[0].Settings.LogFilePath, ProgramFolder + "MonData");
    // An existing folder is kept, without its trailing separator.
    MonitorParaRow existing = Row("B", 2);
    existing.Settings.LogFilePath = program.dir.path() + "/";
    TFormMonitorPara kept({existing});
    kept.ButtonOkClick();
    EXPECT_EQ(kept.Rows()[0].Settings.LogFilePath, program.dir.path());
}

TEST_F(MonitorPara, AnEmptyFileNameTakesTheDefaultStem)
{
    TFormMonitorPara dialog({Row("Feeder", 4, QStringLiteral("Plant"))});
    // Colons cannot stand in a file name and the rest is blanks, so nothing usable is left and the
    // default stem is taken.
    dialog.EditFilename->setText(QStringLiteral("  ::  "));
    dialog.EditFilenameExit(dialog.EditFilename);
    EXPECT_EQ(dialog.EditFilename->text(), "Feeder (Dornix,Plant,4)");
    // Typed names lose the characters a file name cannot hold.
    dialog.EditFilename->setText(QStringLiteral("a*b?c"));
    EXPECT_EQ(dialog.RowTexts[0][2], "abc");
    dialog.ButtonOkClick();
    EXPECT_EQ(dialog.Rows()[0].Settings.LogFileName, "abc");
    // OK hands back the default stem along with the chosen one. That pair is what lets a later
    // dialog tell a name the user typed from one that was left alone.
    EXPECT_EQ(dialog.Rows()[0].Settings.DefaultLogFileName, "Feeder (Dornix,Plant,4)");
}

TEST_F(MonitorPara, AStemLeftAtItsDefaultFollowsTheDevice)
{
    // Row 0 has a stem equal to its stored default, so it is rebuilt from the present description.
    // Row 1 has a stem that differs from its default and is kept, whatever the device is now
    // called.
    MonitorParaRow row = Row("New name", 4);
    row.Settings.LogFileName = QStringLiteral("Old name (Dornix,COM1,4)");
    row.Settings.DefaultLogFileName = row.Settings.LogFileName;
    MonitorParaRow named = Row("B", 5);
    named.Settings.LogFileName = QStringLiteral("Own");
    named.Settings.DefaultLogFileName = QStringLiteral("B (Dornix,COM1,5)");
    TFormMonitorPara dialog({row, named});
    EXPECT_EQ(dialog.RowTexts[0][2], "New name (Dornix,COM1,4)");
    EXPECT_EQ(dialog.RowTexts[1][2], "Own");
}

TEST_F(MonitorPara, TypedCharactersAFileCannotHoldAreDropped)
{
    TFormMonitorPara dialog({Row("A", 1)});
    dialog.EditFilename->clear();
    // Real key events go through the edit's input filtering. The name edit drops separators,
    // colons and brackets as well as wildcards; the folder edit below keeps '/' and ':' but drops
    // '*', '?' and the backslash.
    QTest::keyClicks(dialog.EditFilename, QStringLiteral("a*b/c:d[e]f\\g|h"));
    EXPECT_EQ(dialog.EditFilename->text(), "abcdefgh");
    dialog.EditFilePath->clear();
    QTest::keyClicks(dialog.EditFilePath, QStringLiteral("/data:x/l*o?g\\s"));
    EXPECT_EQ(dialog.EditFilePath->text(), "/data:x/logs");
}

TEST_F(MonitorPara, LeavingAnEditOnAnotherRowsFileUndoesTheChange)
{
    ScriptedPrompt prompt;
    MonitorParaRow first = Row("A", 1);
    first.Settings.LogFileName = QStringLiteral("Shared");
    first.Settings.LogFilePath = program.dir.path();
    MonitorParaRow second = Row("B", 2);
    second.Settings.LogFileName = QStringLiteral("Own");
    second.Settings.LogFilePath = program.dir.path();
    TFormMonitorPara dialog({first, second});
    ASSERT_EQ(dialog.SelectedRow(), 1);

    // The answer is queued before the exit handler runs, since the collision message comes up
    // inside it. Afterwards both the edit and the row's stored text are back at "Own", so the
    // refused name does not linger for OK to pick up.
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("The file already exists!"));
    dialog.EditFilename->setText(QStringLiteral("Shared"));
    dialog.EditFilenameExit(dialog.EditFilename);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, "Prompt");
    EXPECT_EQ(dialog.EditFilename->text(), "Own");
    EXPECT_EQ(dialog.RowTexts[1][2], "Own");
}

TEST_F(MonitorPara, DefaultAndBrowseFillTheEdits)
{
    ScriptedPrompt prompt;
    TFormMonitorPara dialog({Row("Feeder", 9, QStringLiteral("Line 2"))});
    dialog.EditFilename->setText(QStringLiteral("x"));
    dialog.ButtonDefault->click();
    EXPECT_EQ(dialog.EditFilename->text(), "Feeder (Dornix,Line 2,9)");

    prompt.answerFolder(program.dir.path());
    dialog.ButtonBrower->click();
    EXPECT_EQ(dialog.EditFilePath->text(), program.dir.path());
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, "Choose the destination folder");

    // Cancelling the chooser empties the folder; leaving the edit then gives the default.
    prompt.answerFolder(std::nullopt);
    // A cancelled chooser is not the same as no change: the folder edit is emptied, and it takes
    // the exit handler to turn that into MonData.
    dialog.ButtonBrower->click();
    EXPECT_EQ(dialog.EditFilePath->text(), "");
    dialog.EditFilenameExit(dialog.EditFilePath);
    EXPECT_EQ(dialog.EditFilePath->text(), ProgramFolder + "MonData");

    // Without a connection "Default" changes nothing.
    TFormMonitorPara alone({Row("Spare", 3, QString())});
    alone.EditFilename->setText(QStringLiteral("kept"));
    alone.ButtonDefaultClick();
    EXPECT_EQ(alone.EditFilename->text(), "kept");
}

// --- OK -----------------------------------------------------------------------------------------

TEST_F(MonitorPara, OkRefusesTwoLoggingRowsWritingTheSameFiles)
{
    const QString folder = program.dir.path();
    // Rows collide when stem and folder match after both have been put in final form. That is why
    // a trailing slash makes no difference, an empty folder and a missing one both become MonData,
    // and an empty stem can clash with the default another row spells out. Stems are compared with
    // case, and a row that does not log cannot clash.
    struct Case {
        const char* what;
        QString firstName, firstFolder, secondName, secondFolder;
        bool secondLogs;
        bool refused;
    } cases[] = {
        {"same stem and folder", "Log", folder, "Log", folder, true, true},
        {"trailing separator", "Log", folder + "/", "Log", folder, true, true},
        {"both in MonData", "Log", "", "Log", folder + "/missing", true, true},
        {"empty stem takes the default", "", folder, "A (Dornix,COM1,1)", folder, true, true},
        {"other folder", "Log", folder, "Log", "", true, false},
        {"case counts", "Log", folder, "log", folder, true, false},
        {"second row does not log", "Log", folder, "Log", folder, false, false},
    };
    for (const Case& c : cases) {
        ScriptedPrompt prompt;
        int stores = 0;
        MonitorParaRow first = Row("A", 1);
        first.Settings.LogFileName = c.firstName;
        first.Settings.LogFilePath = c.firstFolder;
        first.Store = [&](const DeviceLogSettings&) { ++stores; };
        MonitorParaRow second = Row("B", 2);
        second.Settings.LogFileName = c.secondName;
        second.Settings.LogFilePath = c.secondFolder;
        second.Settings.MonEnabled = c.secondLogs;
        second.Store = first.Store;
        TFormMonitorPara dialog({first, second});
        if (c.refused)
            prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("The file already exists!"));
        dialog.ButtonOkClick();
        // A refusal comes before anything is stored, so neither row is written. When accepted,
        // both rows are stored, including one that does not log.
        EXPECT_EQ(stores, c.refused ? 0 : 2) << c.what;
        // Rejected is also a dialog's result before it has been closed, so here it means that OK
        // did not accept.
        EXPECT_EQ(dialog.result(), c.refused ? QDialog::Rejected : QDialog::Accepted) << c.what;
    }
}

TEST_F(MonitorPara, OkStoresEveryRowThenReportsAConnectionThatCannotServeIt)
{
    ScriptedPrompt prompt;
    QList<DeviceLogSettings> stored;
    MonitorParaRow row = Row("A", 1);
    // Digit 8, the harmonics, is on without digit 7, THD. Selecting the row drops it because the
    // box above is off, so "1000000000" is what gets stored.
    row.Settings.Items = LogItemsOf("1000000010");
    row.Settings.LogFilePath = program.dir.path();
    row.Store = [&](const DeviceLogSettings& s) { stored << s; };
    TFormMonitorPara dialog({row});
    dialog.ComboIUnit->setCurrentIndex(1);
    dialog.EditRecordInterval->setText(QStringLiteral("5"));
    dialog.RBLogFileDuration->setChecked(true);
    dialog.FileFormatButtons->button(1)->setChecked(true);
    // Replaces the check made after storing: a name means that connection cannot keep up, an empty
    // string means all is well. The rows are already stored when the message appears, and the
    // dialog stays open so that the user can correct them.
    dialog.InfeasibleConnection = [] { return QStringLiteral("COM2"); };

    prompt.answer(UserPrompt::Answer::Ok,
                  QStringLiteral("Too many monitoring devices and options in list. Please disable some devices in 'COM2', "
                                 "or change the Logging Data Interval to a greater value, or deselect some Logging Items."));
    dialog.ButtonOkClick();
    EXPECT_EQ(prompt.records().at(0).caption, "Error");
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog stays open";
    ASSERT_EQ(stored.size(), 1);
    const DeviceLogSettings& s = stored[0];
    EXPECT_TRUE(s.MonEnabled);
    EXPECT_EQ(s.Items, LogItemsOf("1000000000")) << "Harmonic Spectrum needs Harmonics (THD)";
    EXPECT_EQ(s.MonIntervalMin, 5);
    EXPECT_TRUE(s.MonUnitIsSec);
    EXPECT_TRUE(s.LogFileDurationFlag);
    EXPECT_EQ(s.MonDays, 1);
    EXPECT_EQ(s.LogFileFormat, 1);
    EXPECT_EQ(s.LogFileName, "A (Dornix,COM1,1)");
    EXPECT_EQ(s.LogFilePath, program.dir.path());

    dialog.InfeasibleConnection = [] { return QString(); };
    dialog.ButtonOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(MonitorPara, OkNamesTheFirstConnectionThatCannotServeItsLoggingDevices)
{
    ScriptedPrompt prompt;
    // ConnectionList is global, so it is saved here and put back at the end, before the three
    // local connections go out of scope and would leave dangling pointers in it.
    const QList<TFormPModbus*> savedList = ConnectionList;
    TFormPModbus first, second, third;
    first.ConnectionName = QStringLiteral("COM1");
    second.ConnectionName = QStringLiteral("Plant");
    third.ConnectionName = QStringLiteral("COM9");
    StubDevice light, heavy, heavier;
    light.Description = QStringLiteral("L");
    heavy.Description = QStringLiteral("H");
    heavier.Description = QStringLiteral("X");
    // One second leaves room for about four requests a second on a serial line.
    for (StubDevice* device : {&light, &heavy, &heavier}) {
        device->MonEnabled = true;
        device->MonIntervalMin = 1;
        device->MonUnitIsSec = true;
    }
    // At one sample a second, 20 and 40 requests both exceed what the line can carry, while 1
    // fits. Two connections therefore fail, and the message must name the earlier one in
    // ConnectionList, "Plant", not the more heavily loaded one.
    light.logRequests = 1;
    heavy.logRequests = 20;
    heavier.logRequests = 40;
    first.AddDevice(&light);
    second.AddDevice(&heavy);
    third.AddDevice(&heavier);
    ConnectionList = {&first, &second, &third};

    TFormMonitorPara dialog(MonitorParaRowsOf({&light, &heavy, &heavier}));
    prompt.answer(UserPrompt::Answer::Ok);
    dialog.ButtonOkClick();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records()[0].text.contains("'Plant'")) << prompt.records()[0].text.toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // The same dialog is used again: with both loads down to one request, OK now passes the check
    // and accepts.
    heavy.logRequests = 1;
    heavier.logRequests = 1;
    dialog.ButtonOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ConnectionList = savedList;
    for (TFormPModbus* connection : {&first, &second, &third})
        connection->RemoveAllDevices();
}

// --- the main window's command -------------------------------------------------------------------

TEST(MonitorParaCommand, DataLogSettingsListsTheMainWindowsDevicesBackWindowFirst)
{
    ProgramFolderScope program;
    ScriptedPrompt prompt;
    TFormTivora window(QStringList{});
    auto* back = new StubDevice;
    back->Description = QStringLiteral("Back");
    auto* front = new StubDevice;
    front->Description = QStringLiteral("Front");
    window.ShowDeviceWindow(back);
    window.ShowDeviceWindow(front);
    QStringList shown;
    // Takes the place of running the dialog modally, so the test never blocks. The cast relies on
    // the command opening this dialog type; the rows are read while it is alive, and Rejected
    // closes it without storing.
    window.ShowModal = [&](QDialog& dialog) {
        auto& para = static_cast<TFormMonitorPara&>(dialog);
        EXPECT_EQ(TFormMonitorPara::Current(), &para);
        for (const MonitorParaRow& row : para.Rows())
            shown << row.Description;
        return int(QDialog::Rejected);
    };
    window.SetMonitorParaExecute();
    EXPECT_EQ(shown, (QStringList{"Back", "Front"}));
    // The current-dialog pointer must be cleared once the command returns, or a later refresh of
    // the remaining time would reach a destroyed dialog.
    EXPECT_EQ(TFormMonitorPara::Current(), nullptr);
}

#include "MonitorParaTest.moc"
