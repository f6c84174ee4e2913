/*
 * Keeps a map from port number to device path and moves it to and from the settings file. Numbers
 * are handed out from the lowest gap upwards, so read has to fill the map before addDevices if
 * devices are to keep their stored numbers.
 */
#include "foundation/PortTable.h"

#include "foundation/IniFile.h"

#include <QSerialPortInfo>

namespace {
const QString Section = QStringLiteral("SerialPorts");
QString keyOf(int portNumber) { return QStringLiteral("COM%1").arg(portNumber); }
} // namespace

QString PortTable::devicePath(int portNumber) const { return ports_.value(portNumber); }

int PortTable::portNumber(const QString& devicePath) const
{
    // The map runs in number order, so a path entered under two numbers gives the lower one.
    for (auto it = ports_.cbegin(); it != ports_.cend(); ++it) {
        if (it.value() == devicePath)
            return it.key();
    }
    return 0;
}

int PortTable::addDevice(const QString& devicePath)
{
    if (devicePath.isEmpty())
        return 0;
    // 0 means no number, so only a real port number ends the search here.
    if (const int known = portNumber(devicePath))
        return known;
    for (int number = 1; number <= MaxPortNumber; ++number) {
        if (!ports_.contains(number)) {
            ports_.insert(number, devicePath);
            return number;
        }
    }
    return 0;
}

void PortTable::addDevices(const QStringList& devicePaths)
{
    // Order matters: with 1 and 3 taken, the first new path gets 2 and the next gets 4.
    for (const QString& path : devicePaths)
        addDevice(path);
}

void PortTable::setDevice(int portNumber, const QString& devicePath)
{
    if (portNumber < 1 || portNumber > MaxPortNumber)
        return;
    if (devicePath.isEmpty())
        ports_.remove(portNumber);
    else
        ports_.insert(portNumber, devicePath);
}

void PortTable::read(const IniFile& file)
{
    ports_.clear();
    for (int number = 1; number <= MaxPortNumber; ++number) {
        const QString path = file.readString(Section, keyOf(number)).trimmed();
        if (!path.isEmpty())
            ports_.insert(number, path);
    }
}

void PortTable::write(IniFile& file) const
{
    for (auto it = ports_.cbegin(); it != ports_.cend(); ++it)
        file.writeString(Section, keyOf(it.key()), it.value());
}

QStringList PortTable::SystemSerialDevices()
{
    QStringList paths;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        paths.append(port.systemLocation());
    // Sorted, so the result does not depend on the order in which the system lists its ports.
    paths.sort();
    return paths;
}
