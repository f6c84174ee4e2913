#pragma once

#include <QObject>

class QCoreApplication;
class TFormDeviceLogic;

// The first-show timers of a device frame (TimerOnShow) and of the main window
// (TimerShowDialog) belong to the test: a fixture stops them where it builds the frame or the
// window, or a test takes their step by calling the handler. Left running, one fires in whatever
// event loop the test runs 100 ms later (sooner or later on a busy machine), shows other pages and
// frees the page the test still reads, or opens a dialog.
//
// The test main watches them: one that fires inside a test fails that test, naming it, and is
// stopped before it does anything, so the fault is that failure on every machine instead of a
// crash on a loaded one. A test whose frames are built by the code under test while a real peer
// answers (the frame of an identified meter) and that waits for their first pages lets them run.
class FirstShowTimers : public QObject {
public:
    static void Watch(QCoreApplication& app);

    // While one lives, first-show timers may fire inside the test.
    class LetRun {
    public:
        LetRun();
        ~LetRun();
        LetRun(const LetRun&) = delete;
        LetRun& operator=(const LetRun&) = delete;
    };

    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Stops the first-show timer of the window's frame (when it has one).
void StopFirstShow(const TFormDeviceLogic* form);
