#include "device/RelaySwitch.h"

#include "app/WireWord.h"
#include "app/glbMain.h"
#include "device/DevicePage.h"
#include "device/frmDeviceLogic.h"

#include <QCoreApplication>

QString RelaySwitchRequest(TDevicePage& page, const TFormDeviceLogic& logic, const RelaySwitch& relay)
{
    const bool on = logic.CoilReportedOn(relay.coil);
    const QString question = on ? QCoreApplication::translate("RelaySwitch", "Are you sure you want to switch Relay %1 off?")
                                : QCoreApplication::translate("RelaySwitch", "Are you sure you want to switch Relay %1 on?");
    if (!page.ConfirmCommand(question.arg(relay.name), relay.caption, relay.icon))
        return {};
    return relay.address + QStringLiteral(",05") + WordToQueryBytes(ProgramWord(relay.coil))
           + (on ? QStringLiteral(",00,00") : QStringLiteral(",FF,00"));
}
