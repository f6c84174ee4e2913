#pragma once

#include "foundation/UserPrompt.h"

#include <QString>

class TDevicePage;
class TFormDeviceLogic;

// A relay's "Control" on the pages of every series: the relay goes to the opposite of the state
// the meter reported last for its coil (TFormDeviceLogic::CoilReportedOn), read after the write
// gate, never of what its label shows, which may still wait to be shown while the page was out of
// view. A relay counts as off, so that the question offers to switch it on, until the page
// received a coil reply with its state since it was made (TDevicePage::ReceivedCoilStates,
// ReceivedCoilState: its label is still empty). On a page that received one, a state that went with the meter that reported it (the
// user's address edit, another connection, another identity: TFormDeviceLogic::ForgetMeterReports)
// is not decided from, whatever the labels still show: the coils are read where polling runs and
// the user is told that Control waits for the relay states; the same when it goes while the
// question is open. A Disconnect and Connect keep the states: the same meter answers.
struct RelaySwitch {
    // The coil the relay is (0 for the first).
    int coil = 0;
    // The relay as the question names it ("1", "12" for relay 2 of module 1).
    QString name;
    // The address byte the write goes to ("01"; "00" where the series writes to any address).
    QString address = QStringLiteral("01");
    QString caption = QStringLiteral("Prompt");
    UserPrompt::Icon icon = UserPrompt::Icon::None;
    // The coils the series reads from coil 0 (its read of the relay states).
    int coils = 2;
};

// The series' read of the relay states.
QString RelayStatesRead(const RelaySwitch& relay);

// What "Control" tells while it waits for the relay states.
QString RelayStatesWaitedFor();

// The write gate, then "Are you sure you want to switch Relay n on?" (or "off?") by the state of
// that moment; the function-05 write the question names when the user agrees, else an empty text.
QString RelaySwitchRequest(TDevicePage& page, TFormDeviceLogic& logic, const RelaySwitch& relay);
