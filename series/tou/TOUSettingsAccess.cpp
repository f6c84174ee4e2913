/*
 * Passes what the time-of-use editors ask for on to the device's logic form, which holds the
 * queue, the settings model and the password check. ConfirmDevicePassword is the gate before a
 * write; SendNamed then runs the write and remembers its run, which WhenSentNotAllAcknowledged
 * refers back to.
 */
#include "series/tou/TOUSettingsAccess.h"
#include "device/SettingsWrite.h"

#include "device/DevicePage.h"
#include "device/FormerMeterGate.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"

bool TOUDeviceAccess::ConfirmDevicePassword()
{
    // The editor's page writes from the model as every settings page does: a former meter's tables
    // are read anew first.
    const QWidget* page = m_logic.UIFrame ? m_logic.UIFrame->CurrentPage.data() : nullptr;
    return PageReadFromMeterBehind(m_logic, page, TDevicePage::CommandNameOf(page)) && m_logic.ConfirmDevicePassword();
}

void TOUDeviceAccess::Queue(const QStringList& requests) { QueueWrites(m_logic, requests); }

void TOUDeviceAccess::SendNamed(const QString& command, const std::function<void()>& send)
{
    const TFormDeviceLogic::WritingCommand writing(m_logic, command);
    // Taken while writing is in scope and before send queues anything. A later SendNamed
    // overwrites it, so only the last write can be followed up.
    m_sentRun = m_logic.CommandRunNow();
    send();
}

QStringList TOUDeviceAccess::FieldsNotReported() const { return m_logic.SettingsFieldsNotReported(); }

void TOUDeviceAccess::NoteFieldsEnteredSince(const QStringList& notReported)
{
    m_logic.NoteFieldsEnteredSince(notReported);
}

void TOUDeviceAccess::WhenSentNotAllAcknowledged(std::function<void(const QStringList& acknowledged)> then)
{
    m_logic.WhenNotAllAcknowledged(m_sentRun, std::move(then));
}

QHash<const QWidget*, QStringList> TOUDeviceAccess::BlocksOfEntries(const QList<QWidget*>& changed,
                                                                   const std::function<void()>& send)
{
    return TDevicePage::BlocksOfEntries(&m_logic, changed, send, m_logic.KeepSettingsModel());
}

qsizetype TOUDeviceAccess::QueuedRequests() const { return WritesQueued(m_logic); }

std::function<void()> TOUDeviceAccess::KeepModel() { return m_logic.KeepSettingsModel(); }

// The leading :: reaches the free function, which this member's name would otherwise hide.
void TOUDeviceAccess::ReportRefusal(const QString& message) { ::ReportRefusal(m_logic, message); }
