#pragma once

#include "app/WidgetsFwd.h"

#include <QList>
#include <QString>

class ProgramSettings;
class TFormDeviceLogic;

// What the device windows and the connections ask of the main window, the Device Manager and
// the device factory. The main window installs its own implementation; until then (and in
// tests that do not replace it) the defaults below answer with the settings file's defaults
// and do nothing.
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
    // A device window is deactivated: minimize it when too many windows are open.
    virtual void EnforceWindowLimit(TFormDeviceLogic* /*device*/) {}

    // The Device Manager's row of a device, refreshed after every request taken (the open
    // Device Manager's UpdateDeviceRow).
    virtual void UpdateDeviceRow(TFormDeviceLogic* device);

    // The device factory rebuilds a device window's UI frame for another model of its series
    // (TFormDevice::AdoptReportedModel).
    virtual void AdoptReportedModel(TFormDeviceLogic* device, int modelIndex);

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

// The hooks in force; nullptr restores the defaults.
ShellHooks& Shell();
void SetShell(ShellHooks* hooks);
