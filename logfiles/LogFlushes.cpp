#include "logfiles/LogFlushes.h"

#include "foundation/WorkbookFile.h"
#include "logfiles/LogFlushBatch.h"
#include "logfiles/LogPass.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A few threads: flushes of different files run side by side (the file system commits them
// together), and one slow file does not hold up the others.
constexpr size_t kFlushThreads = 4;

struct Flushers {
    std::mutex mutex;
    // Work for the flushing threads; the end of a job, for those who wait for the flushes.
    std::condition_variable work, idle;
    std::deque<std::shared_ptr<LogFlush>> queue;
    std::vector<std::thread> threads;
    int running = 0;
    bool held = false;
    bool quit = false;
    // A tick's hand-off is being gathered: jobs queued wait for it (main thread only).
    bool gathering = false;
    // Jobs were queued without waking a thread.
    bool wakeOwed = false;
    std::atomic<int> wakes{0};
    std::function<bool(const QString&)> fault;
    // Main thread only.
    std::function<void(const QString&, const QString&)> report;

    ~Flushers()
    {
        {
            const std::lock_guard lock(mutex);
            quit = true;
            held = false;
        }
        work.notify_all();
        idle.notify_all();
        for (std::thread& thread : threads)
            thread.join();
    }

    void StartAll()
    {
        const std::lock_guard lock(mutex);
        while (threads.size() < kFlushThreads)
            threads.emplace_back([this] { Run(); });
    }

    void Add(std::shared_ptr<LogFlush> flush)
    {
        {
            const std::lock_guard lock(mutex);
            queue.push_back(std::move(flush));
            if (threads.size() < kFlushThreads && size_t(running) + queue.size() > threads.size())
                threads.emplace_back([this] { Run(); });
            if (gathering) {
                wakeOwed = true;
                return;
            }
        }
        // One job: one thread takes it.
        ++wakes;
        work.notify_one();
    }

    // Wakes the threads once for the jobs queued without a wake.
    void WakeForOwed()
    {
        {
            const std::lock_guard lock(mutex);
            if (!wakeOwed)
                return;
            wakeOwed = false;
        }
        ++wakes;
        work.notify_all();
    }

    void Gather()
    {
        const std::lock_guard lock(mutex);
        gathering = true;
    }

    void HandOver()
    {
        {
            const std::lock_guard lock(mutex);
            gathering = false;
        }
        WakeForOwed();
    }

    void Run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return quit || (!held && !queue.empty()); });
            if (queue.empty())
                return;
            std::shared_ptr<LogFlush> flush = std::move(queue.front());
            queue.pop_front();
            ++running;
            lock.unlock();
            flush->Run();
            flush.reset();
            lock.lock();
            --running;
            // Only those who wait for the flushes to end are told; the other threads sleep on.
            idle.notify_all();
        }
    }
};

Flushers& TheFlushers()
{
    static Flushers flushers;
    return flushers;
}

} // namespace

bool LogFileMark::Holds(int fd) const
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || quint64(status.st_dev) != Device || quint64(status.st_ino) != Inode
        || qint64(status.st_size) < KeepBytes || (Size >= 0 && qint64(status.st_size) != Size))
        return false;
    if (KeptEnd.isEmpty())
        return true;
    // On a journalling file system an access-time update could wait for the journal that the
    // logs' flushes commit (on the query loop, for the log's own look).
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0 && !(flags & O_NOATIME))
        ::fcntl(fd, F_SETFL, flags | O_NOATIME);
    QByteArray end(KeptEnd.size(), Qt::Uninitialized);
    const off_t from = off_t(KeepBytes - KeptEnd.size());
    for (qsizetype done = 0; done < end.size();) {
        const ssize_t n = ::pread(fd, end.data() + done, size_t(end.size() - done), from + off_t(done));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            return false;
    }
    return end == KeptEnd;
}

LogFileMark LogFileMark::After(const QByteArray& bytes) const
{
    LogFileMark after = *this;
    after.KeepBytes += bytes.size();
    after.KeptEnd = (KeptEnd + bytes.right(EndBytes)).right(EndBytes);
    after.Size = -1;
    return after;
}

bool LogFileMark::RemoveName(const QString& path, int fd) const
{
    if (!Holds(fd))
        return false;
    struct stat named {};
    struct stat open {};
    const QByteArray encoded = QFile::encodeName(path);
    // The descriptor keeps the file's inode from being given to another file meanwhile.
    if (::stat(encoded.constData(), &named) != 0 || ::fstat(fd, &open) != 0 || named.st_dev != open.st_dev
        || named.st_ino != open.st_ino)
        return false;
    return ::unlink(encoded.constData()) == 0;
}

std::shared_ptr<LogFlush> LogFlush::Start(const QString& path, const LogFileMark& mark, QByteArray bytes,
                                          bool eofAtKeep, bool newFile)
{
    std::shared_ptr<LogFlush> flush(new LogFlush);
    flush->m_path = path;
    flush->m_mark = mark;
    flush->m_bytes = std::move(bytes);
    flush->m_eofAtKeep = eofAtKeep;
    flush->m_newFile = newFile;
    TheFlushers().Add(flush);
    return flush;
}

bool LogFlush::Ended() const
{
    const std::lock_guard lock(m_mutex);
    return m_done;
}

LogFlush::Outcome LogFlush::Wait() const
{
    // A job gathered for the tick's hand-off is handed over before it is waited for.
    if (!Ended()) {
        Flushers& flushers = TheFlushers();
        flushers.WakeForOwed();
        // A held job (tests) runs now: the disk was slow, not gone.
        std::shared_ptr<LogFlush> held;
        {
            const std::lock_guard lock(flushers.mutex);
            const auto at = std::find_if(flushers.queue.begin(), flushers.queue.end(),
                                         [this](const std::shared_ptr<LogFlush>& job) { return job.get() == this; });
            if (flushers.held && at != flushers.queue.end()) {
                held = std::move(*at);
                flushers.queue.erase(at);
                ++flushers.running;
            }
        }
        if (held) {
            held->Run();
            {
                const std::lock_guard lock(flushers.mutex);
                --flushers.running;
            }
            flushers.idle.notify_all();
        }
    }
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_done; });
    return m_outcome;
}

void LogFlush::Run()
{
    Flushers& flushers = TheFlushers();
    std::function<bool(const QString&)> fault;
    {
        const std::lock_guard lock(flushers.mutex);
        fault = flushers.fault;
    }
    const QByteArray bytes = std::exchange(m_bytes, QByteArray());
    Outcome outcome;
    const auto refused = [this](int error) {
        return Outcome{false, m_path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))};
    };
    const auto ended = [this](const Outcome& outcome) {
        {
            const std::lock_guard lock(m_mutex);
            m_outcome = outcome;
            m_done = true;
        }
        m_ended.notify_all();
        if (outcome.Flushed)
            return;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [path = m_path, reason = outcome.Error] {
                    if (const auto& report = TheFlushers().report)
                        report(path, reason);
                },
                Qt::QueuedConnection);
        }
    };
    // The file is opened only now: a job waiting for its thread holds none.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // Gone since the log opened it: nothing of the write is in a file, the log writes it again.
        ended(refused(errno));
        return;
    }
    // Right before the write, on the descriptor it goes through: a file put under the log's name,
    // or the log's own emptied or rewritten meanwhile, stays as it is.
    if (!m_mark.Holds(fd)) {
        ::close(fd);
        ended({false, m_path + QStringLiteral(": the name is taken by a file that is not this log's"), true});
        return;
    }
    // The lines after the part that stays, and nothing after them (a final "EOF" they replace
    // may be longer than the record).
    const qint64 keepBytes = m_mark.KeepBytes;
    const qint64 end = keepBytes + bytes.size();
    qint64 written = 0;
    while (written < bytes.size() && outcome.Flushed) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + written, size_t(bytes.size() - written), off_t(keepBytes + written));
        if (n > 0)
            written += n;
        else if (n == 0)
            outcome = refused(ENOSPC);
        else if (errno != EINTR)
            outcome = refused(errno);
    }
    struct stat status {};
    if (outcome.Flushed
        && (::fstat(fd, &status) != 0 || (status.st_size > end && ::ftruncate(fd, end) != 0)))
        outcome = refused(errno);
    if (outcome.Flushed && fault && fault(m_path))
        outcome = refused(EIO);
    else if (outcome.Flushed && ::fdatasync(fd) != 0)
        outcome = refused(errno);
    if (!outcome.Flushed) {
        // The lines may not be on the disk: the file goes back to what it held, so a record is
        // there whole or not at all, and the log writes the lines again. Only the log's own file
        // holding what was written goes back: one put under its name or changed meanwhile stays.
        const LogFileMark holding = m_mark.After(bytes.left(written));
        if (m_newFile) {
            // Its name goes with it; a file moved away keeps nothing of the log.
            if (!holding.RemoveName(m_path, fd) && holding.Holds(fd))
                (void)::ftruncate(fd, 0);
        } else if (holding.Holds(fd) && ::ftruncate(fd, keepBytes) == 0 && m_eofAtKeep) {
            (void)!::pwrite(fd, "EOF\r\n", 5, keepBytes);
            (void)::fdatasync(fd);
        }
    }
    ::close(fd);
    ended(outcome);
}

namespace LogFlushes {

void SetFailureReport(std::function<void(const QString& path, const QString& reason)> report)
{
    TheFlushers().report = std::move(report);
}

void WaitForAll()
{
    Flushers& flushers = TheFlushers();
    flushers.WakeForOwed();
    std::unique_lock lock(flushers.mutex);
    // Held jobs (tests) do not run until let go: what may run has ended, and a held job is not
    // waited for.
    flushers.idle.wait(lock, [&] { return (flushers.queue.empty() || flushers.held) && flushers.running == 0; });
}

void Hold(bool held)
{
    Flushers& flushers = TheFlushers();
    {
        const std::lock_guard lock(flushers.mutex);
        flushers.held = held;
    }
    flushers.work.notify_all();
    flushers.idle.notify_all();
}

void SetFault(std::function<bool(const QString& path)> fault)
{
    Flushers& flushers = TheFlushers();
    const std::lock_guard lock(flushers.mutex);
    flushers.fault = std::move(fault);
}

void Gather()
{
    TheFlushers().Gather();
    WorkbookFile::gatherSaves();
}

void HandOver()
{
    TheFlushers().HandOver();
    WorkbookFile::handOverSaves();
}

bool Gathering()
{
    Flushers& flushers = TheFlushers();
    const std::lock_guard lock(flushers.mutex);
    return flushers.gathering;
}

int Wakes()
{
    return TheFlushers().wakes;
}

} // namespace LogFlushes

void StartLogFlushThreads()
{
    TheFlushers().StartAll();
}
