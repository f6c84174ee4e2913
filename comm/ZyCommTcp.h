#pragma once

#include "comm/ModbusTypes.h"
#include "comm/PollClock.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QTcpSocket;

// The byte stream of a network connection: a QTcpSocket driven by its events on the main
// thread, so no reader or writer threads are needed and connecting never blocks the window.
// The socket owns the connection (connecting, its state, a write the line could not take at
// once); the bytes go straight between the socket and the connection without waiting in the
// socket's buffers: a query is written in one system call, a reply read in one.
class TZyCommTcp {
public:
    explicit TZyCommTcp(PollClock* clock = nullptr);
    ~TZyCommTcp();
    TZyCommTcp(const TZyCommTcp&) = delete;
    TZyCommTcp& operator=(const TZyCommTcp&) = delete;

    QString Host() const { return m_host; }
    void setHost(const QString& host) { m_host = host; }
    quint16 Port() const { return m_port; }
    void setPort(quint16 port) { m_port = port; }
    // A connect that has not succeeded within this time fails (ms).
    int ConnectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(int ms) { m_connectTimeout = ms; }

    // Starts connecting unless connected or already connecting; the outcome comes as
    // OnConnected or OnDisconnected. False without a host.
    bool Connect();
    // Connects and waits for the outcome (at most ConnectTimeout) while events keep flowing:
    // true when connected. The transport counts as open from here until Close, lost or not.
    bool Open();
    void Close();
    // Drops the connection or a connect still pending, without reporting a loss; the transport
    // stays open and the next Connect starts afresh at once.
    void Reset();
    bool IsOpen() const { return m_open; }
    bool IsConnected() const;
    bool IsConnecting() const;
    // Writes at once; false when not connected or nothing to write.
    bool Send(const QByteArray& bytes);

    QTcpSocket& Client() { return *m_socket; }

    // The bytes read at one notice of the socket, in the order they came.
    std::function<void(const QByteArray&)> OnReceiveData;
    // The connection was lost, or a connect failed.
    TNotifyEvent OnDisconnected;
    TNotifyEvent OnConnected;

    // The most one read takes from the socket; what is left is read at once after it.
    static constexpr qsizetype ReadSize = 4096;

private:
    void connectFailed();
    void readArrived();
    // The connection failed under a read or write of ours: the socket is closed and the loss
    // reported once, as the socket reports one it finds itself.
    void lost();

    PollClock* m_clock;
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<PollTimer> m_connectTimer;
    QString m_host;
    quint16 m_port = 502;
    int m_connectTimeout = 30000;
    QByteArray m_readBuffer;
    bool m_open = false;
    bool m_connecting = false;
    // Counts the connections begun and dropped on request, so that a loss found by a read is
    // not reported for a connection a handler of its bytes already dropped.
    quint64 m_connection = 0;
    bool m_reading = false;
    bool m_readAgain = false;
};
