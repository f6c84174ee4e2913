#include "logging/SummaryLog.h"

#include "foundation/ShellHooks.h"
#include "device/frmDeviceLogic.h"
#include "logfiles/LogRecordWriter.h"
#include "logfiles/LogSeries.h"
#include "logfiles/LogWorkbooks.h"
#include "logfiles/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <climits>
#include <utility>
#include <cmath>

namespace {

// The columns of a workbook sheet: the time, the members and the sum.
constexpr int kMaxColumns = 256;
const QString kEof = QStringLiteral("EOF");

QStringList ReadLines(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString SummaryQuantityName(TSummaryQuantity quantity)
{
    static const char* const kNames[] = {"EP_IMP", "EP_EXP", "EP_TOTAL", "DMD_P"};
    return QString::fromLatin1(kNames[quantity]);
}

SummaryField SummaryFieldOf(const TFormDeviceLogic& device, TSummaryQuantity quantity, bool started)
{
    const TLogSeries series = LogSeriesOf(&device);
    if (series == TLogSeries::Other)
        return {};
    const TLogCategory category = quantity == sqDemand ? lcDemand : lcEnergy;
    if (!LogCategoryEnabled(device.DeviceLogItems, category))
        return {SummaryField::Value, 0};
    if (!started || !device.LogReceived[category])
        return {SummaryField::Missing, 0};
    const QList<double>& values = device.LogValues[category];
    bool ok = true;
    auto at = [&](qsizetype i) {
        if (i >= values.size()) {
            ok = false;
            return 0.0;
        }
        return values[i];
    };
    double value = 0;
    switch (series) {
    case TLogSeries::DornixZ:
        value = quantity == sqDemand ? at(12) + at(13) : at(std::array{0, 1, 5}[quantity]);
        break;
    case TLogSeries::DornixN:
        if (quantity == sqTotal)
            value = device.FirmwareVersion < QStringLiteral("3.01") ? at(0) + at(1) : at(2);
        else
            value = at(std::array{0, 1, 0, 0}[quantity]);
        break;
    case TLogSeries::DornixVI:
        value = at(std::array{0, 1, 5, 0}[quantity]);
        break;
    case TLogSeries::Selvar680:
        value = quantity == sqExport ? 0 : at(std::array{3, 0, 3, 6}[quantity]);
        break;
    case TLogSeries::Dornix:
        value = at(std::array{0, 1, 4, 0}[quantity]);
        break;
    case TLogSeries::Falko350:
        value = quantity == sqDemand ? 0 : at(std::array{0, 1, 2, 0}[quantity]);
        break;
    case TLogSeries::Other:
        break;
    }
    // A value the sample could not read is missing, not a number the sum takes.
    if (!ok || !std::isfinite(value))
        return {SummaryField::Missing, 0};
    return {SummaryField::Value, value};
}

void SummaryLog::ChooseMembers(const QList<TFormDeviceLogic*>& devices, bool enabled)
{
    Stop();
    SummaryMembers.clear();
    SummaryEnergy = SummaryDemand = false;
    SummaryFileFormat = lffText;
    SummaryFolder.clear();
    // Restored windows by their saved index (the main window's order right after a restore,
    // whichever window is active since), then the windows made since in the order they were made.
    QList<TFormDeviceLogic*> ordered = devices;
    const auto key = [](const TFormDeviceLogic* device) {
        return std::pair(device->SavedDeviceIndex < 0 ? INT_MAX : device->SavedDeviceIndex, device->DeviceId());
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const TFormDeviceLogic* a, const TFormDeviceLogic* b) { return key(a) < key(b); });
    const TFormDeviceLogic* reference = nullptr;
    for (TFormDeviceLogic* device : ordered) {
        device->SummaryMember = false;
        const TLogItems& items = device->DeviceLogItems;
        if (!enabled || !device->MonEnabled || !device->Connection || !(items.Demand || items.Energy))
            continue;
        bool member = false;
        if (!reference) {
            reference = device;
            member = true;
            SummaryFileFormat = TLogFileFormat(device->LogFileFormat);
            SummaryFolder = device->LogFolder();
        } else {
            member = device->MonIntervalMin == reference->MonIntervalMin
                     && device->MonUnitIsSec == reference->MonUnitIsSec
                     && device->LogFileDurationFlag == reference->LogFileDurationFlag
                     && device->LogFileFormat == reference->LogFileFormat
                     && device->LogFolder() == reference->LogFolder();
        }
        if (device->LogFileDurationFlag && device->MonDays != reference->MonDays)
            member = false;
        if (!member)
            continue;
        SummaryEnergy = SummaryEnergy || items.Energy;
        SummaryDemand = SummaryDemand || items.Demand;
        if (SummaryMembers.size() + 3 > kMaxColumns)
            continue;
        device->SummaryMember = true;
        SummaryMembers.append(device);
    }
}

QString SummaryLog::FileName(int quantity, int suffix, bool fromTemplate) const
{
    const bool csv = SummaryFileFormat == lffCsv;
    const QString name = SummaryQuantityName(TSummaryQuantity(quantity));
    if (fromTemplate)
        return ProgramFolder + QStringLiteral("TMPL/Mon_Device.") + name + (csv ? QStringLiteral(".csvt") : QStringLiteral(".txtt"));
    return SummaryFolder + u'/' + LogNameStamp(SummaryDateStamp, suffix) + u'.' + name
           + (csv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
}

void SummaryLog::NameFile(TextLogFile& file, int quantity, int suffix) const
{
    const QString name = SummaryQuantityName(TSummaryQuantity(quantity));
    file.SetName(name, SummaryFolder + u'/' + SummaryDateStamp, suffix,
                 u'.' + name + (SummaryFileFormat == lffCsv ? QStringLiteral(".csv") : QStringLiteral(".txt")));
}

QString SummaryLog::WorkbookName(int suffix) const
{
    return SummaryFolder + u'/' + LogNameStamp(SummaryDateStamp, suffix) + QStringLiteral(".xlsx");
}

QStringList SummaryLog::SummaryHeaderFields() const
{
    QStringList fields{QStringLiteral("Time")};
    for (const TFormDeviceLogic* member : SummaryMembers)
        fields << member->LogFileName;
    return fields << QStringLiteral("Sum");
}

QString SummaryLog::BuildSummaryHeader() const
{
    const QChar separator = LogSeparator(SummaryFileFormat);
    QStringList fields = SummaryHeaderFields();
    for (QString& field : fields)
        field = QuoteCsvField(field, separator);
    return fields.join(separator);
}

bool SummaryLog::OpenSummaryFiles(bool starting, const QString& dateStamp, QString* error)
{
    if (SummaryMembers.isEmpty())
        return true;
    RetireFiles();
    const WaitCursor wait;
    SummaryDateStamp = dateStamp;
    if (SummaryFileFormat == lffExcel)
        return OpenSummaryWorkbook(starting, error);
    if (SummaryFileFormat != lffText && SummaryFileFormat != lffCsv)
        return true;
    if (starting && ContinueToday())
        return true;
    return BeginFromTemplates(error);
}

bool SummaryLog::ContinueToday()
{
    // The newest set of today's names: the highest suffix of which some file exists.
    int newest = -1;
    for (int q = 0; q < SummaryQuantityCount; ++q)
        if (Kept(q))
            newest = std::max(newest, NewestNameSuffix([&](int suffix) { return FileName(q, suffix, false); }));
    if (newest < 0)
        return false;
    const QString header = BuildSummaryHeader();
    std::array<std::optional<TextLogFile>, SummaryQuantityCount> files;
    for (int q = 0; q < SummaryQuantityCount; ++q) {
        if (!Kept(q))
            continue;
        const QString path = FileName(q, newest, false);
        // A file headed for other members would get columns that do not match its header.
        const QStringList lines = ReadLines(path, nullptr);
        if (lines.isEmpty() || lines.first() != header)
            return false;
        files[q].emplace();
        if (!files[q]->Continue(path, nullptr, std::max(LogOptions().MonDataStartRow, 2) - 1))
            return false;
        NameFile(*files[q], q, newest);
        files[q]->TrimEofLine(LogOptions().AppendEOFLine);
    }
    Files = std::move(files);
    Suffix = newest;
    return true;
}

bool SummaryLog::BeginFromTemplates(QString* error)
{
    std::array<QStringList, SummaryQuantityCount> templates;
    for (int q = 0; q < SummaryQuantityCount; ++q) {
        if (!Kept(q))
            continue;
        const QString path = FileName(q, 0, true);
        if (!QFileInfo::exists(path)) {
            if (error)
                *error = path + QStringLiteral(": the template does not exist");
            return false;
        }
        QString readError;
        templates[q] = ReadLines(path, &readError);
        if (!readError.isEmpty()) {
            if (error)
                *error = readError;
            return false;
        }
    }
    // Existing summaries are never overwritten: the set past the newest of today's summary
    // files and of the names kept summaries will take (which may not be on the disk yet), so
    // the names of a quantity stay in the order of its rows.
    const QString extension = SummaryFileFormat == lffCsv ? QStringLiteral(".csv") : QStringLiteral(".txt");
    const int suffix = 1 + NewestSetSuffix(
                               SummaryFolder, SummaryDateStamp,
                               [&](const QString& rest) {
                                   for (int q = 0; q < SummaryQuantityCount; ++q)
                                       if (rest == SummaryQuantityName(TSummaryQuantity(q)) + extension)
                                           return true;
                                   return false;
                               },
                               KeptFiles.Paths());
    const QString header = BuildSummaryHeader();
    for (int q = 0; q < SummaryQuantityCount; ++q) {
        Files[q].reset();
        if (!Kept(q))
            continue;
        Files[q].emplace();
        Files[q]->BeginNew(FileName(q, suffix, false), templates[q]);
        Files[q]->SetHeaderLine(header);
        NameFile(*Files[q], q, suffix);
    }
    Suffix = suffix;
    return true;
}

void SummaryLog::MemberSampleBegun(TFormDeviceLogic* device, bool started, bool firstOfTick)
{
    if (!device->SummaryMember)
        return;
    if (firstOfTick) {
        m_started.clear();
        m_reported.clear();
        SummaryRowWritten = false;
        SummarySampleTime = QDateTime();
    }
    if (started) {
        m_started.insert(device);
        if (!SummarySampleTime.isValid())
            SummarySampleTime = device->LogSampleTime;
    } else {
        // A member that began no sample has nothing to wait for: its fields stay empty.
        MemberReported(device, nullptr);
    }
}

bool SummaryLog::MemberReported(TFormDeviceLogic* device, QString* error)
{
    if (!device->SummaryMember || SummaryRowWritten)
        return true;
    m_reported.insert(device);
    for (TFormDeviceLogic* member : SummaryMembers)
        if (!m_reported.contains(member))
            return true;
    return WriteSummaryRow(error);
}

bool SummaryLog::WriteSummaryRow(QString* error)
{
    if (SummaryRowWritten || !SummarySampleTime.isValid())
        return true;
    SummaryRowWritten = true;
    if (SummaryMembers.size() + 2 > kMaxColumns)
        return true;
    ++m_rowSerial;
    QString reason;
    bool ok = true;
    if (SummaryFileFormat == lffExcel)
        ok = WriteSummaryWorkbookRow(&reason);
    else if (SummaryFileFormat == lffText || SummaryFileFormat == lffCsv)
        ok = WriteSummaryTextRow(&reason);
    // The rows stay in memory and reach the disk with the next successful save; the user
    // learns of the failure once, in the status bar, while rows are kept.
    UpdateWrites(reason);
    if (!ok && error)
        *error = reason;
    return ok;
}

std::optional<QVariantList> SummaryLog::SummaryCells(int quantity) const
{
    QVariantList cells{LogTimeStampText(SummarySampleTime)};
    bool present = false;
    bool missing = false;
    double sum = 0;
    for (TFormDeviceLogic* member : SummaryMembers) {
        const SummaryField field = SummaryFieldOf(*member, TSummaryQuantity(quantity), m_started.contains(member));
        if (field.Type == SummaryField::Value) {
            cells << field.Number;
            sum += field.Number;
            present = true;
        } else {
            missing = missing || field.Type == SummaryField::Missing;
            cells << QVariant();
        }
    }
    const bool complete = present && !missing;
    cells << (complete ? QVariant(sum) : QVariant());
    if (!complete && !LogOptions().InsertEmptyRow)
        return std::nullopt;
    return cells;
}

bool SummaryLog::WriteSummaryTextRow(QString* error)
{
    bool open = false;
    for (const auto& file : Files)
        open = open || file.has_value();
    if (!open)
        return true;
    const LoggingOptions& options = LogOptions();
    // A full summary goes on in new files, as the members' own logs do.
    for (int q = 0; q < SummaryQuantityCount; ++q) {
        if (!Files[q])
            continue;
        const int rows = Files[q]->LineCount() - (Files[q]->LastLine() == kEof ? 1 : 0);
        if (rows + 1 > options.GlobalLogRowLimit - 2) {
            RetireFiles();
            if (!BeginFromTemplates(error))
                return false;
            break;
        }
    }
    const QChar separator = LogSeparator(SummaryFileFormat);
    for (int q = 0; q < SummaryQuantityCount; ++q) {
        if (!Files[q])
            continue;
        const auto cells = SummaryCells(q);
        if (!cells)
            continue;
        // Fields quoted as the members' own CSV logs quote them (a decimal comma included).
        QString line = QuoteCsvField(cells->first().toString(), separator);
        for (qsizetype i = 1; i < cells->size(); ++i)
            line += separator
                    + ((*cells)[i].isNull() ? QString() : QuoteCsvField(LogNumberText((*cells)[i].toDouble()), separator));
        Files[q]->AppendRecord(line, options.AppendEOFLine, m_rowSerial);
    }
    // Lines a file change left behind go first, into the files they belong to.
    return WriteTextLogs(KeptFiles, FilesInUse(), SummaryFolder, error);
}

QList<TextLogFile*> SummaryLog::FilesInUse()
{
    QList<TextLogFile*> files;
    for (auto& file : Files)
        if (file)
            files.append(&*file);
    return files;
}

QList<qint64> SummaryLog::RecordsKept()
{
    QList<qint64> records = KeptFiles.Records(FilesInUse());
    for (const KeptWorkbook& kept : KeptWorkbooks)
        records += kept.Records;
    return records + m_workbookSaves.Refused();
}

void SummaryLog::FlushRefused(const QString& path, const QString& reason)
{
    if (!KeptFiles.Holds(FilesInUse(), path))
        return;
    for (TextLogFile* file : FilesInUse())
        if (file->Path() == path)
            file->Settle();
    UpdateWrites(reason);
}

void SummaryLog::UpdateWrites(const QString& reason)
{
    m_writes.SetNoticeKey(QStringLiteral("log/summary"));
    // The notice names the first file or workbook that keeps rows, else what failed last.
    const QList<KeptTextLogs::LogKept> logs = KeptFiles.KeptByLog(FilesInUse());
    QString named = logs.isEmpty() || logs.first().Reason.isEmpty()
                        ? QString()
                        : logs.first().Path + QStringLiteral(": ") + logs.first().Reason;
    for (const KeptWorkbook& kept : KeptWorkbooks)
        if (named.isEmpty() && !kept.Records.isEmpty())
            named = KeptWorkbookName(kept) + QStringLiteral(": ") + kept.Reason;
    if (named.isEmpty() && !m_workbookSaves.Refused().isEmpty())
        named = SummaryWorkbookName() + QStringLiteral(": ") + m_workbookRefusal;
    if (named.isEmpty())
        named = reason;
    m_writes.Kept(DistinctRecords(RecordsKept()), named);
}

// --- the summary workbook --------------------------------------------------------------------

SummaryLog::SummaryLog()
{
    WatchSummaryWorkbook();
}

SummaryLog::~SummaryLog()
{
    // The workbooks still wait for their saves; no one is told of them any more.
    SummaryWorkbook->setSaveReport({});
}

QString SummaryLog::KeptWorkbookName(const KeptWorkbook& kept) const
{
    return kept.Unnamed ? WorkbookName(FreeNameSuffix([this](int suffix) { return WorkbookName(suffix); }))
                        : kept.Book->fileName();
}

QString SummaryLog::SummaryWorkbookName() const
{
    if (!m_unnamed)
        return WorkbookName(Suffix);
    // After the kept workbooks that have no file yet either.
    int unnamed = int(std::count_if(KeptWorkbooks.begin(), KeptWorkbooks.end(), [](const KeptWorkbook& k) { return k.Unnamed; }));
    for (int suffix = FreeNameSuffix([this](int n) { return WorkbookName(n); });; ++suffix)
        if (!QFileInfo::exists(WorkbookName(suffix)) && unnamed-- == 0)
            return WorkbookName(suffix);
}

void SummaryLog::WatchSummaryWorkbook()
{
    SummaryWorkbook->setSaveReport([this](const WorkbookSaveOutcome& outcome) {
        if (!outcome.Saved)
            m_workbookRefusal = outcome.Error;
        m_workbookSaves.Ended(outcome);
        UpdateWrites(outcome.Saved ? QString() : outcome.Path + QStringLiteral(": ") + outcome.Error);
    });
}

bool SummaryLog::SummaryWorkbookUnsaved()
{
    SummaryWorkbook->waitForSaves();
    return SummaryWorkbook->isOpen() && (m_unnamed || !m_workbookSaves.Refused().isEmpty());
}

bool SummaryLog::OpenSummaryWorkbook(bool starting, QString* error)
{
    RetireFiles();
    const OpeningLogWorkbook opening;
    if (starting && ContinueSummaryWorkbook())
        return true;
    try {
        BeginSummaryWorkbook();
    } catch (const WorkbookError& e) {
        CloseSummaryWorkbook();
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

bool SummaryLog::ContinueSummaryWorkbook()
{
    // The newest of today's summary workbooks: later suffixes were begun later in the day.
    const int newest = NewestNameSuffix([this](int suffix) { return WorkbookName(suffix); });
    if (newest < 0)
        return false;
    try {
        SummaryWorkbook->open(WorkbookName(newest));
        CompleteSummarySheets();
        // A workbook headed for other members would get columns that do not match its header:
        // it stays as it is and a new one begins under a free name.
        if (!SummaryHeaderMatches()) {
            CloseSummaryWorkbook();
            return false;
        }
        // The end marks go to the disk with the first row, as the members' workbooks do: a
        // disk refusing the save now holds no row back.
        for (int q = 0; q < SummaryQuantityCount; ++q)
            if (Kept(q))
                TrimSummaryEofRow(SummaryWorkbook->sheet(q + 1));
        // Open all day, it holds no file.
        SummaryWorkbook->letGoOfFile();
    } catch (const WorkbookError&) {
        // A workbook that cannot be continued gives way to a new one.
        CloseSummaryWorkbook();
        return false;
    }
    Suffix = newest;
    return true;
}

void SummaryLog::BeginSummaryWorkbook()
{
    OpenFromTemplate(*SummaryWorkbook, ProgramFolder + QStringLiteral("TMPL/Mon_Device.xltx"));
    // Begun from the template, it has no file of its own until its first save.
    m_unnamed = true;
    CompleteSummarySheets();
    WriteSummaryHeaderCells();
    // A new workbook takes its name with its first save, after the kept ones took theirs; one
    // the disk refuses stays in memory and is saved with the next row.
    if (!KeptWorkbooks.empty())
        return;
    try {
        SaveSummaryWorkbook();
    } catch (const WorkbookError&) {
    }
}

void SummaryLog::SaveSummaryWorkbook()
{
    try {
        if (m_unnamed) {
            if (!QDir().mkpath(SummaryFolder))
                throw WorkbookError(QStringLiteral("Cannot create the folder ") + SummaryFolder);
            // Never over an existing workbook: the first name no file takes.
            Suffix = FreeNameSuffix([this](int suffix) { return WorkbookName(suffix); });
            SummaryWorkbook->saveAs(WorkbookName(Suffix));
            m_unnamed = false;
        } else {
            SummaryWorkbook->save();
        }
    } catch (const WorkbookError& e) {
        m_workbookRefusal = e.message();
        throw;
    }
    m_workbookSaves.Saved();
}

void SummaryLog::RetireFiles()
{
    // Files whose lines the disk refused keep them: tried once more now, else kept.
    QString reason;
    KeptFiles.Keep(FilesInUse(), &reason);
    for (auto& file : Files)
        file.reset();
    // A file change waits for the save running.
    if (SummaryWorkbookUnsaved()) {
        bool saved = false;
        // While older workbooks wait it is not saved (nor named) before them.
        if (KeptWorkbooks.empty()) {
            try {
                SaveSummaryWorkbook();
                saved = true;
            } catch (const WorkbookError&) {
            }
        }
        const QList<qint64> refused = m_workbookSaves.Refused();
        if (!saved && !refused.isEmpty()) {
            // Its refused rows are saved by WriteKept from now on.
            SummaryWorkbook->setSaveReport({});
            SummaryWorkbook->dropFailedSaves();
            KeptWorkbooks.push_back({std::move(SummaryWorkbook), refused, m_unnamed, m_workbookRefusal});
            SummaryWorkbook = std::make_unique<WorkbookFile>();
            WatchSummaryWorkbook();
        }
    }
    CloseSummaryWorkbook();
    m_workbookSaves = {};
    // The one more try may have brought what was kept.
    UpdateWrites(reason);
}

bool SummaryLog::WriteKept(QString* error)
{
    return KeptFiles.Write({}, error) && SaveKeptWorkbooks(error);
}

bool SummaryLog::SaveKeptWorkbooks(QString* error)
{
    while (!KeptWorkbooks.empty()) {
        WorkbookFile& book = *KeptWorkbooks.front().Book;
        try {
            if (KeptWorkbooks.front().Unnamed) {
                if (!QDir().mkpath(SummaryFolder))
                    throw WorkbookError(QStringLiteral("Cannot create the folder ") + SummaryFolder);
                book.saveAs(WorkbookName(FreeNameSuffix([this](int suffix) { return WorkbookName(suffix); })));
            } else {
                book.save();
            }
        } catch (const WorkbookError& e) {
            KeptWorkbooks.front().Reason = e.message();
            if (error)
                *error = KeptWorkbookName(KeptWorkbooks.front()) + QStringLiteral(": ") + e.message();
            return false;
        }
        KeptWorkbooks.erase(KeptWorkbooks.begin());
    }
    return true;
}

void SummaryLog::CompleteSummarySheets()
{
    while (SummaryWorkbook->sheetCount() < SummaryQuantityCount)
        SummaryWorkbook->addSheet();
}

void SummaryLog::WriteSummaryHeaderCells()
{
    const QStringList fields = SummaryHeaderFields();
    const QVariantList cells(fields.begin(), fields.end());
    const QString last = WorkbookFile::columnName(int(cells.size())) + u'1';
    for (int q = 0; q < SummaryQuantityCount; ++q)
        if (Kept(q))
            SummaryWorkbook->sheet(q + 1).setRange(QStringLiteral("A1"), last, cells);
}

bool SummaryLog::SummaryHeaderMatches()
{
    const QStringList fields = SummaryHeaderFields();
    for (int q = 0; q < SummaryQuantityCount; ++q) {
        if (!Kept(q))
            continue;
        const WorkbookSheet& sheet = SummaryWorkbook->sheet(q + 1);
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (sheet.cell(1, int(i) + 1).toString() != fields[i])
                return false;
        // A header with more members than today's is another member list too.
        if (!sheet.cell(1, int(fields.size()) + 1).isNull())
            return false;
    }
    return true;
}

int SummaryLog::TrimSummaryEofRow(WorkbookSheet& sheet)
{
    return TrimEofRow(sheet, LogOptions().AppendEOFLine);
}

bool SummaryLog::WriteSummaryWorkbookRow(QString* error)
{
    const LoggingOptions& options = LogOptions();
    try {
        // A full summary goes on in a new workbook, as the members' own logs do; so does one
        // whose new workbook could not be begun at the last attempt.
        const int lastRow = std::min(options.GlobalLogRowLimit - 2, WorkbookSheetRows - 1);
        bool full = !SummaryWorkbook->isOpen();
        for (int q = 0; q < SummaryQuantityCount && !full; ++q)
            full = Kept(q) && WorkbookRecordRow(SummaryWorkbook->sheet(q + 1), options) > lastRow;
        if (full) {
            const OpeningLogWorkbook opening;
            RetireFiles();
            BeginSummaryWorkbook();
        }
        for (int q = 0; q < SummaryQuantityCount; ++q) {
            if (!Kept(q))
                continue;
            const auto cells = SummaryCells(q);
            if (!cells)
                continue;
            WorkbookSheet& sheet = SummaryWorkbook->sheet(q + 1);
            PutWorkbookRecord(sheet, WorkbookRecordRow(sheet, options), *cells, options.AppendEOFLine);
        }
    } catch (const WorkbookError& e) {
        if (error)
            *error = SummaryWorkbookName() + QStringLiteral(": ") + e.message();
        return false;
    }
    // The rows stay in the workbook until a save brings them to the disk; the workbooks a file
    // change left behind are saved first.
    m_workbookSaves.Put(m_rowSerial);
    // While an older workbook waits, this one keeps its rows.
    if (!SaveKeptWorkbooks(error))
        return false;
    try {
        if (m_unnamed) {
            SaveSummaryWorkbook();
        } else {
            // The save of the row runs beside polling: its cost grows with the workbook.
            m_workbookSaves.Asked();
            SummaryWorkbook->saveInBackground();
        }
    } catch (const WorkbookError& e) {
        if (error)
            *error = SummaryWorkbookName() + QStringLiteral(": ") + e.message();
        return false;
    }
    return true;
}

void SummaryLog::CloseSummaryWorkbook()
{
    SummaryWorkbook->close();
    m_unnamed = false;
}

void SummaryLog::Stop()
{
    // What the disk refused is written a last time; what it still refuses is counted. Stop
    // waits for the save running.
    SummaryWorkbook->waitForSaves();
    QString reason;
    KeptFiles.Settle(FilesInUse(), &reason);
    if (!RecordsKept().isEmpty()) {
        RetireFiles();
        WriteKept(&reason);
        // Each file that still keeps rows says how many of its own.
        for (const KeptTextLogs::LogKept& log : KeptFiles.KeptByLog({}))
            LogWriteFailures::ReportLost(DistinctRecords(log.Records), log.Path, log.Reason);
        QList<qint64> books;
        QString bookName;
        for (const KeptWorkbook& kept : KeptWorkbooks) {
            books += kept.Records;
            if (bookName.isEmpty())
                bookName = KeptWorkbookName(kept);
        }
        LogWriteFailures::ReportLost(DistinctRecords(books), bookName, reason);
    }
    KeptFiles.Clear();
    KeptWorkbooks.clear();
    for (auto& file : Files)
        file.reset();
    CloseSummaryWorkbook();
    m_workbookSaves = {};
    m_writes.Reset();
    m_started.clear();
    m_reported.clear();
    SummaryRowWritten = true;
    SummaryMembers.clear();
}
