/*
 * Runs the tests with KitTestSetUp; what RunTests returns becomes the exit code.
 */
#include "tests/support/TestRun.h"
#include "tests/support/kit/KitTestSetUp.h"

int main(int argc, char** argv)
{
    return RunTests(argc, argv, KitTestSetUp);
}
