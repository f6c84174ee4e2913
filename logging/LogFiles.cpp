#include "logging/LogFiles.h"

#include "app/FileWriteFault.h"
#include "app/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

const QString kEof = QStringLiteral("EOF");

QString Extension(TLogFileFormat format)
{
    return format == lffCsv ? QStringLiteral(".csv") : QStringLiteral(".txt");
}

// Template lines as the platform's string list reads them: CR LF, LF or CR end a line, and a
// final line break adds no empty line.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// Every name of the set with that suffix, enabled or not; with taken, also a name a kept log
// will take.
bool AnyLogExists(const TextLogSpec& spec, int suffix, bool enabledOnly, const KeptTextLogs* taken = nullptr)
{
    for (int c = 0; c < LogCategoryCount; ++c) {
        const auto category = TLogCategory(c);
        if (enabledOnly && !LogCategoryEnabled(spec.Items, category))
            continue;
        const QString name = TextLogName(spec.Folder, spec.Stem, spec.DateStamp, suffix, category, spec.Format);
        if (QFileInfo::exists(name) || (taken && taken->Takes(name)))
            return true;
    }
    return false;
}

// The first suffix whose names no log of any category takes, on the disk or kept.
int FirstFreeSuffix(const TextLogSpec& spec, const KeptTextLogs* taken)
{
    int suffix = 0;
    while (AnyLogExists(spec, suffix, false, taken))
        ++suffix;
    return suffix;
}

// The newest set of today's names that holds a log: later suffixes were begun later in the day.
int NewestExistingSuffix(const TextLogSpec& spec)
{
    int newest = -1;
    for (int suffix = 0;; ++suffix) {
        if (AnyLogExists(spec, suffix, true))
            newest = suffix;
        else if (suffix > 0)
            break;
    }
    return newest;
}

std::optional<QStringList> ReadTemplate(const TextLogSpec& spec, TLogCategory category, QString* error)
{
    const QString name = TextTemplateName(spec.ProgramFolder, spec.TemplateBase, category, spec.Format);
    QString reason;
    const auto text = ReadTextFile(name, &reason);
    if (!text) {
        if (error)
            *error = name + QStringLiteral(": ") + reason;
        return std::nullopt;
    }
    return SplitLines(*text);
}

// The generated header of the pulse- and analog-input logs; none for the other categories.
std::optional<QString> InputHeaderOf(const TextLogSpec& spec, TLogCategory category)
{
    if (category != lcPulseInput && category != lcAnalogInput)
        return std::nullopt;
    return BuildInputHeader(category == lcPulseInput ? spec.PulseInputColumns : spec.AnalogInputColumns,
                            spec.LogColumnName, LogSeparator(spec.Format));
}

void BuildInputHeaders(TextLogSet& set, const TextLogSpec& spec)
{
    for (const TLogCategory category : {lcPulseInput, lcAnalogInput})
        if (auto& file = set.Files[category])
            file->SetHeaderLine(*InputHeaderOf(spec, category));
}

// A write that failed: the file goes back to the part that stays (a new log is removed); false.
bool CutBack(QFile& file, const QString& path, bool onDisk, qint64 keepBytes, bool eofOnDisk)
{
    if (!onDisk) {
        file.close();
        QFile::remove(path);
    } else if (file.resize(keepBytes) && eofOnDisk) {
        // The "EOF" the write began to overwrite goes back where it was.
        file.seek(keepBytes);
        file.write("EOF\r\n");
        file.flush();
    }
    return false;
}

} // namespace

QString LogNameStamp(const QString& dateStamp, int suffix)
{
    return suffix > 0 ? dateStamp + u'-' + QString::number(suffix) : dateStamp;
}

QString TextLogName(const QString& folder, const QString& stem, const QString& dateStamp, int suffix,
                    TLogCategory category, TLogFileFormat format)
{
    return folder + u'/' + stem + u'.' + LogNameStamp(dateStamp, suffix) + u'.' + LogCategoryName(category)
           + Extension(format);
}

QString TextTemplateName(const QString& programFolder, const QString& templateBase, TLogCategory category,
                         TLogFileFormat format)
{
    return programFolder + QStringLiteral("TMPL/") + templateBase + u'.' + LogCategoryName(category)
           + Extension(format) + u't';
}

QChar LogSeparator(TLogFileFormat format)
{
    return format == lffCsv ? QChar(u',') : QChar(u'\t');
}

QString QuoteCsvField(const QString& text, QChar separator)
{
    if (separator != u',')
        return text;
    bool quote = false;
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    }
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString BuildInputHeader(const QList<TInputColumn>& columns, int columnName, QChar separator)
{
    QString header = QStringLiteral("Time");
    if (columnName != 0 && columnName != 1)
        return header;
    for (const auto& column : columns) {
        header += separator;
        if (column.Name.isEmpty()) {
            header += QStringLiteral("Unused");
            continue;
        }
        QString title = column.Name;
        if (columnName == 1 && !column.Unit.isEmpty())
            title += u'(' + column.Unit + u')';
        header += QuoteCsvField(title, separator);
    }
    return header;
}

// --- TextLogFile ---------------------------------------------------------------------------------

void TextLogFile::BeginNew(const QString& path, const QStringList& headerLines)
{
    *this = TextLogFile();
    m_path = path;
    m_tail = headerLines;
}

bool TextLogFile::Continue(const QString& path, QString* error)
{
    // A log written a moment ago (by logs a file change or a restart let go) reads whole once
    // the writes handed to the flushing threads ended.
    LogFlushes::WaitForAll();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    *this = TextLogFile();
    m_path = path;
    m_continued = true;
    m_onDisk = true;

    // Lines as the platform's string list counts them; only the last one is kept.
    const qsizetype n = bytes.size();
    qsizetype pos = 0;
    qsizetype lastStart = -1;
    qsizetype lastEnd = -1;
    bool lastHasBreak = false;
    int lines = 0;
    while (pos < n) {
        const qsizetype start = pos;
        qsizetype i = pos;
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        if (lines == 0)
            m_firstDiskLine = DecodeText(bytes.mid(start, i - start));
        lastStart = start;
        lastEnd = i;
        lastHasBreak = i < n;
        if (i < n && bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        pos = i < n ? i + 1 : n;
        ++lines;
    }
    const QString last = lines > 0 ? DecodeText(bytes.mid(lastStart, lastEnd - lastStart)) : QString();
    if (lines > 0 && last == kEof) {
        // The final "EOF" is rewritten by the next record.
        m_keepBytes = lastStart;
        m_diskLines = lines - 1;
        m_tail = QStringList{kEof};
        m_eofOnDisk = true;
    } else {
        m_keepBytes = n;
        m_diskLines = lines;
        m_lastDiskLine = last;
        m_needsLineBreak = lines > 0 && !lastHasBreak;
    }
    return true;
}

QString TextLogFile::LastLine() const
{
    return m_tail.isEmpty() ? m_lastDiskLine : m_tail.last();
}

void TextLogFile::TrimEofLine(bool appendEof)
{
    const bool endsWithEof = LineCount() > 0 && LastLine() == kEof;
    if (appendEof && !endsWithEof)
        m_tail.append(kEof);
    else if (!appendEof && endsWithEof)
        m_tail.removeLast(); // a final "EOF" is always held in memory
}

void TextLogFile::SetHeaderLine(const QString& line)
{
    if (m_diskLines > 0)
        return;
    if (m_tail.isEmpty() || m_continued)
        m_tail.prepend(line);
    else
        m_tail[0] = line;
}

void TextLogFile::AppendRecord(const QString& line, bool appendEof, qint64 record)
{
    if (record >= 0)
        m_pendingRecords.append(record);
    if (appendEof && !m_tail.isEmpty() && m_tail.last() == kEof)
        m_tail.last() = line;
    else
        m_tail.append(line);
    if (appendEof)
        m_tail.append(kEof);
}

QList<qint64> TextLogFile::PendingRecords() const
{
    // A flush the disk refused gives its records back when the log settles it (told on the
    // main thread, or before the next write).
    return m_pendingRecords;
}

bool TextLogFile::Settle(QString* error)
{
    if (!m_flushing)
        return true;
    const std::shared_ptr<Flushing> flushing = std::exchange(m_flushing, nullptr);
    const LogFlush::Outcome outcome = flushing->Flush->Wait();
    if (outcome.Flushed)
        return true;
    if (error)
        *error = outcome.Error;
    // The flush cut the file back to what it held before the write: the write's lines wait
    // again, and the lines added since follow them.
    m_keepBytes = flushing->KeepBytes;
    m_diskLines = flushing->DiskLines;
    m_needsLineBreak = flushing->NeedsLineBreak;
    m_lastDiskLine = flushing->LastDiskLine;
    m_onDisk = flushing->OnDisk;
    m_eofOnDisk = flushing->EofOnDisk;
    m_tail = flushing->Tail.mid(0, flushing->Tail.size() - flushing->TailKept) + m_tail;
    m_pendingRecords = flushing->Records + m_pendingRecords;
    return false;
}

bool TextLogFile::Write(QString* error)
{
    Settle();
    if (m_tail.isEmpty() && m_onDisk)
        return true;
    if (const QString refusal = FileWriteRefusal(m_path); !refusal.isEmpty()) {
        if (error)
            *error = m_path + QStringLiteral(": ") + refusal;
        return false;
    }
    QFile file(m_path);
    // A new log never takes the place of a file that appeared meanwhile, and a continued log
    // that vanished is not re-created with a hole where its records were.
    const auto mode = (m_onDisk ? QIODevice::ReadWrite | QIODevice::ExistingOnly
                                : QIODevice::ReadWrite | QIODevice::NewOnly)
                      | QIODevice::Unbuffered;
    if (!file.open(mode)) {
        if (error)
            *error = m_path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QByteArray out;
    if (m_needsLineBreak)
        out += "\r\n";
    qsizetype eofAt = -1;
    for (const QString& line : std::as_const(m_tail)) {
        eofAt = out.size();
        out += line.toUtf8();
        out += "\r\n";
    }
    const qint64 end = m_keepBytes + out.size();
    // The write and its flush run beside polling; the flush keeps the file open until it ended.
    const int fd = ::dup(file.handle());
    if (fd < 0) {
        if (error)
            *error = m_path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return CutBack(file, m_path, m_onDisk, m_keepBytes, m_eofOnDisk);
    }
    file.close();
    auto flushing = std::make_shared<Flushing>();
    flushing->KeepBytes = m_keepBytes;
    flushing->DiskLines = m_diskLines;
    flushing->NeedsLineBreak = m_needsLineBreak;
    flushing->LastDiskLine = m_lastDiskLine;
    flushing->OnDisk = m_onDisk;
    flushing->EofOnDisk = m_eofOnDisk;
    flushing->Tail = m_tail;
    flushing->Records = m_pendingRecords;

    m_onDisk = true;
    m_pendingRecords.clear();
    m_needsLineBreak = false;
    if (!m_tail.isEmpty() && m_tail.last() == kEof) {
        m_diskLines += int(m_tail.size()) - 1;
        m_lastDiskLine = m_tail.size() > 1 ? m_tail[m_tail.size() - 2] : m_lastDiskLine;
        m_keepBytes += eofAt;
        m_tail = QStringList{kEof};
        m_eofOnDisk = true;
    } else {
        m_diskLines += int(m_tail.size());
        if (!m_tail.isEmpty())
            m_lastDiskLine = m_tail.last();
        m_keepBytes = end;
        m_tail.clear();
        m_eofOnDisk = false;
    }
    flushing->TailKept = int(m_tail.size());
    flushing->Flush = LogFlush::Start(fd, m_path, std::move(out), flushing->KeepBytes, flushing->EofOnDisk,
                                      !flushing->OnDisk);
    m_flushing = std::move(flushing);
    return true;
}

QList<TextLogFile*> OpenFiles(TextLogSet& set)
{
    QList<TextLogFile*> files;
    for (auto& file : set.Files)
        if (file)
            files.append(&*file);
    return files;
}

// --- kept logs -------------------------------------------------------------------------------

bool KeptTextLogs::Settle(const QList<TextLogFile*>& current, QString* error)
{
    bool flushed = true;
    const auto settle = [&](TextLogFile& file) {
        QString reason;
        if (!file.Settle(&reason) && flushed) {
            flushed = false;
            if (error)
                *error = reason;
        }
    };
    for (auto& change : m_changes)
        for (TextLogFile& file : change)
            settle(file);
    for (TextLogFile* file : current)
        settle(*file);
    return flushed;
}

void KeptTextLogs::Keep(const QList<TextLogFile*>& current, QString* error)
{
    // What the files hold is known once their flushes ended.
    Settle(current, error);
    // A log that never took a record is not created by the change.
    if (!Records(current).isEmpty()) {
        Write(current, error);
        Settle(current, error);
    }
    QList<TextLogFile> kept;
    for (TextLogFile* file : current)
        if (!file->PendingRecords().isEmpty())
            kept.append(std::move(*file));
    if (!kept.isEmpty())
        m_changes.append(std::move(kept));
}

bool KeptTextLogs::Takes(const QString& path) const
{
    for (const auto& change : m_changes)
        for (const TextLogFile& file : change)
            if (file.Path() == path)
                return true;
    return false;
}

bool KeptTextLogs::Write(const QList<TextLogFile*>& current, QString* error)
{
    const auto writeAll = [&](const QList<TextLogFile*>& files) {
        bool ok = true;
        for (TextLogFile* file : files) {
            QString reason;
            if (!file->Write(&reason) && ok) {
                ok = false;
                if (error)
                    *error = reason;
            }
        }
        return ok;
    };
    while (!m_changes.isEmpty()) {
        QList<TextLogFile*> files;
        for (TextLogFile& file : m_changes.first())
            files.append(&file);
        if (!writeAll(files))
            return false;
        // A kept change goes once its lines are on the disk.
        for (TextLogFile* file : files) {
            QString reason;
            if (!file->Settle(&reason)) {
                if (error)
                    *error = reason;
                return false;
            }
        }
        m_changes.removeFirst();
    }
    return writeAll(current);
}

bool KeptTextLogs::Holds(const QList<TextLogFile*>& current, const QString& path) const
{
    return Takes(path)
           || std::any_of(current.begin(), current.end(), [&](const TextLogFile* file) { return file->Path() == path; });
}

QList<qint64> KeptTextLogs::Records(const QList<TextLogFile*>& current) const
{
    QList<qint64> records;
    for (const auto& change : m_changes)
        for (const TextLogFile& file : change)
            records += file.PendingRecords();
    for (const TextLogFile* file : current)
        records += file->PendingRecords();
    return records;
}

QString KeptTextLogs::FirstPathKeeping(const QList<TextLogFile*>& current) const
{
    for (const auto& change : m_changes)
        for (const TextLogFile& file : change)
            if (!file.PendingRecords().isEmpty())
                return file.Path();
    for (const TextLogFile* file : current)
        if (!file->PendingRecords().isEmpty())
            return file->Path();
    return {};
}

// --- opening a device's logs -------------------------------------------------------------------

std::optional<int> OpenTextLogSet(TextLogSet& set, const TextLogSpec& spec, bool continueToday, QString* error,
                                  const KeptTextLogs* taken)
{
    set.Clear();
    set.Format = spec.Format;
    const int startRows = std::max(spec.MonDataStartRow, 2) - 1;

    if (continueToday) {
        const int suffix = NewestExistingSuffix(spec);
        if (suffix >= 0) {
            bool readable = true;
            int continuedRows = 0;
            for (int c = 0; c < LogCategoryCount && readable; ++c) {
                const auto category = TLogCategory(c);
                if (!LogCategoryEnabled(spec.Items, category))
                    continue;
                const QString name = TextLogName(spec.Folder, spec.Stem, spec.DateStamp, suffix, category, spec.Format);
                auto& file = set.Files[c].emplace();
                if (QFileInfo::exists(name)) {
                    // A log whose header no longer names today's input columns is left as it is
                    // too: records would go under the wrong titles.
                    readable = file.Continue(name, nullptr)
                               && (!InputHeaderOf(spec, category) || file.FirstLine() == *InputHeaderOf(spec, category));
                    if (readable) {
                        file.TrimEofLine(spec.AppendEOFLine);
                        const int lines = file.LineCount();
                        continuedRows = std::max(continuedRows, spec.AppendEOFLine ? lines - 1 : lines);
                    }
                } else {
                    const auto lines = ReadTemplate(spec, category, error);
                    if (!lines)
                        return std::nullopt;
                    file.BeginNew(name, *lines);
                }
            }
            if (readable) {
                set.Suffix = suffix;
                BuildInputHeaders(set, spec);
                return std::max(continuedRows, startRows);
            }
            // A log that cannot be read is left as it is; the device begins new logs beside it.
            set.Clear();
            set.Format = spec.Format;
        }
    }

    set.Suffix = FirstFreeSuffix(spec, taken);
    for (int c = 0; c < LogCategoryCount; ++c) {
        const auto category = TLogCategory(c);
        if (!LogCategoryEnabled(spec.Items, category))
            continue;
        const auto lines = ReadTemplate(spec, category, error);
        if (!lines)
            return std::nullopt;
        set.Files[c].emplace().BeginNew(
            TextLogName(spec.Folder, spec.Stem, spec.DateStamp, set.Suffix, category, spec.Format), *lines);
    }
    BuildInputHeaders(set, spec);
    return startRows;
}
