#pragma once

#include "comm/PollingEngine.h"
#include "comm/ZyCommTcp.h"

// The query engine over a network connection, reconnecting before a query after a loss.
// Abstract: TZyModbusTcp builds and evaluates the queries.
class TZyPollingTcp : public PollingEngine {
public:
    explicit TZyPollingTcp(PollClock* clock = nullptr);
    ~TZyPollingTcp() override;

    // Changing the host or the port closes the connection first.
    QString Host() const { return m_transport.Host(); }
    void setHost(const QString& host);
    int Port() const { return m_transport.Port(); }
    void setPort(int port);
    int ConnectTimeout() const { return m_transport.ConnectTimeout(); }
    void setConnectTimeout(int ms) { m_transport.setConnectTimeout(ms); }
    // Reconnect before the next query after a loss.
    bool AutoConnect() const { return m_autoConnect; }
    void setAutoConnect(bool value) { m_autoConnect = value; }

    // Connects (the window keeps painting meanwhile); true when connected or already active.
    virtual bool Open();
    // Halt, then close the connection.
    virtual void Close();
    // Marks the connection lost, so that the next query reconnects.
    void ConnectionLost() { m_lost = true; }
    bool Lost() const { return m_lost; }

    QTcpSocket& Client() { return m_transport.Client(); }
    TZyCommTcp& Transport() { return m_transport; }
    // Drops the connection, or a connect still pending; the next query reconnects.
    void DropConnection();

protected:
    void BeforeQuery() override;
    void SendFramedQuery() override;
    bool WriteFrame(const QByteArray& frame) override;
    qsizetype ReceiveBufferLimit() const override { return 4096; }

private:
    void connected();

    TZyCommTcp m_transport;
    bool m_autoConnect = true;
    bool m_lost = false;
    bool m_sendPending = false;
};
