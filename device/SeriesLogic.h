#pragma once

#include <QStringList>

#include <functional>

class TFormDeviceLogic;

// What the series' logic forms do alike around the base's operations.

// A logging sample of the requests given: none are sent for an unsupported meter or an empty
// list (false); else they are queued, reset clears the series' received marks and the base
// starts the sample.
bool StartLogSampleWith(TFormDeviceLogic& device, const QStringList& requests, const std::function<void()>& reset = {});
