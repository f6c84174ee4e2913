#pragma once

#include "foundation/WorkbookFile.h"
#include "logfiles/LogFiles.h"
#include "logfiles/LogTypes.h"
#include "logfiles/LogWorkbooks.h"
#include "logfiles/LogWriteFailures.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TFormDeviceLogic;

// The summary quantities, in the order of their files.
enum TSummaryQuantity { sqImport, sqExport, sqTotal, sqDemand };
inline constexpr int SummaryQuantityCount = 4;
QString SummaryQuantityName(TSummaryQuantity quantity); // "EP_IMP", "EP_EXP", "EP_TOTAL", "DMD_P"

// One member's field of a summary line: its value, a fixed 0 of a series without the quantity,
// a missing value, or nothing for a series that has no summary values at all.
struct SummaryField {
    enum Kind { Value, Missing, NoSeries } Type = NoSeries;
    double Number = 0;
};
SummaryField SummaryFieldOf(const TFormDeviceLogic& device, TSummaryQuantity quantity, bool started);

// The summary log of the main window: per sample one line per quantity with one column per
// taking-part device and their sum, in text or CSV files or in one workbook (a sheet per
// quantity) beside the members' own logs.
class SummaryLog {
public:
    SummaryLog();
    ~SummaryLog();
    SummaryLog(const SummaryLog&) = delete;
    SummaryLog& operator=(const SummaryLog&) = delete;

    // Chooses the members among the logging devices (ordered by their device id, so the
    // columns do not follow the window stacking) and marks SummaryMember on every device.
    void ChooseMembers(const QList<TFormDeviceLogic*>& devices, bool enabled);
    // Opens the files (or the workbook) under dateStamp: with starting, today's go on where
    // their header matches the members; otherwise (and when they cannot) new ones begin from
    // the templates under a free name. False with the reason when a template cannot be read or
    // a new workbook not saved.
    bool OpenSummaryFiles(bool starting, const QString& dateStamp, QString* error);
    // A member began the current sample (started) or was due and began none.
    void MemberSampleBegun(TFormDeviceLogic* device, bool started, bool firstOfTick);
    // A member's record of the sample is written (or it began none); once all members have
    // reported the summary row is written. False with the reason when that write fails.
    bool MemberReported(TFormDeviceLogic* device, QString* error);
    // Writes the row once per sample; a failed write is shown once in the status bar.
    bool WriteSummaryRow(QString* error);
    void CloseSummaryWorkbook();
    void Stop();
    // The flush of a file the disk refused: when it is one of the summary's, its lines are kept
    // and the failure rule is told.
    void FlushRefused(const QString& path, const QString& reason);

    QList<TFormDeviceLogic*> SummaryMembers;
    bool SummaryEnergy = false;
    bool SummaryDemand = false;
    TLogFileFormat SummaryFileFormat = lffText;
    QString SummaryFolder;
    QString SummaryDateStamp;
    QString ProgramFolder; // with a trailing "/"
    QDateTime SummarySampleTime;
    bool SummaryRowWritten = true;
    int Suffix = 0;
    std::array<std::optional<TextLogFile>, SummaryQuantityCount> Files;
    // The workbook summary: sheets 1 to 4 hold EP_IMP, EP_EXP, EP_TOTAL and DMD_P.
    std::unique_ptr<WorkbookFile> SummaryWorkbook = std::make_unique<WorkbookFile>();
    // Summary logs a file change left with lines or rows the disk refused: written (saved)
    // before the ones in use, oldest first, with the next row.
    KeptTextLogs KeptFiles;
    struct KeptWorkbook {
        std::unique_ptr<WorkbookFile> Book;
        QList<qint64> Records; // the rows the disk refused, by number
        bool Unnamed = false;  // no file yet: it takes the first free name when saved
        QString Reason;        // why its last save failed
    };
    std::vector<KeptWorkbook> KeptWorkbooks;

private:
    bool Kept(int quantity) const { return quantity == sqDemand ? SummaryDemand : SummaryEnergy; }
    QString FileName(int quantity, int suffix, bool fromTemplate) const;
    QString WorkbookName(int suffix) const;
    // Names a file of a quantity: its log among the summary's and its name by suffix.
    void NameFile(TextLogFile& file, int quantity, int suffix) const;
    QString BuildSummaryHeader() const;
    // "Time", the members' file names, "Sum".
    QStringList SummaryHeaderFields() const;
    // The quantity's line of the current sample (the time text, the members' numbers or empty
    // cells, the sum), or nullopt when it is not stored.
    std::optional<QVariantList> SummaryCells(int quantity) const;
    bool BeginFromTemplates(QString* error);
    bool ContinueToday();
    bool WriteSummaryTextRow(QString* error);

    bool OpenSummaryWorkbook(bool starting, QString* error);
    bool ContinueSummaryWorkbook();
    // A new workbook from the template under the first free name, saved at once.
    void BeginSummaryWorkbook();
    // Saves the workbook in use (a new one under the first free name); throws WorkbookError.
    void SaveSummaryWorkbook();
    // The workbook in use holds what no save brought to the disk: it has no file yet, or the
    // disk refused rows. Waits for the saves running first.
    bool SummaryWorkbookUnsaved();
    // The background saves of the workbook in use are told to the summary's failure rule.
    void WatchSummaryWorkbook();
    void CompleteSummarySheets();
    void WriteSummaryHeaderCells();
    bool SummaryHeaderMatches();
    int TrimSummaryEofRow(WorkbookSheet& sheet);
    bool WriteSummaryWorkbookRow(QString* error);
    // Moves the files in use aside before new ones begin: what the disk refused is kept.
    void RetireFiles();
    // Writes the kept files and workbooks; false with the reason while the disk refuses any.
    bool WriteKept(QString* error);
    // Saves the kept workbooks, oldest first, up to the first the disk refuses.
    bool SaveKeptWorkbooks(QString* error);
    QList<TextLogFile*> FilesInUse();
    // The rows the summary's files and workbooks keep because the disk refused them.
    QList<qint64> RecordsKept();
    // Tells the failure rule what is kept now; reason: why the last write failed.
    void UpdateWrites(const QString& reason);

    QSet<TFormDeviceLogic*> m_started;
    QSet<TFormDeviceLogic*> m_reported;
    LogWriteFailures m_writes;
    // The name a kept workbook is saved under, or will be.
    QString KeptWorkbookName(const KeptWorkbook& kept) const;
    // The name of the workbook in use, or the one it will take.
    QString SummaryWorkbookName() const;

    // The rows of the summary workbook in use until their saves end.
    WorkbookRecordSaves m_workbookSaves;
    // Why the last save of the workbook in use failed.
    QString m_workbookRefusal;
    // The number of the last summary row.
    qint64 m_rowSerial = 0;
    // The workbook in use was begun from the template and has no file yet.
    bool m_unnamed = false;
};
