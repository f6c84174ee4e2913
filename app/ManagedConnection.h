#pragma once

#include <QString>

#include <functional>
#include <memory>

// Line framing of a serial connection, read from the manager's parity texts.
enum class LineParity { None, Odd, Even };

struct SerialLinkSettings {
    int PortNum = 4;
    int Baudrate = 19200;
    LineParity Parity = LineParity::None;
    int StopBits = 1;
    int QueryInterval = 200;
};

struct NetworkLinkSettings {
    QString Host = QStringLiteral("127.0.0.1");
    int Port = 502;
    int QueryInterval = 200;
};

// What the connection manager asks of a connection object: its name and type, its two
// masters' settings, opening and closing, and its device windows. The connection object of
// the program implements it; the manager never needs more.
class ManagedConnection {
public:
    virtual ~ManagedConnection() = default;

    virtual QString Name() const = 0;
    // Device window captions carry the name, so they follow it.
    virtual void SetName(const QString& name) = 0;
    virtual bool IsNetwork() const = 0;
    // Polling was started (stopping included).
    virtual bool PollingStarted() const = 0;

    // Make the connection serial (closing the network master when it was network) and give
    // the serial master its line; a master whose type did not change stays open. Another COM
    // port, host, TCP port or type may reach other meters: what the meters of the connection's
    // device windows reported goes (TFormPModbus::LineChanged); baud, framing and interval keep it.
    virtual void ApplySerial(const SerialLinkSettings& settings) = 0;
    virtual void ApplyNetwork(const NetworkLinkSettings& settings) = 0;
    // The page each device window shows adapts to the connection type.
    virtual void AdaptDeviceWindows() {}

    // Opens the running master (already open: true at once); false when it cannot.
    virtual bool Open() = 0;
    // Closes both masters.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Unregisters every device window; the windows stay open without a connection.
    virtual void RemoveAllDevices() {}
};

using ConnectionFactory = std::function<std::unique_ptr<ManagedConnection>()>;
