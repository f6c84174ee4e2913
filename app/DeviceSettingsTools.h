#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The shell's commands on device-settings files (foundation/DeviceSettingsFile: the file
// format every series shares): the Tools menu's export and import, the automatic save at close
// and the read when a window is restored.

// What the Tools commands, the close and the restore use of a device window.
class DeviceSettingsHost {
public:
    virtual ~DeviceSettingsHost() = default;
    virtual QString DeviceCaption() const = 0;
    // True when loaded; else false with a message in error.
    virtual bool ImportSettings(const QString& fileName, QString* error) = 0;
    // collect: copy the settings page shown into the model first.
    virtual bool ExportSettings(const QString& fileName, bool collect, QString* error) = 0;
    virtual void SendAllSettings() = 0;
    virtual bool ConfirmDevicePassword() = 0;
    // The settings groups that hold values a meter reported before another may have answered
    // (an address edit, another connection or line, another identity): none by default.
    virtual QStringList GroupsReadFromFormerMeter() const { return {}; }
};

// A framework device window as a host: its caption is the window title. Its ImportSettings
// reports no reason, so a refused file gets the general message.
class TFormDeviceLogic;
class DeviceLogicSettingsHost : public DeviceSettingsHost {
public:
    explicit DeviceLogicSettingsHost(TFormDeviceLogic& device) : device_(device) {}
    QString DeviceCaption() const override;
    bool ImportSettings(const QString& fileName, QString* error) override;
    bool ExportSettings(const QString& fileName, bool collect, QString* error) override;
    void SendAllSettings() override;
    bool ConfirmDevicePassword() override;
    QStringList GroupsReadFromFormerMeter() const override;

private:
    TFormDeviceLogic& device_;
};

// Tools, Export Device Settings: asks (naming the groups that hold the values of the meter
// that answered before the last moment), proposes the window's file name, writes with the page's
// unsent edits. Nothing for no window.
void ToolsExportDevicePara(DeviceSettingsHost* device);
// Tools, Import Device Settings: true when a file was chosen and loaded ("Load the device
// settings successfully."); a file that cannot be loaded is reported and changes nothing.
bool ToolsImportDevicePara(DeviceSettingsHost* device);
// Tools, Import and Update Device: the write gate first, then Import, and only after a
// successful import the question and SendAllSettings.
void ToolsDeviceAllPara(DeviceSettingsHost* device);

// The automatic save at close: each window's model as last read or imported goes to its file
// in "PMT/". One message lists the files that could not be written: a box, or report's text when
// it is given (a close from outside or an unattended run, where nobody clicks a box away).
void SaveDeviceSettingsFiles(const QList<DeviceSettingsHost*>& windows, const QString& programFolder,
                             const std::function<void(const QString&)>& report = {});
// The automatic read when a window is restored: true when its file is missing (nothing to do)
// or loaded; false with the message when the file is there but cannot be loaded.
bool RestoreDeviceSettingsFile(DeviceSettingsHost& device, const QString& programFolder, QString* error = nullptr);
