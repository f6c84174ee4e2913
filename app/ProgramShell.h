#pragma once

#include "foundation/ShellHooks.h"

// The shell's answers to what the layers below ask of it that need more than the main window:
// the open Device Manager's row of a device and the device factory's adoption of another model.
// The main window derives from it.
class ProgramShell : public ShellHooks {
public:
    void UpdateDeviceRow(TFormDeviceLogic* device) override;
    void AdoptReportedModel(TFormDeviceLogic* device, int modelIndex) override;
};

// What the program installs at start, before any box or window: the Qt boxes behind Prompt(),
// the shell's hooks and the series built into the program.
void InstallProgramShell();
