#pragma once

#include "comm/PollingEngine.h"
#include "comm/SerialLine.h"

#include <memory>

// The query engine over a serial port. Abstract: TZyModbus builds and evaluates the queries.
class TZyPolling : public PollingEngine {
public:
    // No line: the program's QSerialPort line with the default port resolver.
    explicit TZyPolling(std::unique_ptr<SerialLine> line = nullptr, PollClock* clock = nullptr);
    ~TZyPolling() override;

    // COM number; the line resolves it to a device at Open. Changing it closes the port.
    int PortNum() const { return m_portNum; }
    void setPortNum(int value);
    int Baudrate() const { return m_settings.baudrate; }
    void setBaudrate(int value);
    // 5, 6 or 7 select that size; any other value selects 8.
    int DataBits() const { return m_settings.dataBits; }
    void setDataBits(int value);
    TParity Parity() const { return m_settings.parity; }
    void setParity(TParity value) { SetParity(value); }
    TStopBits StopBits() const { return m_settings.stopBits; }
    void setStopBits(TStopBits value);
    // RTS/CTS handshake.
    bool RtsCtsFlow() const { return m_settings.rtsCtsFlow; }
    void setRtsCtsFlow(bool value);

    // True when the port is open (already open: at once, nothing reset). Never throws. A lost
    // port is tried at once: opened, it is back; still gone, its reopening goes on.
    virtual bool Open();
    // Halt, then close the port. A lost port is no longer waited for.
    virtual void Close();

    // The port's device went away while open: the port is closed, queries find no line, and
    // the port is opened again every ReopenIntervalMs until the device is back.
    static constexpr int ReopenIntervalMs = 3000;
    bool LineLost() const { return m_lineLost; }
    // Once per loss, and once when the loss ends: the port open again (a reopening or Open),
    // or closed on purpose.
    TNotifyEvent OnLineLost;
    TNotifyEvent OnLineBack;

    SerialLine& Line() { return *m_line; }

protected:
    // Line errors (LineError mask) from the port.
    virtual void ReceiveError(int eventMask) { (void)eventMask; }
    virtual void SetParity(TParity value);
    void SetParityChecking(bool on);
    bool WriteFrame(const QByteArray& frame) override;

private:
    void applySettings();
    void lineLost();
    void tryReopen();
    // The loss is over: no more reopening, and OnLineBack.
    void endLoss();

    std::unique_ptr<SerialLine> m_line;
    SerialSettings m_settings;
    int m_portNum = 1;
    bool m_lineLost = false;
    std::unique_ptr<PollTimer> m_reopenTimer;
};
