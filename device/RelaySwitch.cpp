#include "device/RelaySwitch.h"

#include "foundation/WireWord.h"
#include "foundation/glbMain.h"
#include "device/DevicePage.h"
#include "device/frmDeviceLogic.h"

#include <QCoreApplication>

#include <optional>

namespace {

// The state Control decides from: off while the page received no state of the relay (its label
// is empty); none (told, the coils read) where it received one the meter that reported it took
// with it.
std::optional<bool> RelayState(const TDevicePage& page, TFormDeviceLogic& logic, const RelaySwitch& relay)
{
    if (!page.ReceivedCoilStates() || !page.ReceivedCoilState(relay.coil))
        return false;
    return logic.ReportedCoilFor(relay.caption, relay.coil, RelayStatesRead(relay), RelayStatesWaitedFor());
}

}  // namespace

QString RelayStatesRead(const RelaySwitch& relay)
{
    return relay.address + QStringLiteral(",01,00,00") + WordToQueryBytes(ProgramWord(relay.coils));
}

QString RelayStatesWaitedFor() { return QCoreApplication::translate("RelaySwitch", "relay states"); }

QString RelaySwitchRequest(TDevicePage& page, TFormDeviceLogic& logic, const RelaySwitch& relay)
{
    // Read once the gate let the command through: polling goes on while the password box is
    // open, and the write must be the one the question names.
    if (!logic.ConfirmDevicePassword())
        return {};
    const std::optional<bool> on = RelayState(page, logic, relay);
    if (!on)
        return {};
    const QString question =
        (*on ? QCoreApplication::translate("RelaySwitch", "Are you sure you want to switch Relay %1 off?")
             : QCoreApplication::translate("RelaySwitch", "Are you sure you want to switch Relay %1 on?"))
            .arg(relay.name);
    if (Prompt().message(relay.caption, question, relay.icon, UserPrompt::Buttons::YesNo) != UserPrompt::Answer::Yes)
        return {};
    // Replies go on while the question is open: a state that went meanwhile with the meter that
    // reported it decides nothing.
    if (!RelayState(page, logic, relay))
        return {};
    return relay.address + QStringLiteral(",05") + WordToQueryBytes(ProgramWord(relay.coil))
           + (*on ? QStringLiteral(",00,00") : QStringLiteral(",FF,00"));
}
