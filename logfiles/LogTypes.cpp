/*
 * Holds what the logging categories share: their names and switches, the program-wide options, the
 * sheet row count and the treatment of missing values. The options and the start row count are
 * single objects for the whole program, so a change made through either setter path is seen by
 * later readers.
 */
#include "logfiles/LogTypes.h"
#include "logfiles/LogPass.h"

#include "foundation/ProgramSettings.h"
#include "foundation/glbMain.h"

#include <cmath>

QString LogCategoryName(TLogCategory category)
{
    // Indexed by the enum's value, so the order here must follow TLogCategory.
    static const std::array<QString, LogCategoryCount> names = {
        QStringLiteral("Real-Time"),  QStringLiteral("Demand"),      QStringLiteral("Energy"),
        QStringLiteral("Energy(TOU)"), QStringLiteral("PulseInput"), QStringLiteral("Counter"),
        QStringLiteral("AnalogInput"), QStringLiteral("THD"),        QStringLiteral("VHS"),
        QStringLiteral("IHS"),         QStringLiteral("VHS32"),      QStringLiteral("IHS32"),
        QStringLiteral("PhaseAngle"),
    };
    if (category < 0 || category >= LogCategoryCount)
        return {};
    return names[category];
}

bool LogCategoryEnabled(const TLogItems& items, TLogCategory category)
{
    switch (category) {
    case lcRealTime: return items.RealTime;
    case lcDemand: return items.Demand;
    case lcEnergy: return items.Energy;
    case lcEnergyTOU: return items.EnergyTOU;
    case lcPulseInput: return items.PulseInput;
    case lcCounter: return items.Counter;
    case lcAnalogInput: return items.AnalogInput;
    case lcTHD: return items.THD;
    case lcVHS:
    case lcIHS: return items.Harmonics;
    // Harmonics32 left set has no effect once Harmonics is off.
    case lcVHS32:
    case lcIHS32: return items.Harmonics && items.Harmonics32;
    case lcPhaseAngle: return items.PhaseAngle;
    }
    return false;
}

LoggingOptions& LogOptions()
{
    static LoggingOptions options;
    return options;
}

namespace {
int g_startExcelSheetMaxRow = 64800;
} // namespace

int LogExcelSheetMaxRow()
{
    // Stays as last set, whereas CurrentExcelSheetMaxRow reads the settings file at each call.
    return g_startExcelSheetMaxRow;
}

void SetLogExcelSheetMaxRow(int rows)
{
    g_startExcelSheetMaxRow = rows;
}

int CurrentExcelSheetMaxRow()
{
    constexpr int defaultRows = 64800;
    if (!SettingsFile)
        return defaultRows;
    return ClampExcelSheetMaxRow(
        SettingsFile->readInteger(QStringLiteral("Monitoring"), QStringLiteral("ExcelSheetMaxRow"), defaultRows));
}

void ClearLogValues(TLogValueArrays& values)
{
    // Only the contents change: a record line writes one field per element, so shortening a list
    // would shift its columns.
    for (QList<double>& category : values)
        category.fill(LogNoValue);
}

void ClearLogValues(std::array<QList<QList<double>>, LogCategoryCount>& userValues)
{
    for (QList<QList<double>>& category : userValues)
        for (QList<double>& row : category)
            row.fill(LogNoValue);
}

double LoggedValue(const QString& shown)
{
    try {
        const double value = ParseFloatLoose(shown);
        // Infinities and NaN both become LogNoValue, which is itself NaN: test for it with
        // std::isfinite, since == never matches.
        return std::isfinite(value) ? value : LogNoValue;
    } catch (const ConversionError&) {
        return LogNoValue;
    }
}
