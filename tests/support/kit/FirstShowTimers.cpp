/*
 * Turns a first-show timer that fires inside a test into that test's failure. The application-wide
 * filter sees a timer's event before the timer does and drops it, unless a LetRun is alive.
 */
#include "tests/support/kit/FirstShowTimers.h"

#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

namespace {
// A count, not a flag, so that nested LetRun objects work: the watch resumes when the last one
// ends.
int letRun = 0;
}

void FirstShowTimers::Watch(QCoreApplication& app)
{
    // Static because the application keeps only a pointer to the filter.
    static FirstShowTimers guard;
    app.installEventFilter(&guard);
}

FirstShowTimers::LetRun::LetRun() { ++letRun; }
FirstShowTimers::LetRun::~LetRun() { --letRun; }

bool FirstShowTimers::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Timer || letRun > 0)
        return false;
    auto* timer = qobject_cast<QTimer*>(watched);
    if (!timer || static_cast<QTimerEvent*>(event)->timerId() != timer->timerId())
        return false;
    const QString name = timer->objectName();
    if (name != QLatin1String("TimerOnShow") && name != QLatin1String("TimerShowDialog"))
        return false;
    // A repeating timer would otherwise fail the test again at its next interval.
    timer->stop();
    const QObject* owner = timer->parent();
    ADD_FAILURE() << "the first-show timer " << name.toStdString() << " of a "
                  << (owner ? owner->metaObject()->className() : "window")
                  << " fired inside the test: stop it where the frame or window is built, or call its handler";
    // Swallowing the event keeps timeout() from being emitted, so no handler runs.
    return true;
}

void StopFirstShow(const TFormDeviceLogic* form)
{
    if (form && form->UIFrame)
        form->UIFrame->TimerOnShow->stop();
}
