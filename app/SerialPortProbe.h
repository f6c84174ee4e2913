#pragma once

#include <QString>

// The device path of "COM" + number through the serial lines' resolver (the port table once
// installed); empty when the number has no device.
QString SerialPortPath(int comNumber);

// The device opens for reading and writing with nobody else holding it (closed at once).
bool PortOpensExclusively(const QString& devicePath);
