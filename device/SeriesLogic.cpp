#include "device/SeriesLogic.h"

#include "device/frmDeviceLogic.h"

bool StartLogSampleWith(TFormDeviceLogic& device, const QStringList& requests, const std::function<void()>& reset)
{
    if (device.Unsupported || requests.isEmpty())
        return false;
    if (reset)
        reset();
    const bool started = device.TFormDeviceLogic::StartLogSample();
    device.QueueSampleReads(requests);
    return started;
}
