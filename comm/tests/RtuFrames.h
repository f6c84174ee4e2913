#pragma once

#include "comm/ModbusFrame.h"

#include <QByteArray>

// An RTU frame: the hex bytes followed by their CRC, low byte first.
inline QByteArray rtu(const char* hex)
{
    QByteArray b = QByteArray::fromHex(hex);
    const quint16 crc = Crc16(b);
    b.append(static_cast<char>(crc & 0xFF));
    b.append(static_cast<char>(crc >> 8));
    return b;
}
