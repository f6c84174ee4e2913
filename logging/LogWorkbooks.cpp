/*
 * Turns logged samples into rows of an Excel workbook, with one sheet for each logged category.
 * WorkbookLog::Open continues the newest of today's workbooks or has BeginNew make one from the
 * template; WriteRows then adds the rows SampleSheetRows built and saves the book. The next row is
 * not stored but worked out from each sheet's used range, where a final "EOF" row counts as free.
 * Workbook trouble travels as WorkbookError, which Open and WriteRows catch and turn into their
 * results.
 */
#include "logging/LogWorkbooks.h"

#include "app/ShellHooks.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

const QString kEof = QStringLiteral("EOF");

bool IsEof(const QVariant& value)
{
    // The type test comes first so that a number or an empty cell is not converted to text; the
    // match is case-sensitive.
    return value.typeId() == QMetaType::QString && value.toString() == kEof;
}

} // namespace

QString WorkbookLogName(const QString& folder, const QString& stem, const QString& dateStamp, int suffix,
                        const QString& part)
{
    QString name = folder + u'/' + stem + u'.' + LogNameStamp(dateStamp, suffix);
    if (!part.isEmpty())
        name += u'.' + part;
    return name + QStringLiteral(".xlsx");
}

QString WorkbookTemplateName(const QString& programFolder, const QString& templateBase)
{
    return programFolder + QStringLiteral("TMPL/") + templateBase + QStringLiteral(".xltx");
}

// Returns the lowest gap: with suffixes 0 and 2 on the disk it gives 1. nameOf must give a
// different name for each suffix, or the loop would not end on a name that exists.
int FreeNameSuffix(const std::function<QString(int)>& nameOf)
{
    int suffix = 0;
    while (QFileInfo::exists(nameOf(suffix)))
        ++suffix;
    return suffix;
}

QVariantList LogRecordCells(const LogSampleData& sample, TLogCategory category, bool statusWords)
{
    QVariantList cells{LogTimeStampText(sample.Time)};
    const QList<double>& values = (*sample.Values)[category];
    const bool received = (*sample.Received)[category];
    // The counter category mixes counters and on/off inputs, so its width comes from the list that
    // tells them apart, not from the values.
    const qsizetype width = category == lcCounter ? sample.CounterIsCounter->size() : values.size();
    for (qsizetype i = 0; i < width; ++i) {
        // A category that was not received still gets its full width of empty cells after the time
        // stamp.
        if (!received) {
            cells.append(QVariant());
            continue;
        }
        // Both spellings of a state are stored as text, and an input beyond the end of
        // CounterState counts as off.
        if (category == lcCounter && !(*sample.CounterIsCounter)[i]) {
            const bool on = i < sample.CounterState->size() && (*sample.CounterState)[i];
            cells.append(statusWords ? (on ? QStringLiteral("ON") : QStringLiteral("OFF"))
                                     : (on ? QStringLiteral("-1") : QStringLiteral("0")));
            continue;
        }
        // A value missing from the list is written as 0, unlike NaN or infinity, which leave the
        // cell empty.
        const double value = i < values.size() ? values[i] : 0.0;
        // A value that could not be read is an empty cell.
        cells.append(std::isfinite(value) ? QVariant(value) : QVariant());
    }
    return cells;
}

int WorkbookRecordRow(const WorkbookSheet& sheet, const LoggingOptions& options)
{
    const int used = sheet.usedRowCount();
    const bool endsInEof = IsEof(sheet.cell(used, 1));
    // The record takes the place of the "EOF" row; without one it follows the used range.
    const int row = options.AppendEOFLine && endsInEof ? used : used + 1;
    // With 20 used rows the record goes to row 20 if that holds "EOF" and the option is on, else
    // to row 21. A sheet with only 3 used rows and a start row of 10 takes its first record in row
    // 10.
    return std::max(row, options.MonDataStartRow);
}

void PutWorkbookRecord(WorkbookSheet& sheet, int row, const QVariantList& cells, bool appendEof)
{
    const QString last = WorkbookFile::columnName(int(cells.size())) + QString::number(row);
    sheet.setRange(QStringLiteral("A%1").arg(row), last, cells);
    // The marker goes back in below the record that may just have overwritten it, so the next
    // WorkbookRecordRow finds it in the last used row.
    if (appendEof)
        sheet.setCell(row + 1, 1, kEof);
}

// Brings a sheet in line with the present "EOF" option, which may differ from the one it was
// written under. The rows are counted again at the end, so the result includes a marker just
// added.
int TrimEofRow(WorkbookSheet& sheet, bool appendEof)
{
    const int used = sheet.usedRowCount();
    const bool endsInEof = IsEof(sheet.cell(used, 1));
    if (appendEof && !endsInEof)
        sheet.setCell(used + 1, 1, kEof);
    else if (!appendEof && endsInEof)
        sheet.setCell(used, 1, QVariant());
    return sheet.usedRowCount();
}

void WriteInputHeaderCells(WorkbookFile& book, const TextLogSpec& spec, const QString& sheetPrefix)
{
    const struct {
        TLogCategory category;
        const QList<TInputColumn>* columns;
    } inputs[] = {{lcPulseInput, &spec.PulseInputColumns}, {lcAnalogInput, &spec.AnalogInputColumns}};
    for (const auto& input : inputs) {
        if (!LogCategoryEnabled(spec.Items, input.category))
            continue;
        WorkbookSheet& sheet = book.sheet(sheetPrefix + LogCategoryName(input.category));
        // The text header's fields after "Time", one cell each; a tab never occurs in a name.
        const QStringList fields = BuildInputHeader(*input.columns, spec.LogColumnName, u'\t').split(u'\t');
        // Field 0 is "Time" and is skipped, so field 1 lands in column 2. When LogColumnName is
        // neither 0 nor 1 there are no further fields and the sheet keeps its titles.
        for (qsizetype i = 1; i < fields.size(); ++i)
            sheet.setCell(1, int(i) + 1, fields[i]);
    }
}

QStringList UserSheetParts(const QStringList& nameParts)
{
    // One room for every category, so a user's sheets keep their names whichever categories
    // are logged.
    qsizetype longest = 0;
    for (int c = 0; c < LogCategoryCount; ++c)
        longest = std::max(longest, LogCategoryName(TLogCategory(c)).size());
    // What is left of a sheet name after the longest category name and one more character.
    const qsizetype room = SheetNameLength - 1 - longest;
    QStringList parts;
    QSet<QString> taken; // sheet names ignore case
    for (qsizetype i = 0; i < nameParts.size(); ++i) {
        QString base = nameParts[i];
        // Excel refuses a sheet name that begins with an apostrophe.
        while (base.startsWith(u'\''))
            base.remove(0, 1);
        QString part = base.left(room).trimmed();
        // An empty or taken name gets its position as a tag, then a counter: "Lab", "Lab 3", "lab"
        // become "Lab", "Lab 3", "lab 3-1". The base is shortened by the tag's length, so the tag
        // is not cut off.
        for (int n = 0; part.isEmpty() || taken.contains(part.toLower()); ++n) {
            const QString tag = QStringLiteral(" %1").arg(i + 1) + (n > 0 ? QStringLiteral("-%1").arg(n) : QString());
            part = (base.isEmpty() ? QStringLiteral("User") : base.left(room - tag.size()).trimmed()) + tag;
        }
        taken.insert(part.toLower());
        parts << part;
    }
    return parts;
}

QStringList CategorySheets(const TLogItems& items, const QString& sheetPrefix)
{
    QStringList sheets;
    for (int c = 0; c < LogCategoryCount; ++c)
        if (LogCategoryEnabled(items, TLogCategory(c)))
            sheets << sheetPrefix + LogCategoryName(TLogCategory(c));
    return sheets;
}

QList<SheetRow> SampleSheetRows(const LogSampleData& sample, const TLogItems& items, const LoggingOptions& options,
                                const QString& sheetPrefix)
{
    const bool statusWords = options.InsertEmptyRow || options.AppendEOFLine;
    QList<SheetRow> rows;
    for (int c = 0; c < LogCategoryCount; ++c) {
        const auto category = TLogCategory(c);
        if (!LogCategoryEnabled(items, category))
            continue;
        // Without InsertEmptyRow a category that was not received gets no row, so the sheets of
        // one workbook can differ in length.
        if ((*sample.Received)[c] || options.InsertEmptyRow)
            rows.append({sheetPrefix + LogCategoryName(category), LogRecordCells(sample, category, statusWords)});
    }
    return rows;
}

// --- LogWorkbook -----------------------------------------------------------------------------

QString WorkbookLog::NameOf(int suffix) const
{
    return WorkbookLogName(m_spec.Folder, m_spec.Stem, m_spec.DateStamp, suffix, NamePart);
}

QStringList WorkbookLog::Sheets() const
{
    return DataSheets ? DataSheets() : CategorySheets(m_spec.Items);
}

void WorkbookLog::Headers()
{
    if (WriteHeaders)
        WriteHeaders(m_book);
    else
        WriteInputHeaderCells(m_book, m_spec);
}

// Throws WorkbookError, which both callers catch. The log's file appears only with saveAs at the
// end, so a failure in an earlier step leaves no half-made log.
void WorkbookLog::BeginNew()
{
    m_book.close();
    m_book.open(WorkbookTemplateName(m_spec.ProgramFolder, m_spec.TemplateBase));
    if (PrepareNew)
        PrepareNew(m_book);
    Headers();
    if (!QDir().mkpath(m_spec.Folder))
        throw WorkbookError(QStringLiteral("Cannot create the folder ") + m_spec.Folder);
    // Never over an existing workbook: the first name no file takes.
    m_suffix = FreeNameSuffix([this](int suffix) { return NameOf(suffix); });
    m_book.saveAs(NameOf(m_suffix));
}

// Returns the number of rows in use before the next record, not the row to write, or nullopt with
// the reason when no workbook could be begun.
std::optional<int> WorkbookLog::Open(const TextLogSpec& spec, bool continueToday, QString* error)
{
    const OpeningLogWorkbook opening;
    Close();
    m_spec = spec;
    const int firstDataRowLess1 = spec.MonDataStartRow - 1;
    if (continueToday) {
        // The newest of today's workbooks: later suffixes were begun later in the day.
        int newest = -1;
        // A missing suffix 0 does not end the search, but a later gap does: 1 and 2 alone give 2,
        // while 0 and 2 give 0.
        for (int suffix = 0;; ++suffix) {
            if (QFileInfo::exists(NameOf(suffix)))
                newest = suffix;
            else if (suffix > 0)
                break;
        }
        if (newest >= 0) {
            try {
                m_book.open(NameOf(newest));
                m_suffix = newest;
                Headers();
                int used = 0;
                for (const QString& name : Sheets())
                    used = std::max(used, TrimEofRow(m_book.sheet(name), spec.AppendEOFLine));
                // The longest sheet decides, less its "EOF" row: 20 used rows with the marker and
                // a start row of 5 give 19.
                return std::max(spec.AppendEOFLine ? used - 1 : used, firstDataRowLess1);
            } catch (const WorkbookError& e) {
                // A workbook that cannot be continued (damaged, or refused as too large) gives
                // way to a new one under a free name; the user is told why.
                m_book.close();
                Shell().ShowLogWriteError(
                    QStringLiteral("%1 is continued in a new workbook: %2").arg(NameOf(newest), e.message()));
            }
        }
    }
    try {
        BeginNew();
    } catch (const WorkbookError& e) {
        m_book.close();
        if (error)
            *error = e.message();
        return std::nullopt;
    }
    return firstDataRowLess1;
}

bool WorkbookLog::WriteRows(const QList<SheetRow>& rows, const LoggingOptions& options, QString* error)
{
    if (!m_book.isOpen())
        return true;
    try {
        const int eofRows = options.AppendEOFLine ? 1 : 0;
        bool full = false;
        // Every row is tested before one is written, so a sample is not split between two
        // workbooks. The "EOF" row must fit too: were the limit 100, a record for row 100 would
        // begin a new workbook only with the marker on.
        for (const SheetRow& row : rows)
            full = full || WorkbookRecordRow(m_book.sheet(row.Sheet), options) + eofRows > WorkbookSheetRows;
        if (full) {
            const OpeningLogWorkbook opening;
            BeginNew();
        }
        for (const SheetRow& row : rows) {
            WorkbookSheet& sheet = m_book.sheet(row.Sheet);
            PutWorkbookRecord(sheet, WorkbookRecordRow(sheet, options), row.Cells, options.AppendEOFLine);
        }
        m_book.save();
    } catch (const WorkbookError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

void WorkbookLog::Close()
{
    m_book.close();
    m_suffix = 0;
}
