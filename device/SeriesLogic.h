#pragma once

#include <QStringList>

#include <functional>

class TFormDeviceLogic;

// What the series' logic forms do alike around the base's operations.

// A logging sample of the requests given: none are sent for an unsupported meter or an empty
// list (false); else reset clears the series' received marks, the base starts the sample and
// the requests are queued for an identified meter only (QueueSampleReads).
bool StartLogSampleWith(TFormDeviceLogic& device, const QStringList& requests, const std::function<void()>& reset = {});
