/*
 * Sends queries over a network connection and restores it after a loss. BeforeQuery starts a
 * connect when the connection is marked lost. SendFramedQuery then sends at once or, while the
 * connect still runs, leaves the query pending, and connected() sends it if it is still waiting
 * for its reply. m_lost and m_sendPending carry this state from call to call.
 */
#include "comm/ZyPollingTcp.h"

#include <QTcpSocket>

TZyPollingTcp::TZyPollingTcp(PollClock* clock) : PollingEngine(clock), m_transport(clock)
{
    setQueryTimeout(10000);
    m_transport.OnReceiveData = [this](const QByteArray& block) { ReceiveData(block); };
    m_transport.OnDisconnected = [this] { ConnectionLost(); };
    m_transport.OnConnected = [this] { connected(); };
}

TZyPollingTcp::~TZyPollingTcp() { TZyPollingTcp::Close(); }

void TZyPollingTcp::setHost(const QString& host)
{
    if (host == m_transport.Host())
        return;
    Close();
    m_transport.setHost(host);
}

void TZyPollingTcp::setPort(int port)
{
    if (port == m_transport.Port())
        return;
    Close();
    m_transport.setPort(static_cast<quint16>(port));
}

bool TZyPollingTcp::Open()
{
    if (m_active)
        return true;
    ResetQueryState();
    m_lost = false;
    m_sendPending = false;
    m_active = m_transport.Open();
    return m_active;
}

void TZyPollingTcp::Close()
{
    Halt();
    m_sendPending = false;
    if (m_active || m_transport.IsOpen())
        m_transport.Close();
    m_active = false;
}

void TZyPollingTcp::BeforeQuery()
{
    // A query still pending from before is given up, so a late connect cannot send it.
    m_sendPending = false;
    if (!m_active || !m_autoConnect || !m_lost)
        return;
    if (m_transport.IsConnected())
        m_lost = false;
    else if (!m_transport.IsConnecting())
        m_transport.Connect();
}

void TZyPollingTcp::connected()
{
    m_lost = false;
    // The query that started the reconnect goes out now, if it still waits.
    if (m_sendPending && m_receiving && QueryInProgress()) {
        m_sendPending = false;
        if (m_transport.Send(m_framedQuery))
            FireSendData(m_framedQuery);
    }
}

void TZyPollingTcp::SendFramedQuery()
{
    m_sendPending = false;
    if (!m_active || m_framedQuery.isEmpty())
        return;
    m_receiveBuffer.clear();
    m_overflow = false;
    // With neither a connection nor a connect under way, nothing is sent and nothing stays
    // pending.
    if (m_transport.IsConnected()) {
        if (m_transport.Send(m_framedQuery))
            FireSendData(m_framedQuery);
    } else if (m_transport.IsConnecting()) {
        m_sendPending = true;
    }
}

bool TZyPollingTcp::WriteFrame(const QByteArray& frame) { return m_transport.Send(frame); }

void TZyPollingTcp::DropConnection()
{
    m_sendPending = false;
    m_transport.Reset();
    // Set after Reset, so the next BeforeQuery reconnects whether or not Reset itself reports a
    // disconnect.
    m_lost = true;
}
