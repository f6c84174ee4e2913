#pragma once

#include "app/UserPrompt.h"

#include <QString>

class TDevicePage;
class TFormDeviceLogic;

// A relay's "Control" on the pages of every series: the relay goes to the opposite of the state
// the meter reported last for its coil (TFormDeviceLogic::CoilReportedOn), never of what its label
// shows, which may still wait to be shown while the page was out of view; a relay not reported
// yet counts as off, so the first question offers to switch it on.
struct RelaySwitch {
    // The coil the relay is (0 for the first).
    int coil = 0;
    // The relay as the question names it ("1", "12" for relay 2 of module 1).
    QString name;
    // The address byte the write goes to ("01"; "00" where the series writes to any address).
    QString address = QStringLiteral("01");
    QString caption = QStringLiteral("Prompt");
    UserPrompt::Icon icon = UserPrompt::Icon::None;
};

// The write gate, then "Are you sure you want to switch Relay n on?" (or "off?"); the function-05
// write that switches the relay over when the user agrees, else an empty text.
QString RelaySwitchRequest(TDevicePage& page, const TFormDeviceLogic& logic, const RelaySwitch& relay);
