#include "device/SeriesRegistration.h"

#include "device/FrameRenewal.h"
#include "device/frmDeviceUI.h"

#include <QMdiSubWindow>
#include <QStringList>

#include <optional>

QString MonItemsText(const TFormDeviceLogic& device)
{
    const DeviceSeries* series = DeviceSeriesOf(device.DeviceTypeIndex);
    if (!series || (series->IsSeriesDevice && !series->IsSeriesDevice(&device)))
        return {};
    QStringList flags;
    for (bool TLogItems::*item : series->LogItemOrder)
        flags << (device.DeviceLogItems.*item ? QStringLiteral("1") : QStringLiteral("0"));
    return flags.join(QLatin1Char(','));
}

namespace {

bool IsMinimizedWindow(const QWidget* device)
{
    for (const QWidget* w = device; w; w = w->parentWidget())
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w))
            return sub->isMinimized();
    return false;
}

} // namespace

void AdoptModelOfSeries(TFormDeviceLogic* device, int modelIndex)
{
    if (!device)
        return;
    const DeviceSeries* series = DeviceSeriesOf(device->DeviceTypeIndex);
    if (!series || (series->IsSeriesDevice && !series->IsSeriesDevice(device)))
        return;
    // What the user was on and typed goes to the next frame (FrameRenewal.h).
    TakeCarriedPage(*device);
    const std::optional<TFormDeviceUI::View> view = CarriedView(*device);
    device->FreeDeviceUI();
    device->RebuildUIPending = false;
    const DeviceTypeRow* base = DeviceTypeOf(series->Base);
    // A model the table does not know: the frame comes back when the window is used again.
    if (modelIndex < 0 || modelIndex >= base->SeriesCount)
        return;

    const bool descriptionWasType = device->Description == device->DeviceTypeName;
    device->ModelIndex = modelIndex;
    device->DeviceTypeIndex = series->Base + modelIndex;
    device->DeviceTypeName = DeviceTypeOf(device->DeviceTypeIndex)->Text;
    if (descriptionWasType) {
        const QString adopted = series->AdoptedDescription ? series->AdoptedDescription(device) : QString();
        device->Description = adopted.isEmpty() ? device->DeviceTypeName : adopted;
        device->CaptionRefreshPending = true;
    }
    // A window the window limit minimized gets its frame when it is used again; it opens the
    // carried view then.
    if (IsMinimizedWindow(device))
        return;
    device->ShowDeviceUI();
    // The user stays where they were when the reply came.
    if (device->UIFrame && view)
        device->UIFrame->RestoreView(*view);
}
