#pragma once

#include "foundation/UserPrompt.h"

// The program's boxes, questions, input boxes, password entry and file dialogs as Qt shows them,
// and the desktop's default applications; the shell installs them at start (SetProgramPrompt).
UserPrompt& QtBoxes();
DesktopServices& QtDesktopServices();
