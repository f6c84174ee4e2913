#include "device/RelaySwitch.h"

#include "app/foundation/WireWord.h"
#include "app/foundation/glbMain.h"
#include "device/DevicePage.h"
#include "device/frmDeviceLogic.h"

#include <QCoreApplication>

QString RelaySwitchRequest(TDevicePage& page, const TFormDeviceLogic& logic, const RelaySwitch& relay)
{
    bool on = false;
    const auto question = [&] {
        // Read once the gate let the command through: polling goes on while the password box is
        // open, and the write must be the one the question names.
        on = page.ReceivedCoilStates() && logic.CoilReportedOn(relay.coil);
        return (on ? QCoreApplication::translate("RelaySwitch", "Are you sure you want to switch Relay %1 off?")
                   : QCoreApplication::translate("RelaySwitch", "Are you sure you want to switch Relay %1 on?"))
            .arg(relay.name);
    };
    if (!page.ConfirmCommand(question, relay.caption, relay.icon))
        return {};
    return relay.address + QStringLiteral(",05") + WordToQueryBytes(ProgramWord(relay.coil))
           + (on ? QStringLiteral(",00,00") : QStringLiteral(",FF,00"));
}
