#pragma once

#include "comm/ModbusFrame.h"
#include "comm/ModbusTypes.h"
#include "comm/ZyPolling.h"

// The Modbus master of a serial connection: asks its owner for a request text at every query
// (OnQueryData), frames it as RTU or ASCII in the standard or the old format, and reports the
// reply through one event per function code, OnResponseError or the exception event, and always
// last OnAfterResponse.
class TZyModbus : public TZyPolling, public ModbusReplyEvents, public OldFormatEvents {
public:
    explicit TZyModbus(std::unique_ptr<SerialLine> line = nullptr, PollClock* clock = nullptr);

    // The null query (one NUL character) is not written.
    bool IgnoreNullQuery() const { return m_ignoreNullQuery; }
    void setIgnoreNullQuery(bool value) { m_ignoreNullQuery = value; }
    TTransmissionMode Mode() const { return m_format.mode; }
    void setMode(TTransmissionMode value) { m_format.mode = value; }
    // ASCII: a reply must end with CR LF at its expected length.
    bool EndCheck() const { return m_format.endCheck; }
    void setEndCheck(bool value) { m_format.endCheck = value; }
    TAsciiMode AsciiOutput() const { return m_format.ascii; }
    void setAsciiOutput(TAsciiMode value) { m_format.ascii = value; }
    // Frame format of the next query; parity checking is on only in the standard format.
    TProtocolVersion ProtocolVersion() const { return m_format.version; }
    void setProtocolVersion(TProtocolVersion value);

    // 0 none, 1 no reply, 2 bad frame or line error, 3 no match, 4 exception reply.
    int ErrorKind() const { return m_errorKind; }
    int ExceptionCode() const { return m_exceptionCode; }
    // The query built last.
    const SerialQuery& Query() const { return m_query; }

protected:
    void BuildQuery() override;
    void CheckComplete() override;
    void ProcessResponse() override;
    void CalcSendTime() override;
    void CalcFrameGap() override;
    void ReceiveError(int eventMask) override;
    void SetParity(TParity value) override;

private:
    void updateParityChecking();

    SerialFormat m_format;
    SerialQuery m_query;
    SerialReplyScanner m_scanner;
    int m_errorKind = ModbusErrorKind::None;
    int m_exceptionCode = -1;
    bool m_lineError = false;
};
