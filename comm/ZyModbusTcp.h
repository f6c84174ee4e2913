#pragma once

#include "comm/ModbusFrame.h"
#include "comm/ModbusTypes.h"
#include "comm/ZyPollingTcp.h"

// The Modbus master of a network connection: the serial master's request texts behind an MBAP
// header, the reply checked against the header of the request, the same reply events.
class TZyModbusTcp : public TZyPollingTcp, public ModbusReplyEvents {
public:
    explicit TZyModbusTcp(PollClock* clock = nullptr);

    bool IgnoreNullQuery() const { return m_ignoreNullQuery; }
    void setIgnoreNullQuery(bool value) { m_ignoreNullQuery = value; }
    // Transaction identifiers 0, 1, .. 0xFFFF, 0 from Open on; off: always 0.
    bool AutoMsgId() const { return m_autoMsgId; }
    void setAutoMsgId(bool value) { m_autoMsgId = value; }
    TProtocolVersion ProtocolVersion() const { return m_version; }
    void setProtocolVersion(TProtocolVersion value) { m_version = value; }

    bool Open() override;

    int ErrorKind() const { return m_errorKind; }
    int ExceptionCode() const { return m_exceptionCode; }
    const TcpQuery& Query() const { return m_query; }

protected:
    void BuildQuery() override;
    void CheckComplete() override;
    void ProcessResponse() override;
    // A late reply of an abandoned query carries another transaction identifier and is skipped,
    // where each query takes a new one.
    bool RepliesNameTheirQuery() const override { return m_autoMsgId; }

private:
    TProtocolVersion m_version = pvGB19582_2008;
    bool m_autoMsgId = true;
    int m_transactionId = -1;
    TcpQuery m_query;
    int m_errorKind = ModbusErrorKind::None;
    int m_exceptionCode = -1;
};
