#pragma once

#include "device/frmDeviceLogic.h"

#include <QString>

#include <cstdint>

// The text of a read of count registers from start ("01,03,F1,F0,00,02"), as the window sends it.
inline QString ReadRequestOf(int function, uint16_t start, int count)
{
    return QStringLiteral("01,%1,%2,%3,%4,%5")
        .arg(function, 2, 16, QLatin1Char('0'))
        .arg(start >> 8, 2, 16, QLatin1Char('0'))
        .arg(start & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(count >> 8, 2, 16, QLatin1Char('0'))
        .arg(count & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The meter's refusal (exception code) of a read of count registers from start, as the connection
// hands it to the window after that read went.
inline void RefuseRead(TFormDeviceLogic& device, uint16_t start, int count, int exception, int function = 3)
{
    device.LastRequest = ReadRequestOf(function, start, count);
    device.ExceptionReceived(uint8_t(function | 0x80), exception);
}
