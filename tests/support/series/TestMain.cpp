#include "foundation/DeviceTypes.h"
#include "series/BuiltInSeries.h"
#include "tests/support/TestRun.h"
#include "tests/support/kit/KitTestSetUp.h"

#include <QApplication>

// The series' tests find every series built into the program registered, as the program does.
int main(int argc, char** argv)
{
    return RunTests(argc, argv, [](QApplication& app) {
        SetBuiltInSeries(&RegisterBuiltInSeries);
        KitTestSetUp(app);
    });
}
