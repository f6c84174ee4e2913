#include "device/SeriesLogic.h"

#include "device/frmDeviceLogic.h"

bool StartLogSampleWith(TFormDeviceLogic& device, const QStringList& requests, const std::function<void()>& reset)
{
    if (device.Unsupported || requests.isEmpty())
        return false;
    device.LogQueue += requests;
    if (reset)
        reset();
    return device.TFormDeviceLogic::StartLogSample();
}
