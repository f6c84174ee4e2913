#include "series/tou/TOUSettingsAccess.h"
#include "device/SettingsWrite.h"

#include "device/frmDeviceLogic.h"

bool TOUDeviceAccess::ConfirmDevicePassword() { return m_logic.ConfirmDevicePassword(); }

void TOUDeviceAccess::Queue(const QStringList& requests) { QueueWrites(m_logic, requests); }

void TOUDeviceAccess::SendNamed(const QString& command, const std::function<void()>& send)
{
    const TFormDeviceLogic::WritingCommand writing(m_logic, command);
    send();
}

qsizetype TOUDeviceAccess::QueuedRequests() const { return WritesQueued(m_logic); }

std::function<void()> TOUDeviceAccess::KeepModel() { return m_logic.KeepSettingsModel(); }

void TOUDeviceAccess::ReportRefusal(const QString& message) { ::ReportRefusal(m_logic, message); }
