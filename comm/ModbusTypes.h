#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

// Names shared by the serial and the network Modbus master.

enum TProtocolVersion { pvOldFormat = 0, pvGB19582_2008 = 1 };
enum TTransmissionMode { tmRtu, tmAscii };
enum TAsciiMode { amLowerCase, amUpperCase };

// ErrorKind of the masters, read by the owner in its OnResponseError handler.
namespace ModbusErrorKind {
constexpr int None = 0;
constexpr int NoReply = 1;   // nothing received
constexpr int BadFrame = 2;  // bad or short frame, checksum or line error
constexpr int NoMatch = 3;   // the reply does not match the request
constexpr int Exception = 4; // exception reply
} // namespace ModbusErrorKind

// One file record of functions 14 and 15.
struct TFileSubResp {
    quint8 RefType = 0;
    quint16 FileNum = 0;
    quint16 RecordNum = 0;
    QVector<quint16> RecordData;
    bool operator==(const TFileSubResp&) const = default;
};

// Event types. The sender is whoever bound the handler, so it is not passed.
using TNotifyEvent = std::function<void()>;
using TRxTxDataEvent = std::function<void(const QByteArray& Data)>;
using TQueryDataEvent = std::function<void(QString& FmtData)>;
using TF02ResponseEvent = std::function<void(quint8 Slave, quint16 StartAddr, const QVector<bool>& Values)>;
using TF03ResponseEvent = std::function<void(quint8 Slave, quint16 StartAddr, const QVector<quint16>& Values)>;
using TF05ResponseEvent = std::function<void(quint8 Slave, quint16 StartAddr, quint16 Value)>;
using TF10ResponseEvent = std::function<void(quint8 Slave, quint16 StartAddr, quint16 DataCount)>;
using TF14ResponseEvent = std::function<void(quint8 Slave, const QVector<TFileSubResp>& SubResps)>;
using TExceptionResponseEvent = std::function<void(quint8 Slave, int AExceptionCode)>;
using TFExResponseEvent = std::function<void(quint8 Slave, quint8 FuncCode, int AExceptionCode)>;
using TF28ResponseEvent = std::function<void(quint8 Slave, quint16 StartAddr, const QByteArray& Values)>;
using TFC3ResponseEvent = std::function<void(quint8 Slave, quint16 DevStatus, quint16 RTDLength, const QVector<quint16>& Values)>;
using TFC4ResponseEvent = std::function<void(quint8 Slave, quint16 DevStatus)>;

// The reply events both masters have. Unassigned events are skipped.
struct ModbusReplyEvents {
    TQueryDataEvent OnQueryData;
    TNotifyEvent OnResponseError;
    TF02ResponseEvent OnF01Response;
    TF02ResponseEvent OnF02Response;
    TF03ResponseEvent OnF03Response;
    TF03ResponseEvent OnF04Response;
    TF05ResponseEvent OnF05Response;
    TF05ResponseEvent OnF06Response;
    TF10ResponseEvent OnF0FResponse;
    TF10ResponseEvent OnF10Response;
    TF14ResponseEvent OnF14Response;
    TF14ResponseEvent OnF15Response;
    TF10ResponseEvent OnF6AResponse;
    TF10ResponseEvent OnFB0Response;
    TNotifyEvent OnAfterResponse;
    TExceptionResponseEvent OnExceptionResponse;
    TFExResponseEvent OnFExResponse;
};

// The private events of the old frame format (serial master only).
struct OldFormatEvents {
    TF28ResponseEvent OnF28Response;
    TF10ResponseEvent OnF29Response;
    TF03ResponseEvent OnF83Response;
    TF05ResponseEvent OnF85Response;
    TNotifyEvent OnF91Response;
    TFC3ResponseEvent OnFC3Response;
    TFC4ResponseEvent OnFC4Response;
};
