#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class IniFile;

// COM port numbers 1..128 mapped to serial device paths. The table lives in "Tivora.ini",
// section "SerialPorts", keys "COM1".."COM128". A serial device the system reports that is not
// in the table yet takes the lowest free number and keeps it from then on; a number without an
// entry has no device.
class PortTable {
public:
    static constexpr int MaxPortNumber = 128;

    // The device path of "COM" + number; empty when the number has no device.
    QString devicePath(int portNumber) const;
    // The number of a device path; 0 when it has none.
    int portNumber(const QString& devicePath) const;
    // Gives the device the lowest free number unless it has one; returns its number, 0 when
    // all 128 are taken or the path is empty.
    int addDevice(const QString& devicePath);
    void addDevices(const QStringList& devicePaths);
    // Tests map a number to a pseudo-terminal.
    void setDevice(int portNumber, const QString& devicePath);
    const QMap<int, QString>& entries() const { return ports_; }

    // Keys outside COM1..COM128 or without a value are not entries; they stay in the file.
    void read(const IniFile& file);
    void write(IniFile& file) const;

    // The serial devices the system reports now, by device path.
    static QStringList SystemSerialDevices();

private:
    QMap<int, QString> ports_;
};
