#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The last step of a text or CSV log's write, bringing its lines to the disk (fdatasync), runs
// on flushing threads beside polling: on a busy disk it takes tens of milliseconds, which the
// query loop must not wait for. The lines are in the file (the system's cache) before the flush
// begins, so the file reads whole at once. A flush the disk refuses cuts the file back to what
// it held before the write (a new log is removed again), and the log takes the lines back for
// its next write (TextLogFile::Settle).
class LogFlush {
public:
    struct Outcome {
        bool Flushed = true;
        QString Error; // "path: reason" when not flushed
    };

    // Flushes fd and closes it. keepBytes: the size the file had before the write, with
    // "EOF\r\n" at that place when eofAtKeep; newFile: the write created the file.
    static std::shared_ptr<LogFlush> Start(int fd, const QString& path, qint64 keepBytes, bool eofAtKeep,
                                           bool newFile);

    bool Ended() const;
    // Waits until the flush ended.
    Outcome Wait() const;

    // Runs the flush (on a flushing thread).
    void Run();

private:
    LogFlush() = default;

    int m_fd = -1;
    QString m_path;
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
// Waits until every flush asked for has ended.
void WaitForAll();
// Tests: while held, flushes wait to begin.
void Hold(bool held);
// Tests make a flush fail as a disk that cannot write the lines back does; the product installs
// nothing.
void SetFault(std::function<bool(const QString& path)> fault);
} // namespace LogFlushes
