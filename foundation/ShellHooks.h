#pragma once

#include "foundation/WidgetsFwd.h"

#include <QList>
#include <QString>

#include <functional>

class ProgramSettings;
class TFormDeviceLogic;

// The logging commands the shell's menus, tool bar and start-up chain run: the logging control
// gives them to the shell when it is made and takes them back (empty) when it goes.
struct LoggingCommands {
    std::function<void()> Start;
    std::function<void()> Stop;
    // Stops data logging without a question (the program is being ended from outside).
    std::function<void()> End;
    // A device's logging sample came in (its id and its LogRows when the sample ended).
    std::function<void(int deviceId, qint32 rows)> SampleDone;
};

// What the device windows, the connections and the logging ask of the shell: the main window,
// the Device Manager and the device factory. The shell installs its implementation at start
// (SetProgramShell) and the main window its own while it lives; until then (and in tests of the
// layers below the shell) the defaults below answer with the settings file's defaults and do
// nothing.
class ShellHooks {
public:
    virtual ~ShellHooks() = default;

    // Options of the section Comm.
    virtual bool MultiwindowRefresh() const { return true; }
    virtual bool NoWindowRefresh() const { return false; }
    virtual bool PasswordAlways() const { return true; }
    // Option of the section Monitoring: log only the totals of the harmonics (THD) category.
    virtual bool OnlyLogTHD() const { return false; }
    // Data logging runs (set by Start Data Logging, cleared by Stop Data Logging).
    virtual bool LoggingActive() const { return false; }
    virtual void SetLoggingActive(bool /*active*/) {}
    virtual void SetLoggingCommands(const LoggingCommands& /*commands*/) {}
    // The shell's commands look again at whether they are enabled.
    virtual void UpdateActions() {}
    // After a device's record: the logging failures the status bar counts, when that device's
    // changed.
    virtual void UpdateLogFailureStatus(const TFormDeviceLogic* /*device*/) {}
    // The main window's program options (the input-naming lists among them); none without a main window.
    virtual ProgramSettings* Program() { return nullptr; }

    // The main window's active MDI child (the device window the user works in).
    virtual QWidget* ActiveMdiChild() const { return nullptr; }
    // Status bar panels 1 (sent bytes) and 2 (received bytes).
    virtual QString StatusPanel(int /*index*/) const { return {}; }
    virtual void SetStatusPanel(int /*index*/, const QString& /*text*/) {}
    virtual bool AnyConnectionPolling() const { return false; }
    virtual void UpdateFailureStatus() {}
    // The program's one notice place (the main window's notice row in the status bar): what
    // went wrong or needs the user's eye while the program goes on (a serial port gone, a log
    // that cannot be written, a report of an unattended start). A notice stays until its
    // condition ends: showing a key again replaces its text, clearing a key removes it and
    // every key below it ("log/3" also removes "log/3/write").
    virtual void ShowNotice(const QString& /*key*/, const QString& /*text*/) {}
    virtual void ClearNotice(const QString& /*key*/) {}
    // Started with "/L": nobody is expected at the screen, so what a meter reports on its own
    // (not in answer to a click) goes to the notice place instead of a box.
    virtual bool Unattended() const { return false; }
    // The program was started with command-line parameters ("/L" among them): the commands it
    // runs by itself ask no question.
    virtual bool StartedWithParameters() const { return false; }
    // A step of the unattended start-up chain is running: what it reports itself goes to the
    // notice place instead of a box.
    virtual bool ReportsWithoutBoxes() const { return false; }
    // A report of a step of the start-up chain: a box, or a notice while ReportsWithoutBoxes.
    virtual void ReportError(const QString& key, const QString& text);
    // A device window is deactivated: minimize it when too many windows are open.
    virtual void EnforceWindowLimit(TFormDeviceLogic* /*device*/) {}

    // The Device Manager's row of a device, refreshed after every request taken (the open
    // Device Manager's UpdateDeviceRow).
    virtual void UpdateDeviceRow(TFormDeviceLogic* /*device*/) {}

    // The device factory rebuilds a device window's UI frame for another model of its series
    // (TFormDevice::AdoptReportedModel).
    virtual void AdoptReportedModel(TFormDeviceLogic* /*device*/, int /*modelIndex*/) {}

    // The device windows (MDI children) in child order, the front window first.
    virtual QList<QWidget*> DeviceWindows() const { return {}; }
    // A new device window: an MDI child of the main window, shown maximized.
    virtual void ShowDeviceWindow(QWidget* window);
    // Brings a device window to the front and activates it.
    virtual void BringDeviceWindowToFront(QWidget* /*window*/) {}
    // The folder "TMPL/" was missing when the main window was created.
    virtual bool TemplatesMissing() const { return false; }

    // A device's logging sample came in: the queued call a device makes when its logging queue
    // runs dry while a sample is pending. The device is named by its id (it may be gone by
    // the time the call arrives); rows is its LogRows when the sample ended.
    virtual void LogSampleDone(int /*deviceId*/, qint32 /*rows*/) {}
};

// The hooks in force; nullptr restores the program's (the shell's, once installed, else the
// defaults).
ShellHooks& Shell();
void SetShell(ShellHooks* hooks);
// The hooks the program falls back to; nullptr: the defaults.
void SetProgramShell(ShellHooks* hooks);
