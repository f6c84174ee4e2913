#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

enum class TParity { None, Odd, Even, Mark, Space };
enum class TStopBits { _1, _1_5, _2 };

struct SerialSettings {
    int baudrate = 9600;
    int dataBits = 8;
    TParity parity = TParity::None;
    TStopBits stopBits = TStopBits::_1;
    bool rtsCtsFlow = false;
    // Parity and framing errors are reported instead of passing unnoticed.
    bool parityChecking = false;
};

// Line errors reported by a serial line, as masks.
namespace LineError {
constexpr int Overrun = 0x02;
constexpr int Parity = 0x04;
constexpr int Framing = 0x08;
} // namespace LineError

// The operations the serial master uses of a serial port. The program's line is a QSerialPort;
// tests may put a scripted line in its place.
class SerialLine {
public:
    // COM number to device path; an empty path means no such port.
    using PortResolver = std::function<QString(int comNumber)>;

    virtual ~SerialLine() = default;
    virtual bool open(int comNumber) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True when the port took all bytes for writing.
    virtual bool write(const QByteArray& bytes) = 0;
    // Applied at once to an open port, and at every open.
    virtual void applySettings(const SerialSettings& settings) = 0;

    // Received bytes, on the main thread.
    std::function<void(const QByteArray&)> onReceived;
    // Line errors (LineError mask), reported before the bytes they came with.
    std::function<void(int mask)> onLineError;
    // The device went away under the open port (an unplugged adapter): the line has closed the
    // port already, so nothing polls a dead handle.
    std::function<void()> onLost;

    // The resolver a default-made line uses: the port table, once installed.
    static void setDefaultResolver(PortResolver resolver);
    static PortResolver defaultResolver();
    // The QSerialPort line; without a resolver it asks the default resolver at every open.
    static std::unique_ptr<SerialLine> create(PortResolver resolver = {});
};

// Undoes the error marking of a tty with PARMRK set: FF FF is a data byte FF, FF 00 X is the
// byte X received with a parity or framing error (X = 00 for a break).
class MarkedByteDecoder {
public:
    struct Result {
        QByteArray bytes;
        int errors = 0;
    };
    Result decode(QByteArrayView block);
    void reset() { m_state = State::Plain; }

private:
    enum class State { Plain, Mark, MarkZero };
    State m_state = State::Plain;
};
