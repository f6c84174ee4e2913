#include "comm/ZyCommTcp.h"

#include <QEventLoop>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>

TZyCommTcp::TZyCommTcp(PollClock* clock)
    : m_clock(clock ? clock : &PollClock::system())
    , m_socket(std::make_unique<QTcpSocket>())
    , m_connectTimer(m_clock->createTimer([this] { connectFailed(); }))
{
    QObject::connect(m_socket.get(), &QTcpSocket::connected, [this] {
        m_connecting = false;
        m_connectTimer->stop();
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (OnConnected)
            OnConnected();
    });
    QObject::connect(m_socket.get(), &QTcpSocket::readyRead, [this] {
        const QByteArray block = m_socket->readAll();
        if (!block.isEmpty() && OnReceiveData)
            OnReceiveData(block);
    });
    QObject::connect(m_socket.get(), &QTcpSocket::disconnected, [this] {
        if (OnDisconnected)
            OnDisconnected();
    });
    QObject::connect(m_socket.get(), &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
        if (m_connecting)
            connectFailed();
    });
}

TZyCommTcp::~TZyCommTcp()
{
    OnReceiveData = nullptr;
    OnDisconnected = nullptr;
    OnConnected = nullptr;
    m_socket->disconnect();
    m_socket->abort();
}

bool TZyCommTcp::Connect()
{
    if (m_host.isEmpty())
        return false;
    if (IsConnected() || m_connecting)
        return true;
    m_socket->abort();
    m_connecting = true;
    m_connectTimer->start(m_connectTimeout);
    m_socket->connectToHost(m_host, m_port);
    return true;
}

void TZyCommTcp::connectFailed()
{
    if (!m_connecting)
        return;
    m_connecting = false;
    m_connectTimer->stop();
    m_socket->abort();
    if (OnDisconnected)
        OnDisconnected();
}

bool TZyCommTcp::Open()
{
    if (!Connect())
        return false;
    if (m_connecting) {
        QEventLoop loop;
        auto quit = [&loop] { loop.quit(); };
        const auto c1 = QObject::connect(m_socket.get(), &QTcpSocket::connected, &loop, quit);
        const auto c2 = QObject::connect(m_socket.get(), &QTcpSocket::errorOccurred, &loop, quit);
        auto deadline = m_clock->createTimer(quit);
        deadline->start(m_connectTimeout);
        if (m_connecting)
            loop.exec();
        QObject::disconnect(c1);
        QObject::disconnect(c2);
    }
    if (!IsConnected()) {
        connectFailed();
        m_socket->abort();
        return false;
    }
    m_open = true;
    return true;
}

void TZyCommTcp::Close()
{
    m_open = false;
    Reset();
}

void TZyCommTcp::Reset()
{
    // Aborting a pending connect emits nothing: the connect is over here, not when it times out.
    m_connecting = false;
    m_connectTimer->stop();
    // No loss is reported for a drop we asked for.
    const QSignalBlocker block(m_socket.get());
    m_socket->abort();
}

bool TZyCommTcp::IsConnected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

bool TZyCommTcp::IsConnecting() const { return m_connecting; }

bool TZyCommTcp::Send(const QByteArray& bytes)
{
    if (bytes.isEmpty() || !IsConnected())
        return false;
    // With nothing queued before it, the frame goes to the socket in one system call. Through
    // the socket's buffer the same write would come with its write notice switched on and off
    // around it, each switch waking the event loop once more (three more system calls a query).
    // What the socket does not take at once, or a failed write, goes the socket's own way, which
    // sends the rest when the line takes it and reports a lost connection as before.
    qsizetype taken = 0;
    if (m_socket->bytesToWrite() == 0) {
        const ssize_t n = ::send(int(m_socket->socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        taken = std::max<ssize_t>(n, 0);
    }
    if (taken == bytes.size())
        return true;
    const QByteArray rest = bytes.mid(taken);
    if (m_socket->write(rest) != rest.size())
        return false;
    m_socket->flush();
    return true;
}
