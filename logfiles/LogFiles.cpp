#include "logfiles/LogFiles.h"
#include "logfiles/LogPass.h"

#include "foundation/FileWriteFault.h"
#include "foundation/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kEof = QStringLiteral("EOF");
const QString kNameTaken = QStringLiteral("the name is taken by a file that is not this log's");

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

// The rest of a name of the device's set after its suffix: a category's log of the device or
// of one of spec.UserParts (with the user's own suffix, when a name of the user was taken).
bool IsSetRest(const TextLogSpec& spec, const QString& rest, bool enabledOnly)
{
    const QString extension = Extension(spec.Format);
    if (!rest.endsWith(extension))
        return false;
    const QString body = rest.chopped(extension.size());
    const auto isCategory = [enabledOnly](const QString& name, const TLogItems& items) {
        for (int c = 0; c < LogCategoryCount; ++c)
            if (name == LogCategoryName(TLogCategory(c)))
                return !enabledOnly || LogCategoryEnabled(items, TLogCategory(c));
        return false;
    };
    if (isCategory(body, spec.Items))
        return true;
    for (const QString& part : spec.UserParts) {
        if (!body.startsWith(part + u'.') && !body.startsWith(part + u'-'))
            continue;
        qsizetype at = part.size();
        if (body[at] == u'-') {
            const qsizetype digits = ++at;
            while (at < body.size() && body[at].isDigit())
                ++at;
            if (at == digits)
                continue;
        }
        if (at < body.size() && body[at] == u'.' && isCategory(body.mid(at + 1), spec.UserItems))
            return true;
    }
    return false;
}

// The newest set of today's names of the device's logs (and its users'), with the names kept
// logs will take.
int NewestSetOf(const TextLogSpec& spec, bool enabledOnly, const KeptTextLogs* taken = nullptr)
{
    return NewestSetSuffix(
        spec.Folder, spec.Stem + u'.' + spec.DateStamp,
        [&](const QString& rest) { return IsSetRest(spec, rest, enabledOnly); }, taken ? taken->Paths() : QStringList());
}

// The first set past every one whose names a log of any category (the device's or a user's)
// takes on the disk or a kept log will take: new logs are named after the newest, so the names
// of each log stay in the order of its records.
int FirstFreeSuffix(const TextLogSpec& spec, const KeptTextLogs* taken)
{
    return 1 + NewestSetOf(spec, false, taken);
}

// The newest set of today's names that holds a log: later suffixes were begun later in the day
// (a set none of whose files reached the disk leaves a gap).
int NewestExistingSuffix(const TextLogSpec& spec)
{
    return NewestSetOf(spec, true);
}

std::optional<QStringList> ReadTemplate(const TextLogSpec& spec, TLogCategory category, QString* error)
{
    const QString name = TextTemplateName(spec.ProgramFolder, spec.TemplateBase, category, spec.Format);
    const auto lines = LogTemplatePass::Read<QStringList>(name, [&]() -> std::shared_ptr<const QStringList> {
        QString reason;
        const auto text = ReadTextFile(name, &reason);
        if (!text) {
            if (error)
                *error = name + QStringLiteral(": ") + reason;
            return nullptr;
        }
        return std::make_shared<const QStringList>(SplitLines(*text));
    });
    if (!lines)
        return std::nullopt;
    return *lines;
}

// The generated header of the pulse- and analog-input logs; none for the other categories.
std::optional<QString> InputHeaderOf(const TextLogSpec& spec, TLogCategory category)
{
    if (category != lcPulseInput && category != lcAnalogInput)
        return std::nullopt;
    return BuildInputHeader(category == lcPulseInput ? spec.PulseInputColumns : spec.AnalogInputColumns,
                            spec.LogColumnName, LogSeparator(spec.Format));
}

// Names a file of the set: its log within the owner's logs, and its name by suffix.
void NameFile(TextLogFile& file, const TextLogSpec& spec, TLogCategory category, int suffix)
{
    const QString log = spec.Log.isEmpty() ? LogCategoryName(category) : spec.Log + u'/' + LogCategoryName(category);
    file.SetName(log, spec.Folder + u'/' + spec.Stem + u'.' + spec.DateStamp, suffix,
                 u'.' + LogCategoryName(category) + Extension(spec.Format));
}

// The header a new log of the category begins with: its template's lines, an input log's first
// one generated; nullopt with the reason when the template cannot be read.
std::optional<QStringList> HeaderLinesOf(const TextLogSpec& spec, TLogCategory category, QString* error)
{
    auto lines = ReadTemplate(spec, category, error);
    if (lines)
        if (const auto input = InputHeaderOf(spec, category)) {
            if (lines->isEmpty())
                lines->append(*input);
            else
                (*lines)[0] = *input;
        }
    return lines;
}

// A continued log begins as a new one would: the lines both have of the header agree.
bool HeadedAs(const TextLogFile& file, const QStringList& header)
{
    const qsizetype n = std::min(file.HeaderLines().size(), header.size());
    return file.HeaderLines().mid(0, n) == header.mid(0, n);
}

void BuildInputHeaders(TextLogSet& set, const TextLogSpec& spec)
{
    for (const TLogCategory category : {lcPulseInput, lcAnalogInput})
        if (auto& file = set.Files[category])
            file->SetHeaderLine(*InputHeaderOf(spec, category));
}

// Whether every users' log that set suffix holds (at its user's newest own suffix) begins as it
// would now: a user's log of another layout moves the device and all its users to a new set, so
// their names keep saying which records belong together. nullopt when a template cannot be read.
std::optional<bool> UsersLogsHeadedAsNow(const TextLogSpec& spec, int suffix, QString* error)
{
    const int startRows = std::max(spec.MonDataStartRow, 2) - 1;
    for (const QString& part : spec.UserParts) {
        const TextLogSpec user = UserLogSpec(spec, suffix, part);
        const int own = NewestExistingSuffix(user);
        if (own < 0)
            continue;
        for (int c = 0; c < LogCategoryCount; ++c) {
            const auto category = TLogCategory(c);
            if (!LogCategoryEnabled(user.Items, category))
                continue;
            const QString name = TextLogName(user.Folder, user.Stem, user.DateStamp, own, category, user.Format);
            if (!QFileInfo::exists(name))
                continue;
            const auto header = HeaderLinesOf(user, category, error);
            if (!header)
                return std::nullopt;
            TextLogFile file;
            if (!file.Continue(name, nullptr, startRows) || !HeadedAs(file, *header))
                return false;
        }
    }
    return true;
}

} // namespace

TextLogSpec UserLogSpec(const TextLogSpec& deviceSpec, int setSuffix, const QString& part)
{
    TextLogSpec user = deviceSpec;
    user.Items = deviceSpec.UserItems;
    // The user's logs carry the device's date stamp with its set and the user's name part.
    user.DateStamp = LogNameStamp(deviceSpec.DateStamp, setSuffix) + u'.' + part;
    user.Log = part;
    user.UserParts.clear();
    user.UserItems = TLogItems{};
    return user;
}

bool SameLogHeaders(const TextLogSpec& a, const TextLogSpec& b)
{
    if (a.TemplateBase != b.TemplateBase || a.Format != b.Format || a.LogColumnName != b.LogColumnName
        || std::max(a.MonDataStartRow, 2) != std::max(b.MonDataStartRow, 2))
        return false;
    for (int c = 0; c < LogCategoryCount; ++c) {
        const auto category = TLogCategory(c);
        if (LogCategoryEnabled(a.Items, category) != LogCategoryEnabled(b.Items, category)
            || LogCategoryEnabled(a.UserItems, category) != LogCategoryEnabled(b.UserItems, category))
            return false;
    }
    return InputHeaderOf(a, lcPulseInput) == InputHeaderOf(b, lcPulseInput)
           && InputHeaderOf(a, lcAnalogInput) == InputHeaderOf(b, lcAnalogInput);
}

int NewestNameSuffix(const std::function<QString(int)>& nameOf)
{
    const QString plain = nameOf(0);
    const QString first = nameOf(1);
    qsizetype common = 0;
    while (common < plain.size() && common < first.size() && plain[common] == first[common])
        ++common;
    const QString tail = plain.mid(common);
    const QString folder = QFileInfo(plain).path();
    if (first != plain.left(common) + QStringLiteral("-1") + tail || common <= folder.size())
        return QFileInfo::exists(plain) ? 0 : -1;
    const QString head = plain.mid(folder.size() + 1, common - folder.size() - 1);
    int newest = -1;
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        if (entry.size() < head.size() + tail.size() || !entry.startsWith(head) || !entry.endsWith(tail))
            continue;
        const QString middle = entry.mid(head.size(), entry.size() - head.size() - tail.size());
        bool ok = middle.isEmpty();
        const int suffix = ok ? 0 : middle.mid(1).toInt(&ok);
        if (ok && (suffix == 0 || nameOf(suffix) == folder + u'/' + entry))
            newest = std::max(newest, suffix);
    }
    return newest;
}

std::optional<int> NameSetSuffix(const QString& path, const QString& folder, const QString& head,
                                 const std::function<bool(const QString& rest)>& isRest)
{
    const QString start = folder + u'/' + head;
    if (!path.startsWith(start))
        return std::nullopt;
    qsizetype at = start.size();
    int suffix = 0;
    if (at < path.size() && path[at] == u'-') {
        const qsizetype digits = ++at;
        while (at < path.size() && path[at].isDigit())
            ++at;
        bool ok = false;
        suffix = path.mid(digits, at - digits).toInt(&ok);
        // Only the names the logs take: "-1", never "-01" or "-0".
        if (!ok || suffix <= 0 || QString::number(suffix) != path.mid(digits, at - digits))
            return std::nullopt;
    }
    if (at >= path.size() || path[at] != u'.' || !isRest(path.mid(at + 1)))
        return std::nullopt;
    return suffix;
}

int NewestSetSuffix(const QString& folder, const QString& head, const std::function<bool(const QString& rest)>& isRest,
                    const QStringList& pending)
{
    int newest = -1;
    const auto take = [&](const QString& path) {
        if (const auto suffix = NameSetSuffix(path, folder, head, isRest))
            newest = std::max(newest, *suffix);
    };
    // Any entry takes its name, a folder too.
    for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted))
        take(folder + u'/' + entry);
    for (const QString& path : pending)
        take(path);
    return newest;
}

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
    m_path = m_log = m_stem = path;
    m_tail = headerLines;
    m_header = headerLines;
}

bool TextLogFile::Continue(const QString& path, QString* error, int headerLines)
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
    struct stat identity {};
    const bool known = ::fstat(file.handle(), &identity) == 0;
    *this = TextLogFile();
    m_path = m_log = m_stem = path;
    m_continued = true;
    m_onDisk = true;
    if (known) {
        m_fileDevice = quint64(identity.st_dev);
        m_fileInode = quint64(identity.st_ino);
    }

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
        if (lines < headerLines)
            m_header.append(DecodeText(bytes.mid(start, i - start)));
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
    m_keptEnd = bytes.left(m_keepBytes).right(LogFileMark::EndBytes);
    return true;
}

void TextLogFile::SetName(const QString& log, const QString& stem, int suffix, const QString& tail)
{
    m_log = log;
    m_stem = stem;
    m_nameTail = tail;
    m_suffix = suffix;
    m_path = NameWithSuffix(suffix);
}

QString TextLogFile::NameWithSuffix(int suffix) const
{
    return suffix > 0 ? m_stem + u'-' + QString::number(suffix) + m_nameTail : m_stem + m_nameTail;
}

void TextLogFile::BeginAgain()
{
    m_keepBytes = 0;
    m_diskLines = 0;
    m_needsLineBreak = false;
    m_lastDiskLine.clear();
    m_keptEnd.clear();
    m_onDisk = false;
    m_eofOnDisk = false;
    m_tail = m_header + m_tail;
}

void TextLogFile::Rename(int suffix)
{
    m_suffix = suffix;
    m_path = NameWithSuffix(suffix);
    m_nameTaken = false;
    if (m_onDisk)
        BeginAgain();
}

bool TextLogFile::Fail(QString* error, const QString& reason)
{
    m_lastReason = reason;
    if (error)
        *error = LastError();
    return false;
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
    if (m_header.isEmpty())
        m_header.append(line);
    else
        m_header[0] = line;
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
    // The reason without the file's name, as a refused write keeps it.
    const QString named = m_path + QStringLiteral(": ");
    Fail(error, outcome.Error.startsWith(named) ? outcome.Error.mid(named.size()) : outcome.Error);
    // The flush cut the file back to what it held before the write: the write's lines wait
    // again, and the lines added since follow them.
    m_keepBytes = flushing->KeepBytes;
    m_diskLines = flushing->DiskLines;
    m_needsLineBreak = flushing->NeedsLineBreak;
    m_lastDiskLine = flushing->LastDiskLine;
    m_keptEnd = flushing->KeptEnd;
    m_onDisk = flushing->OnDisk;
    m_eofOnDisk = flushing->EofOnDisk;
    m_tail = flushing->Tail.mid(0, flushing->Tail.size() - flushing->TailKept) + m_tail;
    m_pendingRecords = flushing->Records + m_pendingRecords;
    // The next write goes to the log's next name.
    m_otherAtName = outcome.NotTheLogs;
    return false;
}

bool TextLogFile::Write(QString* error)
{
    Settle();
    m_nameTaken = false;
    // Nothing to write: the file already ends as the log does (its "EOF" included).
    if (m_onDisk && (m_tail.isEmpty() || (m_eofOnDisk && m_tail.size() == 1 && m_tail.first() == kEof)))
        return true;
    if (const QString refusal = FileWriteRefusal(m_path); !refusal.isEmpty())
        return Fail(error, refusal);
    if (std::exchange(m_otherAtName, false)) {
        // The flushing thread found a file that is not this log's under its name.
        m_nameTaken = true;
        return Fail(error, kNameTaken);
    }
    if (m_onDisk) {
        // Removed or moved away: the log goes on in a file of its own name, header first, as a
        // log whose file is written whole at every record would.
        if (struct stat now {}; ::stat(QFile::encodeName(m_path).constData(), &now) != 0 && errno == ENOENT)
            BeginAgain();
    }
    QFile file(m_path);
    // A new log never takes the place of a file that appeared meanwhile.
    const auto mode = (m_onDisk ? QIODevice::ReadWrite | QIODevice::ExistingOnly
                                : QIODevice::ReadWrite | QIODevice::NewOnly)
                      | QIODevice::Unbuffered;
    if (!file.open(mode)) {
        m_nameTaken = !m_onDisk && QFileInfo::exists(m_path);
        return Fail(error, file.errorString());
    }
    if (m_onDisk && !Mark().Holds(file.handle())) {
        // Another file took the log's place, or what the log wrote was cut or rewritten: it stays
        // as it is.
        m_nameTaken = true;
        return Fail(error, kNameTaken);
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
    // The write and its flush run beside polling, on a flushing thread that opens the file again
    // when it runs them: a tick writing hundreds of logs keeps none of them open meanwhile.
    struct stat identity {};
    if (::fstat(file.handle(), &identity) != 0)
        return Fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    m_fileDevice = quint64(identity.st_dev);
    m_fileInode = quint64(identity.st_ino);
    file.close();
    // The flushing thread writes the file only as the log leaves it now.
    LogFileMark handed = Mark();
    handed.Size = qint64(identity.st_size);
    auto flushing = std::make_shared<Flushing>();
    flushing->KeepBytes = m_keepBytes;
    flushing->DiskLines = m_diskLines;
    flushing->NeedsLineBreak = m_needsLineBreak;
    flushing->LastDiskLine = m_lastDiskLine;
    flushing->KeptEnd = m_keptEnd;
    flushing->OnDisk = m_onDisk;
    flushing->EofOnDisk = m_eofOnDisk;
    flushing->Tail = m_tail;
    flushing->Records = m_pendingRecords;

    m_lastReason.clear();
    const qint64 keepBytes = !m_tail.isEmpty() && m_tail.last() == kEof ? m_keepBytes + eofAt : end;
    m_keptEnd = handed.After(out.left(keepBytes - m_keepBytes)).KeptEnd;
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
    flushing->Flush = LogFlush::Start(m_path, handed, std::move(out), flushing->EofOnDisk, !flushing->OnDisk);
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
    for (TextLogFile& file : m_files)
        settle(file);
    for (TextLogFile* file : current)
        settle(*file);
    return flushed;
}

void KeptTextLogs::Keep(const QList<TextLogFile*>& current, QString* error)
{
    // What the files hold is known once their flushes ended.
    Settle(current, error);
    // A log that never took a record is not created by the change, and one that holds none
    // to write waits for the next record, as older kept files do.
    if (std::any_of(current.cbegin(), current.cend(), [](const TextLogFile* file) { return !file->PendingRecords().isEmpty(); })) {
        Write(current, error);
        Settle(current, error);
    }
    for (TextLogFile* file : current)
        if (!file->PendingRecords().isEmpty())
            m_files.append(std::move(*file));
}

QStringList KeptTextLogs::Paths() const
{
    QStringList paths;
    for (const TextLogFile& file : m_files)
        paths << file.Path();
    return paths;
}

bool KeptTextLogs::Takes(const QString& path) const
{
    for (const TextLogFile& file : m_files)
        if (file.Path() == path)
            return true;
    return false;
}

QList<TextLogFile*> KeptTextLogs::Chain(const QString& log, const QList<TextLogFile*>& current)
{
    QList<TextLogFile*> chain;
    for (TextLogFile& file : m_files)
        if (file.Log() == log)
            chain.append(&file);
    for (TextLogFile* file : current)
        if (file->Log() == log)
            chain.append(file);
    return chain;
}

void KeptTextLogs::RenameAfter(TextLogFile& file, const QList<TextLogFile*>& current)
{
    QSet<QString> taken;
    for (const TextLogFile& other : std::as_const(m_files))
        taken.insert(other.Path());
    for (const TextLogFile* other : current)
        taken.insert(other->Path());
    const QList<TextLogFile*> chain = Chain(file.Log(), current);
    int suffix = file.Suffix();
    for (qsizetype i = chain.indexOf(&file); i >= 0 && i < chain.size(); ++i) {
        TextLogFile& next = *chain[i];
        // A newer file already named after the new one, or of a later date, stays as it is.
        if (&next != &file && (next.OnDisk() || next.Stem() != file.Stem() || next.Suffix() > suffix))
            break;
        do
            ++suffix;
        while (taken.contains(next.NameWithSuffix(suffix)) || QFileInfo::exists(next.NameWithSuffix(suffix)));
        next.Rename(suffix);
        taken.insert(next.Path());
    }
}

bool KeptTextLogs::WriteFile(TextLogFile& file, const QList<TextLogFile*>& current, QString* error)
{
    // Each try names the file anew past the name just found taken: the free name comes.
    for (;;) {
        if (file.Write(error))
            return true;
        if (!file.NameTaken())
            return false;
        RenameAfter(file, current);
    }
}

bool KeptTextLogs::Write(const QList<TextLogFile*>& current, QString* error)
{
    bool ok = true;
    // The logs a file not written holds back: their newer files wait, the others go on.
    QSet<QString> held;
    // A kept file goes once its lines are on the disk: a flush refused holds its log back too.
    const auto write = [&](TextLogFile& file, bool kept) {
        if (held.contains(file.Log()))
            return;
        QString reason;
        if (WriteFile(file, current, &reason) && (!kept || file.Settle(&reason)))
            return;
        held.insert(file.Log());
        if (ok && error)
            *error = reason;
        ok = false;
    };
    for (TextLogFile& file : m_files)
        write(file, true);
    m_files.removeIf([](const TextLogFile& file) { return file.PendingRecords().isEmpty(); });
    for (TextLogFile* file : current)
        write(*file, false);
    return ok;
}

bool KeptTextLogs::Holds(const QList<TextLogFile*>& current, const QString& path) const
{
    return Takes(path)
           || std::any_of(current.begin(), current.end(), [&](const TextLogFile* file) { return file->Path() == path; });
}

QList<qint64> KeptTextLogs::Records(const QList<TextLogFile*>& current) const
{
    QList<qint64> records;
    for (const TextLogFile& file : m_files)
        records += file.PendingRecords();
    for (const TextLogFile* file : current)
        records += file->PendingRecords();
    return records;
}

QList<KeptTextLogs::LogKept> KeptTextLogs::KeptByLog(const QList<TextLogFile*>& current) const
{
    QList<LogKept> logs;
    QHash<QString, qsizetype> at;
    const auto add = [&](const TextLogFile& file) {
        if (file.PendingRecords().isEmpty())
            return;
        auto it = at.find(file.Log());
        if (it == at.end()) {
            it = at.insert(file.Log(), logs.size());
            logs.append({file.Path(), file.LastReason(), {}});
        }
        logs[*it].Records += file.PendingRecords();
    };
    for (const TextLogFile& file : m_files)
        add(file);
    for (const TextLogFile* file : current)
        add(*file);
    return logs;
}

QString KeptTextLogs::FirstPathKeeping(const QList<TextLogFile*>& current) const
{
    const QList<LogKept> logs = KeptByLog(current);
    return logs.isEmpty() ? QString() : logs.first().Path;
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
                    // A log whose header is not the one it would begin with now (another layout's
                    // template, input columns named otherwise) is left as it is too: records
                    // would go under the wrong titles.
                    const auto header = HeaderLinesOf(spec, category, error);
                    if (!header)
                        return std::nullopt;
                    readable = file.Continue(name, nullptr, startRows) && HeadedAs(file, *header);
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
                NameFile(file, spec, category, suffix);
            }
            if (readable) {
                const auto usersHeaded = UsersLogsHeadedAsNow(spec, suffix, error);
                if (!usersHeaded)
                    return std::nullopt;
                readable = *usersHeaded;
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
        auto& file = set.Files[c].emplace();
        file.BeginNew(TextLogName(spec.Folder, spec.Stem, spec.DateStamp, set.Suffix, category, spec.Format), *lines);
        NameFile(file, spec, category, set.Suffix);
    }
    BuildInputHeaders(set, spec);
    return startRows;
}
