// The logging operations of the device logic base: sample, schedule, row limit, log files and
// the record writer's entry point.
#include "device/frmDeviceLogic.h"

#include "app/ShellHooks.h"
#include "app/glbMain.h"
#include "logging/LogRecordWriter.h"
#include "logging/LogSchedule.h"
#include "logging/WaitCursor.h"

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
    LogRecordWritten = false;
    LogSampleTime = LogSampleTimeOf(LogNow(), MonUnitIsSec);
    return true;
}

void TFormDeviceLogic::FinishLogSample()
{
    // Reads held by an address-change pause belong to the sample as well.
    LogQueue = m_heldLog + LogQueue;
    m_heldLog.clear();
    LogFailedRequests += int(LogQueue.size());
    // Every read of the sample that never came is lost data, as a read given up after its
    // retries is; the identity probe is no logged read.
    for (const QString& request : std::as_const(LogQueue))
        if (!request.startsWith(QLatin1String("99")))
            LostCount++;
    LogQueue.clear();
    LastSampleFailedRequests = LogFailedRequests;
    LogSamplePending = false;
}

int TFormDeviceLogic::LogRowLimit() const
{
    return LogRowLimitOf(LogOptions().GlobalLogRowLimit, LogIntervalSeconds(), CurrentExcelSheetMaxRow());
}

void TFormDeviceLogic::UpdateLogSchedule(qint64 tickMs)
{
    AdvanceLogSchedule(LogElapsedSeconds, LogTickBase, LogSampleDue, tickMs, LogIntervalSeconds());
}

bool TFormDeviceLogic::WriteLogRecord(int rows, QString* error)
{
    const bool taken = LogRecordWritten;
    QString reason;
    bool ok = true;
    if (LogFileFormat == lffText || LogFileFormat == lffCsv)
        ok = Users.isEmpty() ? WriteTextLogRecord(rows, &reason) : WriteUserTextLogRecord(rows, &reason);
    else if (LogFileFormat == lffExcel)
        ok = Users.isEmpty() ? WriteExcelLogRecord(rows, &reason) : WriteUserExcelLogRecord(rows, &reason);
    if (taken || !LogRecordWritten)
        return true; // refused: nothing was written or failed
    // Every kind of log: the logs keep what could not be written for the next write, the user
    // learns of the failure once (until a write succeeds again), and logging goes on.
    LogWrites.SetNoticeKey(LogNoticeKey());
    if (ok) {
        // A workbook's refused records are written by a save that ends later; that save clears
        // the failure.
        if (WorkbookRecordsNotSaved() == 0)
            LogWrites.Succeeded();
        return true;
    }
    LogWrites.Failed(reason);
    if (error)
        *error = reason;
    return false;
}

bool TFormDeviceLogic::TakeTextLogRecord(int rows)
{
    if (!AcceptLogRecord(rows, LogRows, LogRowLimit(), LogRecordWritten))
        return false;
    LogRecordWritten = true;
    return LogBuffers.IsOpen();
}

bool TFormDeviceLogic::WriteTextLogRecord(int rows, QString* error)
{
    if (!TakeTextLogRecord(rows))
        return true;
    const LogSampleData sample{LogSampleTime, &LogValues, &LogReceived, &LogCounterIsCounter, &LogCounterState};
    const bool kept = WriteKeptLogRecords(error);
    return WriteTextLogRecords(LogBuffers, LogFolder(), sample, LogOptions(), kept ? error : nullptr) && kept;
}

bool TFormDeviceLogic::WriteKeptLogRecords(QString* error)
{
    bool ok = true;
    for (auto set = KeptLogBuffers.begin(); set != KeptLogBuffers.end();) {
        bool written = true;
        for (auto& file : set->Files)
            if (file && !file->Write(ok && written ? error : nullptr))
                written = false;
        ok = ok && written;
        set = written ? KeptLogBuffers.erase(set) : set + 1;
    }
    return ok;
}

void TFormDeviceLogic::CloseLogs()
{
    QString reason;
    QString where;
    bool ok = true;
    if (LogRecordsNotWritten() > 0) {
        ok = WriteKeptLogRecords(&reason);
        if (!ok && !KeptLogBuffers.isEmpty())
            for (const auto& file : KeptLogBuffers.first().Files)
                if (file && where.isEmpty())
                    where = file->Path();
        const auto write = [&](TextLogSet& set) {
            for (auto& file : set.Files) {
                QString why;
                if (file && !file->Write(&why) && ok) {
                    ok = false;
                    reason = why;
                    where = file->Path();
                }
            }
        };
        write(LogBuffers);
        for (TextLogSet& user : UserLogBuffers)
            write(user);
    }
    QString bookLog;
    QString bookReason;
    const int lostRows = LogWorkbook.Close(&bookLog, &bookReason) + UserLogWorkbook.Close(&bookLog, &bookReason);
    if (ok && lostRows > 0) {
        where = bookLog;
        reason = bookReason;
    }
    // Only a close with the disk still full loses records, and says so.
    if (!ok || lostRows > 0)
        LogWriteFailures::ReportLost(std::max(LogRecordsNotWritten(), lostRows), where, reason);
    KeptLogBuffers.clear();
    FreeLogBuffers();
    LogWrites.Reset();
}

bool TFormDeviceLogic::OpenLogFiles(bool continueToday, QString* error)
{
    const WaitCursor wait;
    LogFileDate = LogNow();
    LogDateStamp = LogFileDate.toString(QStringLiteral("yyyyMMdd"));
    if (LogFileFormat == lffExcel)
        return Users.isEmpty() ? OpenLogWorkbook(continueToday, error) : OpenUserLogWorkbooks(continueToday, error);
    if (LogFileFormat != lffText && LogFileFormat != lffCsv)
        return true;
    // Records the disk refused stay with the logs they belong to: one more try now, else they
    // are kept and written before the records of the new logs.
    if (LogRecordsNotWritten() > 0) {
        const auto keep = [this](TextLogSet& set) {
            bool written = true;
            for (auto& file : set.Files)
                if (file && !file->Write(nullptr))
                    written = false;
            if (!written)
                KeptLogBuffers.append(std::move(set));
        };
        keep(LogBuffers);
        for (TextLogSet& user : UserLogBuffers)
            keep(user);
    }
    FreeLogBuffers();
    AllocLogBuffers();
    if (!Users.isEmpty())
        return OpenUserTextLogFiles(continueToday, error);
    if (!MonEnabled || !Connection)
        return true;
    const TextLogSpec spec = LogSpec();
    const auto rows = OpenTextLogSet(LogBuffers, spec, continueToday, error);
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

QString TFormDeviceLogic::LogFolder() const
{
    return LogFilePath.isEmpty() ? ProgramFolder + QStringLiteral("MonData") : LogFilePath;
}

QString TFormDeviceLogic::TextLogFileName(TLogCategory category) const
{
    const auto& file = LogBuffers.Files[category];
    return file ? file->Path() : QString();
}
