#pragma once

#include <functional>

class QApplication;

// The body of every test program's main(). Test programs never open a real window: the offscreen
// platform and a private runtime folder are set before the application object exists (test
// discovery runs the binary too); the pinned test font alone draws text; a Qt warning the code
// could have avoided fails its test; a forgotten modal box fails its test after 30 s. setUp adds
// what a layer's tests need (listeners, watches, registrations) once the application exists.
int RunTests(int argc, char** argv, const std::function<void(QApplication&)>& setUp = {});
