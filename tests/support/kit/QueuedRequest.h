#pragma once

// A request as a window queued it ("01,03,10,00,00,2D"), parsed as the line sends it: a function
// code from 0x80 is one of the old serial rows.

#include "comm/ModbusFrame.h"

#include <QString>

#include <optional>

inline std::optional<ModbusRequest> ParseQueuedRequest(const QString& request)
{
    bool ok = false;
    const int function = request.mid(3, 2).toInt(&ok, 16);
    return ParseRequestText(request.toLatin1(), ok && function >= 0x80 ? RequestRows::OldSerial : RequestRows::Standard);
}
