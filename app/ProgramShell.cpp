/*
 * Passes calls from the lower layers on to the Device Manager and the device factory, and
 * registers the prompts, hooks and built-in series.
 */
#include "app/ProgramShell.h"

#include "app/QtPrompt.h"
#include "foundation/DeviceTypes.h"
#include "app/frmDevice.h"
#include "app/frmDeviceManager.h"
#include "device/frmDeviceLogic.h"
#include "series/BuiltInSeries.h"

void ProgramShell::UpdateDeviceRow(TFormDeviceLogic* device)
{
    if (TFormDeviceManager* manager = TFormDeviceManager::OpenManager())
        manager->UpdateDeviceRow(device);
}

void ProgramShell::AdoptReportedModel(TFormDeviceLogic* device, int modelIndex)
{
    TFormDevice::AdoptReportedModel(device, modelIndex);
}

void InstallProgramShell()
{
    // Static, because its address stays registered after this function returns.
    static ProgramShell shell;
    SetProgramPrompt(&QtBoxes(), &QtDesktopServices());
    SetProgramShell(&shell);
    SetBuiltInSeries(&RegisterBuiltInSeries);
}
