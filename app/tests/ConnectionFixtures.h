#pragma once

#include "app/ManagedConnection.h"
#include "app/frmPortManager.h"
#include "comm/SerialLine.h"

#include <ostream>

#include <QMap>
#include <QString>
#include <QTcpServer>

#include <pty.h>
#include <unistd.h>

// A pseudo-terminal pair; the slave's path stands in for a serial adapter. Closing the master
// removes the device, as pulling an adapter does.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        int slave = -1;
        char name[128] = {};
        if (openpty(&master_, &slave, name, nullptr, nullptr) == 0) {
            path_ = QString::fromLocal8Bit(name);
            ::close(slave);
        }
    }
    ~PseudoTerminal() { closeMaster(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    QString path() const { return path_; }
    void closeMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    QString path_;
};

// Installs a port table of the test's own for its duration.
class ScopedPortTable {
public:
    explicit ScopedPortTable(QMap<int, QString> ports = {})
        : ports_(std::move(ports)), previous_(SerialLine::defaultResolver())
    {
        SerialLine::setDefaultResolver([this](int number) { return ports_.value(number); });
    }
    ~ScopedPortTable() { SerialLine::setDefaultResolver(previous_); }
    void set(int number, const QString& path) { ports_[number] = path; }

private:
    QMap<int, QString> ports_;
    SerialLine::PortResolver previous_;
};

// A TCP port on 127.0.0.1 that nobody listens on: taken and let go at once.
inline quint16 RefusedTcpPort(quint16 wanted = 0)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, wanted) && wanted != 0)
        server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

inline void PrintTo(const ConnectionRow& row, std::ostream* out)
{
    *out << QStringList{row.Name, row.Type, row.Status, row.PortOrHost, row.BaudOrPort, row.Interval, row.Parity}
                .join(QStringLiteral(" | "))
                .toStdString();
}
