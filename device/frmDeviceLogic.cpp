#include "device/frmDeviceLogic.h"

#include "app/ShellHooks.h"
#include "app/UserPrompt.h"
#include "app/frmPModbus.h"
#include "device/frmDeviceUI.h"

#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMetaObject>
#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

QHash<int, TFormDeviceLogic*>& deviceRegistry()
{
    static QHash<int, TFormDeviceLogic*> registry;
    return registry;
}

int nextDeviceId = 1;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The value of a request text's first byte; 0 when it is no two-digit hexadecimal number.
int firstByte(const QString& request)
{
    if (request.size() < 2 || !isHexDigit(request[0]) || !isHexDigit(request[1]))
        return 0;
    return request.left(2).toInt(nullptr, 16);
}

QString hexByte(uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Deletes everything up to and including the first occurrence of the marker.
void dropThrough(QString& text, QChar marker)
{
    const auto at = text.indexOf(marker);
    if (at >= 0)
        text.remove(0, at + 1);
}

} // namespace

TFormDeviceLogic::TFormDeviceLogic(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass)
    : QWidget(parent),
      ModelIndex(modelIndex),
      UIFrameClass(std::move(uiFrameClass)),
      ReportedModelIndex(modelIndex),
      m_deviceId(nextDeviceId++)
{
    deviceRegistry().insert(m_deviceId, this);
    m_holdTimer.setSingleShot(true);
    connect(&m_holdTimer, &QTimer::timeout, this, &TFormDeviceLogic::ReleaseHeldRequests);
    resize(764, 459);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Holds the focus while the window has no frame; entering it builds the frame again.
    EditFocus = new QLineEdit(this);
    EditFocus->setFrame(false);
    EditFocus->setGeometry(0, 0, 121, 21);
    EditFocus->installEventFilter(this);
}

TFormDeviceLogic::~TFormDeviceLogic()
{
    deviceRegistry().remove(m_deviceId);
    // A window closed while still registered must not stay in its connection's list.
    if (Connection)
        Connection->RemoveDevice(this);
    FreeDeviceUI();
}

TFormDeviceLogic* TFormDeviceLogic::FindDevice(int deviceId)
{
    return deviceRegistry().value(deviceId, nullptr);
}

void TFormDeviceLogic::FormCreate()
{
    ShowDeviceUI();
}

// --- virtual operations -----------------------------------------------------------------

void TFormDeviceLogic::BuildPollRequest(QString& request)
{
    request.clear();
}

bool TFormDeviceLogic::PageActivated()
{
    return Connection && Connection->IsPolling();
}

bool TFormDeviceLogic::PollingStarted()
{
    return PageActivated();
}

void TFormDeviceLogic::PollingStopped()
{
    m_holdTimer.stop();
    m_heldLog.clear();
    m_heldPage.clear();
    PageQueue.clear();
    LogQueue.clear();
    ClockSyncPending = false;
    PasswordAccepted = false;
    ProbePending = false;
}

void TFormDeviceLogic::HoldRequests(int pauseMs)
{
    m_heldLog += LogQueue;
    m_heldPage += PageQueue;
    LogQueue.clear();
    PageQueue.clear();
    m_holdTimer.start(pauseMs);
}

void TFormDeviceLogic::ReleaseHeldRequests()
{
    m_holdTimer.stop();
    if (Connection && Connection->IsPolling()) {
        LogQueue = m_heldLog + LogQueue;
        PageQueue = m_heldPage + PageQueue;
    }
    m_heldLog.clear();
    m_heldPage.clear();
}

void TFormDeviceLogic::F01Response(uint16_t startAddr, const QList<bool>& values)
{
    if (UIFrame)
        UIFrame->CoilsResponse(startAddr, values);
}

void TFormDeviceLogic::F02Response(uint16_t startAddr, const QList<bool>& values)
{
    if (UIFrame)
        UIFrame->InputsResponse(startAddr, values);
}

void TFormDeviceLogic::F03Response(uint16_t startAddr, const QList<uint16_t>& values)
{
    if (UIFrame)
        UIFrame->RegistersResponse(startAddr, values);
    if (ReportedModelIndex != ModelIndex || RebuildUIPending)
        Shell().AdoptReportedModel(this, ReportedModelIndex);
}

void TFormDeviceLogic::F10Response(uint16_t startAddr, uint16_t count)
{
    if (UIFrame)
        UIFrame->WriteResponse(startAddr, count);
}

void TFormDeviceLogic::AfterResponse()
{
    // The null query was neither sent nor answered: the link state stays as it was.
    // A query that ends after polling was stopped leaves the emptied queues alone, so that no
    // failed write is carried into the next session.
    const bool stopped = Connection && !Connection->IsPolling();
    if (!LastRequest.isEmpty()) {
        if (RequestFailed && stopped) {
            RetryCount = 0;
        } else if (!RequestFailed) {
            LinkState = lsNormal;
            RetryCount = 0;
            ProbePending = false;
        } else if (LastRequest.mid(3, 2) == QLatin1String("05")
                   || (WritesNeverRepeated && LastRequest.mid(3, 2) == QLatin1String("10"))) {
            // A relay command (in some series any write) is never repeated.
            LinkState = lsFailure;
            LostCount++;
            RetryCount = 0;
        } else if (RequestSource == rsLogQueue) {
            RetryCount++;
            if (RetryCount <= 3) {
                RequeueAtHead(LogQueue, !WritesNeverRepeated);
            } else {
                LinkState = lsFailure;
                RetryCount = 0;
                if (ProbePending) {
                    // The identification probe comes back until it is answered.
                    RequeueAtHead(LogQueue, false);
                } else {
                    LogFailedRequests++;
                    LostCount++;
                }
            }
        } else {
            RetryCount++;
            if (RetryCount <= 3) {
                RequeueAtHead(PageQueue, !WritesNeverRepeated);
            } else {
                LinkState = lsFailure;
                LostCount++;
                RetryCount = 0;
            }
        }
    }
    if (CaptionRefreshPending) {
        setWindowTitle(FormatDeviceCaption(windowTitle()));
        CaptionRefreshPending = false;
    }
}

void TFormDeviceLogic::RequeueAtHead(QStringList& queue, bool resetSocket)
{
    queue.prepend(LastRequest);
    if (resetSocket && Connection)
        Connection->ResetTcpConnection();
}

bool TFormDeviceLogic::ImportSettings(const QString& /*fileName*/)
{
    if (UIFrame)
        UIFrame->ModelToPage();
    return true;
}

void TFormDeviceLogic::ExportSettings(const QString& /*fileName*/, bool takeVisiblePage)
{
    if (takeVisiblePage && UIFrame)
        UIFrame->PageToModel();
}

void TFormDeviceLogic::SendAllSettings()
{
    if (!SettingsPath.isEmpty() && UIFrame)
        UIFrame->SelectSettingsPath(SettingsPath);
}

// StartLogSample and FinishLogSample are defined with the logging engine (logging/).

int TFormDeviceLogic::LogRequestCount()
{
    return 0;
}

QString TFormDeviceLogic::AddressedRequest(const QString& request, TRequestSource /*source*/)
{
    return FillInAddress(request, DeviceAddress);
}

// --- the connection's operations --------------------------------------------------------

QString TFormDeviceLogic::FillInAddress(const QString& request, uint8_t address)
{
    const int first = firstByte(request);
    if (first < 1 || first > 247)
        return request;
    QString filled = request;
    filled.replace(0, 2, hexByte(address));
    return filled;
}

void TFormDeviceLogic::CountRequest()
{
    SentCount++;
    Shell().UpdateDeviceRow(this);
}

bool TFormDeviceLogic::TakeLogRequest(QString& request)
{
    RequestSource = rsGenerated;
    RequestFailed = false;
    request.clear();
    LastRequest.clear();
    // A device without a usable address is not polled at all.
    if (!IsValidAddress(DeviceAddress))
        return false;
    if (!LogQueue.isEmpty()) {
        request = LogQueue.takeFirst();
        RequestSource = rsLogQueue;
        if (request.startsWith(QLatin1String("99")))
            ProbePending = true;
        request = AddressedRequest(request, RequestSource);
        LastRequest = request;
        CountRequest();
        return true;
    }
    if (LogSamplePending) {
        LastSampleFailedRequests = LogFailedRequests;
        LogSamplePending = false;
        // Delivered after the query handler has returned, between two queries.
        const int id = m_deviceId;
        const qint32 rows = LogRows;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [id, rows] { Shell().LogSampleDone(id, rows); },
            Qt::QueuedConnection);
    }
    return false;
}

void TFormDeviceLogic::TakePollRequest(QString& request)
{
    RequestSource = rsGenerated;
    RequestFailed = false;
    request.clear();
    LastRequest.clear();
    if (!IsValidAddress(DeviceAddress))
        return;
    if (!PageQueue.isEmpty()) {
        request = PageQueue.takeFirst();
        RequestSource = rsPageQueue;
    } else {
        const int pageIndex = UIFrame ? UIFrame->PageIndex : -1;
        if (pageIndex != PollPageIndex) {
            PollPageIndex = pageIndex;
            PollStep = 0;
        }
        BuildPollRequest(request);
    }
    if (!request.isEmpty())
        request = AddressedRequest(request, RequestSource);
    LastRequest = request;
    // Nothing to ask gives the null query, which is not sent and so not counted.
    if (!request.isEmpty())
        CountRequest();
}

void TFormDeviceLogic::ResponseFailed(bool timeout)
{
    RequestFailed = true;
    if (timeout)
        NoResponseCount++;
    ErrorCount++;
}

void TFormDeviceLogic::ExceptionReceived(uint8_t functionCode, int exceptionCode)
{
    if (UIFrame)
        UIFrame->ExceptionResponse(functionCode, exceptionCode);
}

// --- write gate, caption, frame -------------------------------------------------------------

bool TFormDeviceLogic::ConfirmDevicePassword()
{
    if (!Connection || !Connection->IsNetwork)
        return true;
    bool result = true;
    if (!PasswordAccepted) {
        const auto entered =
            Prompt().password(QStringLiteral("Password"), QStringLiteral("Input device password:"));
        if (!entered) {
            result = false;
        } else if (!PasswordMatches(*entered)) {
            ShowWrongPassword();
            result = false;
        } else {
            PasswordAccepted = true;
        }
    }
    if (Shell().PasswordAlways())
        PasswordAccepted = false;
    return result;
}

bool TFormDeviceLogic::PasswordMatches(const QString& entered) const
{
    // An unread password matches nothing, not even an empty entry.
    return !MeterPassword.isEmpty() && entered == MeterPassword;
}

void TFormDeviceLogic::ShowWrongPassword()
{
    Prompt().info(QStringLiteral("Password is wrong. Can't send the parameters to the device!"));
}

QString TFormDeviceLogic::FormatDeviceCaption(const QString& oldCaption) const
{
    QString r = oldCaption;
    dropThrough(r, u')');
    dropThrough(r, u'*');
    dropThrough(r, u'?');
    if (Unsupported)
        r.prepend(u'?');
    if (MonEnabled)
        r.prepend(u'*');
    if (Unsupported || MonEnabled)
        r.prepend(u' ');
    r = QString::number(DeviceAddress) + u')' + r;
    if (Connection)
        r = Connection->ConnectionName + u',' + r;
    return Description + QStringLiteral(" (") + r;
}

void TFormDeviceLogic::ShowDeviceUI()
{
    if (UIFrame || (Unsupported && !FrameWhenUnsupported) || !UIFrameClass)
        return;
    EditFocus->hide();
    try {
        UIFrame = UIFrameClass(this);
    } catch (...) {
        UIFrame = nullptr;
        EditFocus->show();
        throw;
    }
    if (UIFrame)
        layout()->addWidget(UIFrame);
    else
        EditFocus->show();
}

void TFormDeviceLogic::FreeDeviceUI()
{
    if (!UIFrame)
        return;
    delete UIFrame;
    UIFrame = nullptr;
    EditFocus->show();
}

void TFormDeviceLogic::NotifyPageCreated()
{
    if (UIFrame)
        UIFrame->PageCreated();
}

void TFormDeviceLogic::NotifyCommState()
{
    if (UIFrame)
        UIFrame->UpdateCommState();
}

void TFormDeviceLogic::FormDeactivate()
{
    Shell().EnforceWindowLimit(this);
}

void TFormDeviceLogic::FormActivate()
{
    emit Activated();
}

int TFormDeviceLogic::LogIntervalSeconds() const
{
    const int seconds = MonUnitIsSec ? MonIntervalMin : MonIntervalMin * 60;
    return seconds < 1 ? 1 : seconds;
}

bool TFormDeviceLogic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFocus && event->type() == QEvent::FocusIn)
        ShowDeviceUI();
    return QWidget::eventFilter(watched, event);
}
