#include "logging/DeviceLogBinding.h"

#include "app/ShellHooks.h"
#include "app/frmPModbus.h"
#include "device/frmDeviceLogic.h"
#include "series/dornix/frmDornixForm.h"

#include <QPointer>

namespace {

// The settings a device window and a dialog row share, under the same names on both sides.
template <class From, class To>
void CopyLogSettings(const From& from, To& to)
{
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

// The item flags of the series that keep their own; the other items stay false.
void ReadItems(const TFormDeviceLogic* device, TMonitorItems& items)
{
    if (auto* classic = qobject_cast<const TFormDornixForm*>(device)) {
        items[miRealTime] = classic->LogItems.RealTime;
        items[miDemand] = classic->LogItems.Demand;
        items[miEnergy] = classic->LogItems.Energy;
        items[miTHD] = classic->LogItems.THD;
        items[miHarmonics] = classic->LogItems.Harmonics;
    }
}

void StoreItems(TFormDeviceLogic* device, const TMonitorItems& items)
{
    if (auto* classic = qobject_cast<TFormDornixForm*>(device)) {
        classic->LogItems.RealTime = items[miRealTime];
        classic->LogItems.Demand = items[miDemand];
        classic->LogItems.Energy = items[miEnergy];
        classic->LogItems.THD = items[miTHD];
        classic->LogItems.Harmonics = items[miHarmonics];
        // The engine opens the logs and the form queues its reads by these.
        classic->DeviceLogItems = ToLogItems(classic->LogItems);
    }
}

void StoreInto(TFormDeviceLogic* device, const DeviceLogSettings& s)
{
    CopyLogSettings(s, *device);
    StoreItems(device, s.Items);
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
    ReadItems(device, row.Settings.Items);
    const QPointer<TFormDeviceLogic> guarded(device);
    row.Progress = [guarded] {
        LogProgress progress;
        if (guarded)
            progress.Rows = guarded->LogRows;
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
    for (auto* connection : ConnectionList) {
        if (!connection->LoggingFeasible())
            return connection->ConnectionName;
    }
    return {};
}
