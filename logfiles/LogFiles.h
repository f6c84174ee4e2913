#pragma once

#include "logfiles/LogFlushes.h"
#include "logfiles/LogTypes.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// Names. folder has no trailing "/"; suffix 0 is the plain name, n > 0 a name made free
// because logs of the plain name already exist ("Feeder1.20240305-1.Real-Time.txt").
QString LogNameStamp(const QString& dateStamp, int suffix);
QString TextLogName(const QString& folder, const QString& stem, const QString& dateStamp, int suffix,
                    TLogCategory category, TLogFileFormat format);
// programFolder ends with "/": programFolder + "TMPL/" + base + "." + category + ".txtt"/".csvt".
QString TextTemplateName(const QString& programFolder, const QString& templateBase, TLogCategory category,
                         TLogFileFormat format);
QChar LogSeparator(TLogFileFormat format);
// The highest suffix whose name (nameOf(suffix): the plain name for 0, "-" suffix before its
// last part otherwise) a file in the folder takes, past any gap; -1 when none does.
int NewestNameSuffix(const std::function<QString(int)>& nameOf);
// The set a log's name belongs to: folder + "/" + head, "-" suffix when suffix > 0, then "." and
// a rest that isRest takes as one of the set's logs; nullopt for a name of no set of head.
std::optional<int> NameSetSuffix(const QString& path, const QString& folder, const QString& head,
                                 const std::function<bool(const QString& rest)>& isRest);
// The newest set of head that a file in the folder or a name still to be written (pending, the
// names kept logs will take) belongs to, past any gap; -1 when none does.
int NewestSetSuffix(const QString& folder, const QString& head, const std::function<bool(const QString& rest)>& isRest,
                    const QStringList& pending = {});

// A CSV field as RFC 4180 wants it: inside double quotes, with inner quotes doubled, when it
// holds a comma, a quote, a CR or an LF; a field of a tab-separated log stays as it is.
QString QuoteCsvField(const QString& text, QChar separator);

// The generated header of the pulse- and analog-input logs: "Time", then per channel its name
// (columnName 0) or its name with "(" unit ")" (columnName 1), "Unused" for a channel without
// a name; any other columnName gives "Time" alone.
QString BuildInputHeader(const QList<TInputColumn>& columns, int columnName, QChar separator);

// One category's log: the part already on disk that stays, and the lines still to be written
// after it. A trailing "EOF" line is kept in memory only, so a record replaces it in place and
// the cost of writing does not grow with the file.
class TextLogFile {
public:
    // A new log begun from its template's lines; nothing is on disk yet.
    void BeginNew(const QString& path, const QStringList& headerLines);
    // Goes on with an existing log; false (and the reason) when it cannot be read. Its first
    // headerLines lines are its header, which a log whose file went begins with again.
    bool Continue(const QString& path, QString* error, int headerLines = 1);
    // Which log of its owner the file belongs to ("Demand", "U1/Demand", "DMD_P"), and its
    // name: stem, then "-" suffix when suffix > 0, then tail. The path becomes that name.
    void SetName(const QString& log, const QString& stem, int suffix, const QString& tail);

    const QString& Path() const { return m_path; }
    const QString& Log() const { return m_log; }
    const QString& Stem() const { return m_stem; }
    int Suffix() const { return m_suffix; }
    // The log's name with another suffix.
    QString NameWithSuffix(int suffix) const;
    // Something of the log is in its file.
    bool OnDisk() const { return m_onDisk; }
    // The last write failed because a file that is not this log's holds its name (one that
    // appeared under the name of a new log, or took the place of the log's file).
    bool NameTaken() const { return m_nameTaken; }
    // Goes on under the name with another suffix, header first; what it wrote under the old
    // name stays there.
    void Rename(int suffix);
    // Why the last write failed (with the file's name); empty once a write succeeded.
    QString LastError() const { return m_lastReason.isEmpty() ? QString() : m_path + QStringLiteral(": ") + m_lastReason; }
    const QString& LastReason() const { return m_lastReason; }
    int LineCount() const { return m_diskLines + int(m_tail.size()); }
    bool IsNew() const { return !m_continued; }
    // The line the log ends with, or empty when it has none.
    QString LastLine() const;
    // The first line of a continued log as it is on disk (empty for a new log).
    const QString& FirstLine() const { return m_firstDiskLine; }
    // The header lines: a new log's as it begins, a continued log's as its file begins.
    const QStringList& HeaderLines() const { return m_header; }
    // Lines waiting to be written (the header of a new log, a record whose write failed, the
    // trailing "EOF").
    const QStringList& PendingLines() const { return m_tail; }

    // With appendEof: adds "EOF" unless the log already ends with it; without: removes a final
    // "EOF". An "EOF" elsewhere stays.
    void TrimEofLine(bool appendEof);
    // Replaces the first line (or adds it to an empty new log). Only a new log's header can
    // change: a continued log keeps the header on disk.
    void SetHeaderLine(const QString& line);
    // A record: replaces the final "EOF" line when there is one and appendEof is on, otherwise
    // follows the last line; then "EOF" again with appendEof. record: the owner's number of the
    // record, kept with the line until it is written.
    void AppendRecord(const QString& line, bool appendEof, qint64 record = -1);
    // The records whose lines wait to be written (those of a flush the disk refused included).
    QList<qint64> PendingRecords() const;

    // Writes what is pending after the part on disk, and has it flushed to the disk beside
    // polling (LogFlush). A new log is created (never over an existing file). A log whose file
    // was removed or moved away begins it again, header first, under its own name; one whose
    // file was replaced by another, or cut or rewritten in place (LogFileMark), now or while the
    // last write waited for its thread, leaves that file alone and fails with NameTaken. On failure the file is cut back to the part that stays
    // (a new log is removed again) and the pending lines stay for the next write. The flush of
    // the last write is settled first.
    bool Write(QString* error);
    // Waits for the flush of the last write; when the disk refused it, the lines of that write
    // are pending again, before the ones added since (the file was cut back), and false with
    // the reason.
    bool Settle(QString* error = nullptr);

private:
    // What a write changed, for the flush the disk may refuse.
    struct Flushing {
        std::shared_ptr<LogFlush> Flush;
        qint64 KeepBytes = 0;
        int DiskLines = 0;
        bool NeedsLineBreak = false;
        QString LastDiskLine;
        QByteArray KeptEnd;
        bool OnDisk = false;
        bool EofOnDisk = false;
        QStringList Tail;         // the lines the write wrote
        int TailKept = 0;         // of them, the last ones still held in memory ("EOF")
        QList<qint64> Records;    // the records it wrote
    };

    // Nothing of the log is in a file any more: the next write creates it, header first.
    void BeginAgain();
    // What tells the log's file from another under its name, as the log left it.
    LogFileMark Mark() const { return {m_fileDevice, m_fileInode, m_keepBytes, m_keptEnd}; }
    bool Fail(QString* error, const QString& reason);

    QString m_path;
    QString m_log;
    QString m_stem;
    QString m_nameTail;
    int m_suffix = 0;
    QStringList m_header;
    // The file the log wrote (device and inode) and the last bytes of the part that stays, to
    // tell it from one that took its place (LogFileMark).
    quint64 m_fileDevice = 0;
    quint64 m_fileInode = 0;
    QByteArray m_keptEnd;
    bool m_nameTaken = false;
    // The last flush found a file that is not this log's under its name.
    bool m_otherAtName = false;
    QString m_lastReason;
    bool m_continued = false;
    // Bytes of the file that stay, and the lines in them.
    qint64 m_keepBytes = 0;
    int m_diskLines = 0;
    // The kept part ends without a line break (a last line that is not "EOF" without one).
    bool m_needsLineBreak = false;
    QString m_lastDiskLine;
    QString m_firstDiskLine;
    bool m_onDisk = false;
    // The file holds a final "EOF" line right after the part that stays.
    bool m_eofOnDisk = false;
    QStringList m_tail;
    QList<qint64> m_pendingRecords;
    std::shared_ptr<Flushing> m_flushing;
};

// The text or CSV logs of one device: one per enabled category.
struct TextLogSet {
    std::array<std::optional<TextLogFile>, LogCategoryCount> Files;
    TLogFileFormat Format = lffText;
    int Suffix = 0; // the numeric suffix the logs' names carry (0: none)

    void Clear()
    {
        for (auto& file : Files)
            file.reset();
        Suffix = 0;
    }
    bool IsOpen() const
    {
        for (const auto& file : Files)
            if (file)
                return true;
        return false;
    }
};

// The text or CSV logs of one owner (a device with its users' logs, the summary) across its
// file changes: the files a change left with records the disk refused wait here, and every
// write of the owner goes through Write. Each log (one category of the device or of one user,
// one quantity of the summary) follows the order rule on its own: its kept files reach the
// disk first, oldest first, and no newer file of that log is written while an older one
// waits; the owner's other logs go on.
class KeptTextLogs {
public:
    // A file change: the files in use are written once more (after the kept ones); those that
    // still hold records are kept.
    void Keep(const QList<TextLogFile*>& current, QString* error = nullptr);
    // A name a kept file will take: new logs are named against these as against the disk.
    bool Takes(const QString& path) const;
    // The names the kept files will take.
    QStringList Paths() const;
    // The file at path is a kept one or one of current.
    bool Holds(const QList<TextLogFile*>& current, const QString& path) const;
    // Writes every log: its kept files, the oldest change first, then its file in current; a
    // file not written stops the newer ones of its log only. A file whose name a file not of
    // this log took goes on under the log's next free suffix (its newer files not yet written
    // after it). False with the first failure's reason.
    bool Write(const QList<TextLogFile*>& current, QString* error);
    // The records the kept files and current still hold, each once.
    QList<qint64> Records(const QList<TextLogFile*>& current) const;
    // What one log still keeps: its first file holding records, why its last write failed
    // (without the file's name), and the records.
    struct LogKept {
        QString Path;
        QString Reason;
        QList<qint64> Records;
    };
    // Per log that still keeps records, in the order of the logs' first kept files.
    QList<LogKept> KeptByLog(const QList<TextLogFile*>& current) const;
    // The first file that still holds records (empty when none).
    QString FirstPathKeeping(const QList<TextLogFile*>& current) const;
    // Waits for the flushes of the kept files and current (TextLogFile::Settle); false with the
    // first refusal's reason.
    bool Settle(const QList<TextLogFile*>& current, QString* error = nullptr);
    bool IsEmpty() const { return m_files.isEmpty(); }
    void Clear() { m_files.clear(); }

private:
    // Every file of the log, the kept ones oldest first, then its file in current.
    QList<TextLogFile*> Chain(const QString& log, const QList<TextLogFile*>& current);
    bool WriteFile(TextLogFile& file, const QList<TextLogFile*>& current, QString* error);
    // file's name is taken: it and the newer files of its log not written yet take the next
    // free suffixes after it, so the log's names stay in the order of its records.
    void RenameAfter(TextLogFile& file, const QList<TextLogFile*>& current);

    // The kept files, oldest change first.
    QList<TextLogFile> m_files;
};

// What opening a device's text or CSV logs needs to know.
struct TextLogSpec {
    QString Folder;        // LogFilePath
    QString Stem;          // LogFileName
    QString DateStamp;     // "yyyymmdd" of the opening
    QString ProgramFolder; // with a trailing "/"
    QString TemplateBase;  // LogTemplateBase
    TLogFileFormat Format = lffText;
    TLogItems Items;
    int LogColumnName = 1;
    QList<TInputColumn> PulseInputColumns;
    QList<TInputColumn> AnalogInputColumns;
    bool AppendEOFLine = true;
    int MonDataStartRow = 2;
    // The owner's part of the logs' names within its logs ("" for the device, the user's name
    // part for a user's logs).
    QString Log;
    // The device's users, whose logs carry the device's set in their names (the device's spec
    // only): their name parts and their categories. A new set is named past theirs too.
    QStringList UserParts;
    TLogItems UserItems;
};

// One user's logs in the device's set setSuffix: the user's categories, named by the device's
// date stamp with its set and the user's name part.
TextLogSpec UserLogSpec(const TextLogSpec& deviceSpec, int setSuffix, const QString& part);

// Whether logs opened for a and for b begin with the same headers: the same categories (the
// users' too) from the same templates, in the same format and rows before the data, and the
// same generated input headers. What a window holds decides them; when it changes them (another
// identity, a block the meter reported) its logs go on in a new set.
bool SameLogHeaders(const TextLogSpec& a, const TextLogSpec& b);

// Opens the logs of every enabled category. With continueToday each category whose log of
// today exists goes on (the newest set of today's names that holds a log of the device or of
// its users); only missing ones begin from their template. Without it (or when an existing
// log cannot be read, or a log's header, the device's or a user's, is not the one it would
// begin with now: its template's, an input log's as the input columns give it) all
// begin from their templates under a set past every set of today's names on the disk and every
// name a kept log (taken) will take, so each log's names stay in the order of its records.
// Returns the rows in use (LogRows), or nullopt with the reason when a template cannot be
// read. Nothing is written.
std::optional<int> OpenTextLogSet(TextLogSet& set, const TextLogSpec& spec, bool continueToday, QString* error,
                                  const KeptTextLogs* taken = nullptr);
// The files of a set that are open.
QList<TextLogFile*> OpenFiles(TextLogSet& set);
