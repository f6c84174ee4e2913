#pragma once

#include "app/foundation/UserPrompt.h"

#include <QString>

class TDevicePage;
class TFormDeviceLogic;

// A relay's "Control" on the pages of every series: the relay goes to the opposite of the state
// the meter reported last for its coil (TFormDeviceLogic::CoilReportedOn), read after the write
// gate, never of what its label shows, which may still wait to be shown while the page was out of
// view. A relay counts as off, so that the question offers to switch it on, until the page
// received a coil reply since it was made (TDevicePage::ReceivedCoilStates), and while no state of
// its coil was reported since polling stopped, the address changed or a reported model was adopted.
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

// The write gate, then "Are you sure you want to switch Relay n on?" (or "off?") by the state of
// that moment; the function-05 write the question names when the user agrees, else an empty text.
QString RelaySwitchRequest(TDevicePage& page, const TFormDeviceLogic& logic, const RelaySwitch& relay);
