#pragma once

#include "app/WorkbookFile.h"
#include "logging/LogFiles.h"
#include "logging/LogRecordWriter.h"
#include "logging/LogTypes.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

// Rows a sheet of the workbook format holds.
inline constexpr int WorkbookSheetRows = 1048576;

// folder + "/" + stem + "." + date stamp (with its suffix) [+ "." + part] + ".xlsx".
QString WorkbookLogName(const QString& folder, const QString& stem, const QString& dateStamp, int suffix,
                        const QString& part = {});
// programFolder ends with "/": programFolder + "TMPL/" + base + ".xltx".
QString WorkbookTemplateName(const QString& programFolder, const QString& templateBase);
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

class WorkbookLog {
public:
    // Continue today's newest workbook when continueToday and it opens; otherwise a new one from
    // the template under the first free name, saved at once. Returns LogRows, or nullopt with
    // the reason when the template cannot be opened or the new workbook not saved.
    std::optional<int> Open(const TextLogSpec& spec, bool continueToday, QString* error);
    // Puts every row into its sheet, then saves the workbook. Before the first row, a sheet
    // that has no room left moves the log on to a new workbook. False with the reason on failure.
    bool WriteRows(const QList<SheetRow>& rows, const LoggingOptions& options, QString* error);
    void Close();
    bool IsOpen() const { return m_book.isOpen(); }
    QString FileName() const { return m_book.fileName(); }
    int Suffix() const { return m_suffix; }
    WorkbookFile& Book() { return m_book; }

    // The part added to the name ("Users" for a submeter's users workbook).
    QString NamePart;
    // The sheets that carry records (default: the enabled categories of the log set).
    std::function<QStringList()> DataSheets;
    // Prepares a workbook begun from the template before it is first saved (the users workbook
    // copies and deletes sheets here).
    std::function<void(WorkbookFile&)> PrepareNew;
    // Row-1 headers after opening (default: the device's input headers).
    std::function<void(WorkbookFile&)> WriteHeaders;

private:
    QString NameOf(int suffix) const;
    QStringList Sheets() const;
    void Headers();
    // A new workbook from the template under the first free name.
    void BeginNew();

    TextLogSpec m_spec;
    WorkbookFile m_book;
    int m_suffix = 0;
};
