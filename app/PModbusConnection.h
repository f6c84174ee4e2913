#pragma once

#include "app/ManagedConnection.h"

class TFormPModbus;

// Marks ConnectionList busy while it is grown or shrunk (also when that fails), so no query
// reads it half-changed; the flag is given back as it was.
class ConnectionListChange {
public:
    ConnectionListChange();
    ~ConnectionListChange();
    ConnectionListChange(const ConnectionListChange&) = delete;
    ConnectionListChange& operator=(const ConnectionListChange&) = delete;

private:
    bool wasBusy_;
};

// The program's connection as the manager sees it: a connection object, listed in
// ConnectionList for its life, whose masters the manager configures and opens.
class PModbusConnection final : public ManagedConnection {
public:
    PModbusConnection();
    ~PModbusConnection() override;
    PModbusConnection(const PModbusConnection&) = delete;
    PModbusConnection& operator=(const PModbusConnection&) = delete;

    TFormPModbus* Connection() const { return connection_; }

    QString Name() const override;
    void SetName(const QString& name) override;
    bool IsNetwork() const override;
    bool PollingStarted() const override;
    void ApplySerial(const SerialLinkSettings& settings) override;
    void ApplyNetwork(const NetworkLinkSettings& settings) override;
    void AdaptDeviceWindows() override;
    bool Open() override;
    void Close() override;
    bool IsOpen() const override;
    void RemoveAllDevices() override;

private:
    TFormPModbus* connection_;
};
