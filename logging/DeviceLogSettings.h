#pragma once

#include <QString>

#include <array>

// The ten logging items a user chooses for a device, in the order of the Data Log Settings
// dialog and of a row's caption digits. Harmonic Spectrum stands for the VHS and IHS logs.
enum TMonitorItem {
    miRealTime,
    miDemand,
    miEnergy,
    miEnergyTOU,
    miPulseInput,
    miCounter,
    miAnalogInput,
    miTHD,
    miHarmonics,
    miPhaseAngle,
};
inline constexpr int MonitorItemCount = 10;
using TMonitorItems = std::array<bool, MonitorItemCount>;

// The logging settings of one device window as the user sets them up.
struct DeviceLogSettings {
    bool MonEnabled = false;
    TMonitorItems Items{};
    int MonIntervalMin = 15;    // 1..1440
    bool MonUnitIsSec = false;  // the interval counts seconds, else minutes
    bool LogFileDurationFlag = false;
    int MonDays = 1;            // 0 one week, 1 one month, 2..46 one to 45 days
    int LogFileFormat = 0;      // 0 text, 1 CSV, 2 workbook
    int LogColumnName = 1;      // input columns headed 0 by name, 1 by name and unit
    QString LogFileName;        // file-name stem
    QString DefaultLogFileName; // the stem built from description, type, connection and address
    QString LogFilePath;        // folder, without a trailing separator

    bool operator==(const DeviceLogSettings&) const = default;
};
