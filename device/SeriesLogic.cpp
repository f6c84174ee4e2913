#include "device/SeriesLogic.h"

#include "device/frmDeviceLogic.h"

void AdoptWrittenAddress(TFormDeviceLogic& device, uint8_t address)
{
    if (TFormDeviceLogic::IsValidAddress(address))
        device.DeviceAddress = address;
    device.HoldRequests(device.AddressChangePauseMs);
    device.CaptionRefreshPending = true;
}

bool StartLogSampleWith(TFormDeviceLogic& device, const QStringList& requests, const std::function<void()>& reset)
{
    if (device.Unsupported || requests.isEmpty())
        return false;
    device.LogQueue += requests;
    if (reset)
        reset();
    return device.TFormDeviceLogic::StartLogSample();
}
