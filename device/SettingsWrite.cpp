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
    QueueWrites(device, write.requests);
    return true;
}

namespace {
// Kept on the logic form: the count of write requests its writers have queued.
constexpr const char* kWritesQueued = "writesQueued";
}  // namespace

void QueueWrites(TFormDeviceLogic& device, const QStringList& requests)
{
    device.WriteQueue() += requests;
    device.setProperty(kWritesQueued, WritesQueued(device) + requests.size());
}

qint64 WritesQueued(const TFormDeviceLogic& device) { return device.property(kWritesQueued).toLongLong(); }
