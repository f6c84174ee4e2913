#pragma once

// What the tests that talk to the libmodbus slave share: register lists in the form the slave
// takes, words of 32-bit values, a connection opened on the slave, a serial port number routed
// to its pseudo-terminal and the requests it received in short form.

#include "comm/SerialLine.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "device/frmPModbus.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/RegisterWords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// A register list as the slave serves it.
inline std::vector<uint16_t> Words(const QList<uint16_t>& list) { return {list.begin(), list.end()}; }

// The query pace of a connection in a test: short, so a test waits little for its requests.
struct PeerPace {
    int queryInterval = 20;
    int queryTimeout = 300;
};

// Opens connection as a network connection to the slave's TCP port; false when it did not open.
inline bool OpenOnSlave(TFormPModbus& connection, const ModbusSlave& slave, PeerPace pace = {},
                        const QString& name = QStringLiteral("Plant"))
{
    connection.ConnectionName = name;
    connection.IsNetwork = true;
    auto& master = *connection.ModbusTcp;
    master.setPort(slave.port());
    master.setQueryInterval(pace.queryInterval);
    master.setQueryTimeout(pace.queryTimeout);
    return master.Open();
}

// Serial port number com leads to the slave's pseudo-terminal while this lives.
class SerialRouteToSlave {
public:
    SerialRouteToSlave(int com, const QString& path) : previous(SerialLine::defaultResolver())
    {
        SerialLine::setDefaultResolver([com, path](int n) { return n == com ? path : QString(); });
    }
    ~SerialRouteToSlave() { SerialLine::setDefaultResolver(previous); }
    SerialRouteToSlave(const SerialRouteToSlave&) = delete;
    SerialRouteToSlave& operator=(const SerialRouteToSlave&) = delete;

private:
    SerialLine::PortResolver previous;
};

// Opens connection as serial line "COM<com>" (routed to the slave); false when it did not open.
inline bool OpenOnSlaveLine(TFormPModbus& connection, int com, PeerPace pace = {})
{
    connection.ConnectionName = QStringLiteral("COM%1").arg(com);
    auto& master = *connection.ModbusRtu;
    master.setPortNum(com);
    master.setQueryInterval(pace.queryInterval);
    master.setQueryTimeout(pace.queryTimeout);
    return master.Open();
}

// The requests the slave received from index from on, as "unit:function:start" (with "xcount"
// after it when asked); headerBytes is what stands before the unit (6, the MBAP header, on TCP).
enum class WithCount { No, Yes };
inline QStringList SlaveRequestLog(const ModbusSlave& slave, int headerBytes, int from = 0,
                                   WithCount count = WithCount::No)
{
    QStringList log;
    const auto requests = slave.requests();
    for (int i = from; i < requests.size(); ++i) {
        const QByteArray r = requests[i].mid(headerBytes);
        QString line = QStringLiteral("%1:%2:%3")
                           .arg(uint8_t(r[0]))
                           .arg(uint8_t(r[1]), 2, 16, QLatin1Char('0'))
                           .arg((uint8_t(r[2]) << 8) | uint8_t(r[3]), 4, 16, QLatin1Char('0'));
        if (count == WithCount::Yes)
            line += QStringLiteral("x%1").arg((uint8_t(r[4]) << 8) | uint8_t(r[5]));
        log << line;
    }
    return log;
}
