#include "comm/ZyCommTcp.h"

#include <QEventLoop>
#include <QScopedValueRollback>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

TZyCommTcp::TZyCommTcp(PollClock* clock)
    : m_clock(clock ? clock : &PollClock::system())
    , m_socket(std::make_unique<QTcpSocket>())
    , m_connectTimer(m_clock->createTimer([this] { connectFailed(); }))
    , m_readBuffer(ReadSize, Qt::Uninitialized)
{
    QObject::connect(m_socket.get(), &QTcpSocket::connected, [this] {
        m_connecting = false;
        m_connectTimer->stop();
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (OnConnected)
            OnConnected();
    });
    // Also told while a handler of earlier bytes runs an event loop, which readyRead is not.
    QObject::connect(m_socket.get(), &QTcpSocket::channelReadyRead, [this](int) { readArrived(); });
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
    ++m_connection;
    m_connecting = true;
    m_connectTimer->start(m_connectTimeout);
    // Unbuffered: the socket reads nothing on its own; its notice of bytes comes to
    // readArrived, which reads them in one system call instead of asking their count first.
    m_socket->connectToHost(m_host, m_port, QIODevice::ReadWrite | QIODevice::Unbuffered);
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
    ++m_connection;
    const QSignalBlocker block(m_socket.get());
    m_socket->abort();
}

void TZyCommTcp::readArrived()
{
    // A handler of the bytes that runs an event loop is not called again from inside it: what
    // comes meanwhile is read once it returns, after the bytes it was given.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    const QScopedValueRollback<bool> reading(m_reading, true);
    do {
        m_readAgain = false;
        if (!IsConnected())
            return;
        // One read takes what has come unless it fills the buffer; then the rest is read at once
        // (the socket would tell again of bytes left, but they belong to the same block).
        QByteArray block;
        qint64 n;
        do {
            n = m_socket->read(m_readBuffer.data(), ReadSize);
            if (n > 0)
                block.append(m_readBuffer.constData(), n);
        } while (n == ReadSize);
        // A read of the peer's close or of a failure leaves the socket unconnected without a
        // word: the bytes before it are delivered, then the loss is reported.
        const quint64 connection = m_connection;
        if (!block.isEmpty() && OnReceiveData)
            OnReceiveData(block);
        if (n < 0) {
            if (connection == m_connection)
                lost();
            return;
        }
    } while (m_readAgain);
}

void TZyCommTcp::lost()
{
    ++m_connection;
    // A connected socket reports its abort itself (disconnected); one our read found closed
    // is unconnected already and says nothing more.
    const bool reportsItself = m_socket->state() != QAbstractSocket::UnconnectedState;
    m_socket->abort();
    if (!reportsItself && OnDisconnected)
        OnDisconnected();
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
    // What the socket does not take at once goes the socket's own way, which sends the rest when
    // the line takes it. A write that finds the connection failed reports the loss and sends
    // nothing more.
    qsizetype taken = 0;
    if (m_socket->bytesToWrite() == 0) {
        const ssize_t n = ::send(int(m_socket->socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            // The connection failed: the frame is not sent, and the loss reported.
            lost();
            return false;
        }
        taken = std::max<ssize_t>(n, 0);
    }
    if (taken == bytes.size())
        return true;
    const QByteArray rest = bytes.mid(taken);
    if (m_socket->write(rest) != rest.size()) {
        // The socket's own write found the connection failed (and closed it underneath).
        lost();
        return false;
    }
    m_socket->flush();
    return true;
}
