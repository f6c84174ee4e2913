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
// main thread, one per flushing thread), far below a desktop's open-file limit.
class LogFlush {
public:
    struct Outcome {
        bool Flushed = true;
        QString Error; // "path: reason" when not flushed
    };

    // Writes bytes into the file at path from keepBytes, leaves nothing after them and flushes
    // it. keepBytes: the size the file had before the write, with "EOF\r\n" at that place when
    // eofAtKeep; newFile: the write created the file; device and inode: the file the log opened,
    // which the job writes only if the path still names it (else it is refused and the file at
    // the path left alone).
    static std::shared_ptr<LogFlush> Start(const QString& path, quint64 device, quint64 inode, QByteArray bytes,
                                           qint64 keepBytes, bool eofAtKeep, bool newFile);

    bool Ended() const;
    // Waits until the flush ended.
    Outcome Wait() const;

    // Runs the write and the flush (on a flushing thread).
    void Run();

private:
    LogFlush() = default;

    QString m_path;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    QByteArray m_bytes;
    qint64 m_keepBytes = 0;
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
