#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The write of a text or CSV log's lines into its file and their flush to the disk (fdatasync)
// run on flushing threads beside polling: a write() waits for the file system's journal now and
// then (while other files' flushes commit it), and a flush on a busy disk takes tens of
// milliseconds, which the query loop must not wait for. The log opens the file on the main
// thread, so a file it may not create, or a continued log that vanished, is refused there at
// once; the writes of one file follow one another in order (the log settles the last one before
// the next), and the file holds the lines once the job ended (Wait, LogFlushes::WaitForAll). A
// write or flush the disk refuses cuts the file back to what it held before the write (a new log
// is removed again), and the log takes the lines back for its next write (TextLogFile::Settle).
// A job waiting for its thread holds no open file: the thread opens the file when it runs the
// job, so however many logs a tick writes, logging has a few files open at once (one on the
// main thread, one per flushing thread), far below a desktop's open-file limit. As the file is
// opened again by its name, the thread writes it only when it is still the log's own, as the log
// left it (LogFileMark); else the job is refused and the log writes its lines under its next name.

// What tells a text or CSV log's own file from another under its name: the file the log wrote
// (device and inode), at least as long as the part of it that stays, which ends with the bytes
// the log wrote there. A file made in the place of one removed may be given its inode, and one
// emptied or rewritten in place keeps it: only the bytes tell those apart. The log asks before
// it hands a write over, the flushing thread again right before it writes (the file may change
// while the write waits for its thread), each on the descriptor it writes through.
struct LogFileMark {
    // How many bytes of the end of the part that stays are kept.
    static constexpr qsizetype EndBytes = 64;

    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 KeepBytes = 0;
    // The last bytes of the part that stays (empty when nothing of the log is in it).
    QByteArray KeptEnd;
    // The size the log found the file at when it handed a write over, or -1 (any from
    // KeepBytes on): the writes of one file follow one another, so nothing of the log changes
    // it while the write waits.
    qint64 Size = -1;

    // The file open at fd is the log's own. The read leaves the file's access time alone.
    bool Holds(int fd) const;
    // The mark of the file once bytes followed the part that stays (the size left open).
    LogFileMark After(const QByteArray& bytes) const;
    // Removes the name path when it still names the file open at fd and that file is the
    // log's own; another file put under the name stays.
    bool RemoveName(const QString& path, int fd) const;
};

class LogFlush {
public:
    struct Outcome {
        bool Flushed = true;
        QString Error; // "path: reason" when not flushed
        // Not flushed because the file under the log's name is not the log's own (LogFileMark).
        bool NotTheLogs = false;
    };

    // Writes bytes into the file at path after the part that stays (mark.KeepBytes), leaves
    // nothing after them and flushes it. mark: the file the log opened, as it found it; the job
    // writes only a file the path still names that the mark holds (else it is refused and the
    // file at the path left alone). eofAtKeep: "EOF\r\n" followed the part that stays;
    // newFile: the write created the file.
    static std::shared_ptr<LogFlush> Start(const QString& path, const LogFileMark& mark, QByteArray bytes,
                                           bool eofAtKeep, bool newFile);

    bool Ended() const;
    // Waits until the flush ended.
    Outcome Wait() const;

    // Runs the write and the flush (on a flushing thread).
    void Run();

private:
    LogFlush() = default;

    QString m_path;
    LogFileMark m_mark;
    QByteArray m_bytes;
    bool m_eofAtKeep = false;
    bool m_newFile = false;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_ended;
    bool m_done = false;
    Outcome m_outcome;
};

namespace LogFlushes {
// Told on the main thread after a flush the disk refused: the file, and the reason (naming it).
void SetFailureReport(std::function<void(const QString& path, const QString& reason)> report);
// Waits until every flush asked for has ended (but for those held).
void WaitForAll();
// Tests: while held, flushes wait to begin, as on a disk too busy to take them, until let go or
// waited for (LogFlush::Wait runs a held flush: a log that needs its outcome gets it);
// WaitForAll leaves held flushes alone.
void Hold(bool held);
// Tests make a flush fail as a disk that cannot write the lines back does; the product installs
// nothing.
void SetFault(std::function<bool(const QString& path)> fault);
} // namespace LogFlushes
