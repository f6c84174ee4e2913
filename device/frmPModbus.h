#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

class QFontMetrics;
class TFormDeviceLogic;
class TZyModbus;
class TZyModbusTcp;

// One connection, a serial line or one network link, with the device windows polled over it.
// It is the scheduler of the query loop: for every query its running master asks it for the
// next request text, it picks the device and the request (logging queues first), sets the
// frame format of serial queries, hands each reply to the device whose request ran and shows
// the bytes in the main window's status bar.
class TFormPModbus : public QObject {
    Q_OBJECT
public:
    explicit TFormPModbus(QObject* parent = nullptr);
    // With the serial master given (a test's scripted line and clock).
    explicit TFormPModbus(std::unique_ptr<TZyModbus> serialMaster, QObject* parent = nullptr);
    // With both masters given (a test's scripted line and link on its clock).
    TFormPModbus(std::unique_ptr<TZyModbus> serialMaster, std::unique_ptr<TZyModbusTcp> networkMaster,
                 QObject* parent = nullptr);
    ~TFormPModbus() override;

    // The two masters; the one of IsNetwork runs. Both report to the handlers below.
    std::unique_ptr<TZyModbus> ModbusRtu;
    std::unique_ptr<TZyModbusTcp> ModbusTcp;

    // State queries.
    bool IsOpen() const;
    bool CanPoll() const;
    bool IsPolling() const;
    bool IsActive() const;
    bool HasLoggingDevices() const;
    // Whether the connection can serve its logging devices within their shortest interval.
    bool LoggingFeasible();
    bool AddressesUnique() const;
    bool AddressFree(int address, const TFormDeviceLogic* device) const;
    // The widest text the TXD and RXD panels show in a font (a cut network frame of the widest
    // byte texts): hex digits and the two prefixes differ in width.
    static QString WidestStatusText(const QFontMetrics& metrics);
    // The key of this connection's notice about its serial port.
    QString SerialPortNoticeKey() const { return QStringLiteral("port/%1").arg(quintptr(this)); }

    // Commands.
    bool StartPolling();
    bool StopPolling();
    void NotifyPollingStarted();
    void NotifyPollingStopped();
    void ResetTcpConnection();
    // After a failed query of the device: the socket is reset only when no other device of the
    // connection answered since the last reset, for then the silence is that meter's alone.
    void ResetAfterFailure(const TFormDeviceLogic* device);
    // The running master's monotonic clock, and how long a resting device waits between two
    // probes: six query time-outs, so a silent meter takes a small share of the line.
    qint64 ElapsedMs() const;
    int ProbeRestMs() const;
    // The line's query time-out: the pace of a silent meter's tries.
    int QueryTimeoutMs() const;
    static constexpr int DefaultProbeRestMs = 30000;
    void AddDevice(TFormDeviceLogic* device);
    // The user changed what the connection reaches (COM port, host, TCP port or type): other
    // meters may answer behind it, so what each of its devices' meters reported goes. Baud,
    // parity, stop bits and the query interval reach the same meters and are no such change.
    void LineChanged();
    void RemoveDevice(TFormDeviceLogic* device);
    void RemoveAllDevices();
    void RefreshDeviceCaptions();
    void UpdateActiveDevice();

    // Handlers of both masters' events.
    void ModbusRtuQueryData(QString& fmtData);
    void ModbusRtuSendData(const QByteArray& data);
    void ModbusRtuRecvData(const QByteArray& data);
    // errorKind is the running master's ErrorKind: 1 is a time-out.
    void ModbusRtuResponseError(int errorKind);
    void ModbusRtuFExResponse(uint8_t slave, uint8_t functionCode, int exceptionCode);
    void ModbusRtuF01Response(uint8_t slave, uint16_t startAddr, const QList<bool>& values);
    void ModbusRtuF02Response(uint8_t slave, uint16_t startAddr, const QList<bool>& values);
    void ModbusRtuF03Response(uint8_t slave, uint16_t startAddr, const QList<uint16_t>& values);
    void ModbusRtuF10Response(uint8_t slave, uint16_t startAddr, uint16_t count);
    void ModbusRtuAfterResponse();
    void ModbusRtuQueryFinish();

    int RotationIndex = -1;
    // When the line became free for each resting device's due probe (the connection's clock):
    // the query after the last probe, or the first that found it due; none while it is not due,
    // after each probe taken and while not polling. The probe waits for the logging samples
    // begun by then.
    QHash<const TFormDeviceLogic*, qint64> ProbeDueSeenMs;
    // The resting device probed last: due probes take their turns after it, so on a line where
    // only one probe fits between the logging samples every resting device still gets its own.
    QPointer<const TFormDeviceLogic> LastProbed;
    // Per device whose owed identification probe, or read that learns its meter, got no usable
    // answer (by the time of that failure): what the other devices with page turns read since, so
    // its next try waits until each of them has an empty page queue and had one whole pass of its
    // page's reads (a cyclic read came round again, or its turn had nothing to read), besides
    // the rest of their work (the connection's query handler says which).
    struct ProbeRetryWait {
        qint64 failedMs = -1;
        QHash<const TFormDeviceLogic*, QSet<QString>> readsSince;
        QSet<const TFormDeviceLogic*> passDone;
    };
    QHash<const TFormDeviceLogic*, ProbeRetryWait> ProbeRetryWaits;
    // The line time (the connection's clock, from a query's start to its evaluation) of the
    // answered queries since the last failed try of any device that waits: a retry also waits until
    // the meters that answer have had the line for two time-outs, so silent addresses hold at
    // most a third of it while others have work.
    qint64 AnsweredLineMs = 0;
    qint64 QueryStartMs = 0;
    // The devices whose last page turn had nothing to read.
    QSet<const TFormDeviceLogic*> IdleTurns;
    QPointer<TFormDeviceLogic> PolledDevice;
    QString PolledCaption;
    QString ConnectionName;
    bool IsNetwork = false;
    QPointer<TFormDeviceLogic> ActiveDevice;
    // The device whose query was answered last since the socket was last reset: a device of
    // this connection, answered since polling last started.
    QPointer<TFormDeviceLogic> LastAnswered;
    QList<TFormDeviceLogic*> DeviceList;
    bool Started = false;
    bool Stopping = false;
    // The status bar's failure counts were refreshed since polling started.
    bool FailureStatusShown = false;

private:
    template <class Master>
    void BindMaster(Master& master);
    int RunningQueryInterval() const;
    bool ShowsStatus() const;
    int StatusByteLimit() const { return IsNetwork ? 12 : 8; }
    // The device of the running query, when the reply's slave address is its own.
    TFormDeviceLogic* DeviceForSlave(uint8_t slave) const;
    void DetachDevice(TFormDeviceLogic* device);
    // Serial queries with a function code of 0x80 and above go out in the old frame format.
    void SetSerialFrameFormat(bool oldFormat);
};

// The connection objects in creation order (at most 128); the connection manager keeps it.
inline QList<TFormPModbus*> ConnectionList;
