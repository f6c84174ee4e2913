#pragma once

// Every meter series built into the program registers its rows of the device-type table; the
// program installs it at start (SetBuiltInSeries). A series not listed stays "not available".
void RegisterBuiltInSeries();
