#pragma once

#include "app/frmMain.h"
#include "device/frmDeviceLogic.h"
#include "tests/support/kit/FirstShowTimers.h"

#include <QTimer>

// Stops the main window's first-run timer and the first-show timer of every device window's frame.
inline void StopFirstShow(const TFormTivora& window)
{
    window.TimerShowDialog->stop();
    for (const TFormDeviceLogic* form : window.DeviceWindowList())
        StopFirstShow(form);
}
