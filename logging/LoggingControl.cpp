#include "logging/LoggingControl.h"

#include "foundation/ProgramSettings.h"
#include "foundation/ShellHooks.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "comm/PollClock.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "logfiles/LogFlushBatch.h"
#include "logfiles/LogFlushes.h"
#include "logfiles/LogPass.h"
#include "logfiles/LogSchedule.h"
#include "logfiles/LogTypes.h"
#include "logging/frmMonitorPara.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>

#include <optional>

namespace {

// The longest a tick's records wait for the records of the samples still open before they go
// to the flushing threads.
constexpr int kHandOverMs = 2000;

const QString kTemplateFailure = QStringLiteral("Failed to open the template - \r\n");
const QString kWorkbookWarning = QStringLiteral(
    "Attention: Never double click any EXCEL files (including data log files) on your computer when data logging "
    "is active, otherwise it may cause the software to become unstable and produce inaccurate results (such as "
    "out-of-order and loss of data etc.). \r\n\r\nThe correct options to open the excel files are: \r\n\r\n"
    "1) Click 'Start > Program > Microsoft Office > Microsoft Office Excel' to open the Excel application. When the "
    "main window of Excel is open, click 'File > Open' and choose the desired files in the dialog box. \r\n\r\n"
    "2) Or copy the desired files to another computer and open them on that computer. ");

// The workbook layer is part of the program, so the spreadsheet is always there.
bool EnsureLoggingExcel()
{
    return true;
}

// The name every log of the device shares before its date, and the kind of files it writes:
// two devices with the same key would write the same files.
QString SharedLogKey(const TFormDeviceLogic& device)
{
    const QString folder = QDir::cleanPath(QFileInfo(device.LogFolder()).absoluteFilePath());
    const QString kind = device.LogFileFormat == lffExcel ? QStringLiteral("workbook")
                                                          : QString::number(device.LogFileFormat);
    return folder + u'/' + device.LogFileName + u'|' + kind;
}

// The device as its caption names it: description, connection and address.
QString DeviceName(const TFormDeviceLogic& device)
{
    const QString caption = device.windowTitle();
    const qsizetype close = caption.indexOf(u')');
    return close >= 0 ? caption.left(close + 1) : caption;
}

void ShowReadingsView(TFormDeviceLogic& device)
{
    TFormDeviceUI* frame = device.UIFrame;
    if (!frame)
        return; // the frame of a minimized window may have been freed
    if (frame->PageControlIndex && frame->TabSheetDataView)
        frame->PageControlIndex->setCurrentWidget(frame->TabSheetDataView);
    if (frame->TreeViewData)
        frame->SelectFirstLeaf(frame->TreeViewData, -1);
}

} // namespace

LoggingControl::LoggingControl(ShellHooks& shell, PollClock* clock)
    // The main window owns it when it is one (a QObject).
    : QObject(dynamic_cast<QObject*>(&shell)),
      m_window(shell),
      m_clock(clock ? *clock : PollClock::system())
{
    m_monitoringTimer = m_clock.createTimer([this] { MonitoringTimerTimer(true); }, false);
    m_alignmentTimer = m_clock.createTimer(
        [this] {
            // The waited-for second has come: the tick goes on, and so do the ticks after it.
            if (!m_window.LoggingActive())
                return;
            m_monitoringTimer->start(MonitoringIntervalMs);
            MonitoringTimerTimer(true);
        },
        true);
    m_startTimer = m_clock.createTimer([this] { StartNextSample(); }, true);
    m_handOverTimer = m_clock.createTimer([this] { HandOverTickRecords(); }, true);
    // Sample times and log dates follow the same clock as the ticks.
    if (clock)
        SetLogNow([clock] { return clock->now(); });
    m_window.SetLoggingCommands({[this] { OperateStartMonitorExecute(); }, [this] { OperateStopMonitorExecute(); },
                                 [this] { StopDataLogging(); },
                                 [this](int deviceId, qint32 rows) { HandleLogSampleMessage(deviceId, rows); }});
    // A text or CSV log's flush that the disk refused gave its lines back to the log: the
    // failure rule counts them and shows it.
    LogFlushes::SetFailureReport([this](const QString& path, const QString& reason) {
        for (TFormDeviceLogic* device : LoggingDevices()) {
            const QList<TextLogFile*> files = device->TextLogFilesInUse();
            if (!device->KeptLogBuffers.Holds(files, path))
                continue;
            for (TextLogFile* file : files)
                if (file->Path() == path)
                    file->Settle();
            device->UpdateLogWrites(reason);
        }
        Summary.FlushRefused(path, reason);
        m_window.UpdateFailureStatus();
    });
}

QList<TFormDeviceLogic*> LoggingControl::DeviceWindowList() const
{
    QList<TFormDeviceLogic*> devices;
    for (QWidget* window : m_window.DeviceWindows())
        if (auto* device = qobject_cast<TFormDeviceLogic*>(window))
            devices.append(device);
    return devices;
}

const ProgramSettings& LoggingControl::Settings() const
{
    static const ProgramSettings defaults;
    const ProgramSettings* settings = m_window.Program();
    return settings ? *settings : defaults;
}

LoggingControl::~LoggingControl()
{
    HandOverTickRecords();
    if (&m_clock != &PollClock::system())
        SetLogNow(nullptr);
    m_window.SetLoggingCommands({});
    LogFlushes::SetFailureReport(nullptr);
}

bool LoggingControl::MonitoringTimerActive() const
{
    return m_monitoringTimer->isActive();
}

bool LoggingControl::WaitingForAlignment() const
{
    return m_alignmentTimer->isActive();
}

QList<TFormDeviceLogic*> LoggingControl::LoggingDevices() const
{
    QList<TFormDeviceLogic*> devices;
    for (TFormDeviceLogic* device : DeviceWindowList())
        if (device->MonEnabled && device->Connection)
            devices.append(device);
    return devices;
}

// --- Start and Stop --------------------------------------------------------------------------

void LoggingControl::OperateStartMonitorExecute()
{
    // Without the template folder there is no logging at all (its commands are hidden).
    if (m_window.LoggingActive() || m_window.TemplatesMissing())
        return;
    for (TFormPModbus* connection : ConnectionList) {
        if (connection && !connection->LoggingFeasible()) {
            const QString text = QStringLiteral("Too many monitoring devices and options in list. Please disable some "
                                                "devices in '%1', or change the Logging Data Interval to a greater "
                                                "value, or deselect some Logging Items.")
                                     .arg(connection->ConnectionName);
            // Unattended, logging what can be logged beats logging nothing: it is said and goes on.
            if (!m_window.ReportsWithoutBoxes()) {
                Prompt().error(text);
                return;
            }
            m_window.ReportError(QStringLiteral("feasible/") + connection->ConnectionName, text);
        }
    }
    if (RefuseSharedLogs())
        return;
    if (!m_window.StartedWithParameters() && !Prompt().confirm(QStringLiteral("Are you sure you want to start data logging?")))
        return;

    for (TFormDeviceLogic* device : DeviceWindowList())
        ShowReadingsView(*device);

    const ProgramSettings& settings = Settings();
    LoggingOptions& options = LogOptions();
    options.MonDataStartRow = std::max(settings.MonDataStartRow, 2);
    options.InsertEmptyRow = settings.InsertEmptyRow;
    options.AppendEOFLine = settings.AppendEOFLine;
    options.GlobalLogRowLimit = settings.logRowLimit();
    SetLogExcelSheetMaxRow(CurrentExcelSheetMaxRow());

    // The flushing threads are there before the first record, and the devices that share a
    // template have it read once.
    StartLogFlushThreads();
    const LogTemplatePass templates;

    Summary.ProgramFolder = ProgramFolder;
    Summary.ChooseMembers(LoggingDevices(), settings.MonSumEnabled);
    bool summaryOpened = false;
    bool workbookWarned = false;
    for (TFormDeviceLogic* device : LoggingDevices()) {
        if (device->LogFileFormat == lffExcel) {
            if (!EnsureLoggingExcel())
                return;
            if (!workbookWarned) {
                workbookWarned = true;
                // An unattended start ("/L") shows it without waiting for someone to close a box.
                if (!m_window.StartedWithParameters())
                    Prompt().warning(kWorkbookWarning);
                else
                    m_window.ShowNotice(QStringLiteral("log/workbook-warning"), kWorkbookWarning.simplified());
            }
        }
        QString error;
        if (!device->OpenLogFiles(true, &error)) {
            FailStart(kTemplateFailure + error);
            return;
        }
        if (device->SummaryMember && !summaryOpened) {
            summaryOpened = true;
            if (!Summary.OpenSummaryFiles(true, device->LogDateStamp, &error)) {
                FailStart(kTemplateFailure + error);
                return;
            }
        }
        device->LogElapsedSeconds = -1;
        // No record before a sample of this run began.
        device->LogRecordWritten = true;
    }

    m_window.ClearNotice(QStringLiteral("logging-stopped"));
    m_window.SetLoggingActive(true);
    m_monitoringTimer->start(MonitoringIntervalMs);
    MonitoringTimerTimer();
    m_window.UpdateActions();
}

void LoggingControl::FailStart(const QString& message)
{
    StopDataLogging();
    // Started with "/L", nobody is there to close a box.
    if (m_window.Unattended())
        m_window.ShowNotice(QStringLiteral("logging-stopped"), QString(message).replace(u'\n', u' ').simplified());
    else
        Prompt().error(message);
}

bool LoggingControl::RefuseSharedLogs()
{
    QHash<QString, TFormDeviceLogic*> owners;
    for (TFormDeviceLogic* device : LoggingDevices()) {
        const QString key = SharedLogKey(*device);
        if (TFormDeviceLogic* other = owners.value(key)) {
            m_window.ReportError(QStringLiteral("shared-logs"),
                                 QStringLiteral("The devices '%1' and '%2' would write the same log files. Please "
                                                "give one of them another log file name or folder.")
                                     .arg(DeviceName(*other), DeviceName(*device)));
            return true;
        }
        owners.insert(key, device);
    }
    return false;
}

void LoggingControl::OperateStopMonitorExecute()
{
    if (!m_window.LoggingActive())
        return;
    if (Prompt().confirm(QStringLiteral("Are you sure you want to stop data logging?")))
        StopDataLogging();
}

void LoggingControl::StopDataLogging()
{
    // What the last tick gathered goes before the logs close.
    HandOverTickRecords();
    m_monitoringTimer->stop();
    m_alignmentTimer->stop();
    // The samples of the last tick are all begun before they are dropped.
    StartNextSample(true);
    const bool dropPageQueues = Settings().NoWindowRefresh;
    for (TFormDeviceLogic* device : DeviceWindowList()) {
        if (dropPageQueues)
            device->PageQueue.clear();
        if (device->MonEnabled && device->Connection) {
            // Reads left out because logging stops are no lost data.
            device->DropLogRequests();
            device->FinishLogSample();
            // The dropped sample is never written, not even by a late report of it.
            device->LogRecordWritten = true;
            device->LastSampleFailedRequests = 0;
            device->CloseLogs();
        }
    }
    Summary.Stop();
    // The logs' notices end with logging.
    m_window.ClearNotice(QStringLiteral("log"));
    m_window.SetLoggingActive(false);
    m_window.UpdateFailureStatus();
    m_window.UpdateActions();
}

// --- the tick --------------------------------------------------------------------------------

void LoggingControl::MonitoringTimerTimer(bool spreadStarts)
{
    if (!m_window.LoggingActive() || m_alignmentTimer->isActive())
        return;
    // The last tick's samples have all begun before this tick looks at them.
    StartNextSample(true);
    const QList<TFormDeviceLogic*> devices = LoggingDevices();

    // 1. Schedules. A minute-based schedule begins within seconds 5 to 54 of a minute: the
    // tick waits for that second without holding up the window, then runs whole.
    for (TFormDeviceLogic* device : devices) {
        if (device->LogElapsedSeconds == -1 && !device->MonUnitIsSec) {
            const int wait = LogAlignmentWaitMs(m_clock.now().time());
            if (wait > 0) {
                m_monitoringTimer->stop();
                m_alignmentTimer->start(wait);
                return;
            }
            break;
        }
    }
    for (TFormDeviceLogic* device : devices)
        device->UpdateLogSchedule(m_clock.elapsedMs());

    // 2. The nightly clock correction.
    NightlyClockCorrection();

    GatherTickRecords();

    // 3. Samples that are due but still open are ended and written with what arrived.
    for (TFormDeviceLogic* device : devices) {
        if ((device->LogSamplePending || !device->LogRecordWritten) && device->LogElapsedSeconds != 0
            && device->LogSampleDue) {
            device->FinishLogSample();
            device->WriteLogRecord(device->LogRows);
            ReportToSummary(device);
        }
    }

    // 4. Row counters.
    AdvanceLogRowCounters(devices);

    // 5. New files by row limit or period.
    const QDateTime now = m_clock.now();
    bool summaryRenewed = false;
    std::optional<LogTemplatePass> templates;
    for (TFormDeviceLogic* device : devices) {
        if (!device->LogSampleDue)
            continue;
        if (device->LogRows > device->LogRowLimit() - 2
            || (device->LogFileDurationFlag && IsPeriodOver(device->MonDays, device->LogFileDate, now))) {
            // The devices changing files at this tick (all of them at midnight of a daily
            // period) read a template they share once.
            if (!templates)
                templates.emplace();
            QString error;
            if (!device->OpenLogFiles(false, &error)) {
                FailStart(kTemplateFailure + error);
                return;
            }
            if (device->SummaryMember && !summaryRenewed) {
                summaryRenewed = true;
                if (!Summary.OpenSummaryFiles(false, device->LogDateStamp, &error)) {
                    FailStart(kTemplateFailure + error);
                    return;
                }
            }
            device->LogRows++;
            device->LogElapsedSeconds = device->LogIntervalSeconds();
        }
    }

    // 6. The open Data Log Settings dialog shows the running log's used and remaining time.
    if (TFormMonitorPara* dialog = TFormMonitorPara::Current())
        dialog->UpdateRemainingTime();

    // 7. New samples, in the order of the devices and each with the tick's time (its record's
    // time stamp). Over many devices they take milliseconds: a spread tick begins one device's
    // sample per turn of the event loop, so that the lines' queries are served in between.
    m_starts.Devices.clear();
    for (TFormDeviceLogic* device : devices)
        if (!device->IsLogSamplePending() && device->LogSampleDue)
            m_starts.Devices.append(device);
    m_starts.TickTime = LogNow();
    m_starts.FirstMember = true;
    StartNextSample(!spreadStarts);
    HandOverOnceTheTickIsWritten();
    m_window.UpdateFailureStatus();
}

void LoggingControl::GatherTickRecords()
{
    // The last tick's records that still wait go now, then this tick's gather.
    HandOverTickRecords();
    LogFlushes::Gather();
    m_handOverTimer->start(kHandOverMs);
}

void LoggingControl::HandOverOnceTheTickIsWritten()
{
    if (!LogFlushes::Gathering() || !m_starts.Devices.isEmpty())
        return;
    // A sample begun and not yet written (in this tick or an earlier one) still brings a record.
    for (TFormDeviceLogic* device : LoggingDevices())
        if (!device->LogRecordWritten)
            return;
    HandOverTickRecords();
}

void LoggingControl::HandOverTickRecords()
{
    m_handOverTimer->stop();
    LogFlushes::HandOver();
}

void LoggingControl::StartNextSample(bool all)
{
    m_startTimer->stop();
    while (!m_starts.Devices.isEmpty()) {
        // A window closed meanwhile begins nothing.
        TFormDeviceLogic* device = m_starts.Devices.takeFirst();
        if (!device)
            continue;
        bool started = false;
        {
            const HeldLogNow tickTime(m_starts.TickTime);
            started = device->StartLogSample();
        }
        if (device->SummaryMember) {
            Summary.MemberSampleBegun(device, started, m_starts.FirstMember);
            m_starts.FirstMember = false;
        }
        if (!all && !m_starts.Devices.isEmpty()) {
            m_startTimer->start(0);
            return;
        }
    }
    HandOverOnceTheTickIsWritten();
}

void LoggingControl::AdvanceLogRowCounters(const QList<TFormDeviceLogic*>& devices)
{
    for (TFormDeviceLogic* device : devices)
        if (device->LogSampleDue)
            device->LogRows++;
}

void LoggingControl::NightlyClockCorrection()
{
    if (!Settings().AutoTime)
        return;
    const QTime time = m_clock.now().time();
    if (time < QTime(3, 30) || time >= QTime(4, 0)) {
        AutoTimeDone = false;
        return;
    }
    if (AutoTimeDone)
        return;
    AutoTimeDone = true;
    for (TFormDeviceLogic* device : DeviceWindowList())
        device->QueueClockSync();
}

void LoggingControl::HandleLogSampleMessage(int deviceId, qint32 rows)
{
    if (!m_window.LoggingActive())
        return;
    TFormDeviceLogic* device = TFormDeviceLogic::FindDevice(deviceId);
    if (!device)
        return;
    // A record that could not be written stays with its logs for the next write; logging goes
    // on for every device.
    device->WriteLogRecord(rows);
    ReportToSummary(device);
    HandOverOnceTheTickIsWritten();
    m_window.UpdateLogFailureStatus(device);
}

void LoggingControl::ReportToSummary(TFormDeviceLogic* device)
{
    // A record that came too late for its row was not written and does not count.
    if (device->SummaryMember && device->LogRecordWritten)
        Summary.MemberReported(device, nullptr); // a failed write keeps its lines for the next row
}
