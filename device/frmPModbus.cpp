#include "device/frmPModbus.h"

#include "foundation/ErrorDelivery.h"
#include "foundation/ShellHooks.h"
#include "foundation/glbMain.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "device/FrameRenewal.h"
#include "device/frmDeviceLogic.h"

#include <QFontMetrics>
#include <QMetaObject>
#include <QTcpSocket>

#include <algorithm>
#include <functional>

namespace {

const QString txdPrefix = QStringLiteral("TXD:  ");
const QString rxdPrefix = QStringLiteral("RXD:  ");
const QString cutMark = QStringLiteral("...");

// Series whose network module answers the gateway read from unit 254 (0xFE).
bool TakesGatewayReplies(const TFormDeviceLogic* device)
{
    static const QList<QByteArray> names = {"TFormDornixVIForm", "TFormDornixTNForm", "TFormSelvar680Form"};
    for (auto* meta = device->metaObject(); meta; meta = meta->superClass()) {
        QByteArray name = meta->className();
        const auto scope = name.lastIndexOf("::");
        if (scope >= 0)
            name = name.mid(scope + 2);
        if (names.contains(name))
            return true;
    }
    return false;
}

} // namespace

TFormPModbus::TFormPModbus(QObject* parent) : TFormPModbus(std::make_unique<TZyModbus>(), parent) {}

TFormPModbus::TFormPModbus(std::unique_ptr<TZyModbus> serialMaster, QObject* parent)
    : TFormPModbus(std::move(serialMaster), std::make_unique<TZyModbusTcp>(), parent)
{
}

TFormPModbus::TFormPModbus(std::unique_ptr<TZyModbus> serialMaster, std::unique_ptr<TZyModbusTcp> networkMaster,
                           QObject* parent)
    : QObject(parent),
      ModbusRtu(std::move(serialMaster)),
      ModbusTcp(std::move(networkMaster))
{
    ModbusRtu->setFrameInterval(5);
    ModbusRtu->setQueryInterval(200);
    ModbusRtu->setQueryTimeout(3000);
    ModbusRtu->setPortNum(4);
    ModbusRtu->setBaudrate(19200);
    ModbusRtu->setDataBits(8);
    ModbusRtu->setParity(TParity::None);
    ModbusRtu->setStopBits(TStopBits::_1);
    ModbusRtu->setRtsCtsFlow(false);
    ModbusRtu->setIgnoreNullQuery(true);
    ModbusRtu->setMode(tmRtu);
    ModbusRtu->setEndCheck(true);
    ModbusRtu->setAsciiOutput(amUpperCase);
    ModbusRtu->setProtocolVersion(pvGB19582_2008);
    BindMaster(*ModbusRtu);
    // An unplugged adapter is told once by the connection's name; the master reopens the port.
    // The notice stays while the port is gone: it ends when the port opens again (reopened or
    // by a connection test) or is closed on purpose.
    ModbusRtu->OnLineLost = [this] {
        Shell().ShowNotice(SerialPortNoticeKey(),
            QStringLiteral("Connection '%1': the serial port is gone; it is opened again as soon as it is back.")
                .arg(ConnectionName));
    };
    ModbusRtu->OnLineBack = [this] {
        Shell().ClearNotice(SerialPortNoticeKey());
        // The meters went silent with the line, not of their own: they are asked again at once.
        for (auto* device : DeviceList)
            device->ProbeWithoutRest();
    };

    ModbusTcp->setFrameInterval(5);
    ModbusTcp->setQueryInterval(200);
    ModbusTcp->setQueryTimeout(5000);
    ModbusTcp->setHost(QStringLiteral("127.0.0.1"));
    ModbusTcp->setPort(502);
    ModbusTcp->setConnectTimeout(30000);
    ModbusTcp->setAutoConnect(true);
    ModbusTcp->setIgnoreNullQuery(true);
    ModbusTcp->setAutoMsgId(true);
    ModbusTcp->setProtocolVersion(pvGB19582_2008);
    BindMaster(*ModbusTcp);
}

TFormPModbus::~TFormPModbus()
{
    // The masters go first: nothing may report to a connection that is being taken apart.
    ModbusTcp.reset();
    ModbusRtu.reset();
    RemoveAllDevices();
    Shell().ClearNotice(SerialPortNoticeKey());
}

template <class Master>
void TFormPModbus::BindMaster(Master& master)
{
    master.OnQueryData = std::bind_front(&TFormPModbus::ModbusRtuQueryData, this);
    master.OnSendData = std::bind_front(&TFormPModbus::ModbusRtuSendData, this);
    master.OnRecvData = std::bind_front(&TFormPModbus::ModbusRtuRecvData, this);
    master.OnQueryFinish = std::bind_front(&TFormPModbus::ModbusRtuQueryFinish, this);
    master.OnResponseError = [this, &master] { ModbusRtuResponseError(master.ErrorKind()); };
    master.OnF01Response = std::bind_front(&TFormPModbus::ModbusRtuF01Response, this);
    master.OnF02Response = std::bind_front(&TFormPModbus::ModbusRtuF02Response, this);
    master.OnF03Response = std::bind_front(&TFormPModbus::ModbusRtuF03Response, this);
    master.OnF10Response = std::bind_front(&TFormPModbus::ModbusRtuF10Response, this);
    master.OnFExResponse = std::bind_front(&TFormPModbus::ModbusRtuFExResponse, this);
    master.OnAfterResponse = std::bind_front(&TFormPModbus::ModbusRtuAfterResponse, this);
}

// --- state --------------------------------------------------------------------------------

bool TFormPModbus::IsOpen() const
{
    return IsNetwork ? ModbusTcp->Active() : ModbusRtu->Active();
}

bool TFormPModbus::CanPoll() const
{
    return IsOpen() && !DeviceList.isEmpty();
}

bool TFormPModbus::IsPolling() const
{
    return Started && !Stopping;
}

bool TFormPModbus::IsActive() const
{
    return CanPoll() && IsPolling();
}

bool TFormPModbus::HasLoggingDevices() const
{
    if (!IsActive())
        return false;
    for (const auto* device : DeviceList)
        if (device->MonEnabled)
            return true;
    return false;
}

bool TFormPModbus::AddressesUnique() const
{
    for (int i = 0; i < DeviceList.size(); ++i)
        for (int j = i + 1; j < DeviceList.size(); ++j)
            if (DeviceList[i]->DeviceAddress == DeviceList[j]->DeviceAddress)
                return false;
    return true;
}

bool TFormPModbus::AddressFree(int address, const TFormDeviceLogic* device) const
{
    for (const auto* other : DeviceList)
        if (other != device && other->DeviceAddress == address)
            return false;
    return true;
}

bool TFormPModbus::LoggingFeasible()
{
    const int floor = IsNetwork ? 500 : 200;
    const qint64 perRequest = qMax(RunningQueryInterval(), floor) + 125;
    const int extra = Shell().NoWindowRefresh() ? 0 : 1;
    qint64 sum = 0;
    int shortest = 86400;
    for (auto* device : DeviceList) {
        if (!device->MonEnabled)
            continue;
        sum += perRequest * (device->LogRequestCount() + extra);
        shortest = qMin(shortest, device->LogIntervalSeconds());
    }
    return qint64(shortest) * 1000 >= sum;
}

int TFormPModbus::RunningQueryInterval() const
{
    return IsNetwork ? ModbusTcp->QueryInterval() : ModbusRtu->QueryInterval();
}

// --- commands -----------------------------------------------------------------------------

bool TFormPModbus::StartPolling()
{
    if (!CanPoll() || Started)
        return false;
    Stopping = false;
    Started = true;
    FailureStatusShown = false;
    NotifyPollingStarted();
    if (IsNetwork)
        ModbusTcp->Start(true);
    else
        ModbusRtu->Start(true);
    return true;
}

bool TFormPModbus::StopPolling()
{
    // Whatever became of the devices or the line meanwhile, a started connection can be stopped.
    if (!Started)
        return false;
    Stopping = true;
    // Nothing more goes out, whatever was timed: the query on its way is abandoned unanswered
    // and the connection is idle now, so Connect can start it again at once.
    ModbusTcp->Halt();
    ModbusRtu->Halt();
    ModbusRtuQueryFinish();
    LastAnswered = nullptr;
    ProbeDueSeenMs.clear();
    LastProbed = nullptr;
    ProbeRetryWaits.clear();
    AnsweredLineMs = 0;
    IdleTurns.clear();
    NotifyPollingStopped();
    return true;
}

void TFormPModbus::NotifyPollingStarted()
{
    RotationIndex = -1;
    PolledDevice = nullptr;
    // Only an answer of this run tells that the link is alive.
    LastAnswered = nullptr;
    // A probe found due in an earlier run waits for no sample of this one.
    ProbeDueSeenMs.clear();
    LastProbed = nullptr;
    ProbeRetryWaits.clear();
    AnsweredLineMs = 0;
    IdleTurns.clear();
    for (auto* device : DeviceList) {
        device->NotifyCommState();
        device->PollingStarted();
    }
}

void TFormPModbus::NotifyPollingStopped()
{
    for (auto* device : DeviceList) {
        device->NotifyCommState();
        device->PollingStopped();
    }
}

void TFormPModbus::ResetTcpConnection()
{
    if (!IsNetwork)
        return;
    ModbusTcp->DropConnection();
    LastAnswered = nullptr;
}

void TFormPModbus::ResetAfterFailure(const TFormDeviceLogic* device)
{
    if (LastAnswered && LastAnswered != device)
        return;
    ResetTcpConnection();
}

qint64 TFormPModbus::ElapsedMs() const
{
    return IsNetwork ? ModbusTcp->clock().elapsedMs() : ModbusRtu->clock().elapsedMs();
}

int TFormPModbus::ProbeRestMs() const
{
    return 6 * QueryTimeoutMs();
}

int TFormPModbus::QueryTimeoutMs() const
{
    return IsNetwork ? ModbusTcp->QueryTimeout() : ModbusRtu->QueryTimeout();
}

void TFormPModbus::AddDevice(TFormDeviceLogic* device)
{
    if (!device || DeviceList.contains(device))
        return;
    if (device->Connection && device->Connection != this)
        device->Connection->RemoveDevice(device);
    DeviceList.append(device);
    ActiveDevice = device;
    device->Connection = this;
    // Behind another connection another meter may answer at the same address.
    device->ForgetMeter();
    connect(device, &TFormDeviceLogic::Activated, this, &TFormPModbus::UpdateActiveDevice);
    device->setWindowTitle(device->FormatDeviceCaption(device->windowTitle()));
    RenewFrame(*device);
    // A window that joins a connection that polls starts polling there: its meter is probed.
    if (IsPolling())
        device->PollingStarted();
}

void TFormPModbus::LineChanged()
{
    for (auto* device : std::as_const(DeviceList)) {
        device->ForgetMeter();
        RenewFrame(*device);
    }
}

void TFormPModbus::DetachDevice(TFormDeviceLogic* device)
{
    device->Connection = nullptr;
    disconnect(device, &TFormDeviceLogic::Activated, this, &TFormPModbus::UpdateActiveDevice);
    device->setWindowTitle(device->FormatDeviceCaption(device->windowTitle()));
    // A reply still on its way must not reach a device that left the connection.
    if (PolledDevice == device) {
        PolledDevice = nullptr;
        PolledCaption.clear();
    }
    // An answer of a device that left the connection tells nothing of its link.
    if (LastAnswered == device)
        LastAnswered = nullptr;
    ProbeDueSeenMs.remove(device);
    ProbeRetryWaits.remove(device);
    for (ProbeRetryWait& wait : ProbeRetryWaits) {
        wait.readsSince.remove(device);
        wait.passDone.remove(device);
    }
    IdleTurns.remove(device);
}

void TFormPModbus::RemoveDevice(TFormDeviceLogic* device)
{
    const auto at = device ? DeviceList.indexOf(device) : -1;
    if (at < 0)
        return;
    DetachDevice(device);
    DeviceList.removeAt(at);
    if (ActiveDevice == device) {
        if (DeviceList.isEmpty())
            ActiveDevice = nullptr;
        else
            ActiveDevice = DeviceList[qMin(at, DeviceList.size() - 1)];
    }
}

void TFormPModbus::RemoveAllDevices()
{
    for (auto* device : DeviceList)
        DetachDevice(device);
    DeviceList.clear();
    ActiveDevice = nullptr;
}

void TFormPModbus::RefreshDeviceCaptions()
{
    for (auto* device : DeviceList)
        device->setWindowTitle(device->FormatDeviceCaption(device->windowTitle()));
}

void TFormPModbus::UpdateActiveDevice()
{
    auto* active = Shell().ActiveMdiChild();
    for (auto* device : DeviceList)
        if (device == active) {
            ActiveDevice = device;
            return;
        }
}

// --- query loop ---------------------------------------------------------------------------

void TFormPModbus::ModbusRtuQueryData(QString& fmtData)
{
    // Asked for a query once polling has stopped (a timer of the master's): none goes, and the
    // master stops where it is.
    if (!IsPolling()) {
        fmtData.clear();
        ModbusTcp->Halt();
        ModbusRtu->Halt();
        return;
    }
    const QPointer<TFormDeviceLogic> previous = PolledDevice;
    const int n = DeviceList.size();
    const auto advance = [this, n] {
        RotationIndex = RotationIndex + 1 >= n ? 0 : RotationIndex + 1;
        return DeviceList[RotationIndex];
    };
    fmtData.clear();

    // A device that fails to build its request gets the null query this time, and the error is
    // shown once the query is under way: the connection must not stop in the middle of a query.
    try {
        // Pass 0: a resting device whose probe is due goes before the logging requests, so a
        // line that logging keeps busy still learns when a silent meter is back; but right
        // after the requests of the samples begun when the line became free for it, never ahead
        // of them: those samples stay whole, and the probe still goes within one sample, ahead
        // of the next. That time is each resting device's own, and taken afresh after every
        // probe: a probe's silence holds the line for a time-out, and the samples begun meanwhile
        // go before the next resting device's probe. The probe's spacing keeps this rare.
        // The due probes take turns, from the resting device after the one probed last (a line
        // that logging keeps busy may have room for one probe between samples only).
        const bool onlyLogging = Shell().LoggingActive() && Shell().NoWindowRefresh() && HasLoggingDevices();
        const bool everyDevice = Shell().MultiwindowRefresh();
        // Whether pass 2 gives a device page turns, now (pageTurn) or once its owed probe is
        // answered (pageTurns).
        const auto pageTurns = [&](const TFormDeviceLogic* device) {
            return TFormDeviceLogic::IsValidAddress(device->DeviceAddress) && !device->Resting()
                   && !device->ProbeRetryOwed() && !onlyLogging && (everyDevice || device == ActiveDevice);
        };
        const auto pageTurn = [&](const TFormDeviceLogic* device) { return pageTurns(device) && !device->ProbeOwed(); };
        // A device whose probe, or read that learns its meter, got no usable answer tries again
        // once every other meter that answers is done with what it had to read: its probe's
        // first try, the reads that learn it, a logging sample begun, a waiting command's reads,
        // and, with page turns, its page queue (the reads of a frame showing its first pages
        // included) and one whole pass of its page's reads since the failure; and once the
        // meters that answer had the line for two time-outs since the last failed try. At once
        // when no other meter has anything to read (no page turns with reads, no logging). A retry that waits is no work for another's:
        // a meter whose probe retry waits sends nothing else, so two failing meters never wait on
        // each other.
        for (auto wait = ProbeRetryWaits.begin(); wait != ProbeRetryWaits.end();)
            wait = wait.key()->RetryWaits() ? std::next(wait) : ProbeRetryWaits.erase(wait);
        for (const TFormDeviceLogic* device : std::as_const(DeviceList)) {
            if (!device->RetryWaits())
                continue;
            ProbeRetryWait& wait = ProbeRetryWaits[device];
            if (wait.failedMs != device->RetryFailedMs()) {
                wait.failedMs = device->RetryFailedMs();
                wait.readsSince.clear();
                wait.passDone.clear();
            }
        }
        const qint64 now = ElapsedMs();
        const auto retryMayGo = [&](const TFormDeviceLogic* device) {
            const ProbeRetryWait wait = ProbeRetryWaits.value(device);
            bool othersRead = false;
            for (const TFormDeviceLogic* other : std::as_const(DeviceList)) {
                if (other == device || !TFormDeviceLogic::IsValidAddress(other->DeviceAddress) || other->Resting()
                    || other->ProbeRetryOwed())
                    continue;
                if (other->ProbeOwed() || !other->IdentityReads().isEmpty() || other->LogSampleWaiting(now)
                    || other->CommandReadsWaiting())
                    return false;
                // A meter that logs has reads between its samples too: the line is shared with it.
                if (other->MonEnabled && Shell().LoggingActive())
                    othersRead = true;
                if (!pageTurn(other))
                    continue;
                if (!other->PageQueue.isEmpty() || other->FirstPagesPending())
                    return false;
                if (IdleTurns.contains(other))
                    continue;
                othersRead = true;
                if (!wait.passDone.contains(other))
                    return false;
            }
            const int timeout = QueryTimeoutMs();
            return !othersRead || AnsweredLineMs >= 2 * qint64(timeout);
        };
        // A page turn of a device: a cyclic read taken again, or a turn with nothing to read,
        // ends a whole pass of its page's reads; not while the frame is still to show its first
        // pages, whose reads come yet.
        const auto pageTurnTaken = [this](const TFormDeviceLogic* device, bool fromQueue, const QString& request) {
            if (device->FirstPagesPending())
                return;
            if (request.isEmpty())
                IdleTurns.insert(device);
            else
                IdleTurns.remove(device);
            if (fromQueue)
                return;
            for (ProbeRetryWait& wait : ProbeRetryWaits) {
                QSet<QString>& reads = wait.readsSince[device];
                if (request.isEmpty() || reads.contains(request))
                    wait.passDone.insert(device);
                else
                    reads.insert(request);
            }
        };

        // A retry of a probe or of a read that learns the meter that has waited a rest time goes
        // as a due rest probe does.
        const auto probeDue = [](const TFormDeviceLogic* device) {
            return (device->Resting() && device->RestProbeDue()) || device->ProbeRetryOverdue()
                   || device->LearningRetryOverdue();
        };
        for (const TFormDeviceLogic* device : std::as_const(DeviceList)) {
            if (!probeDue(device))
                ProbeDueSeenMs.remove(device);
            else if (!ProbeDueSeenMs.contains(device))
                ProbeDueSeenMs.insert(device, now);
        }
        // Samples begun by the time the line became free for the device's probe still wait
        // (reads held by a meter's address-change pause too, which pass 1 cannot take yet).
        const auto samplesWait = [this](const TFormDeviceLogic* resting) {
            const qint64 seen = ProbeDueSeenMs.value(resting, -1);
            return std::any_of(DeviceList.cbegin(), DeviceList.cend(), [seen](const TFormDeviceLogic* device) {
                return !device->Resting() && TFormDeviceLogic::IsValidAddress(device->DeviceAddress)
                       && device->LogSampleWaiting(seen);
            });
        };
        bool found = false;
        const qsizetype lastProbed = LastProbed ? DeviceList.indexOf(LastProbed.data()) : -1;
        for (qsizetype i = 1; i <= n && !found; ++i) {
            auto* device = DeviceList[(lastProbed + i + n) % n];
            if (!probeDue(device) || samplesWait(device))
                continue;
            PolledDevice = device;
            if (device->LearningRetryOverdue())
                device->TakeLearningRetry(fmtData);
            else
                device->TakePollRequest(fmtData);
            found = !fmtData.isEmpty();
            if (found) {
                ProbeDueSeenMs.clear();
                LastProbed = device;
            }
        }

        // Pass 1: logging requests, device after device; a meter's owed probe (its first try) and
        // the reads its identity reply queued go ahead of its own logging reads.
        for (int i = 0; i < n && !found; ++i) {
            PolledDevice = advance();
            found = PolledDevice->TakeLogRequest(fmtData);
        }

        // Pass 1b: the reads waiting commands queued, after the samples already begun and
        // whatever the window options.
        for (int i = 0; i < n && !found; ++i) {
            PolledDevice = advance();
            found = PolledDevice->TakeCommandRequest(fmtData);
        }

        // Pass 1c: the retry of an unanswered probe or a failed read that learns the meter, after
        // the other meters' queued reads, once they had a whole pass of their pages and their
        // share of the line since.
        for (int i = 0; i < n && !found; ++i) {
            auto* device = advance();
            if (!device->RetryWaits() || !retryMayGo(device))
                continue;
            PolledDevice = device;
            if (device->ProbeRetryOwed())
                device->TakePollRequest(fmtData);
            else
                device->TakeLearningRetry(fmtData);
            found = !fmtData.isEmpty();
        }

        // Pass 2: the page queue or cyclic poll of the next eligible device. A resting device
        // is passed over until its probe is due, and then takes its turn whatever the options,
        // once the samples it waits for are done; one that owes its probe has its turns above.
        if (!found) {
            for (int i = 0; i < n; ++i) {
                auto* device = advance();
                if (!TFormDeviceLogic::IsValidAddress(device->DeviceAddress))
                    continue;
                if (device->Resting() ? !device->RestProbeDue() || samplesWait(device) : !pageTurn(device))
                    continue;
                PolledDevice = device;
                const bool probe = device->Resting();
                const bool held = device->HoldingRequests();
                const bool fromQueue = !device->PageQueue.isEmpty();
                device->TakePollRequest(fmtData);
                if (!probe && !held)
                    pageTurnTaken(device, fromQueue, fmtData);
                if (probe && !fmtData.isEmpty()) {
                    ProbeDueSeenMs.clear();
                    LastProbed = device;
                }
                break;
            }
        }
    } catch (...) {
        fmtData.clear();
        if (PolledDevice)
            PolledDevice->LastRequest.clear();
        ShowExceptionLater(std::current_exception());
    }

    QueryStartMs = ElapsedMs();
    if (fmtData.isEmpty()) {
        fmtData = QString(QChar(0));
        if (ShowsStatus()) {
            Shell().SetStatusPanel(1, QString());
            Shell().SetStatusPanel(2, QString());
        }
    }

    if (!IsNetwork) {
        bool ok = false;
        int function = fmtData.mid(3, 2).toInt(&ok, 16);
        if (!ok)
            function = 0;
        SetSerialFrameFormat(function >= 0x80);
    }

    if (PolledDevice != previous) {
        if (previous)
            previous->setWindowTitle(PolledCaption);
        PolledCaption = PolledDevice ? PolledDevice->windowTitle() : QString();
    }
    if (PolledDevice)
        PolledDevice->setWindowTitle(PolledCaption);
}

void TFormPModbus::SetSerialFrameFormat(bool oldFormat)
{
    ModbusRtu->setProtocolVersion(oldFormat ? pvOldFormat : pvGB19582_2008);
}

bool TFormPModbus::ShowsStatus() const
{
    return ActiveDevice && Shell().ActiveMdiChild() == ActiveDevice;
}

void TFormPModbus::ModbusRtuSendData(const QByteArray& data)
{
    if (!ShowsStatus())
        return;
    const int limit = StatusByteLimit();
    QString text = txdPrefix + BytesToHexText(data.left(limit));
    if (data.size() > limit)
        text += cutMark;
    Shell().SetStatusPanel(1, text);
    Shell().SetStatusPanel(2, rxdPrefix);
}

void TFormPModbus::ModbusRtuRecvData(const QByteArray& data)
{
    if (!ShowsStatus())
        return;
    QString panel = Shell().StatusPanel(2);
    if (panel.contains(cutMark))
        return;
    if (!panel.startsWith(rxdPrefix))
        panel = rxdPrefix;
    const int limit = StatusByteLimit();
    const int shown = int((panel.size() - rxdPrefix.size()) / 3);
    QByteArray bytes = data;
    const bool cut = shown + bytes.size() > limit;
    if (cut)
        bytes = bytes.left(qMax(0, limit - shown));
    panel += BytesToHexText(bytes);
    if (cut)
        panel += cutMark;
    Shell().SetStatusPanel(2, panel);
}

QString TFormPModbus::WidestStatusText(const QFontMetrics& metrics)
{
    QString widest;
    int widestAdvance = -1;
    for (const QString& prefix : {txdPrefix, rxdPrefix}) {
        for (int digit = 0; digit < 16; ++digit) {
            const QString text = prefix + BytesToHexText(QByteArray(12, char(digit * 0x11))) + cutMark;
            if (const int advance = metrics.horizontalAdvance(text); advance > widestAdvance) {
                widest = text;
                widestAdvance = advance;
            }
        }
    }
    return widest;
}

TFormDeviceLogic* TFormPModbus::DeviceForSlave(uint8_t slave) const
{
    if (PolledDevice && PolledDevice->DeviceAddress == slave)
        return PolledDevice;
    return nullptr;
}

void TFormPModbus::ModbusRtuResponseError(int errorKind)
{
    if (PolledDevice)
        PolledDevice->ResponseFailed(errorKind == 1);
}

void TFormPModbus::ModbusRtuFExResponse(uint8_t slave, uint8_t functionCode, int exceptionCode)
{
    if (auto* device = DeviceForSlave(slave))
        device->ExceptionReceived(functionCode, exceptionCode);
}

void TFormPModbus::ModbusRtuF01Response(uint8_t slave, uint16_t startAddr, const QList<bool>& values)
{
    if (auto* device = DeviceForSlave(slave))
        device->F01Response(startAddr, values);
}

void TFormPModbus::ModbusRtuF02Response(uint8_t slave, uint16_t startAddr, const QList<bool>& values)
{
    if (auto* device = DeviceForSlave(slave))
        device->F02Response(startAddr, values);
}

void TFormPModbus::ModbusRtuF03Response(uint8_t slave, uint16_t startAddr, const QList<uint16_t>& values)
{
    auto* device = DeviceForSlave(slave);
    if (!device && slave == 0xFE && PolledDevice && TakesGatewayReplies(PolledDevice))
        device = PolledDevice;
    if (device)
        device->F03Response(startAddr, values);
}

void TFormPModbus::ModbusRtuF10Response(uint8_t slave, uint16_t startAddr, uint16_t count)
{
    if (auto* device = DeviceForSlave(slave))
        device->F10Response(startAddr, count);
}

void TFormPModbus::ModbusRtuAfterResponse()
{
    if (!PolledDevice) {
        if (DeviceList.isEmpty())
            StopPolling();
        return;
    }
    if (PolledDevice->CaptionRefreshPending)
        PolledCaption = PolledDevice->FormatDeviceCaption(PolledCaption);
    const bool answered = !PolledDevice->LastRequest.isEmpty() && !PolledDevice->RequestFailed;
    const TLinkState linkBefore = PolledDevice->LinkState;
    const bool logFailedBefore = PolledDevice->LastSampleFailedRequests > 0;
    // A try of a meter not yet fully known without a usable answer: the line it took is no
    // meter's answer.
    const bool retryFailed = PolledDevice->TakenTryFailed();
    PolledDevice->AfterResponse();
    if (retryFailed)
        AnsweredLineMs = 0;
    else if (answered)
        AnsweredLineMs += ElapsedMs() - QueryStartMs;
    if (answered && PolledDevice)
        LastAnswered = PolledDevice;
    // The status bar's counts change only with a device's link or logging state: recounting
    // every window after every query would cost in proportion to the device count.
    if (PolledDevice && (PolledDevice->LinkState != linkBefore
                         || (PolledDevice->LastSampleFailedRequests > 0) != logFailedBefore
                         || !FailureStatusShown)) {
        FailureStatusShown = true;
        Shell().UpdateFailureStatus();
    }
}

void TFormPModbus::ModbusRtuQueryFinish()
{
    if (Stopping) {
        if (PolledDevice)
            PolledDevice->setWindowTitle(PolledCaption);
        Started = false;
        PolledDevice = nullptr;
    }
    for (auto* device : DeviceList) {
        device->LinkState = lsIdle;
        device->LastSampleFailedRequests = 0;
    }
    if (ShowsStatus() || !Shell().AnyConnectionPolling()) {
        Shell().SetStatusPanel(1, QString());
        Shell().SetStatusPanel(2, QString());
    }
    Shell().UpdateFailureStatus();
}
