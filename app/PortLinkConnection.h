#pragma once

#include "app/ManagedConnection.h"

#include <QPointer>

class QSerialPort;
class QTcpSocket;

// A connection that only opens and closes its serial line or socket: the network side of the
// program's connections until their TCP master is wired in, and a stand-in for tests. Opening
// a socket waits in a local event loop, so the window keeps painting.
class PortLinkConnection final : public ManagedConnection {
public:
    PortLinkConnection();
    ~PortLinkConnection() override;

    QString Name() const override { return name_; }
    void SetName(const QString& name) override { name_ = name; }
    bool IsNetwork() const override { return network_; }
    bool PollingStarted() const override { return pollingStarted_; }
    void ApplySerial(const SerialLinkSettings& settings) override;
    void ApplyNetwork(const NetworkLinkSettings& settings) override;
    bool Open() override;
    void Close() override;
    bool IsOpen() const override;

    const SerialLinkSettings& Serial() const { return serial_; }
    const NetworkLinkSettings& Network() const { return net_; }
    // Milliseconds a socket may take to connect.
    int ConnectTimeout = 30000;
    // Tests mark a connection as polling.
    void SetPollingStarted(bool started) { pollingStarted_ = started; }

private:
    bool OpenSerial();
    bool OpenNetwork();
    void CloseSerial();
    void CloseNetwork();

    QString name_;
    bool network_ = false;
    bool pollingStarted_ = false;
    SerialLinkSettings serial_;
    NetworkLinkSettings net_;
    QSerialPort* serialPort_ = nullptr;
    QPointer<QTcpSocket> socket_;
};

// The device opens for reading and writing with nobody else holding it (closed at once).
bool PortOpensExclusively(const QString& devicePath);
