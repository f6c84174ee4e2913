#pragma once

#include "app/ProgramShell.h"
#include "foundation/ProgramSettings.h"
#include "foundation/WidgetsFwd.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ConnectionDialogs;

class QAction;
class QActionGroup;
class QTimer;
class TFormCalcConst;
class TFormDeviceLogic;
class TFormPModbus;
class TerminationSignals;

// Set while the connection list is being changed and from the confirmed quit on: every
// connection query then answers false.
inline bool ConnectionListBusy = false;

// The shell's commands that other parts of the program carry out. Each one is wired to its
// dialog where that dialog exists; an empty hook does nothing (and a query answers false), so
// the window runs before every part is there and tests replace what they need.
struct MainWindowHooks {
    // The connection manager: its row count, its New and Edit (of a row) and the dialog itself.
    std::function<int()> ConnectionRowCount;
    std::function<void()> NewConnection;
    std::function<void(int row)> EditConnection;
    std::function<void()> ShowConnectionManager;
    // Connection Settings: edits the manager row of that connection name (the selected row
    // for an empty name).
    std::function<void(const QString& connectionName)> EditConnectionSettings;
    // Creates the connection objects of the settings' connections, in row order.
    std::function<void(const QList<ConnectionSettings>& rows)> CreateConnections;
    // The connections' rows as they are now, for the settings file.
    std::function<QList<ConnectionSettings>()> ConnectionRows;
    // Connect's test step; true when Connect may go on. A connection whose test fails is said
    // through the function given (its text is the failed test's message).
    std::function<bool(const std::function<void(const QString& failure)>& reportFailure)> TestConnections;
    // Tests the connection of that name (the manager's test of its row) without a box; true when
    // it opened. TestFailureText: the message a failed test of it gives.
    std::function<bool(const QString& name)> TestConnection;
    std::function<QString(const QString& name)> TestFailureText;

    // Add Device and Device Properties (the device dialog), the Device Manager, device search.
    std::function<void()> AddDevice;
    std::function<void(TFormDeviceLogic* device)> DeviceProperties;
    std::function<void()> DeviceManager;
    std::function<void()> SearchDevice;
    // Re-creates a device window from its settings-file section.
    std::function<DeviceRestoreResult(const DeviceSettings& device)> RestoreDevice;

    // Data logging.
    std::function<void()> StartDataLogging;
    std::function<void()> StopDataLogging;
    // Stops data logging without a question (the program is being ended from outside).
    std::function<void()> EndDataLogging;
    std::function<void()> DataLogSettings;
    // A device's logging sample came in (its id and its LogRows when the sample ended).
    std::function<void(int deviceId, qint32 rows)> LogSampleDone;
};

// The program's main window: menus, tool bar and status bar over one action table, the device
// windows as MDI children, the settings file at start and at every close attempt, the first-run
// chain, Connect and Disconnect, the failure summary, the window limit and the text size.
class TFormTivora : public QMainWindow, public ProgramShell {
    Q_OBJECT
public:
    // args: the command-line parameters after the program name.
    explicit TFormTivora(const QStringList& args = {}, QWidget* parent = nullptr);
    ~TFormTivora() override;

    // One action of the table.
    struct ActionRow {
        const char* Name;
        const char* Caption;
        const char* Hint;        // status-bar hint; empty: the caption without "&"
        const char* Shortcut;
        int Icon;                // QStyle::StandardPixmap, or -1
        bool (TFormTivora::*Enabled)() const; // nullptr: always
        void (TFormTivora::*Execute)();
        int TextSizeStep;        // 1..6 for the text-size radio group, else 0
    };
    static const QList<ActionRow>& ActionTable();
    static constexpr int TextSizePoints[6] = {8, 10, 12, 16, 20, 24};
    static constexpr int MaxDeviceWindows = 128;

    // The action of a name in the table ("OperateStartComm"), or nullptr.
    QAction* Action(const QString& name) const;
    // Evaluates every enabling rule; the window runs it when idle.
    void UpdateActions() override;

    // Connection queries, each false while ConnectionListBusy is set.
    bool AnyConnectionPolling() const override;
    bool HasConnections() const;
    bool AnyConnectionWithDevices() const;
    bool AnyConnectionActive() const;
    bool AnyLoggingConnection() const;

    // The device windows in child order, the front window first.
    QList<TFormDeviceLogic*> DeviceWindowList() const;
    int DeviceWindowCount() const;
    TFormDeviceLogic* ActiveDevice() const;
    // Adds a device window as an MDI child, shown maximized, and activates it.
    QMdiSubWindow* AddDeviceWindow(TFormDeviceLogic* device);
    QMdiSubWindow* SubWindowOf(const QWidget* device) const;

    // Stages of the window's life.
    void FormCreate();
    void FormShow();
    // True when the window may close.
    bool FormCloseQuery();
    // A close asked from outside (SIGTERM, SIGHUP: a logout, a service stop): logging is
    // stopped cleanly, the settings are written and the window closes, without questions.
    void CloseWithoutQuestions();
    // SIGTERM and SIGHUP from now on close the program as CloseWithoutQuestions does and end
    // every event loop, a box's included; Terminated() tells the program body not to run its
    // loop when that happened before it began.
    void InstallTerminationSignals();
    void Terminate();
    bool Terminated() const { return m_terminated; }

    // Started with "/L": nobody may be at the screen.
    bool StartedUnattended() const { return CommandLine.value(0).toUpper() == QLatin1String("/L"); }
    // True for what a step of the unattended start-up chain says itself (restoring the windows,
    // Connect, Start Data Logging, a retry): it goes to the notice row and the error output
    // instead of a box, and the chain goes on. A box that something else raises while the step
    // waits (for a network connect, a dialog) is a box.
    bool ReportsWithoutBoxes() const override;
    // A report of a step of the start-up chain: a box, or a notice while ReportsWithoutBoxes.
    void ReportError(const QString& key, const QString& text) override;
    void TimerShowDialogTimer();
    // Under "/L", every ReopenIntervalMs: Connect's test and start of each connection that did
    // not start (a network, gateway or adapter that comes up after the computer), and the data
    // logging the start-up chain could not begin for want of one.
    void RetryConnectTimer();
    void StatusBarResize();

    // Commands.
    void OperateStartCommExecute();
    void OperateStopCommExecute();
    void OperateStartMonitorExecute();
    void OperateStopMonitorExecute();
    void OperateAddDeviceExecute();
    void OperateDeleteDeviceExecute();
    // Delete Current Device for the given window (also the window's close box): refused while
    // any connection polls, asked first; true when the window was released.
    bool DeleteDeviceWindow(TFormDeviceLogic* device);
    void OperateExitExecute();
    void SetPortManagerExecute();
    void SetMonitorParaExecute();
    void SetOptionsExecute();
    void SetDeviceManagerExecute();
    void SetMeterParaExecute();
    void SetConnSettingsExecute();
    void ToolsExportDeviceParaExecute();
    void ToolsImportDeviceParaExecute();
    void ToolsDeviceAllParaExecute();
    void ToolsSearchDeviceExecute();
    void ToolsCalcPulseConstExecute();
    void WindowTileHorizontalExecute();
    void WindowTileVerticalExecute();
    void WindowCascadeExecute();
    void WindowMinimizeAllExecute();
    void WindowExplorerBarExecute();
    void HelpContentsExecute();
    void HelpAboutExecute();
    // The text-size tool button: applies NextTextSizeIndex.
    void ToolTextSize1Click();
    void SetTextSizeIndex(int step);

    // Shell hooks for the device windows and the connections.
    bool MultiwindowRefresh() const override { return Settings.MultiwindowRefresh; }
    bool NoWindowRefresh() const override { return Settings.NoWindowRefresh; }
    bool PasswordAlways() const override { return Settings.PasswordAlways; }
    bool OnlyLogTHD() const override { return Settings.OnlyLogTHD; }
    bool LoggingActive() const override { return m_loggingActive; }
    ProgramSettings* Program() override { return &Settings; }
    QWidget* ActiveMdiChild() const override;
    QString StatusPanel(int index) const override;
    void SetStatusPanel(int index, const QString& text) override;
    void UpdateFailureStatus() override;
    // After a device's record: recounts only when the device's logging failure is not the one
    // the status bar last counted, so a record costs no walk over every window.
    void UpdateLogFailureStatus(const TFormDeviceLogic* device) override;
    void ShowNotice(const QString& key, const QString& text) override;
    void ClearNotice(const QString& key) override;
    bool Unattended() const override { return StartedUnattended(); }
    bool StartedWithParameters() const override { return !CommandLine.isEmpty(); }
    // The notices in force, the oldest first, and the one the notice row shows (the newest).
    QStringList Notices() const;
    QString NoticeText() const;
    void LogSampleDone(int deviceId, qint32 rows) override
    {
        if (Hooks.LogSampleDone)
            Hooks.LogSampleDone(deviceId, rows);
    }
    void EnforceWindowLimit(TFormDeviceLogic* device) override;
    // The check for every device window (after the limit was changed).
    void EnforceWindowLimitOnAll();
    void RefreshPages();

    // Data logging runs (set and cleared by the logging commands).
    void SetLoggingActive(bool active) override { m_loggingActive = active; }
    void SetLoggingCommands(const LoggingCommands& commands) override
    {
        Hooks.StartDataLogging = commands.Start;
        Hooks.StopDataLogging = commands.Stop;
        Hooks.EndDataLogging = commands.End;
        Hooks.LogSampleDone = commands.SampleDone;
    }

    // The folder "TMPL/" was missing when the window was created (not tested again).
    bool TemplatesMissing() const override { return m_templatesMissing; }
    // What the device dialog and the Device Manager use of the MDI area.
    QList<QWidget*> DeviceWindows() const override;
    void ShowDeviceWindow(QWidget* window) override;
    void BringDeviceWindowToFront(QWidget* window) override;

    ProgramSettings Settings;
    MainWindowHooks Hooks;
    QStringList CommandLine;
    bool HelpFileMissing = false;
    // Shows a dialog modally and returns its result; tests answer in place of a person.
    std::function<int(QDialog&)> ShowModal;
    int TextSizeIndex = 1;
    int NextTextSizeIndex = 2;
    // Written by UpdateFailureStatus; the Device Manager reads them.
    int LinkOkCount = 0;
    int LinkFailureCount = 0;
    int LoggingDeviceCount = 0;
    int LogFailureCount = 0;
    // The devices LogFailureCount counted.
    QSet<const TFormDeviceLogic*> LogFailuresCounted;

    // Components.
    QMdiArea* MdiArea = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolButton* ToolTextSize1 = nullptr;
    QMenu* MenuTextSize = nullptr;
    QMenu* MenuWindow = nullptr;
    QList<QLabel*> StatusPanels;
    QLabel* LabelError = nullptr;
    // The notice row above the panels, shown while a notice is in force, in up to MaxNoticeLines
    // lines.
    QLabel* LabelNotice = nullptr;
    static constexpr int MaxNoticeLines = 4;
    QTimer* TimerShowDialog = nullptr;
    QTimer* TimerRetryConnect = nullptr;
    QTimer* TimerUpdateActions = nullptr;
    TFormCalcConst* CalcConst = nullptr;
    // Separator between Disconnect and Start Data Logging on the tool bar.
    QAction* ToolSeparatorLogging = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enabling rules of the action table.
    bool CanConnect() const;
    bool CanDisconnect() const;
    bool CanStartLogging() const;
    bool CanStopLogging() const;
    bool CanAddDevice() const;
    bool CanDeleteDevice() const;
    bool HasDeviceWindows() const;
    bool HasSubWindows() const;
    bool HelpAvailable() const;

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void FillWindowMenu();
    void SubWindowActivated(QMdiSubWindow* window);
    // The explorer trees of the window's frame follow the Explorer Bar check.
    void ApplyExplorerBar(TFormDeviceLogic* device);
    // Minimizes the windows and keeps the window in use active.
    void MinimizeSubWindows(const QList<QMdiSubWindow*>& windows);
    // Frees the UI frame of every minimized device window.
    void FreeMinimizedFrames();
    QList<DeviceSettings> DeviceWindowSettings() const;
    // Writes the settings file and the saved windows' device-settings files (every close).
    void SaveAtClose();
    bool AnyConnection(const std::function<bool(const TFormPModbus&)>& test) const;
    // Connect's report of the connections with devices that do not poll (none: the report ends).
    void ReportConnectionsNotStarted(const QStringList& names);

    // The notices in force by key, in the order they were first shown.
    QList<std::pair<QString, QString>> m_notices;
    // The newest notice (with the count of the others) in the lines it takes in a row of width.
    QStringList NoticeLines(int width) const;
    void ShowNewestNotice(const QStringList& lines);

    QHash<QString, QAction*> m_actions;
    QActionGroup* m_textSizeGroup = nullptr;
    QPointer<QMdiSubWindow> m_activeSubWindow;
    bool m_loggingActive = false;
    bool m_closingWithoutQuestions = false;
    bool m_terminated = false;
    // The step of the unattended start-up in force (none outside one); see ReportsWithoutBoxes.
    class UnattendedStep;
    UnattendedStep* m_unattendedStep = nullptr;
    // Under "/L": the connections Connect could not start, tried again by TimerRetryConnect, and
    // whether the start-up chain's logging step came while none of its connections polled.
    QList<QPointer<TFormPModbus>> m_connectRetries;
    // Counts Connect and Disconnect: a retry whose test let one run ends its round.
    quint64 m_connectSession = 0;
    bool m_loggingAwaitsConnect = false;
    std::unique_ptr<TerminationSignals> m_termination;
    bool m_templatesMissing = false;
    // The settings-file section each restored window came from: what the window does not
    // hold itself is written back from it.
    QHash<const QWidget*, DeviceSettings> m_restoredSections;
    // Connections this window made itself (none once the connection manager makes them).
    QList<TFormPModbus*> m_ownedConnections;
    std::unique_ptr<ConnectionDialogs> m_connectionDialogs;
    bool m_shown = false;
    bool m_minimizing = false;
    // The window being restored lies beyond the window limit: it is made minimized, without a frame.
    bool m_restoreMinimized = false;
};

// The text of the failure label while something polls.
QString FailureStatusText(int linkFailures, int logFailures);
