/*
 * Builds a dialog row from a device window by copying its logging settings out, and gives the row
 * two callbacks that read the running log and write edited settings back. Both hold a guarded
 * pointer, so the row may outlive its window: progress then reads as a default LogProgress and a
 * store does nothing. A separate check walks the connections for one whose logging is not
 * feasible.
 */
#include "logging/DeviceLogBinding.h"

#include "foundation/ShellHooks.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"

#include <QPointer>

namespace {

// The settings a device window and a dialog row share, under the same names on both sides.
template <class From, class To>
void CopyLogSettings(const From& from, To& to)
{
    // Serves both directions. The items are left to the callers, since the device holds them under
    // another name, DeviceLogItems.
    to.MonEnabled = from.MonEnabled;
    to.MonIntervalMin = from.MonIntervalMin;
    to.MonUnitIsSec = from.MonUnitIsSec;
    to.LogFileDurationFlag = from.LogFileDurationFlag;
    to.MonDays = from.MonDays;
    to.LogFileFormat = from.LogFileFormat;
    to.LogColumnName = from.LogColumnName;
    to.LogFileName = from.LogFileName;
    to.LogFilePath = from.LogFilePath;
}

void StoreInto(TFormDeviceLogic* device, const DeviceLogSettings& s)
{
    CopyLogSettings(s, *device);
    device->DeviceLogItems = s.Items;
    // The submeter logs the same energy, demand and harmonic items per user.
    if (LogSeriesOf(device) == TLogSeries::Selvar680) {
        // Only these six flags are carried over; the other flags of UserLogItems keep their
        // values.
        for (bool TLogItems::*flag : {&TLogItems::RealTime, &TLogItems::Demand, &TLogItems::Energy,
                                      &TLogItems::EnergyTOU, &TLogItems::THD, &TLogItems::Harmonics})
            device->UserLogItems.*flag = s.Items.*flag;
    }
    // Comes after both item sets are assigned, so it finds the new ones.
    device->LogItemsStored();
    // The caption shows the logging mark; while a connection polls, the connection rebuilds it
    // after its next query.
    if (Shell().AnyConnectionPolling())
        device->CaptionRefreshPending = true;
    else
        device->setWindowTitle(device->FormatDeviceCaption(device->windowTitle()));
}

} // namespace

std::optional<MonitorParaRow> MonitorParaRowOf(QWidget* window)
{
    auto* device = qobject_cast<TFormDeviceLogic*>(window);
    if (!device)
        return std::nullopt;
    MonitorParaRow row;
    row.DeviceTypeName = device->DeviceTypeName;
    row.HasConnection = device->Connection != nullptr;
    row.ConnectionName = device->Connection ? device->Connection->ConnectionName : QString();
    row.DeviceAddress = device->DeviceAddress;
    row.Description = device->Description;
    row.Series = LogSeriesOf(device);
    row.ModelIndex = device->ModelIndex;
    CopyLogSettings(*device, row.Settings);
    row.Settings.Items = device->DeviceLogItems;
    // Worked out for the row alone: StoreInto does not write it back to the device.
    row.Settings.DefaultLogFileName = DefaultLogFileName(*device);
    row.SummaryMember = device->SummaryMember;
    const QPointer<TFormDeviceLogic> guarded(device);
    row.Progress = [guarded] {
        LogProgress progress;
        if (guarded)
            progress = {guarded->LogElapsedSeconds, guarded->LogRows, guarded->LogRowLimit()};
        return progress;
    };
    row.Store = [guarded](const DeviceLogSettings& s) {
        if (guarded)
            StoreInto(guarded, s);
    };
    return row;
}

QString FirstInfeasibleConnection()
{
    // Stops at the first in list order; later connections are not asked.
    for (auto* connection : ConnectionList) {
        if (!connection->LoggingFeasible())
            return connection->ConnectionName;
    }
    return {};
}
