#include "series/tou/TOUSettingsAccess.h"

#include "device/frmDeviceLogic.h"

bool TOUDeviceAccess::ConfirmDevicePassword() { return m_logic.ConfirmDevicePassword(); }

void TOUDeviceAccess::Queue(const QStringList& requests) { m_logic.WriteQueue() += requests; }

qsizetype TOUDeviceAccess::QueuedRequests() const { return m_logic.WriteQueue().size(); }
