#pragma once

#include <QStringList>

#include <cstdint>
#include <functional>

class TFormDeviceLogic;

// What the series' logic forms do alike around the base's operations.

// The meter acknowledged a write that gives it a new address: the address the writer queued
// becomes the device's (one never queued must not leave it unreachable), what is queued waits
// the device's AddressChangePauseMs while it switches, and the caption follows.
void AdoptWrittenAddress(TFormDeviceLogic& device, uint8_t address);

// A logging sample of the requests given: none are sent for an unsupported meter or an empty
// list (false); else they are queued, reset clears the series' received marks and the base
// starts the sample.
bool StartLogSampleWith(TFormDeviceLogic& device, const QStringList& requests, const std::function<void()>& reset = {});
