#pragma once

#include "foundation/WorkbookFile.h"
#include "logfiles/LogFiles.h"
#include "logfiles/LogRecordWriter.h"
#include "logfiles/LogTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Rows a sheet of the workbook format holds.
inline constexpr int WorkbookSheetRows = 1048576;

// folder + "/" + stem + "." + date stamp (with its suffix) [+ "." + part] + ".xlsx".
QString WorkbookLogName(const QString& folder, const QString& stem, const QString& dateStamp, int suffix,
                        const QString& part = {});
// programFolder ends with "/": programFolder + "TMPL/" + base + ".xltx".
QString WorkbookTemplateName(const QString& programFolder, const QString& templateBase);
// Opens book as a new workbook begun from the template file: read once per pass of opening logs
// (LogTemplatePass) for every workbook begun from it; each workbook changes a copy of its own.
// Raises WorkbookError when the template cannot be opened.
void OpenFromTemplate(WorkbookFile& book, const QString& templateFile);
// The first suffix (0 = the plain name) whose name no file takes.
int FreeNameSuffix(const std::function<QString(int)>& nameOf);

// The record row of a category: the time stamp text, then one cell per value (numbers as
// numbers; status channels of Counter as "ON"/"OFF" or "-1"/"0"), or the time stamp alone with
// the other cells empty when the data did not arrive. Its width is the array length + 1.
QVariantList LogRecordCells(const LogSampleData& sample, TLogCategory category, bool statusWords);

// The row a record takes in a sheet: the row after the used range, or the "EOF" row with
// appendEof; never above the first data row.
int WorkbookRecordRow(const WorkbookSheet& sheet, const LoggingOptions& options);
// Puts the cells into row (A to the last cell) and "EOF" below them with appendEof.
void PutWorkbookRecord(WorkbookSheet& sheet, int row, const QVariantList& cells, bool appendEof);
// With appendEof: "EOF" below the used range unless the last row already holds it; without:
// a final "EOF" is cleared. Returns the used rows afterwards.
int TrimEofRow(WorkbookSheet& sheet, bool appendEof);
// Row 1 of the PulseInput and AnalogInput sheets (sheetPrefix + category) when enabled: per
// channel from column B its name, name and unit, or "Unused", never quoted.
void WriteInputHeaderCells(WorkbookFile& book, const TextLogSpec& spec, const QString& sheetPrefix = {});
// The row-1 input headers of a continued workbook are the ones WriteInputHeaderCells would
// write now (a sheet that is missing or has no header yet counts as matching).
bool InputHeaderCellsMatch(WorkbookFile& book, const TextLogSpec& spec, const QString& sheetPrefix = {});
// The row-1 titles of a continued workbook's sheets (sheetPrefix + category) of the template's
// categories are the ones its template begins them with now (a missing sheet counts as matching).
bool TemplateHeaderCellsMatch(WorkbookFile& book, const TextLogSpec& spec, const QString& sheetPrefix = {});

// Characters a sheet name holds.
inline constexpr int SheetNameLength = 31;
// The users' parts of their sheet names (part + "." + category): a user name part cut to fit
// the longest category, without a leading apostrophe; a cut that another user's part already
// gives ends in the user's position instead.
QStringList UserSheetParts(const QStringList& nameParts);

// Scoped while the program itself opens a workbook for logging (the main window's guard).
class OpeningLogWorkbook {
public:
    OpeningLogWorkbook() { ++s_depth; }
    ~OpeningLogWorkbook() { --s_depth; }
    OpeningLogWorkbook(const OpeningLogWorkbook&) = delete;
    OpeningLogWorkbook& operator=(const OpeningLogWorkbook&) = delete;
    static bool Active() { return s_depth > 0; }

private:
    static inline int s_depth = 0;
};

// A device's workbook log: one sheet per enabled category, begun from its series' template,
// saved after every record. A full sheet moves the log on to a new workbook under a free name;
// an existing workbook is never replaced.
// One record row bound for a sheet.
struct SheetRow {
    QString Sheet;
    QVariantList Cells;
};

// The rows of a sample for the enabled categories (a category whose data did not arrive only
// with InsertEmptyRow), in the sheets sheetPrefix + category.
QList<SheetRow> SampleSheetRows(const LogSampleData& sample, const TLogItems& items, const LoggingOptions& options,
                                const QString& sheetPrefix = {});
// The sheets of the enabled categories: sheetPrefix + category.
QStringList CategorySheets(const TLogItems& items, const QString& sheetPrefix = {});

// The records of a log workbook from their put to the end of their save. Saves end in the
// order they were asked for, and one that succeeds brought every record put before it.
class WorkbookRecordSaves {
public:
    // record: the owner's number of the record put.
    void Put(qint64 record) { m_unsaved.append(record); }
    void Asked() { ++m_running; }
    // A save asked for in the background ended.
    void Ended(const WorkbookSaveOutcome& outcome);
    // A save on the log's own thread brought every record.
    void Saved()
    {
        m_unsaved.clear();
        m_running = 0;
    }
    // Records not on the disk and in no save still running: refused, or never asked for.
    QList<qint64> Refused() const { return m_unsaved.mid(0, std::max<qsizetype>(0, m_unsaved.size() - m_running)); }

private:
    QList<qint64> m_unsaved;
    int m_running = 0;
};

class WorkbookLog {
public:
    WorkbookLog();
    ~WorkbookLog();
    WorkbookLog(const WorkbookLog&) = delete;
    WorkbookLog& operator=(const WorkbookLog&) = delete;

    // Continue today's newest workbook when continueToday, it opens and its headers (input
    // titles and template titles of every owner's sheets) are today's; otherwise a new one from the template under the first free name, saved at once
    // unless kept workbooks wait (it takes its name after theirs). A workbook in use with rows
    // the disk refused is kept and saved before the new one.
    // Returns LogRows, or nullopt with the reason when the template cannot be opened. A new
    // workbook the disk refuses stays in memory (SaveError) and is saved with the next write.
    std::optional<int> Open(const TextLogSpec& spec, bool continueToday, QString* error);
    // Puts every row of the record into its sheet, then saves the kept workbooks, oldest first,
    // and this one once none waits: in the background once it has a file (SaveEnded tells how
    // that save ended). Before the first row, a sheet that has no room left moves the log on
    // to a new workbook. False with the reason when a save made here failed (the rows stay for
    // the next save).
    bool WriteRows(const QList<SheetRow>& rows, const LoggingOptions& options, QString* error, qint64 record = -1);
    // Waits for the saves of the workbook in use; their outcomes are told before it returns.
    void WaitForSaves();
    // Saves the kept workbooks, oldest first, then this one when it has unsaved rows. False with
    // the reason while the disk refuses any of them.
    bool SaveKept(QString* error);
    // Waits for the saves running, saves what is unsaved a last time and closes; returns the
    // records the disk still refused (lost), and their log and reason.
    QList<qint64> Close(QString* lostLog = nullptr, QString* reason = nullptr);
    bool IsOpen() const;
    // The last Open found a workbook of today and left it as it is (another layout, or damaged).
    bool LeftTodaysWorkbook() const { return m_leftToday; }
    // The name of the workbook in use (the one it will take while it could not be saved yet).
    QString FileName() const;
    int Suffix() const { return m_suffix; }
    WorkbookFile& Book() { return *m_book; }
    // The reason the last save failed; empty once a save succeeded.
    const QString& SaveError() const { return m_saveError; }
    // The same with the workbook's name, as the notice of a refused save names it.
    QString SaveFailure() const { return m_saveError.isEmpty() ? QString() : FileName() + QStringLiteral(": ") + m_saveError; }
    // Records put into workbooks whose save the disk refused so far (a save still running
    // refused nothing yet).
    QList<qint64> UnsavedRecords() const;
    // The first workbook that keeps records the disk refused, by the name it has or will take,
    // with the reason ("name: reason"); empty when none keeps any.
    QString KeepingFailure() const;

    // The part added to the name ("Users" for a submeter's users workbook).
    QString NamePart;
    // The owners of the sheets that carry records: each has a sheet per enabled category, named
    // prefix + category (the device: ""; a users workbook: each user's part + "."). Their
    // headers are written and, in a continued workbook, compared by these alone.
    QStringList SheetPrefixes{QString()};
    // Prepares a workbook begun from the template before it is first saved (the users workbook
    // copies and deletes sheets here).
    std::function<void(WorkbookFile&)> PrepareNew;
    // Told when a background save of the workbook in use ends, on the log's thread.
    std::function<void(const WorkbookSaveOutcome&)> SaveEnded;

private:
    // A workbook whose rows the disk refused, left by a file change: saved before the one in use.
    struct KeptBook {
        std::unique_ptr<WorkbookFile> Book;
        QString Name; // the name it is saved under; empty: the first free name of NameOf
        std::function<QString(int)> NameOf;
        QList<qint64> Records;
        int Suffix = 0; // of the free name taken
        QString Reason; // why its last save failed
        // The name it is saved under, or will be.
        QString Target() const;
    };

    QString NameOf(int suffix) const;
    QStringList Sheets() const;
    void Headers();
    // Every owner's sheets of the workbook in use are headed as a new workbook's would be now.
    bool HeadedAsNow();
    // A new workbook from the template; saved under the first free name (kept in memory when
    // the disk refuses it).
    void BeginNew();
    // Moves the workbook in use aside: kept when it has unsaved rows that a last save could not bring.
    void Retire();
    // Saves a workbook, naming a new one with the first free name; false with the reason.
    static bool SaveBook(KeptBook& book, QString* error);
    // Saves the kept workbooks, oldest first, up to the first the disk refuses (no newer one is
    // saved, or named, before it); false with its reason.
    bool SaveKeptBooks(QString* error);
    bool SaveCurrent(QString* error);
    // A workbook the log uses from now: its background saves are told to the log.
    void Watch(WorkbookFile& book);
    // The workbook in use goes aside: its saves are no longer told, and what they could not
    // write is the log's to keep or count.
    static void Unwatch(WorkbookFile& book);

    TextLogSpec m_spec;
    std::unique_ptr<WorkbookFile> m_book;
    int m_suffix = 0;
    // The workbook in use has no file yet (its first save was refused).
    bool m_unnamed = false;
    bool m_leftToday = false;
    WorkbookRecordSaves m_saves;
    QString m_saveError;
    // Why the last save of the workbook in use failed.
    QString m_refusal;
    std::vector<KeptBook> m_kept;
};
