#pragma once

#include "foundation/WidgetsFwd.h"
#include "logging/frmMonitorPara.h"

#include <QString>

#include <optional>

// The Data Log Settings row of a device window: its logging settings, what the list shows of
// it and the callbacks that read its running log and store the settings back. nullopt for a
// window of no device class.
std::optional<MonitorParaRow> MonitorParaRowOf(QWidget* window);

// The name of the first connection of ConnectionList that cannot serve its logging devices;
// empty when every connection can.
QString FirstInfeasibleConnection();
