#pragma once

#include "logfiles/LogTypes.h"

#include <QString>

// The logging settings of one device window as the Data Log Settings dialog edits them: the
// device's fields of the same names, copied out and stored back whole.
struct DeviceLogSettings {
    bool MonEnabled = false;
    TLogItems Items;            // DeviceLogItems (Harmonics32 is the series' own and is kept)
    int MonIntervalMin = 15;    // 1..1440
    bool MonUnitIsSec = false;  // the interval counts seconds, else minutes
    bool LogFileDurationFlag = false;
    int MonDays = 1;            // 0 one week, 1 one month, 2..46 one to 45 days
    int LogFileFormat = lffText;
    int LogColumnName = 1;      // input columns headed 0 by name, 1 by name and unit
    QString LogFileName;        // file-name stem
    QString DefaultLogFileName; // the stem built from description, type, connection and address
    QString LogFilePath;        // folder, without a trailing separator

    bool operator==(const DeviceLogSettings&) const = default;
};
