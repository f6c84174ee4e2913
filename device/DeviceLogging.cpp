// The logging operations of the device logic base: sample, schedule, row limit, log files and
// the record writer's entry point.
#include "device/frmDeviceLogic.h"

#include "foundation/ShellHooks.h"
#include "foundation/glbMain.h"
#include "device/frmPModbus.h"
#include "logfiles/LogPass.h"
#include "logfiles/LogRecordWriter.h"
#include "logfiles/LogSchedule.h"
#include "logfiles/WaitCursor.h"

#include <algorithm>

bool TFormDeviceLogic::StartLogSample()
{
    // Every value of the sample is set by a block of this sample or stays "no value".
    ClearLogValues(LogValues);
    ClearLogValues(UserLogValues);
    LogReceived.fill(false);
    UserLogReceived.fill(false);
    LogFailedRequests = 0;
    LogSamplePending = true;
    m_logSampleBegunMs = NowMs();
    LogRecordWritten = false;
    LogSampleTime = LogSampleTimeOf(LogNow(), MonUnitIsSec);
    // What learns the meter and is still owed goes with the sample, ahead of its reads.
    QueueOwedLearningReads();
    return true;
}

void TFormDeviceLogic::FinishLogSample()
{
    // Reads held by an address-change pause belong to the sample as well.
    LogQueue = m_heldLog + LogQueue;
    m_heldLog.clear();
    LogFailedRequests += int(LogQueue.size());
    // Every read of the sample that never came is lost data, as a read given up after its
    // retries is. The identification probe and the reads of the identity reply are no part of a
    // sample: they stay.
    LostCount += int(LogQueue.size());
    LogQueue.clear();
    LastSampleFailedRequests = LogFailedRequests;
    LogSamplePending = false;
}

int TFormDeviceLogic::LogRowLimit() const
{
    return LogRowLimitOf(LogOptions().GlobalLogRowLimit, LogIntervalSeconds(), LogExcelSheetMaxRow());
}

void TFormDeviceLogic::UpdateLogSchedule(qint64 tickMs)
{
    AdvanceLogSchedule(LogElapsedSeconds, LogTickBase, LogSampleDue, tickMs, LogIntervalSeconds());
}

bool TFormDeviceLogic::FollowLogLayout(int& rows, QString* error)
{
    if (!m_openedLogLayout)
        return true;
    UpdateLogLayout();
    if (SameLogHeaders(*m_openedLogLayout, LogLayout()))
        return true;
    const bool onItsRow = std::max(rows, 2) == std::max(LogRows, 2);
    if (!OpenLogFiles(false, error))
        return false;
    // As at a file change of the tick: the record goes on the first row after the headers.
    LogRows++;
    if (onItsRow)
        rows = LogRows;
    return true;
}

bool TFormDeviceLogic::WriteLogRecord(int rows, QString* error)
{
    const bool taken = LogRecordWritten;
    QString reason;
    bool ok = true;
    if (!taken && !FollowLogLayout(rows, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    if (LogFileFormat == lffText || LogFileFormat == lffCsv)
        ok = Users.isEmpty() ? WriteTextLogRecord(rows, &reason) : WriteUserTextLogRecord(rows, &reason);
    else if (LogFileFormat == lffExcel)
        ok = Users.isEmpty() ? WriteExcelLogRecord(rows, &reason) : WriteUserExcelLogRecord(rows, &reason);
    if (taken || !LogRecordWritten)
        return true; // refused: nothing was written or failed
    // Every kind of log: the logs keep what could not be written for the next write, the user
    // learns of it once (while records are kept), and logging goes on. A workbook's save in
    // the background tells its outcome when it ends.
    UpdateLogWrites(reason);
    if (!ok && error)
        *error = reason;
    return ok;
}

bool TFormDeviceLogic::TakeLogRecord(int rows)
{
    if (!AcceptLogRecord(rows, LogRows, LogRowLimit(), LogRecordWritten))
        return false;
    LogRecordWritten = true;
    ++LogRecordSerial;
    return true;
}

bool TFormDeviceLogic::WriteTextLogRecord(int rows, QString* error)
{
    if (!TakeLogRecord(rows))
        return true;
    const LogSampleData sample{LogSampleTime, &LogValues, &LogReceived, &LogCounterIsCounter, &LogCounterState};
    AddTextLogRecord(LogBuffers, sample, LogOptions(), LogRecordSerial);
    AddUserTextLogRecords();
    if (TextLogFilesInUse().isEmpty() && KeptLogBuffers.IsEmpty())
        return true;
    return WriteTextLogs(error);
}

QList<TextLogFile*> TFormDeviceLogic::TextLogFilesInUse()
{
    QList<TextLogFile*> files = OpenFiles(LogBuffers);
    for (TextLogSet& user : UserLogBuffers)
        files += OpenFiles(user);
    return files;
}

bool TFormDeviceLogic::WriteTextLogs(QString* error)
{
    return ::WriteTextLogs(KeptLogBuffers, TextLogFilesInUse(), LogFolder(), error);
}

QList<qint64> TFormDeviceLogic::LogRecordsKept()
{
    return KeptLogBuffers.Records(TextLogFilesInUse()) + LogWorkbook.UnsavedRecords()
           + UserLogWorkbook.UnsavedRecords();
}

void TFormDeviceLogic::UpdateLogWrites(const QString& reason)
{
    LogWrites.SetNoticeKey(LogNoticeKey());
    // The notice names the first text log or workbook that keeps records, else what failed last.
    const QList<KeptTextLogs::LogKept> logs = KeptLogBuffers.KeptByLog(TextLogFilesInUse());
    QString named = logs.isEmpty() || logs.first().Reason.isEmpty()
                        ? QString()
                        : logs.first().Path + QStringLiteral(": ") + logs.first().Reason;
    for (const WorkbookLog* book : {&LogWorkbook, &UserLogWorkbook})
        if (named.isEmpty())
            named = book->KeepingFailure();
    if (named.isEmpty())
        named = reason;
    // The device's and its users' logs keep the same records: each counts once.
    LogWrites.Kept(DistinctRecords(LogRecordsKept()), named);
}

void TFormDeviceLogic::CloseLogs()
{
    // What the disk took is known once the flushes of the last writes ended.
    KeptLogBuffers.Settle(TextLogFilesInUse());
    if (!KeptLogBuffers.Records(TextLogFilesInUse()).isEmpty()) {
        WriteTextLogs(nullptr);
        KeptLogBuffers.Settle(TextLogFilesInUse());
    }
    // Only a close with the disk still refusing loses records: each log says how many of its
    // own, naming its file, so a record one log lost is not counted for the logs that have it.
    for (const KeptTextLogs::LogKept& log : KeptLogBuffers.KeptByLog(TextLogFilesInUse()))
        LogWriteFailures::ReportLost(DistinctRecords(log.Records), log.Path, log.Reason);
    for (WorkbookLog* book : {&LogWorkbook, &UserLogWorkbook}) {
        QString bookLog;
        QString bookReason;
        const QList<qint64> lost = book->Close(&bookLog, &bookReason);
        LogWriteFailures::ReportLost(DistinctRecords(lost), bookLog, bookReason);
    }
    KeptLogBuffers.Clear();
    FreeLogBuffers();
    LogWrites.Reset();
    m_openedLogLayout.reset();
}

bool TFormDeviceLogic::OpenLogFiles(bool continueToday, QString* error)
{
    const WaitCursor wait;
    UpdateLogLayout();
    m_openedLogLayout = LogLayout();
    LogFileDate = LogNow();
    LogDateStamp = LogFileDate.toString(QStringLiteral("yyyyMMdd"));
    if (LogFileFormat == lffExcel)
        return Users.isEmpty() ? OpenLogWorkbook(continueToday, error) : OpenUserLogWorkbooks(continueToday, error);
    if (LogFileFormat != lffText && LogFileFormat != lffCsv)
        return true;
    // Records the disk refused stay with the logs they belong to: one more try now, else they
    // are kept and written before the records of the new logs, which are named beside them.
    QString reason;
    KeptLogBuffers.Keep(TextLogFilesInUse(), &reason);
    UpdateLogWrites(reason);
    FreeLogBuffers();
    AllocLogBuffers();
    if (!Users.isEmpty())
        return OpenUserTextLogFiles(continueToday, error);
    if (!MonEnabled || !Connection)
        return true;
    const TextLogSpec spec = LogSpec();
    const auto rows = OpenTextLogSet(LogBuffers, spec, continueToday, error, &KeptLogBuffers);
    if (!rows)
        return false;
    LogRows = *rows;
    return true;
}

void TFormDeviceLogic::AllocLogBuffers()
{
    LogBuffers.Clear();
}

void TFormDeviceLogic::FreeLogBuffers()
{
    LogBuffers.Clear();
    UserLogBuffers.clear();
}

TextLogSpec TFormDeviceLogic::LogSpec() const
{
    const LoggingOptions& options = LogOptions();
    TextLogSpec spec;
    spec.Folder = LogFolder();
    spec.Stem = LogFileName;
    spec.DateStamp = LogDateStamp;
    spec.ProgramFolder = ProgramFolder;
    spec.TemplateBase = LogTemplateBase;
    spec.Format = TLogFileFormat(LogFileFormat);
    spec.Items = DeviceLogItems;
    spec.LogColumnName = LogColumnName;
    spec.PulseInputColumns = PulseInputColumns;
    spec.AnalogInputColumns = AnalogInputColumns;
    spec.AppendEOFLine = options.AppendEOFLine;
    spec.MonDataStartRow = options.MonDataStartRow;
    return spec;
}

TextLogSpec TFormDeviceLogic::LogLayout() const
{
    TextLogSpec layout = LogSpec();
    layout.UserItems = Users.isEmpty() ? TLogItems{} : UserLogItems;
    return layout;
}

QString TFormDeviceLogic::LogFolder() const
{
    return LogFilePath.isEmpty() ? ProgramFolder + QStringLiteral("MonData") : LogFilePath;
}

QString TFormDeviceLogic::TextLogFileName(TLogCategory category) const
{
    const auto& file = LogBuffers.Files[category];
    return file ? file->Path() : QString();
}

QString DefaultLogFileName(const TFormDeviceLogic& device)
{
    const QString connection = device.Connection ? device.Connection->ConnectionName : QString();
    return QStringLiteral("%1 (%2,%3,%4)")
        .arg(device.Description, device.DeviceTypeName, connection, QString::number(device.DeviceAddress));
}
