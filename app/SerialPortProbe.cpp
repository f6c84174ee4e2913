/*
 * Finds the device path behind a COM number and tests by a brief real opening whether the device
 * can be had.
 */
#include "app/SerialPortProbe.h"

#include "comm/SerialLine.h"

#include <QSerialPort>

QString SerialPortPath(int comNumber)
{
    const SerialLine::PortResolver resolver = SerialLine::defaultResolver();
    return resolver ? resolver(comNumber) : QString();
}

bool PortOpensExclusively(const QString& devicePath)
{
    // No device for the number: nothing to try.
    if (devicePath.isEmpty())
        return false;
    QSerialPort port;
    port.setPortName(devicePath);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.close();
    return true;
}
