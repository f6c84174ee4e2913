#include "logfiles/LogWorkbooks.h"

#include "foundation/ShellHooks.h"
#include "logfiles/LogPass.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

const QString kEof = QStringLiteral("EOF");

bool IsEof(const QVariant& value)
{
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

void OpenFromTemplate(WorkbookFile& book, const QString& templateFile)
{
    const auto image = LogTemplatePass::Read<WorkbookImage>(
        templateFile, [&] { return WorkbookFile::readImage(templateFile); });
    book.openImage(*image);
}

int FreeNameSuffix(const std::function<QString(int)>& nameOf)
{
    // Past the newest, so the names of a log stay in the order of its records.
    int suffix = 1 + NewestNameSuffix(nameOf);
    while (QFileInfo::exists(nameOf(suffix)))
        ++suffix;
    return suffix;
}

QVariantList LogRecordCells(const LogSampleData& sample, TLogCategory category, bool statusWords)
{
    QVariantList cells{LogTimeStampText(sample.Time)};
    const QList<double>& values = (*sample.Values)[category];
    const bool received = (*sample.Received)[category];
    const qsizetype width = category == lcCounter ? sample.CounterIsCounter->size() : values.size();
    for (qsizetype i = 0; i < width; ++i) {
        if (!received) {
            cells.append(QVariant());
            continue;
        }
        if (category == lcCounter && !(*sample.CounterIsCounter)[i]) {
            const bool on = i < sample.CounterState->size() && (*sample.CounterState)[i];
            cells.append(statusWords ? (on ? QStringLiteral("ON") : QStringLiteral("OFF"))
                                     : (on ? QStringLiteral("-1") : QStringLiteral("0")));
            continue;
        }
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
    return std::max(row, options.MonDataStartRow);
}

void PutWorkbookRecord(WorkbookSheet& sheet, int row, const QVariantList& cells, bool appendEof)
{
    const QString last = WorkbookFile::columnName(int(cells.size())) + QString::number(row);
    sheet.setRange(QStringLiteral("A%1").arg(row), last, cells);
    if (appendEof)
        sheet.setCell(row + 1, 1, kEof);
}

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

namespace {

// The enabled input categories with their header cells after "Time": per channel its name, name
// and unit, or "Unused", never quoted (a tab never occurs in a name).
QList<std::pair<TLogCategory, QStringList>> InputHeaderCells(const TextLogSpec& spec)
{
    const struct {
        TLogCategory category;
        const QList<TInputColumn>* columns;
    } inputs[] = {{lcPulseInput, &spec.PulseInputColumns}, {lcAnalogInput, &spec.AnalogInputColumns}};
    QList<std::pair<TLogCategory, QStringList>> headers;
    for (const auto& input : inputs) {
        if (!LogCategoryEnabled(spec.Items, input.category))
            continue;
        QStringList fields = BuildInputHeader(*input.columns, spec.LogColumnName, u'\t').split(u'\t');
        fields.removeFirst();
        headers.append({input.category, fields});
    }
    return headers;
}

} // namespace

void WriteInputHeaderCells(WorkbookFile& book, const TextLogSpec& spec, const QString& sheetPrefix)
{
    for (const auto& [category, fields] : InputHeaderCells(spec)) {
        WorkbookSheet& sheet = book.sheet(sheetPrefix + LogCategoryName(category));
        for (qsizetype i = 0; i < fields.size(); ++i)
            sheet.setCell(1, int(i) + 2, fields[i]);
    }
}

bool InputHeaderCellsMatch(WorkbookFile& book, const TextLogSpec& spec, const QString& sheetPrefix)
{
    for (const auto& [category, fields] : InputHeaderCells(spec)) {
        const WorkbookSheet* sheet = book.findSheet(sheetPrefix + LogCategoryName(category));
        if (!sheet)
            continue;
        bool empty = true;
        bool same = true;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QString cell = sheet->cell(1, int(i) + 2).toString();
            empty = empty && cell.isEmpty();
            same = same && cell == fields[i];
        }
        if (!same && !empty)
            return false;
    }
    return true;
}

// A workbook of another layout's template is not continued either.
bool TemplateHeaderCellsMatch(WorkbookFile& book, const TextLogSpec& spec, const QString& sheetPrefix)
{
    WorkbookFile model;
    OpenFromTemplate(model, WorkbookTemplateName(spec.ProgramFolder, spec.TemplateBase));
    for (int c = 0; c < LogCategoryCount; ++c) {
        const auto category = TLogCategory(c);
        if (!LogCategoryEnabled(spec.Items, category) || category == lcPulseInput || category == lcAnalogInput)
            continue;
        const WorkbookSheet* mine = book.findSheet(sheetPrefix + LogCategoryName(category));
        const WorkbookSheet* begun = model.findSheet(LogCategoryName(category));
        if (!mine || !begun)
            continue;
        for (int column = 1; column <= 16384; ++column) {
            const QVariant title = begun->cell(1, column);
            const QVariant held = mine->cell(1, column);
            if (!title.isValid() && !held.isValid())
                break;
            if (title.toString() != held.toString())
                return false;
        }
    }
    return true;
}

QStringList UserSheetParts(const QStringList& nameParts)
{
    // One room for every category, so a user's sheets keep their names whichever categories
    // are logged.
    qsizetype longest = 0;
    for (int c = 0; c < LogCategoryCount; ++c)
        longest = std::max(longest, LogCategoryName(TLogCategory(c)).size());
    const qsizetype room = SheetNameLength - 1 - longest;
    QStringList parts;
    QSet<QString> taken; // sheet names ignore case
    for (qsizetype i = 0; i < nameParts.size(); ++i) {
        QString base = nameParts[i];
        while (base.startsWith(u'\''))
            base.remove(0, 1);
        QString part = base.left(room).trimmed();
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
        if ((*sample.Received)[c] || options.InsertEmptyRow)
            rows.append({sheetPrefix + LogCategoryName(category), LogRecordCells(sample, category, statusWords)});
    }
    return rows;
}

// --- LogWorkbook -----------------------------------------------------------------------------

void WorkbookRecordSaves::Ended(const WorkbookSaveOutcome& outcome)
{
    m_running = std::max(0, m_running - outcome.Requests);
    // The records of the saves still running are the last ones put.
    if (outcome.Saved && m_unsaved.size() > m_running)
        m_unsaved = m_unsaved.mid(m_unsaved.size() - m_running);
}

WorkbookLog::WorkbookLog() : m_book(std::make_unique<WorkbookFile>())
{
    Watch(*m_book);
}

WorkbookLog::~WorkbookLog()
{
    // The workbooks still wait for their saves; no one is told of them any more.
    Unwatch(*m_book);
    for (KeptBook& kept : m_kept)
        Unwatch(*kept.Book);
}

QString WorkbookLog::KeptBook::Target() const
{
    return Name.isEmpty() ? NameOf(FreeNameSuffix(NameOf)) : Name;
}

QString WorkbookLog::KeepingFailure() const
{
    for (const KeptBook& kept : m_kept)
        if (!kept.Records.isEmpty())
            return kept.Target() + QStringLiteral(": ") + kept.Reason;
    if (!m_saves.Refused().isEmpty())
        return FileName() + QStringLiteral(": ") + m_refusal;
    return {};
}

void WorkbookLog::Watch(WorkbookFile& book)
{
    book.setSaveReport([this](const WorkbookSaveOutcome& outcome) {
        if (!outcome.Saved)
            m_refusal = outcome.Error;
        m_saves.Ended(outcome);
        if (SaveEnded)
            SaveEnded(outcome);
    });
}

void WorkbookLog::Unwatch(WorkbookFile& book)
{
    book.setSaveReport({});
    book.dropFailedSaves();
}

void WorkbookLog::WaitForSaves()
{
    m_book->waitForSaves();
}

bool WorkbookLog::IsOpen() const
{
    return m_book->isOpen();
}

QString WorkbookLog::FileName() const
{
    if (!m_unnamed)
        return m_book->fileName();
    // The kept workbooks that have no file yet take the free names before it.
    const auto taken = [this](int suffix) {
        if (QFileInfo::exists(NameOf(suffix)))
            return true;
        for (const KeptBook& kept : m_kept)
            if (kept.Name == NameOf(suffix))
                return true;
        return false;
    };
    int suffix = 0;
    for (int unnamed = int(std::count_if(m_kept.begin(), m_kept.end(), [](const KeptBook& k) { return k.Name.isEmpty(); }));;
         ++suffix) {
        if (taken(suffix))
            continue;
        if (unnamed-- == 0)
            break;
    }
    return NameOf(suffix);
}

QList<qint64> WorkbookLog::UnsavedRecords() const
{
    QList<qint64> records;
    for (const KeptBook& kept : m_kept)
        records += kept.Records;
    return records + m_saves.Refused();
}

QString WorkbookLog::NameOf(int suffix) const
{
    return WorkbookLogName(m_spec.Folder, m_spec.Stem, m_spec.DateStamp, suffix, NamePart);
}

QStringList WorkbookLog::Sheets() const
{
    QStringList sheets;
    for (const QString& prefix : SheetPrefixes)
        sheets << CategorySheets(m_spec.Items, prefix);
    return sheets;
}

void WorkbookLog::Headers()
{
    for (const QString& prefix : SheetPrefixes)
        WriteInputHeaderCells(*m_book, m_spec, prefix);
}

bool WorkbookLog::HeadedAsNow()
{
    for (const QString& prefix : SheetPrefixes)
        if (!InputHeaderCellsMatch(*m_book, m_spec, prefix) || !TemplateHeaderCellsMatch(*m_book, m_spec, prefix))
            return false;
    return true;
}

bool WorkbookLog::SaveBook(KeptBook& kept, QString* error)
{
    try {
        if (kept.Name.isEmpty()) {
            const QString folder = QFileInfo(kept.NameOf(0)).path();
            if (!QDir().mkpath(folder))
                throw WorkbookError(QStringLiteral("Cannot create the folder ") + folder);
            // Never over an existing workbook: the first name no file takes.
            const int suffix = FreeNameSuffix(kept.NameOf);
            kept.Book->saveAs(kept.NameOf(suffix));
            kept.Name = kept.NameOf(suffix);
            kept.Suffix = suffix;
        } else {
            kept.Book->save();
        }
    } catch (const WorkbookError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    kept.Records.clear();
    return true;
}

bool WorkbookLog::SaveCurrent(QString* error)
{
    // The save waits for the ones running, so their outcomes are counted first.
    m_book->waitForSaves();
    KeptBook current{std::move(m_book), m_unnamed ? QString() : QStringLiteral("named"),
                     [this](int suffix) { return NameOf(suffix); }, m_saves.Refused(), m_suffix, {}};
    QString reason;
    const bool saved = SaveBook(current, &reason);
    if (!saved)
        m_refusal = reason;
    if (error)
        *error = reason;
    m_book = std::move(current.Book);
    if (saved) {
        m_unnamed = false;
        m_suffix = current.Suffix;
        m_saves.Saved();
    }
    return saved;
}

void WorkbookLog::Retire()
{
    // A file change or a close waits for the saves running.
    m_book->waitForSaves();
    if (m_book->isOpen() && (!m_saves.Refused().isEmpty() || m_unnamed)) {
        QString reason;
        // While older workbooks wait it is not saved (nor named) before them.
        const bool saved = m_kept.empty() && SaveCurrent(&reason);
        if (!saved && !m_saves.Refused().isEmpty()) {
            // The disk still refuses the rows: the workbook is kept and saved before the new one.
            KeptBook kept;
            kept.Name = m_unnamed ? QString() : m_book->fileName();
            kept.NameOf = [spec = m_spec, part = NamePart](int suffix) {
                return WorkbookLogName(spec.Folder, spec.Stem, spec.DateStamp, suffix, part);
            };
            kept.Records = m_saves.Refused();
            kept.Reason = reason.isEmpty() ? m_refusal : reason;
            Unwatch(*m_book);
            kept.Book = std::move(m_book);
            m_kept.push_back(std::move(kept));
            m_book = std::make_unique<WorkbookFile>();
            Watch(*m_book);
        }
    }
    m_book->close();
    m_saves = {};
    m_unnamed = false;
}

void WorkbookLog::BeginNew()
{
    Retire();
    m_book->close();
    OpenFromTemplate(*m_book, WorkbookTemplateName(m_spec.ProgramFolder, m_spec.TemplateBase));
    if (PrepareNew)
        PrepareNew(*m_book);
    Headers();
    m_unnamed = true;
    m_suffix = 0;
    // A new workbook takes its name with its first save, after the kept ones took theirs.
    if (m_kept.empty() && SaveCurrent(&m_saveError))
        m_saveError.clear();
}

std::optional<int> WorkbookLog::Open(const TextLogSpec& spec, bool continueToday, QString* error)
{
    const OpeningLogWorkbook opening;
    Retire();
    m_spec = spec;
    m_saveError.clear();
    m_leftToday = false;
    const int firstDataRowLess1 = spec.MonDataStartRow - 1;
    if (continueToday) {
        // The newest of today's workbooks: later suffixes were begun later in the day.
        const int newest = NewestNameSuffix([this](int suffix) { return NameOf(suffix); });
        if (newest >= 0) {
            try {
                m_book->open(NameOf(newest));
                // Records under input titles other than today's, or under another layout's,
                // would sit under the wrong names: a workbook with other titles is left as it
                // is, a new one begins.
                if (HeadedAsNow()) {
                    m_suffix = newest;
                    m_unnamed = false;
                    Headers();
                    int used = 0;
                    for (const QString& name : Sheets())
                        used = std::max(used, TrimEofRow(m_book->sheet(name), spec.AppendEOFLine));
                    // Open all day, it holds no file: hundreds of logs stay far below the
                    // open-file limit.
                    m_book->letGoOfFile();
                    return std::max(spec.AppendEOFLine ? used - 1 : used, firstDataRowLess1);
                }
                m_book->close();
                m_leftToday = true;
            } catch (const WorkbookError& e) {
                m_leftToday = true;
                // A workbook that cannot be continued (damaged, or refused as too large) gives
                // way to a new one under a free name; the user is told why.
                m_book->close();
                Shell().ShowNotice(QStringLiteral("log/continued/") + NameOf(newest),
                    QStringLiteral("%1 is continued in a new workbook: %2").arg(NameOf(newest), e.message()));
            }
        }
    }
    try {
        BeginNew();
    } catch (const WorkbookError& e) {
        m_book->close();
        m_unnamed = false;
        if (error)
            *error = e.message();
        return std::nullopt;
    }
    if (!m_saveError.isEmpty() && error)
        *error = FileName() + QStringLiteral(": ") + m_saveError;
    return firstDataRowLess1;
}

bool WorkbookLog::SaveKeptBooks(QString* error)
{
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        QString reason;
        if (!SaveBook(*it, &reason)) {
            it->Reason = reason;
            if (error)
                *error = it->Target() + QStringLiteral(": ") + reason;
            return false;
        }
        it = m_kept.erase(it);
    }
    return true;
}

bool WorkbookLog::SaveKept(QString* error)
{
    m_book->waitForSaves();
    bool ok = SaveKeptBooks(error);
    if (ok && m_book->isOpen() && (!m_saves.Refused().isEmpty() || m_unnamed)) {
        QString reason;
        const QString name = FileName();
        if (!SaveCurrent(&reason)) {
            if (ok && error)
                *error = name + QStringLiteral(": ") + reason;
            ok = false;
        }
    }
    return ok;
}

bool WorkbookLog::WriteRows(const QList<SheetRow>& rows, const LoggingOptions& options, QString* error, qint64 record)
{
    if (!m_book->isOpen())
        return true;
    try {
        const int eofRows = options.AppendEOFLine ? 1 : 0;
        bool full = false;
        for (const SheetRow& row : rows)
            full = full || WorkbookRecordRow(m_book->sheet(row.Sheet), options) + eofRows > WorkbookSheetRows;
        if (full) {
            const OpeningLogWorkbook opening;
            BeginNew();
        }
        for (const SheetRow& row : rows) {
            WorkbookSheet& sheet = m_book->sheet(row.Sheet);
            PutWorkbookRecord(sheet, WorkbookRecordRow(sheet, options), row.Cells, options.AppendEOFLine);
        }
    } catch (const WorkbookError& e) {
        if (error)
            *error = FileName() + QStringLiteral(": ") + e.message();
        return false;
    }
    m_saves.Put(record);
    // The kept workbooks first, so each log gets its rows in order (they are only there while
    // the disk refuses them); while one waits, this one keeps its rows.
    if (!SaveKeptBooks(error))
        return false;
    if (m_unnamed) {
        // A workbook that has no file yet takes its name with a save made here.
        QString reason;
        const QString name = FileName();
        if (!SaveCurrent(&reason)) {
            if (error)
                *error = name + QStringLiteral(": ") + reason;
            return false;
        }
        return true;
    }
    // The save of the record runs beside polling: its cost grows with the workbook.
    m_saves.Asked();
    try {
        m_book->saveInBackground();
    } catch (const WorkbookError& e) {
        m_refusal = e.message();
        m_saves.Ended({false, m_book->fileName(), e.message(), 1});
        if (error)
            *error = m_book->fileName() + QStringLiteral(": ") + e.message();
        return false;
    }
    return true;
}

QList<qint64> WorkbookLog::Close(QString* lostLog, QString* reason)
{
    QString why;
    // SaveKept waits for the saves running: a close never cuts one short.
    SaveKept(&why);
    QList<qint64> lost;
    for (KeptBook& kept : m_kept) {
        lost += kept.Records;
        Unwatch(*kept.Book);
        if (lostLog && lostLog->isEmpty())
            *lostLog = kept.Target();
    }
    if (m_book->isOpen() && !m_saves.Refused().isEmpty()) {
        lost += m_saves.Refused();
        if (lostLog && lostLog->isEmpty())
            *lostLog = FileName();
    }
    if (reason)
        *reason = why;
    m_kept.clear();
    // What could not be written is counted above: closing does not try once more.
    m_book->dropFailedSaves();
    m_book->close();
    m_saves = {};
    m_unnamed = false;
    m_suffix = 0;
    return lost;
}
