/*
 * Passes the command line to RunTests, whose result becomes the exit code.
 */
#include "tests/support/TestRun.h"

int main(int argc, char** argv)
{
    return RunTests(argc, argv);
}
