/*
 * Keeps the hooks in force for the whole program and gives the defaults that need a window or the
 * device factory.
 */
#include "app/ShellHooks.h"

#include "app/frmDevice.h"
#include "app/frmDeviceManager.h"
#include "device/frmDeviceLogic.h"

#include <QWidget>

namespace {
ShellHooks defaultHooks;
ShellHooks* currentHooks = nullptr;
}

ShellHooks& Shell()
{
    return currentHooks ? *currentHooks : defaultHooks;
}

// The object is not owned: it must outlive its use here or be replaced first.
void SetShell(ShellHooks* hooks)
{
    currentHooks = hooks;
}

void ShellHooks::UpdateDeviceRow(TFormDeviceLogic* device)
{
    if (TFormDeviceManager* manager = TFormDeviceManager::OpenManager())
        manager->UpdateDeviceRow(device);
}

void ShellHooks::AdoptReportedModel(TFormDeviceLogic* device, int modelIndex)
{
    TFormDevice::AdoptReportedModel(device, modelIndex);
}

void ShellHooks::ShowDeviceWindow(QWidget* window)
{
    window->showMaximized();
}
