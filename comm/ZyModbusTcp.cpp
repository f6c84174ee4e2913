/*
 * Turns the text from OnQueryData into a framed query, then checks the received bytes against that
 * same query and fires the reply events.
 */
#include "comm/ZyModbusTcp.h"

TZyModbusTcp::TZyModbusTcp(PollClock* clock) : TZyPollingTcp(clock)
{
    m_formatted = true;
    setPort(502);
}

bool TZyModbusTcp::Open()
{
    m_transactionId = -1;
    return TZyPollingTcp::Open();
}

void TZyModbusTcp::BuildQuery()
{
    QString text;
    if (OnQueryData)
        OnQueryData(text);
    m_query = BuildTcpQuery(text.toLatin1(), m_version, m_autoMsgId, m_transactionId);
    m_broadcast = m_query.request.broadcast;
    m_framedQuery = m_query.framed;
}

void TZyModbusTcp::CheckComplete() { m_replyComplete = TcpReplyComplete(m_query, m_receiveBuffer); }

void TZyModbusTcp::ProcessResponse()
{
    ReplyOutcome out = EvaluateTcpReply(m_query, m_receiveBuffer);
    // An overflowed buffer counts as a bad frame whatever it holds, except where the verdict asks
    // for the after event only.
    if (m_overflow && out.verdict != ReplyVerdict::AfterOnly)
        out = {ReplyVerdict::Error, ModbusErrorKind::BadFrame, -1, {}};
    m_errorKind = out.errorKind;
    m_exceptionCode = out.exceptionCode;
    // Leftover bytes that form no whole frame would spoil the next reply: start afresh.
    if (m_overflow || !MbapStreamInStep(m_receiveBuffer))
        DropConnection();
    // Fired last, so handlers see this reply's error fields and any drop already made.
    FireReplyEvents(out, m_query.request, m_query.version, *this, nullptr);
}
