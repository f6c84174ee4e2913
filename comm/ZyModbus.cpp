/*
 * Supplies the Modbus steps of the polling engine: building a query, timing it, recognising a
 * complete reply and evaluating it. The query built last is shared by all later steps, and a line
 * error noted while receiving counts until the next query is built.
 */
#include "comm/ZyModbus.h"

TZyModbus::TZyModbus(std::unique_ptr<SerialLine> line, PollClock* clock) : TZyPolling(std::move(line), clock)
{
    m_formatted = true;
    TZyModbus::SetParity(TParity::Even);
}

void TZyModbus::setProtocolVersion(TProtocolVersion value)
{
    m_format.version = value;
    updateParityChecking();
}

void TZyModbus::SetParity(TParity value)
{
    TZyPolling::SetParity(value);
    updateParityChecking();
}

// Depends on both version and parity, so the setter of either calls it.
void TZyModbus::updateParityChecking()
{
    SetParityChecking(m_format.version == pvGB19582_2008 && Parity() != TParity::None);
}

void TZyModbus::BuildQuery()
{
    m_lineError = false;
    QString text;
    if (OnQueryData)
        OnQueryData(text);
    m_query = BuildSerialQuery(text.toLatin1(), m_format);
    m_scanner.reset();
    m_broadcast = m_query.request.broadcast;
    m_framedQuery = m_query.framed;
}

void TZyModbus::CheckComplete() { m_replyComplete = m_scanner.complete(m_query, m_receiveBuffer); }

void TZyModbus::CalcSendTime() { m_sendTime = SendTimeMs(m_query, Baudrate()); }

void TZyModbus::CalcFrameGap() { m_frameGap = FrameGapMs(m_query, Baudrate()); }

void TZyModbus::ReceiveError(int eventMask)
{
    if (m_format.version == pvGB19582_2008
        && (eventMask & (LineError::Overrun | LineError::Parity | LineError::Framing)))
        m_lineError = true;
}

void TZyModbus::ProcessResponse()
{
    ReplyOutcome out = EvaluateSerialReply(m_query, m_receiveBuffer, m_lineError);
    // Bytes were dropped, so even a reply that looked good counts as a bad frame.
    if (m_overflow && out.verdict != ReplyVerdict::AfterOnly)
        out = {ReplyVerdict::Error, ModbusErrorKind::BadFrame, -1, {}};
    // Stored before the events fire, so their handlers read this reply's result.
    m_errorKind = out.errorKind;
    m_exceptionCode = out.exceptionCode;
    FireReplyEvents(out, m_query.request, m_query.format.version, *this, this);
}
