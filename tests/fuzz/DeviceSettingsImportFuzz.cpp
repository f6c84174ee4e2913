// Arbitrary bytes as a device-settings file of a meter series (the first byte picks the device
// type): imported, every settings group sent, exported, and the export imported again.
#include "FuzzSupport.h"

#include "foundation/DeviceTypes.h"
#include "device/frmDeviceLogic.h"
#include "series/BuiltInSeries.h"

#include <array>

namespace {

// One window per device type for the whole run: making a window is far dearer than an input.
TFormDeviceLogic* DeviceOfType(int typeIndex)
{
    static std::array<TFormDeviceLogic*, DeviceTypeCount> devices{};
    if (!devices[size_t(typeIndex)]) {
        devices[size_t(typeIndex)] = CreateDeviceForType(typeIndex);
    }
    return devices[size_t(typeIndex)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::Environment& env = fuzz::env();
    static const bool registered = (RegisterBuiltInSeries(), true);
    (void)registered;
    TFormDeviceLogic* device = DeviceOfType(data[0] % DeviceTypeCount);
    if (!device)
        return 0;
    const QString file = env.write(QStringLiteral("import.pmt"), data + 1, size - 1);
    if (!device->ImportSettings(file))
        return 0;
    try {
        device->SendAllSettings();
    } catch (...) {
        // A value no write can take stops the sending with an error box, as in the program.
    }
    device->PageQueue.clear();
    const QString exported = env.path(QStringLiteral("export.pmt"));
    QFile::remove(exported);
    device->ExportSettings(exported, false);
    if (!device->ImportSettings(exported))
        std::abort();
    return 0;
}
