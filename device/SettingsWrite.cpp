#include "device/SettingsWrite.h"

#include "app/UserPrompt.h"
#include "device/frmDeviceLogic.h"

bool QueueSettingsWrite(TFormDeviceLogic& device, const SettingsWrite& write)
{
    if (!write.ok()) {
        if (write.addressRefused)
            Prompt().message(QStringLiteral("Prompt"), write.error, UserPrompt::Icon::Information,
                             UserPrompt::Buttons::Ok);
        else
            Prompt().error(write.error);
        return false;
    }
    device.WriteQueue() += write.requests;
    return true;
}
