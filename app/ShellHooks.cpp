#include "app/ShellHooks.h"

namespace {
ShellHooks defaultHooks;
ShellHooks* currentHooks = nullptr;
}

ShellHooks& Shell()
{
    return currentHooks ? *currentHooks : defaultHooks;
}

void SetShell(ShellHooks* hooks)
{
    currentHooks = hooks;
}
