#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class IniFile;

// Device-settings files (".pmt", INI text): one meter's settings model. The program keeps one
// per device window in "PMT/" beside the program, named after the window's caption; the user
// exports and imports others through the Tools menu. Each series reads and writes its own
// sections; this is the part every series shares.

// The caption up to and including its first ")" followed by ".pmt": "Main feeder (COM4,1).pmt".
QString DeviceSettingsFileName(const QString& caption);
// ProgramFolder + "PMT/" + that name.
QString DeviceSettingsPath(const QString& programFolder, const QString& caption);

// Reading a file into a model: false with a message when the file cannot be read or holds no
// section named seriesSection (a file of another series), or, when requiredKey is given, none
// holding that key (an empty section, or one another export left with only its blanked
// password); the model is then left untouched. Otherwise readModel gets the file and the result
// is true. The series' readers take only the keys the section holds: a key it lacks keeps the
// model's value (app/SettingsFileValues.h).
bool ImportDeviceSettingsFile(const QString& fileName, const QString& seriesSection,
                              const std::function<void(const IniFile&)>& readModel, QString* error = nullptr,
                              const QString& requiredKey = {});
// Writing a model as a new file, its folder created when missing. Secret keys (section, key)
// are written empty whatever the series put there. False with a message when it cannot.
bool ExportDeviceSettingsFile(const QString& fileName, const std::function<void(IniFile&)>& writeModel,
                              const QList<QPair<QString, QString>>& secretKeys = {}, QString* error = nullptr);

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

private:
    TFormDeviceLogic& device_;
};

// Tools, Export Device Settings: asks, proposes the window's file name, writes with the page's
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
