#pragma once

#include "comm/ModbusTypes.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The protocol work of both masters, free of ports and timers: the request-text parser, the
// framing, the reply evaluation and the reply events. The masters and the fuzzers call it.

// Which table of request rows the parser applies.
enum class RequestRows {
    Standard,  // standard and broadcast rows, serial and network
    OldSerial, // old frame format of the serial master
    OldTcp,    // the reduced old format of the network master
};

// A parsed request: slave address (unit identifier) first, then function code and the rest of
// the PDU; no checksum, no header. Lengths are in bytes before framing; 0 = no reply expected.
struct ModbusRequest {
    QByteArray bytes;
    int replyLength = 0;
    int exceptionLength = 0;
    bool broadcast = false;

    quint8 slave() const { return bytes.isEmpty() ? 0 : static_cast<quint8>(bytes[0]); }
    quint8 function() const { return bytes.size() < 2 ? 0 : static_cast<quint8>(bytes[1]); }
    // Byte at a 1-based position, -1 past the end.
    int byte(int pos) const;
    // Big-endian word at 1-based positions pos and pos + 1, -1 past the end.
    int word(int pos) const;
};

// nullopt: the text is unparsable and the null query goes out instead.
std::optional<ModbusRequest> ParseRequestText(QByteArrayView text, RequestRows rows);

quint16 Crc16(QByteArrayView data);
// Two's complement of the 8-bit sum of the characters as sent.
quint8 AsciiLrc(QByteArrayView text);

// The null query: one NUL character.
inline QByteArray NullQueryText() { return QByteArray(1, '\0'); }

struct SerialFormat {
    TProtocolVersion version = pvGB19582_2008;
    TTransmissionMode mode = tmRtu;
    TAsciiMode ascii = amUpperCase;
    bool endCheck = true;
};

// One serial query: the parsed request, the bytes for the line and the lengths on the line.
struct SerialQuery {
    SerialFormat format;
    bool nullQuery = true;
    ModbusRequest request;
    QByteArray framed;
    int requestLength = 0;
    int replyLength = 0;
    int exceptionLength = 0;
};

SerialQuery BuildSerialQuery(QByteArrayView text, const SerialFormat& format);
// Character times of the line (RTU in the standard format only; otherwise 0).
int SendTimeMs(const SerialQuery& query, int baudrate);
int FrameGapMs(const SerialQuery& query, int baudrate);

enum class ReplyVerdict {
    AfterOnly, // no reply expected: only OnAfterResponse
    Error,     // OnResponseError with errorKind
    Exception, // exception event with exceptionCode (errorKind 4)
    Function,  // the function event; frame holds the reply
};

struct ReplyOutcome {
    ReplyVerdict verdict = ReplyVerdict::AfterOnly;
    int errorKind = ModbusErrorKind::None;
    int exceptionCode = -1;
    // The reply frame: slave address (unit) first, without checksum or header.
    QByteArray frame;
};

ReplyOutcome EvaluateSerialReply(const SerialQuery& query, QByteArrayView received, bool lineError);

// Tells when the received bytes hold a whole candidate reply (right slave and function code,
// full length, valid CRC or LRC). Positions already ruled out are not scanned again.
class SerialReplyScanner {
public:
    void reset() { m_from = 0; }
    bool complete(const SerialQuery& query, QByteArrayView received);

private:
    qsizetype m_from = 0;
};

enum class MatchRules { Serial, Tcp };

// Checks a reply frame (slave first) against the request; an exception reply sets
// exceptionCode and never matches.
bool MatchReply(const ModbusRequest& request, QByteArrayView frame, TProtocolVersion version,
                MatchRules rules, int* exceptionCode);

// Fires the event of a matched reply for the standard codes (and B0 in the old format).
void FireFunctionEvent(const ModbusReplyEvents& events, const ModbusRequest& request,
                       QByteArrayView frame, TProtocolVersion version);
// The private codes of the old format; false when the function is not one of them.
bool FireOldFormatEvent(const OldFormatEvents& events, const ModbusRequest& request, QByteArrayView frame);
void FireExceptionEvent(const ModbusReplyEvents& events, const ModbusRequest& request, int exceptionCode);

// Fires the events of an evaluated reply: at most one of the function event, OnResponseError
// or the exception event, then OnAfterResponse. oldEvents may be null (network master).
void FireReplyEvents(const ReplyOutcome& outcome, const ModbusRequest& request, TProtocolVersion version,
                     const ModbusReplyEvents& events, const OldFormatEvents* oldEvents);

// One network query: the parsed request behind its MBAP header, with lengths that include the
// header.
struct TcpQuery {
    TProtocolVersion version = pvGB19582_2008;
    bool nullQuery = true;
    int transactionId = 0;
    ModbusRequest request;
    QByteArray framed;
    int requestLength = 0;
    int replyLength = 0;
    int exceptionLength = 0;
};

// Parses and frames a request text. A parsed text advances transactionId (with autoMsgId:
// +1, after 0xFFFF back to 0; without: 0); the null query leaves it alone.
TcpQuery BuildTcpQuery(QByteArrayView text, TProtocolVersion version, bool autoMsgId, int& transactionId);

ReplyOutcome EvaluateTcpReply(const TcpQuery& query, QByteArrayView received);
// A whole reply with the query's transaction identifier, valid header and full length is in;
// late answers to earlier queries are passed over.
bool TcpReplyComplete(const TcpQuery& query, QByteArrayView received);
// The bytes are nothing but whole frames with plausible headers; otherwise the stream is out
// of step and the next query cannot trust it.
bool MbapStreamInStep(QByteArrayView received);
