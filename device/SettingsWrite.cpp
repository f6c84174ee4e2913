/*
 * Puts the requests of a settings write on the device's queue, or shows why the write is refused.
 * A builder's result goes through QueueSettingsWrite to QueueWrites; a writer that throws runs
 * inside SendReportingRefusal. Refusals get their wording from RefusalOnPage, and a rehearsing
 * device shows no box and leaves the count of queued writes as it is.
 */
#include "device/SettingsWrite.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/SettingsControlTable.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"

QString RefusalOnPage(const TFormDeviceLogic& device, const QString& message)
{
    // Without a page the message keeps its own wording.
    return device.UIFrame ? device.UIFrame->NameRefusedField(message) : message;
}

bool ReportRefusal(const TFormDeviceLogic& device, const QString& message)
{
    // A write rehearsed tells nobody: its refusal is not named either.
    if (!device.Rehearsing())
        Prompt().error(RefusalOnPage(device, message));
    return false;
}

bool SendReportingRefusal(const TFormDeviceLogic& device, const std::function<void()>& send)
{
    try {
        send();
    } catch (const ConversionError& error) {
        return ReportRefusal(device, error.message());
    }
    return true;
}

QString InvalidAddressMessage(const QString& field)
{
    return QStringLiteral("Invalid device address for ") + field;
}

void ReportInvalidAddress(const TFormDeviceLogic& device, const QString& field)
{
    if (!device.Rehearsing())
        Prompt().info(RefusalOnPage(device, InvalidAddressMessage(field)));
}

bool QueueSettingsWrite(TFormDeviceLogic& device, const SettingsWrite& write)
{
    if (!write.ok()) {
        if (device.Rehearsing())
            return false;
        if (write.addressRefused)
            Prompt().message(QStringLiteral("Prompt"), RefusalOnPage(device, write.error), UserPrompt::Icon::Information,
                             UserPrompt::Buttons::Ok);
        else
            ReportRefusal(device, write.error);
        return false;
    }
    QueueWrites(device, write.requests);
    return true;
}

void QueueWrites(TFormDeviceLogic& device, const QStringList& requests)
{
    // Queued before the count changes, so that whoever the property change wakes finds the
    // requests already handed over. Two requests on a count of 5 make it 7.
    device.QueueNamed(device.CurrentCommand(), requests);
    if (!device.Rehearsing())
        device.setProperty(kWritesQueuedProperty, WritesQueued(device) + requests.size());
}

// A property not yet set reads as 0, so the count needs no initial value.
qint64 WritesQueued(const TFormDeviceLogic& device) { return device.property(kWritesQueuedProperty).toLongLong(); }
