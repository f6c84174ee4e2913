#pragma once

#include "foundation/PortTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class IniFile;

// ExcelSheetMaxRow in its range: at least 1, and small enough that the row limit it gives (at a
// one-second interval the limit at start plus ExcelSheetMaxRow) stays within a sheet's rows.
inline constexpr int MaxExcelSheetMaxRow = 1048576 - 65536;
int ClampExcelSheetMaxRow(int rows);

// One connection: a "Port_<i>" section of "Tivora.ini" (a row of the connection manager).
struct ConnectionSettings {
    QString Name;
    bool Network = false; // key "Type": 0 serial, any other value network
    QString Host = QStringLiteral("127.0.0.1");
    int Port = 502;
    int QueryInterval = 200;
    int PortNum = 4;
    int Baudrate = 19200;
    QString Parity = QStringLiteral("None 1");

    bool operator==(const ConnectionSettings&) const = default;
};

// One device window: a "Meter_<i>" section.
struct DeviceSettings {
    QString PortID; // the connection's name; empty when the window has no connection
    int DevTypeIndex = 0;
    QString DevTypeName;
    int DevAddr = 0; // kept as read; a device outside 1..247 is not polled until corrected
    QString DevMemo;
    bool MonEnabled = true;
    QString MonItems;
    int MonIntervalMin = 15;
    bool MonUnitIsSec = false;
    bool LogFileDurationFlag = false;
    int MonDays = 1;
    int LogFileFormat = 0;
    int LogColumnName = 1;
    QString LogFileName;
    QString LogFilePath;
    // Not stored: a log file name equal to it is written empty.
    QString DefaultLogFileName;

    bool operator==(const DeviceSettings&) const = default;
};

// What restoring a device section gives.
struct DeviceRestoreResult {
    enum class Outcome {
        Restored,
        // No window came back (no connection of its name, a device type this build does not
        // have, an address no meter takes, a window that could not be built): reported, and the
        // section is kept in the file.
        Failed,
    };
    Outcome outcome = Outcome::Restored;
    QString error;
};

// A section as it stood in the file, key by key: written back unchanged.
using IniSectionKeys = QList<std::pair<QString, QString>>;

// A device section the restore did not bring back: its settings, and the section as read.
struct UnrestoredDevice {
    DeviceSettings device;
    IniSectionKeys section;
};

// Re-creates a device window from its section (the device factory).
class DeviceWindowRestorer {
public:
    virtual ~DeviceWindowRestorer() = default;
    virtual DeviceRestoreResult RestoreDevice(const DeviceSettings& device) = 0;
};

// Every setting of "Tivora.ini": the switches of sections "Comm" and "Monitoring", the
// connections, the device windows, the input-naming lists and the serial port table. Read and
// written through one table of keys per section, so defaults, clamps and write order are told
// once.
class ProgramSettings {
public:
    static constexpr int MaxConnections = 128;
    static constexpr int MaxDevices = 128;
    static constexpr int LogRowLimitAtStart = 65536;

    // Section "Comm"
    bool DeviceAllSaved = false;
    bool NoWindowRefresh = false;
    bool MultiwindowRefresh = true;
    int MaxMDIChildCount = 12;
    bool OnlyIdlePort = false;
    bool PasswordAlways = true;
    // Section "Monitoring"
    int MonDataStartRow = 2;
    bool MonSumEnabled = false;
    bool InsertEmptyRow = true;
    bool AppendEOFLine = true;
    bool OnlyLogTHD = false;
    int ExcelSheetMaxRow = 64800;
    // What reading had to bring into range (ExcelSheetMaxRow), for the user; empty when nothing.
    QString ClampReport;
    bool AutoTime = true;
    // Sections "PulseInput" and "AnalogInput"
    QStringList PulseCategoryList;
    QStringList PulseUnitList;
    QStringList AnalogCategoryList;
    QStringList AnalogUnitList;
    // "Port_<i>" below "ComCount", in index order (missing sections skipped)
    QList<ConnectionSettings> Connections;
    // "Meter_<i>" below "MonCount", in index order (missing sections skipped), and each one's
    // section as it stood in the file
    QList<DeviceSettings> Devices;
    QList<IniSectionKeys> DeviceSections;
    // Devices whose restore failed: written back at close after the saved windows, as they stood
    // in the file, so a device that does not come back never loses its section.
    QList<UnrestoredDevice> UnrestoredDevices;
    // "Port_<i>" sections at or above "ComCount" (no connection is made of them), by name, and
    // those an unrestored device names: written back after the connections, beyond ComCount.
    QList<std::pair<QString, IniSectionKeys>> ConnectionSectionsBeyondCount;
    QList<IniSectionKeys> UnrestoredConnections;
    // Section "SerialPorts"
    PortTable Ports;

    static QStringList DefaultPulseCategories();
    static QStringList DefaultPulseUnits();
    static QStringList DefaultAnalogCategories();
    static QStringList DefaultAnalogUnits();

    // Reads every section; a missing file, section or key gives the defaults.
    void read(const IniFile& file);
    // Writes in the order of a close: Monitoring, the connections, Comm, the given device
    // windows (front first; only those with a connection and logging on, or every one with a
    // connection when DeviceAllSaved is on) followed by UnrestoredDevices, MonCount, the
    // input-naming lists and the port table. Numbered sections beyond the counts are removed,
    // but for the connection sections an unrestored device names, kept just beyond ComCount.
    void write(IniFile& file, const QList<DeviceSettings>& windows) const;
    // Which device windows a close writes (sections and device-settings files).
    bool isSaved(const DeviceSettings& window) const;

    // The log row limit after reading: 65536, lowered to ExcelSheetMaxRow + MonDataStartRow + 1.
    int logRowLimit() const;

    // Re-creates the device windows from the highest index down, so that index 0 ends in
    // front. A failed device is kept in UnrestoredDevices (with the connection section beyond
    // ComCount that carries its connection's name) and named in RestoreReport (one text for all,
    // for the caller to show); the others go on. Returns the number of windows restored.
    int restoreDevices(DeviceWindowRestorer& restorer);
    QString RestoreReport;
};

// "Tivora.ini" in the program folder.
QString SettingsFilePath(const QString& programFolder);

// Loads the settings file into SettingsFile and SettingsTextAtLoad (glbMain). A file that
// exists but cannot be read gives an empty object and is not overwritten in this run.
void LoadSettingsFile(const QString& programFolder);
// Writes SettingsFile when its text differs from the text at load (then the text written is
// the new reference). A write that fails is reported. True when the file is as the object says.
// report: what tells the user why the file was not written (a box when none is given).
bool SaveSettingsFileIfChanged(const std::function<void(const QString&)>& report = {});
