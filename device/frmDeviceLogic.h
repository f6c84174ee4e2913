#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLineEdit;
class TFormDeviceUI;
class TFormPModbus;

// Where the request last taken came from; a failed request goes back into its own queue.
enum TRequestSource { rsGenerated, rsPageQueue, rsLogQueue };

enum TLinkState {
    lsIdle,    // no query of the device has ended since polling started
    lsNormal,  // the last query was answered
    lsFailure  // a request was abandoned, a relay command failed, or the probe failed four times
};

// The per-device object and MDI child window. Every meter series derives its logic form from
// it. The connection takes one request per query from its two queues (logging first), hands
// the replies back here, and this base keeps the retry rule, the link state and counters, the
// caption and the write gate. Everything runs on the main thread.
class TFormDeviceLogic : public QWidget {
    Q_OBJECT
public:
    // The series' UI frame class: builds the frame with this window as owner.
    using UIFrameFactory = std::function<TFormDeviceUI*(TFormDeviceLogic* owner)>;

    // The factory's constructor: stores the model index (as shown and as reported) and the
    // frame class; the factory then calls FormCreate, which builds the frame.
    TFormDeviceLogic(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass);
    ~TFormDeviceLogic() override;

    // Builds the UI frame. Series forms that override it call the base first.
    virtual void FormCreate();

    // Virtual operations, in slot order.
    virtual void BuildPollRequest(QString& request);
    virtual bool PageActivated();
    virtual bool PollingStarted();
    virtual void PollingStopped();
    virtual void F01Response(uint16_t startAddr, const QList<bool>& values);
    virtual void F02Response(uint16_t startAddr, const QList<bool>& values);
    virtual void F03Response(uint16_t startAddr, const QList<uint16_t>& values);
    virtual void F10Response(uint16_t startAddr, uint16_t count);
    virtual void AfterResponse();
    virtual bool ImportSettings(const QString& fileName);
    virtual void ExportSettings(const QString& fileName, bool takeVisiblePage);
    virtual void SendAllSettings();
    virtual bool StartLogSample();
    virtual void FinishLogSample();
    virtual int LogRequestCount();

    // Operations of the connection.
    bool TakeLogRequest(QString& request);
    void TakePollRequest(QString& request);
    void ResponseFailed(bool timeout);
    void ExceptionReceived(uint8_t functionCode, int exceptionCode);

    // The write gate every page passes before it queues a write or a command.
    bool ConfirmDevicePassword();

    // Caption: Description " (" [connection ","] address ")" then the logging and unsupported
    // markers, then whatever followed the markers in the old caption.
    QString FormatDeviceCaption(const QString& oldCaption) const;

    void ShowDeviceUI();
    void FreeDeviceUI();
    void NotifyPageCreated();
    void NotifyCommState();
    // The main window reports the window's deactivation here (window limit).
    void FormDeactivate();
    // The main window reports the window's activation here; the connection listens.
    void FormActivate();

    // Addresses 1..247 are the only ones filled into a request.
    static bool IsValidAddress(int address) { return address >= 1 && address <= 247; }
    // Puts the address into a request text whose first byte reads 01..F7.
    static QString FillInAddress(const QString& request, uint8_t address);

    // Logging interval in seconds (at least 1).
    int LogIntervalSeconds() const;

    // Each window has an id for the queued calls that outlive it.
    int DeviceId() const { return m_deviceId; }
    static TFormDeviceLogic* FindDevice(int deviceId);

signals:
    void Activated();

public:
    QString LastRequest;
    TRequestSource RequestSource = rsGenerated;
    int PollPageIndex = -1;
    bool RequestFailed = false;
    int RetryCount = 0;
    int LogFailedRequests = 0;
    bool Unsupported = false;
    int PollStep = 0;
    bool LogSamplePending = false;
    QString SettingsPath;
    int ModelIndex = 0;
    int DeviceTypeIndex = 0;
    QString DeviceTypeName;
    uint8_t DeviceAddress = 1;
    QString Description;
    UIFrameFactory UIFrameClass;
    QString IdentityText;
    QString FirmwareVersion;
    int ReportedModelIndex = 0;
    bool RebuildUIPending = false;
    bool CaptionRefreshPending = false;
    TFormPModbus* Connection = nullptr;
    TFormDeviceUI* UIFrame = nullptr;
    QStringList PageQueue;
    QStringList LogQueue;
    bool ClockSyncPending = false;
    bool ProbePending = false;
    TLinkState LinkState = lsIdle;
    // The five counters, zeroed together by the Device Manager.
    int SentCount = 0;
    int ErrorCount = 0;
    int NoResponseCount = 0;
    int LostCount = 0;
    int LastSampleFailedRequests = 0;
    QString MeterPassword;
    bool PasswordAccepted = false;

    // Logging settings and sample state that the query loop reads.
    bool MonEnabled = false;
    int MonIntervalMin = 1;
    bool MonUnitIsSec = false;
    bool LogFileDurationFlag = false;
    int MonDays = 1;
    int LogFileFormat = 0;
    int LogColumnName = 1;
    QString LogFileName;
    QString LogFilePath;  // kept without a trailing delimiter
    qint32 LogRows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Counts a request taken and refreshes the Device Manager's row.
    void CountRequest();
    void RequeueAtHead(QStringList& queue, bool resetSocket);

    QLineEdit* EditFocus;
    int m_deviceId;
};
