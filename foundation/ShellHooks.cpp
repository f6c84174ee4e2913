/*
 * Chooses which shell hooks answer: those set with SetShell first, then the program's, then the
 * built-in defaults. The pointers are not owned, so a caller resets its own before its hooks
 * object goes.
 */
#include "foundation/ShellHooks.h"

#include "foundation/UserPrompt.h"

#include <QWidget>

namespace {
ShellHooks defaultHooks;
ShellHooks* programHooks = nullptr;
ShellHooks* currentHooks = nullptr;
}

ShellHooks& Shell()
{
    if (currentHooks)
        return *currentHooks;
    return programHooks ? *programHooks : defaultHooks;
}

void SetShell(ShellHooks* hooks)
{
    currentHooks = hooks;
}

void SetProgramShell(ShellHooks* hooks)
{
    programHooks = hooks;
}

void ShellHooks::ShowDeviceWindow(QWidget* window)
{
    window->showMaximized();
}

void ShellHooks::ReportError(const QString& /*key*/, const QString& text)
{
    Prompt().error(text);
}
