/*
 * Runs the polling engine over a serial port and keeps the connection active while the device is
 * gone. Received bytes and line errors arrive through the callbacks of the line, and frames leave
 * through WriteFrame. The settings are kept here and handed to the line at each change and again
 * before each open. During a loss m_lineLost is set and a timer retries the open, until a retry
 * succeeds or Close gives up.
 */
#include "comm/ZyPolling.h"

TZyPolling::TZyPolling(std::unique_ptr<SerialLine> line, PollClock* clock)
    : PollingEngine(clock), m_line(line ? std::move(line) : SerialLine::create())
{
    m_line->onReceived = [this](const QByteArray& block) { ReceiveData(block); };
    m_line->onLineError = [this](int mask) { ReceiveError(mask); };
    m_line->onLost = [this] { lineLost(); };
    m_reopenTimer = PollingEngine::clock().createTimer([this] { tryReopen(); }, false);
    applySettings();
}

TZyPolling::~TZyPolling()
{
    // Nobody is told of a master that goes.
    OnLineLost = nullptr;
    OnLineBack = nullptr;
    // Named by class because the derived part is already gone and a virtual call could not reach
    // it.
    TZyPolling::Close();
    // The line is destroyed only after this body, so its callbacks must no longer lead into this
    // object.
    m_line->onReceived = nullptr;
    m_line->onLineError = nullptr;
    m_line->onLost = nullptr;
}

void TZyPolling::setPortNum(int value)
{
    if (value == m_portNum)
        return;
    Close();
    m_portNum = value;
}

void TZyPolling::setBaudrate(int value)
{
    m_settings.baudrate = value;
    applySettings();
}

void TZyPolling::setDataBits(int value)
{
    m_settings.dataBits = value >= 5 && value <= 7 ? value : 8;
    applySettings();
}

void TZyPolling::setStopBits(TStopBits value)
{
    m_settings.stopBits = value;
    applySettings();
}

void TZyPolling::setRtsCtsFlow(bool value)
{
    m_settings.rtsCtsFlow = value;
    applySettings();
}

void TZyPolling::SetParity(TParity value)
{
    m_settings.parity = value;
    applySettings();
}

void TZyPolling::SetParityChecking(bool on)
{
    if (m_settings.parityChecking == on)
        return;
    m_settings.parityChecking = on;
    applySettings();
}

void TZyPolling::applySettings() { m_line->applySettings(m_settings); }

bool TZyPolling::Open()
{
    if (m_line->isOpen())
        return true;
    // A connection test while the port is gone tries it once more; it ends the reopening only
    // by opening it.
    if (m_lineLost) {
        tryReopen();
        return m_line->isOpen();
    }
    ResetQueryState();
    m_line->applySettings(m_settings);
    m_active = m_line->open(m_portNum);
    return m_active;
}

void TZyPolling::Close()
{
    Halt();
    if (m_lineLost)
        endLoss();
    if (m_line->isOpen())
        m_line->close();
    m_active = false;
}

void TZyPolling::lineLost()
{
    // The connection stays active: polling goes on, its queries unanswered, until the port is back.
    if (!m_active || m_lineLost)
        return;
    // Set before the event, so a handler that calls Open retries the lost port instead of
    // resetting the query state.
    m_lineLost = true;
    m_reopenTimer->start(ReopenIntervalMs);
    if (OnLineLost)
        OnLineLost();
}

void TZyPolling::tryReopen()
{
    if (!m_lineLost || !m_active) {
        m_reopenTimer->stop();
        return;
    }
    m_line->applySettings(m_settings);
    if (m_line->open(m_portNum))
        endLoss();
}

void TZyPolling::endLoss()
{
    m_reopenTimer->stop();
    // Cleared before the event, so a handler that calls Close does not announce the end of the
    // same loss twice.
    m_lineLost = false;
    if (OnLineBack)
        OnLineBack();
}

bool TZyPolling::WriteFrame(const QByteArray& frame) { return m_line->write(frame); }
