#include "app/ProgramShell.h"
#include "tests/support/TestRun.h"
#include "tests/support/kit/KitTestSetUp.h"

#include <QApplication>

// The shell's tests start as the program does: its boxes, its hooks and the built-in series
// installed before anything else.
int main(int argc, char** argv)
{
    return RunTests(argc, argv, [](QApplication& app) {
        KitTestSetUp(app);
        InstallProgramShell();
    });
}
