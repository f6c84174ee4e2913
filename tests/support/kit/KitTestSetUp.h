#pragma once

class QApplication;

// What a test program of the device kit and above adds to the test main: every test leaves the
// device-type registrations as it found them, a first-show timer fired inside a test fails it,
// and a window adopts a model its meter reports as the device factory does.
void KitTestSetUp(QApplication& app);
