#pragma once

#include <QList>
#include <QString>

#include <array>
#include <limits>

// The logging categories, in the order of every loop, file and sheet of the logs.
enum TLogCategory {
    lcRealTime,
    lcDemand,
    lcEnergy,
    lcEnergyTOU,
    lcPulseInput,
    lcCounter,
    lcAnalogInput,
    lcTHD,
    lcVHS,
    lcIHS,
    lcVHS32,
    lcIHS32,
    lcPhaseAngle,
};
inline constexpr int LogCategoryCount = 13;

// The category's part of log, template and sheet names ("Real-Time", "Energy(TOU)", ...).
QString LogCategoryName(TLogCategory category);

// Which categories are logged. Harmonics switches VHS and IHS together; Harmonics32 switches
// VHS32 and IHS32 and counts only while Harmonics is set (the series sets it per sample).
struct TLogItems {
    bool RealTime = false;
    bool Demand = false;
    bool Energy = false;
    bool EnergyTOU = false;
    bool PulseInput = false;
    bool Counter = false;
    bool AnalogInput = false;
    bool THD = false;
    bool Harmonics = false;
    bool Harmonics32 = false;
    bool PhaseAngle = false;

    bool operator==(const TLogItems&) const = default;
};

// Whether the items log the category.
bool LogCategoryEnabled(const TLogItems& items, TLogCategory category);

enum TLogFileFormat {
    lffText = 0,  // tab-separated text
    lffCsv = 1,   // comma-separated values
    lffExcel = 2, // workbook
};

// A pulse- or analog-input channel as the log headers and the series decoders see it; an
// empty name means the channel is not named.
struct TInputColumn {
    QString Name;
    QString Category;
    QString Ratio;
    QString Unit;
    QString Offset; // analog inputs only

    bool operator==(const TInputColumn&) const = default;
};

// Per category: the values of the current sample, or whether its data arrived.
using TLogValueArrays = std::array<QList<double>, LogCategoryCount>;
using TLogReceivedFlags = std::array<bool, LogCategoryCount>;

// "No value": a value no block of the sample has set, or one that could not be read. The logs
// write it as an empty field.
inline constexpr double LogNoValue = std::numeric_limits<double>::quiet_NaN();

// The start of every sample: each value of the arrays is "no value" (their lengths stay), so
// nothing of an earlier sample is ever written as current.
void ClearLogValues(TLogValueArrays& values);
void ClearLogValues(std::array<QList<QList<double>>, LogCategoryCount>& userValues);

// A shown text read back as the logged number: "no value" when it holds no number or one that
// is not finite.
double LoggedValue(const QString& shown);

// Program-wide logging switches of the settings file's section "Monitoring", as the main
// window read them at start-up.
struct LoggingOptions {
    int MonDataStartRow = 2;      // first data row of a log (at least 2)
    bool InsertEmptyRow = true;   // a category whose data did not arrive still gets a line
    bool AppendEOFLine = true;    // every log ends in a line "EOF"
    // 65536 lowered to MonDataStartRow + ExcelSheetMaxRow + 1 (64803 with the defaults).
    int GlobalLogRowLimit = 64803;
};

// The options in force; the main window sets them when it has read the settings file.
LoggingOptions& LogOptions();

// "ExcelSheetMaxRow" of the settings file as it is now (64800 without a file or key).
int CurrentExcelSheetMaxRow();
