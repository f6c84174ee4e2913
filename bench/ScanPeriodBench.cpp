// How well QueryInterval holds as the scan period: N network connections, each with M classic
// meters ("Dornix+" windows of the main window), poll at QueryInterval 200 against one libmodbus
// slave per connection on 127.0.0.1, which time-stamps every request as it arrives.
//
// Printed per case (all in ms, deviations absolute):
//   line_*    the spacing of consecutive requests on one connection against QueryInterval (the
//             engine's scan period), pooled over the connections;
//   line_reached_*, device_reached_p99, sockets_reached_*  the same, each request taken when it
//             reached the slave's socket (the system's receive time stamp) rather than when the
//             slave's thread read it: the spacing as the wire carried it, without the slave's own
//             wake-up (on a virtual machine an idle core can take milliseconds to wake, which
//             the program's requests meet as much as the bare socket chains');
//   device_*  the spacing of one meter's consecutive requests against the queries the connection
//             made in between times QueryInterval (M of them as the meters take turns), pooled
//             over the meters;
//   gaps_over_1_5x, max_gap_ms  the spacings of consecutive requests on one connection longer
//             than 1.5 x QueryInterval, and the longest (each net of the pauses of null queries
//             between): while every meter has work, a connection that loses a whole cycle (a
//             hold putting it back into its old place) shows here;
//   queries   requests received in the measured window; null_queries the queries that sent
//             nothing (their pause counts as one QueryInterval); frames the device windows
//             that had their page (and so something to poll between samples) at the end;
//   sent_p99_dev_ms  the same p99 of the spacing of the connection's writes as the program made
//             them (without the slave's wake-up);
//   timers_*  the same deviation of bare timer chains (one per connection, each paced to
//             QueryInterval from its deadlines as the engine is) run on a thread of their own
//             in the same window: what the machine itself gives a 200 ms timer meanwhile;
//   sockets_*  the same deviation of bare socket chains (one per connection, each with a slave
//             of its own placed as the connections' are) run on a thread of their own in the same
//             window: a timer of the polling clock writes one request every QueryInterval
//             straight to a TCP socket, the reply is read and dropped, no program code between;
//             the requests' spacing is measured at the slave. What a loopback request gets from
//             the machine (a write waking a slave on another core) without the program. They
//             run in a process of their own on the program's cores, forked at the start.
//             sockets_queries the spacings counted, sockets_slow_writes the writes whose system
//             call took longer than 1 ms, sockets_holds_over_1ms and sockets_cpu_holds_over_1ms
//             the events of that thread counted as the main thread's holds (--holds lists them
//             as "socket chains: hold ...");
//   setup_s, log_start_ms  building the window with its connections and device windows,
//             starting data logging; setup_cpu_s the main thread's CPU time of the building
//             (less moved by other load on the machine than setup_s);
//   pages_s, pages_cpu_s  every device window showing its page once identified (each builds its
//             frame and, shortly after, its first pages), until every page is built: the time
//             and the main thread's CPU time (the polling's handlers meanwhile included);
//   rss_mb, peak_rss_mb  the memory of the program's process in use at the end of the window and
//             at its peak (VmRSS, VmHWM): the program with its connections and device windows,
//             the connections' slaves and the bare timer chains. The bare socket chains and their
//             slaves run in a process of their own (see SocketChainsHost) and are not in it, so
//             the figures compare with those taken before the socket chains came;
//   records   log records in the files once logging stopped (the lines of every log);
//             record_writes_over_1ms, record_write_max_ms: the records' writes (a call queued
//             to the application once a meter's sample is in) that took longer than 1 ms;
//   writes_in_ms_before_*  for every write of a request, the other connections' writes in
//             the millisecond before it: how many connections start their queries at the same
//             point of their cycles (and so wait for each other's handlers);
//   holds_over_1ms  events of the main thread's event loop whose handling took longer than 1 ms
//             in the measured window, cpu_holds_over_1ms those of them that ran on the CPU for
//             longer than 1 ms (--holds lists them by receiver and event type, then each of
//             those on the CPU as "span <from> <to> <cpu ms> <label>", from and to in
//             CLOCK_MONOTONIC seconds, the clock of perf record -k CLOCK_MONOTONIC; a
//             repaint's span names the widgets it painted).
// Arguments: N, M, L: with L > 0 every meter logs Real-Time and Energy every L seconds into
// text logs from the start of the measured window. The polling runs --poll_s seconds (default
// 20) after --warmup_s (default 3, for identification), once per case. Measure pinned to two
// cores, as the user's machine of the case: taskset -c 0,1.
//
// The slaves run on the machine's cores outside the program's where there are any (peers_apart
// 1; see StartPeers), --peers_with_program keeps them on the program's cores.
//
// Every meter shows its page (the Real-Time page) and so is polled between its samples, as on
// a screen large enough for all its windows: the main window keeps only MaxMDIChildCount
// windows (12 by default) open and frees the page of every minimized one, and a meter without
// a page has nothing to poll, so that most queries of a 32 x 4 case would be null queries
// (logging reads only) and the spacing would measure little real polling.
//
// Build and run (from the source folder; the 32 x 4 logging case, then all):
//   cmake -S . -B build/bench -G Ninja -DNORVEXA_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
//   cmake --build build/bench --target bench_ScanPeriodBench
//   QT_QPA_PLATFORM=offscreen taskset -c 0,1 build/bench/bench/bench_ScanPeriodBench \
//       --benchmark_filter='ScanPeriod/N:32/M:4/L:10' --poll_s=60
//   QT_QPA_PLATFORM=offscreen taskset -c 0,1 build/bench/bench/bench_ScanPeriodBench
#include "foundation/DeviceTypes.h"
#include "foundation/glbMain.h"
#include "app/frmMain.h"
#include "comm/PollClock.h"
#include "comm/ZyModbusTcp.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "logging/LoggingControl.h"
#include "series/dornix/frmDornixForm.h"
#include "series/dornix/tests/DornixTestSupport.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQueryInterval = 200;
double pollSeconds = 20;
double warmupSeconds = 3;

std::vector<uint16_t> Words(const QList<uint16_t>& list) { return {list.begin(), list.end()}; }

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// An event loop of its own: QTest::qWait handles events only every 10 ms, which would delay
// every timer and every reply.
void RunEventLoop(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The application, timing what holds the main thread: every event handed out from the event loop
// itself (not one sent from within a handler) that took longer than 1 ms while holds are
// counted, by the receiver's class (and its parent's, which names a timer's or a queued call's
// owner) and the event type. --holds prints them after the case.
class HoldTimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        // Other threads' events (the timer chains', the log flushes') hold no main thread; those
        // of the bare socket chains' thread are counted apart.
        if (QThread::currentThread() != thread()) {
            if (!counting || QThread::currentThread() != apartThread)
                return QApplication::notify(receiver, event);
            return Timed(receiver, event, true);
        }
        if (!counting || depth > 0) {
            // The widgets a repaint paints, by class and name: what was marked for painting.
            if (counting && depth > 0 && event->type() == QEvent::Paint && receiver)
                painted.emplace_back(receiver->metaObject()->className(), receiver->objectName());
            ++depth;
            const bool done = QApplication::notify(receiver, event);
            --depth;
            return done;
        }
        painted.clear();
        ++depth;
        const bool done = Timed(receiver, event, false);
        --depth;
        return done;
    }
    // A hold is counted by the time it took; cpuCount: those of them that ran on the CPU for
    // more than 1 ms themselves (the others waited for it: other load, or a system call).
    struct Hold {
        int count = 0;
        double totalMs = 0;
        double maxMs = 0;
        int cpuCount = 0;
        double maxCpuMs = 0;
    };
    std::atomic<bool> counting = false;
    std::map<std::string, Hold> holds;
    // The thread whose holds are counted apart, and its holds (read once counting stopped).
    QThread* apartThread = nullptr;
    std::mutex apartMutex;
    std::map<std::string, Hold> apartHolds;
    // Each hold that ran on the CPU for more than 1 ms, in steady-clock (CLOCK_MONOTONIC)
    // seconds, to be laid over a profile of the main thread (perf record -k CLOCK_MONOTONIC):
    // what a hold spent its time on, and whether the thread's CPU time was its own code or a
    // stretch in which no sample could land (the virtual CPU held in a system call).
    struct Span {
        Clock::time_point from, to;
        double cpuMs;
        std::string label;
    };
    std::vector<Span> spans;

private:
    bool Timed(QObject* receiver, QEvent* event, bool apart)
    {
        std::string label = Label(receiver, event);
        const auto* notifier = qobject_cast<const QSocketNotifier*>(receiver);
        const qintptr watched = notifier ? notifier->socket() : -1;
        const auto begins = Clock::now();
        const double cpuBegins = ThreadCpuMs();
        const bool done = QApplication::notify(receiver, event);
        const auto ends = Clock::now();
        const double ms = Ms(ends - begins);
        const double cpuMs = ThreadCpuMs() - cpuBegins;
        if (ms > 1.0) {
            if (watched >= 0)
                label += WatchedKind(watched);
            std::unique_lock lock(apartMutex, std::defer_lock);
            if (apart)
                lock.lock();
            Hold& hold = (apart ? apartHolds : holds)[label];
            ++hold.count;
            hold.totalMs += ms;
            hold.maxMs = std::max(hold.maxMs, ms);
            hold.cpuCount += cpuMs > 1.0;
            hold.maxCpuMs = std::max(hold.maxCpuMs, cpuMs);
            if (cpuMs > 1.0 && !apart) {
                // A repaint's span names the widgets it painted.
                std::map<std::string, int> widgets;
                for (const auto& [className, name] : painted)
                    ++widgets[std::string(className) + (name.isEmpty() ? std::string() : "(" + name.toStdString() + ")")];
                if (!widgets.empty())
                    label += ", painting";
                for (const auto& [widget, times] : widgets)
                    label += " " + widget + (times > 1 ? " x" + std::to_string(times) : std::string());
                spans.push_back({begins, ends, cpuMs, label});
            }
        }
        return done;
    }
    static double ThreadCpuMs()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    // What a socket notifier watches: " (timerfd)" (the polling clock's timers), " (socket)",
    // " (pipe)".
    static std::string WatchedKind(qintptr fd)
    {
        char target[128] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (::readlink(link.c_str(), target, sizeof target - 1) <= 0)
            return {};
        const std::string kind = target;  // "anon_inode:[timerfd]", "socket:[123]", "pipe:[45]"
        if (kind.rfind("anon_inode:[", 0) == 0)
            return " (" + kind.substr(12, kind.find(']') - 12) + ")";
        return " (" + kind.substr(0, kind.find(':')) + ")";
    }
    static std::string Label(QObject* receiver, QEvent* event)
    {
        std::string label = receiver ? receiver->metaObject()->className() : "-";
        if (receiver && receiver->parent())
            label += std::string(" in ") + receiver->parent()->metaObject()->className();
        return label + " event " + std::to_string(int(event->type()));
    }
    int depth = 0;
    // The widgets painted within the hold being timed (class, object name).
    std::vector<std::pair<const char*, QString>> painted;
};

HoldTimingApplication* App() { return static_cast<HoldTimingApplication*>(QCoreApplication::instance()); }
bool printHolds = false;

// Nearest rank of a sorted copy.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// The CPU time of the calling thread, in seconds.
double ThreadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The memory the process uses now and at its peak, in MB.
double StatusMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return NAN;
}

// Bare timer chains on a thread of their own: each chain fires every QueryInterval, paced from
// its deadlines as the polling engine is (the lateness of one firing is not carried into the
// next), started at a phase of its own as the connections are. Deviation of the spacing of
// consecutive firings from QueryInterval, for the firings inside [from, to).
//
// Given slaves' ports, the chains are bare socket chains: each a plain TCP connection to its
// slave (TCP_NODELAY, as a connection sets it) that writes one Modbus request of 12 bytes in one
// system call at each firing, and reads and drops the reply from a socket notifier on the same
// thread. Nothing of the program lies between the timer (the polling clock's, as the engine's)
// and the socket: what the machine gives a loopback request every QueryInterval, the spacing
// measured at the slave as the connections' is.
class TimerChains {
public:
    explicit TimerChains(int chains, std::vector<uint16_t> ports = {})
    {
        // Named for strace -p and perf: "timer chains", "socket chains".
        m_thread.setObjectName(ports.empty() ? QStringLiteral("timer chains") : QStringLiteral("socket chains"));
        m_thread.start();
        QMetaObject::invokeMethod(m_context, [this, chains, &ports] { Start(chains, ports); }, Qt::BlockingQueuedConnection);
    }
    ~TimerChains()
    {
        QMetaObject::invokeMethod(m_context, [this] { m_chains.clear(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_context;
    }
    QThread* thread() { return &m_thread; }
    // False when a socket chain could not connect.
    bool connected() const { return m_connected; }
    std::vector<double> Deviations(Clock::time_point from, Clock::time_point to)
    {
        const std::lock_guard lock(m_mutex);
        std::vector<double> deviation;
        for (const auto& fired : m_fired)
            for (size_t k = 1; k < fired.size(); ++k)
                if (fired[k - 1] >= from && fired[k] < to)
                    deviation.push_back(std::abs(Ms(fired[k] - fired[k - 1]) - kQueryInterval));
        return deviation;
    }
    // Socket chains: the writes inside [from, to) whose system call took longer than 1 ms.
    int SlowWrites(Clock::time_point from, Clock::time_point to)
    {
        const std::lock_guard lock(m_mutex);
        return int(std::count_if(m_slowWrites.begin(), m_slowWrites.end(),
                                 [&](Clock::time_point t) { return t >= from && t < to; }));
    }

private:
    struct Chain {
        std::unique_ptr<PollTimer> timer;
        qint64 due = 0;
        int fd = -1;
        std::unique_ptr<QSocketNotifier> reader;
        uint16_t transaction = 0;
        ~Chain()
        {
            reader.reset();
            if (fd >= 0)
                ::close(fd);
        }
    };
    static int Connect(uint16_t port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0
            || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        return fd;
    }
    // Reads holding registers 0x0130..0x0153 of unit 1, as the classic meters' pages do.
    static void Send(Chain& c, std::vector<Clock::time_point>& slowWrites, std::mutex& mutex)
    {
        ++c.transaction;
        const uint8_t request[12] = {uint8_t(c.transaction >> 8), uint8_t(c.transaction), 0, 0, 0, 6, 1, 3, 0x01, 0x30, 0, 0x24};
        const auto begins = Clock::now();
        (void)!::send(c.fd, request, sizeof request, MSG_NOSIGNAL);
        if (Ms(Clock::now() - begins) > 1.0) {
            const std::lock_guard lock(mutex);
            slowWrites.push_back(begins);
        }
    }
    void Start(int chains, const std::vector<uint16_t>& ports)
    {
        PollClock& clock = PollClock::system();
        m_fired.resize(chains);
        for (int i = 0; i < chains; ++i) {
            auto chain = std::make_unique<Chain>();
            Chain* c = chain.get();
            if (!ports.empty()) {
                c->fd = Connect(ports[i]);
                if (c->fd < 0) {
                    m_connected = false;
                    return;
                }
                c->reader = std::make_unique<QSocketNotifier>(c->fd, QSocketNotifier::Read);
                QObject::connect(c->reader.get(), &QSocketNotifier::activated, [c] {
                    char reply[512];
                    (void)!::recv(c->fd, reply, sizeof reply, 0);
                });
            }
            chain->timer = clock.createTimer(
                [this, c, i, &clock] {
                    {
                        const std::lock_guard lock(m_mutex);
                        m_fired[i].push_back(Clock::now());
                    }
                    if (c->fd >= 0)
                        Send(*c, m_slowWrites, m_mutex);
                    c->due += kQueryInterval;
                    c->timer->startUntil(c->due, clock.elapsedMs());
                },
                true);
            chain->due = clock.elapsedMs() + kQueryInterval * i / chains;
            chain->timer->startUntil(chain->due, clock.elapsedMs());
            m_chains.push_back(std::move(chain));
        }
    }

    QThread m_thread;
    QObject* m_context = [this] {
        auto* context = new QObject;
        context->moveToThread(&m_thread);
        return context;
    }();
    std::vector<std::unique_ptr<Chain>> m_chains; // lives on m_thread
    bool m_connected = true;
    std::mutex m_mutex;
    std::vector<std::vector<Clock::time_point>> m_fired;
    std::vector<Clock::time_point> m_slowWrites;
};

// Deviation of the spacing of consecutive requests a slave received inside [from, to) from
// QueryInterval, appended to deviation (and the spacing to spacing, when given).
void SpacingDeviations(const ModbusSlave& slave, Clock::time_point from, Clock::time_point to,
                       std::vector<double>& deviation, std::vector<double>* spacing = nullptr, bool reached = false)
{
    const auto times = reached ? slave.requestReachedTimes() : slave.requestTimes();
    for (size_t k = 1; k < times.size(); ++k) {
        if (times[k - 1] < from || times[k] >= to)
            continue;
        if (spacing)
            spacing->push_back(Ms(times[k] - times[k - 1]));
        deviation.push_back(std::abs(Ms(times[k] - times[k - 1]) - kQueryInterval));
    }
}

// The log templates beside the program, as the build ships them.
bool CopyTemplates(const QString& programFolder)
{
    const QDir shipped(QStringLiteral(NORVEXA_TEMPLATE_DIR));
    QDir().mkpath(programFolder + QStringLiteral("TMPL"));
    for (const QString& name : shipped.entryList(QDir::Files))
        if (!QFile::copy(shipped.filePath(name), programFolder + QStringLiteral("TMPL/") + name))
            return false;
    return !shipped.entryList(QDir::Files).isEmpty();
}

// Records in the logs of folder: every line but a log's header line and "EOF".
long RecordsIn(const QString& folder)
{
    long records = 0;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].trimmed().isEmpty() && lines[i].trimmed() != "EOF")
                ++records;
    }
    return records;
}

// Whether the slaves run on cores of their own (see StartPeers).
bool peersWithProgram = false;
bool peersApart = false;

// Slaves for n connections (none when one cannot start), on the machine's cores outside the
// program's where it has any (a meter answers from a machine of its own; --peers_with_program
// keeps them on the program's cores). On the program's cores the loopback write of a request
// wakes the slave's thread on the writing core at once, taking the core from the main thread in
// the middle of the query's handler (at about every query), which then waits for whatever else
// runs there: the benchmark would measure its own peers. A thread takes the cores of the thread
// that starts it.
std::vector<std::unique_ptr<ModbusSlave>> StartPeers(int n)
{
    cpu_set_t program;
    CPU_ZERO(&program);
    cpu_set_t others;
    CPU_ZERO(&others);
    if (!peersWithProgram && pthread_getaffinity_np(pthread_self(), sizeof program, &program) == 0) {
        const long cpus = std::min<long>(sysconf(_SC_NPROCESSORS_ONLN), CPU_SETSIZE);
        for (int cpu = 0; cpu < cpus; ++cpu)
            if (!CPU_ISSET(cpu, &program))
                CPU_SET(cpu, &others);
    }
    peersApart = CPU_COUNT(&others) > 0 && pthread_setaffinity_np(pthread_self(), sizeof others, &others) == 0;
    std::vector<std::unique_ptr<ModbusSlave>> peers;
    for (int i = 0; i < n; ++i) {
        peers.push_back(ModbusSlave::startTcp());
        if (!peers.back()) {
            peers.clear();
            break;
        }
    }
    if (peersApart)
        pthread_setaffinity_np(pthread_self(), sizeof program, &program);
    return peers;
}

// The holds of a thread's event loop, in all and those on the CPU; with --holds each kind is
// appended to text as a line, prefixed with the thread's name.
std::pair<int, int> CountHolds(const std::map<std::string, HoldTimingApplication::Hold>& list, const char* thread,
                               std::string& text)
{
    std::pair<int, int> total;
    for (const auto& [label, hold] : list) {
        total.first += hold.count;
        total.second += hold.cpuCount;
        if (printHolds) {
            char line[160];
            std::snprintf(line, sizeof line, "%shold %6d x (%d on the CPU), %8.1f ms, max %6.2f ms (on the CPU %6.2f ms): ",
                          thread, hold.count, hold.cpuCount, hold.totalMs, hold.maxMs, hold.maxCpuMs);
            text += line + label + "\n";
        }
    }
    return total;
}

// Whole reads and writes of the socket to the socket chains' process: call (::read or ::write)
// until all size bytes went; false at the end of the stream or an error.
template <class Byte, class Call>
bool Whole(Call call, int fd, Byte* at, size_t size)
{
    while (size > 0) {
        const ssize_t done = call(fd, at, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        at += done;
        size -= size_t(done);
    }
    return true;
}
bool WriteAll(int fd, const void* data, size_t size) { return Whole(::write, fd, static_cast<const char*>(data), size); }
bool ReadAll(int fd, void* data, size_t size) { return Whole(::read, fd, static_cast<char*>(data), size); }
template <class T>
void Put(int fd, const T& value)
{
    (void)WriteAll(fd, &value, sizeof value);
}
template <class T>
T Take(int fd)
{
    T value {};
    (void)ReadAll(fd, &value, sizeof value);
    return value;
}
template <class T>
void PutVector(int fd, const std::vector<T>& values)
{
    Put<uint64_t>(fd, values.size());
    (void)WriteAll(fd, values.data(), values.size() * sizeof(T));
}
template <class T>
std::vector<T> TakeVector(int fd)
{
    std::vector<T> values(Take<uint64_t>(fd));
    if (!ReadAll(fd, values.data(), values.size() * sizeof(T)))
        values.clear();
    return values;
}
int64_t Ticks(Clock::time_point t) { return int64_t(t.time_since_epoch().count()); }
Clock::time_point FromTicks(int64_t ticks) { return Clock::time_point(Clock::duration(ticks)); }

// What the bare socket chains measured in [from, to): the deviations of their requests' spacing
// at their slaves, the slow writes, the chains' thread's holds (and their lines for --holds).
struct SocketChainsReport {
    std::vector<double> deviations;
    std::vector<double> reachedDeviations;
    int slowWrites = 0;
    int holds = 0;
    int cpuHolds = 0;
    std::string holdLines;
};

// The bare socket chains and their slaves run in a process of their own, forked at the start
// before any thread: the program's process holds what it held before they came (the window, the
// connections' slaves and the bare timer chains), so that its memory counters measure the program
// as they did. The chains' thread keeps the program's cores (the process inherits them) and the
// slaves go to the other cores as the connections' do; steady_clock is the machine's
// CLOCK_MONOTONIC in both processes, so the chains' spacing is taken in the same window.
// Commands over a socket pair, one letter each: 'S' n starts n slaves, 'C' starts one chain
// per slave, 'B' begins counting holds, 'E' from to ends counting, reports and stops chains and
// slaves. The process ends when the program closes its end.
class SocketChainsHost {
public:
    static SocketChainsHost& Get() { return *host; }
    // In main before the application: forks the chains' process. Returns in the program;
    // in the chains' process it serves the program and exits.
    static void Fork(int argc, char** argv)
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            std::perror("socketpair");
            std::exit(1);
        }
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            std::exit(1);
        }
        if (child == 0) {
            ::close(pair[0]);
            Serve(pair[1], argc, argv);
            std::fflush(nullptr);
            std::_Exit(0);
        }
        ::close(pair[1]);
        host = new SocketChainsHost(pair[0], child);
    }
    // At the end of main: the chains' process ends with the socket.
    static void Join()
    {
        ::close(host->m_fd);
        ::waitpid(host->m_child, nullptr, 0);
        delete host;
        host = nullptr;
    }
    bool StartSlaves(int n)
    {
        Put(m_fd, 'S');
        Put<int32_t>(m_fd, n);
        return Take<uint8_t>(m_fd) != 0;
    }
    bool StartChains()
    {
        Put(m_fd, 'C');
        return Take<uint8_t>(m_fd) != 0;
    }
    void BeginCounting() { Put(m_fd, 'B'); }
    SocketChainsReport Finish(Clock::time_point from, Clock::time_point to)
    {
        Put(m_fd, 'E');
        Put<int64_t>(m_fd, Ticks(from));
        Put<int64_t>(m_fd, Ticks(to));
        SocketChainsReport report;
        report.deviations = TakeVector<double>(m_fd);
        report.reachedDeviations = TakeVector<double>(m_fd);
        report.slowWrites = Take<int32_t>(m_fd);
        report.holds = Take<int32_t>(m_fd);
        report.cpuHolds = Take<int32_t>(m_fd);
        const std::vector<char> lines = TakeVector<char>(m_fd);
        report.holdLines.assign(lines.begin(), lines.end());
        return report;
    }

private:
    SocketChainsHost(int fd, pid_t child) : m_fd(fd), m_child(child) {}
    static void Serve(int fd, int argc, char** argv)
    {
        // Its events on the chains' thread are timed as the program's main thread's are.
        HoldTimingApplication app(argc, argv);
        std::vector<std::unique_ptr<ModbusSlave>> slaves;
        std::unique_ptr<TimerChains> chains;
        for (char command = 0; ReadAll(fd, &command, 1);) {
            if (command == 'S') {
                app.counting = false;
                app.apartThread = nullptr;
                chains.reset();
                slaves = StartPeers(Take<int32_t>(fd));
                for (const auto& slave : slaves)
                    slave->setHoldingRegisters(0x0130, std::vector<uint16_t>(36, 100));
                Put<uint8_t>(fd, !slaves.empty());
            } else if (command == 'C') {
                std::vector<uint16_t> ports;
                for (const auto& slave : slaves)
                    ports.push_back(slave->port());
                chains = std::make_unique<TimerChains>(int(ports.size()), ports);
                app.apartThread = chains->thread();
                Put<uint8_t>(fd, chains->connected());
            } else if (command == 'B') {
                const std::lock_guard lock(app.apartMutex);
                app.apartHolds.clear();
                app.counting = true;
            } else if (command == 'E') {
                const auto from = FromTicks(Take<int64_t>(fd));
                const auto to = FromTicks(Take<int64_t>(fd));
                app.counting = false;
                std::vector<double> deviations, reachedDeviations;
                for (const auto& slave : slaves) {
                    SpacingDeviations(*slave, from, to, deviations);
                    SpacingDeviations(*slave, from, to, reachedDeviations, nullptr, true);
                }
                std::string lines;
                std::pair<int, int> holds;
                {
                    const std::lock_guard lock(app.apartMutex);
                    holds = CountHolds(app.apartHolds, "socket chains: ", lines);
                }
                PutVector(fd, deviations);
                PutVector(fd, reachedDeviations);
                Put<int32_t>(fd, chains ? chains->SlowWrites(from, to) : 0);
                Put<int32_t>(fd, holds.first);
                Put<int32_t>(fd, holds.second);
                PutVector(fd, std::vector<char>(lines.begin(), lines.end()));
                app.apartThread = nullptr;
                chains.reset();
                slaves.clear();
            }
        }
        chains.reset();
        slaves.clear();
    }
    static inline SocketChainsHost* host = nullptr;
    int m_fd;
    pid_t m_child;
};

// One connection with its slave, the start time of every query its master built that sent
// nothing (the null query) and the time every query was written.
struct Line {
    std::unique_ptr<ModbusSlave> slave;
    TFormPModbus* connection = nullptr;
    std::vector<Clock::time_point> nullQueries;
    std::vector<Clock::time_point> sent;
};

int NullQueriesBetween(const Line& line, Clock::time_point from, Clock::time_point to)
{
    return int(std::count_if(line.nullQueries.begin(), line.nullQueries.end(),
                             [&](Clock::time_point t) { return t > from && t < to; }));
}

void ScanPeriod(benchmark::State& state)
{
    const int connections = int(state.range(0));
    const int devices = int(state.range(1));
    const int logSeconds = int(state.range(2));

    PinnedLocale locale;
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    ProgramFolder = dir.path() + QStringLiteral("/");
    const QString logFolder = dir.path() + QStringLiteral("/logs");
    if (logSeconds > 0 && !CopyTemplates(ProgramFolder)) {
        state.SkipWithError("cannot copy the log templates");
        return;
    }
    // The slaves come first: set-up is the program's.
    std::vector<std::unique_ptr<ModbusSlave>> peers = StartPeers(connections);
    // The bare socket chains' own slaves, placed as the connections' are, in the process of the
    // chains (see SocketChainsHost).
    SocketChainsHost& socketChains = SocketChainsHost::Get();
    if (peers.empty() || !socketChains.StartSlaves(connections)) {
        state.SkipWithError("cannot start a slave");
        return;
    }
    const auto setupBegins = Clock::now();
    const double setupCpuBegins = ThreadCpuSeconds();
    // Started as "/L" starts it: data logging asks nothing.
    auto window = std::make_unique<TFormTivora>(logSeconds > 0 ? QStringList{QStringLiteral("/L")} : QStringList{});
    std::unique_ptr<LoggingControl> logging;
    // The records: each meter's sample, once its reads are in, is written by a call queued to the
    // application (a queued call there, event 43, is one of these).
    int slowRecordWrites = 0;
    double slowestRecordWriteMs = 0;
    if (logSeconds > 0) {
        logging = std::make_unique<LoggingControl>(*window);
        window->Hooks.LogSampleDone = [&, write = window->Hooks.LogSampleDone](int deviceId, qint32 rows) {
            const auto begins = Clock::now();
            write(deviceId, rows);
            const double ms = Ms(Clock::now() - begins);
            if (App()->counting && ms > 1.0) {
                ++slowRecordWrites;
                slowestRecordWriteMs = std::max(slowestRecordWriteMs, ms);
            }
        };
    }
    window->show();

    std::vector<Line> lines(connections);
    for (int c = 0; c < connections; ++c) {
        Line& line = lines[c];
        line.slave = std::move(peers[c]);
        line.slave->setHoldingRegisters(0x0510, Words(IdentityBlock("1.05", "AC", '2')));
        line.slave->setHoldingRegisters(0x0100, Words(GeneralSettingsBlock(120000, 120, 100, 42, 1)));
        line.slave->setHoldingRegisters(0x0130, std::vector<uint16_t>(36, 100));
        line.slave->setHoldingRegisters(0x0156, std::vector<uint16_t>(16, 1));
        line.connection = new TFormPModbus;
        line.connection->ConnectionName = QStringLiteral("Plant %1").arg(c + 1);
        line.connection->IsNetwork = true;
        ConnectionList.append(line.connection);
        auto& master = *line.connection->ModbusTcp;
        master.setPort(line.slave->port());
        master.setQueryInterval(kQueryInterval);
        master.setQueryTimeout(1000);
        if (!master.Open()) {
            state.SkipWithError("cannot connect");
            return;
        }
        // The connection's own request handler, plus the time of every query that sends nothing.
        master.OnQueryData = [&line, build = master.OnQueryData](QString& text) {
            build(text);
            if (text.size() == 1 && text[0] == QChar(0))
                line.nullQueries.push_back(Clock::now());
        };
        master.OnSendData = [&line, send = master.OnSendData](const QByteArray& data) {
            line.sent.push_back(Clock::now());
            send(data);
        };
        for (int d = 0; d < devices; ++d) {
            // As the device factory builds the window, with the classic page frame.
            TFormDeviceLogic* form = DeviceSeriesOf(TFormDornixForm::SeriesBase + 1)->CreateDevice(1);
            form->DeviceTypeIndex = TFormDornixForm::SeriesBase + 1;
            form->DeviceTypeName = QStringLiteral("Dornix+");
            form->DeviceAddress = d + 1;
            form->Description = QStringLiteral("Feeder %1.%2").arg(c + 1).arg(d + 1);
            if (logSeconds > 0) {
                form->MonEnabled = true;
                form->MonUnitIsSec = true;
                form->MonIntervalMin = logSeconds;
                form->LogFileFormat = lffText;
                form->LogFileName = QStringLiteral("Feeder%1_%2").arg(c + 1).arg(d + 1);
                form->LogFilePath = logFolder;
                form->DeviceLogItems = TLogItems{};
                form->DeviceLogItems.RealTime = true;
                form->DeviceLogItems.Energy = true;
            }
            line.connection->AddDevice(form);
            window->AddDeviceWindow(form);
        }
    }
    const double setupSeconds = std::chrono::duration<double>(Clock::now() - setupBegins).count();
    const double setupCpuSeconds = ThreadCpuSeconds() - setupCpuBegins;

    TimerChains chains(connections);
    if (!socketChains.StartChains()) {
        state.SkipWithError("a bare socket chain cannot connect");
        return;
    }
    Clock::time_point from, to;
    double logStartMs = 0;
    double pagesSeconds = NAN;
    double pagesCpuSeconds = NAN;
    double rssMb = NAN;
    for (auto _ : state) {
        for (Line& line : lines)
            line.connection->StartPolling();
        RunEventLoop(warmupSeconds);
        // Every meter shows its page, also those the window limit minimized (see above); a
        // meter's identification builds its page anew, so this follows it.
        const auto pagesBegin = Clock::now();
        const double pagesCpuBegins = ThreadCpuSeconds();
        for (TFormDeviceLogic* device : window->DeviceWindowList())
            device->ShowDeviceUI();
        // A window builds its first page shortly after its frame (128 of them take most of a
        // second, several under load), and a page's first values lay out its labels: both are
        // done before the measured window.
        const auto pagesDue = Clock::now() + std::chrono::seconds(30);
        const auto pagesPending = [&window] {
            const QList<TFormDeviceLogic*> devices = window->DeviceWindowList();
            return std::any_of(devices.cbegin(), devices.cend(), [](const TFormDeviceLogic* device) {
                const auto* built = device->findChild<QTimer*>(QStringLiteral("TimerOnShow"));
                return built && built->isActive();
            });
        };
        while (pagesPending() && Clock::now() < pagesDue)
            RunEventLoop(0.01);
        pagesSeconds = std::chrono::duration<double>(Clock::now() - pagesBegin).count();
        pagesCpuSeconds = ThreadCpuSeconds() - pagesCpuBegins;
        RunEventLoop(1);
        from = Clock::now();
        App()->holds.clear();
        App()->apartHolds.clear();
        App()->spans.clear();
        App()->counting = true;
        socketChains.BeginCounting();
        if (logging) {
            logging->OperateStartMonitorExecute();
            logStartMs = Ms(Clock::now() - from);
            if (!window->LoggingActive()) {
                state.SkipWithError("data logging did not start");
                return;
            }
        }
        RunEventLoop(pollSeconds);
        to = Clock::now();
        App()->counting = false;
        rssMb = StatusMb("VmRSS:");
    }
    if (logging)
        logging->StopDataLogging();
    for (Line& line : lines)
        line.connection->StopPolling();
    RunEventLoop(2 * kQueryInterval / 1000.0);

    std::vector<double> lineDeviation, deviceDeviation, spacing, sentDeviation;
    std::vector<double> lineReachedDeviation, deviceReachedDeviation;
    long queries = 0;
    long nullQueries = 0;
    long longGaps = 0;
    double maxGapMs = 0;
    for (const Line& line : lines) {
        const auto requests = line.slave->requests();
        const auto times = line.slave->requestTimes();
        const auto reached = line.slave->requestReachedTimes();
        nullQueries += std::count_if(line.nullQueries.begin(), line.nullQueries.end(),
                                     [&](Clock::time_point t) { return t >= from && t < to; });
        std::vector<size_t> window;  // indexes of the requests that arrived in the measured window
        for (size_t i = 0; i < times.size(); ++i)
            if (times[i] >= from && times[i] < to)
                window.push_back(i);
        queries += long(window.size());
        for (size_t k = 1; k < window.size(); ++k) {
            const auto a = times[window[k - 1]], b = times[window[k]];
            const int turns = 1 + NullQueriesBetween(line, a, b);
            spacing.push_back(Ms(b - a) / turns);
            const double gap = Ms(b - a) - (turns - 1) * kQueryInterval;
            longGaps += gap > 1.5 * kQueryInterval ? 1 : 0;
            maxGapMs = std::max(maxGapMs, gap);
            lineDeviation.push_back(std::abs(Ms(b - a) - turns * kQueryInterval));
            lineReachedDeviation.push_back(
                std::abs(Ms(reached[window[k]] - reached[window[k - 1]]) - turns * kQueryInterval));
        }
        for (size_t k = 1; k < line.sent.size(); ++k) {
            const auto a = line.sent[k - 1], b = line.sent[k];
            if (a >= from && b < to)
                sentDeviation.push_back(std::abs(Ms(b - a) - (1 + NullQueriesBetween(line, a, b)) * kQueryInterval));
        }
        // The same meter's previous request, by unit address (after the MBAP header).
        std::vector<long> last(256, -1);
        for (size_t k = 0; k < window.size(); ++k) {
            const int address = uint8_t(requests[int(window[k])][6]);
            if (last[address] >= 0) {
                const auto a = times[window[last[address]]], b = times[window[k]];
                const int turns = int(k - size_t(last[address])) + NullQueriesBetween(line, a, b);
                deviceDeviation.push_back(std::abs(Ms(b - a) - turns * kQueryInterval));
                deviceReachedDeviation.push_back(
                    std::abs(Ms(reached[window[k]] - reached[window[last[address]]]) - turns * kQueryInterval));
            }
            last[address] = long(k);
        }
    }

    // How the connections' cycles lie against each other: for every write in the window, the
    // writes of the other connections in the millisecond before it (handlers it may have waited
    // behind, as every connection's gap and step timers fire at its own phase of the cycle).
    std::vector<std::pair<Clock::time_point, size_t>> writes;
    for (size_t l = 0; l < lines.size(); ++l)
        for (const auto t : lines[l].sent)
            if (t >= from && t < to)
                writes.emplace_back(t, l);
    std::sort(writes.begin(), writes.end());
    std::vector<double> sameMs;
    for (size_t k = 0, first = 0; k < writes.size(); ++k) {
        while (writes[k].first - writes[first].first > std::chrono::milliseconds(1))
            ++first;
        sameMs.push_back(double(k - first));
    }
    state.counters["writes_in_ms_before_median"] = Percentile(sameMs, 50);
    state.counters["writes_in_ms_before_p99"] = Percentile(sameMs, 99);

    state.counters["line_median_dev_ms"] = Percentile(lineDeviation, 50);
    state.counters["line_p99_dev_ms"] = Percentile(lineDeviation, 99);
    state.counters["line_reached_median_dev_ms"] = Percentile(lineReachedDeviation, 50);
    state.counters["line_reached_p99_dev_ms"] = Percentile(lineReachedDeviation, 99);
    state.counters["median_spacing_ms"] = Percentile(spacing, 50);
    state.counters["sent_p99_dev_ms"] = Percentile(sentDeviation, 99);
    state.counters["peers_apart"] = peersApart;
    state.counters["device_median_dev_ms"] = Percentile(deviceDeviation, 50);
    state.counters["device_p99_dev_ms"] = Percentile(deviceDeviation, 99);
    state.counters["device_reached_p99_dev_ms"] = Percentile(deviceReachedDeviation, 99);
    state.counters["queries"] = double(queries);
    state.counters["gaps_over_1_5x"] = double(longGaps);
    state.counters["max_gap_ms"] = maxGapMs;
    const QList<TFormDeviceLogic*> meters = window->DeviceWindowList();
    state.counters["frames"] = double(std::count_if(meters.cbegin(), meters.cend(),
                                                    [](const TFormDeviceLogic* device) { return device->UIFrame; }));
    state.counters["null_queries"] = double(nullQueries);
    const auto timers = chains.Deviations(from, to);
    state.counters["timers_median_dev_ms"] = Percentile(timers, 50);
    state.counters["timers_p99_dev_ms"] = Percentile(timers, 99);
    std::string holdLines;
    const auto [holds, cpuHolds] = CountHolds(App()->holds, "", holdLines);
    const SocketChainsReport bare = socketChains.Finish(from, to);
    state.counters["sockets_median_dev_ms"] = Percentile(bare.deviations, 50);
    state.counters["sockets_p99_dev_ms"] = Percentile(bare.deviations, 99);
    state.counters["sockets_reached_median_dev_ms"] = Percentile(bare.reachedDeviations, 50);
    state.counters["sockets_reached_p99_dev_ms"] = Percentile(bare.reachedDeviations, 99);
    state.counters["sockets_queries"] = double(bare.deviations.size());
    state.counters["sockets_slow_writes"] = bare.slowWrites;
    state.counters["sockets_holds_over_1ms"] = bare.holds;
    state.counters["sockets_cpu_holds_over_1ms"] = bare.cpuHolds;
    if (printHolds)
        std::fprintf(stderr, "%s%s", holdLines.c_str(), bare.holdLines.c_str());
    if (printHolds)
        for (const auto& span : App()->spans)
            std::fprintf(stderr, "span %.6f %.6f %.2f %s\n",
                         std::chrono::duration<double>(span.from.time_since_epoch()).count(),
                         std::chrono::duration<double>(span.to.time_since_epoch()).count(), span.cpuMs,
                         span.label.c_str());
    state.counters["holds_over_1ms"] = holds;
    state.counters["cpu_holds_over_1ms"] = cpuHolds;
    state.counters["setup_s"] = setupSeconds;
    state.counters["setup_cpu_s"] = setupCpuSeconds;
    state.counters["pages_s"] = pagesSeconds;
    state.counters["pages_cpu_s"] = pagesCpuSeconds;
    state.counters["rss_mb"] = rssMb;
    state.counters["peak_rss_mb"] = StatusMb("VmHWM:");
    if (logging) {
        state.counters["log_start_ms"] = logStartMs;
        state.counters["records"] = double(RecordsIn(logFolder));
        state.counters["record_writes_over_1ms"] = slowRecordWrites;
        state.counters["record_write_max_ms"] = slowestRecordWriteMs;
    }

    logging.reset();
    window.reset();  // the device windows go with it
    for (Line& line : lines) {
        ConnectionList.removeOne(line.connection);
        delete line.connection;
    }
}

// The same spacing of the network master alone (no connection, no windows): QueryInterval 200,
// FrameInterval 5 as a connection sets it, one request repeated, N masters each on its own slave.
void ScanPeriodMasterOnly(benchmark::State& state)
{
    const int masters = int(state.range(0));
    std::vector<std::unique_ptr<ModbusSlave>> slaves = StartPeers(masters);
    if (slaves.empty()) {
        state.SkipWithError("cannot start a slave");
        return;
    }
    std::vector<std::unique_ptr<TZyModbusTcp>> polling;
    for (int i = 0; i < masters; ++i) {
        auto& slave = slaves[i];
        slave->setHoldingRegisters(0x0130, std::vector<uint16_t>(36, 100));
        auto& master = polling.emplace_back(std::make_unique<TZyModbusTcp>());
        master->setHost(QStringLiteral("127.0.0.1"));
        master->setPort(slave->port());
        master->setQueryInterval(kQueryInterval);
        master->setFrameInterval(5);
        master->setQueryTimeout(1000);
        master->OnQueryData = [](QString& text) { text = QStringLiteral("01,03,01,30,00,24"); };
        if (!master->Open()) {
            state.SkipWithError("cannot connect");
            return;
        }
    }
    Clock::time_point from, to;
    for (auto _ : state) {
        for (auto& master : polling)
            master->Start(true);
        RunEventLoop(warmupSeconds);
        from = Clock::now();
        RunEventLoop(pollSeconds);
        to = Clock::now();
    }
    for (auto& master : polling)
        master->Halt();
    std::vector<double> deviation, spacing;
    for (const auto& slave : slaves)
        SpacingDeviations(*slave, from, to, deviation, &spacing);
    state.counters["line_median_dev_ms"] = Percentile(deviation, 50);
    state.counters["line_p99_dev_ms"] = Percentile(deviation, 99);
    state.counters["median_spacing_ms"] = Percentile(spacing, 50);
    state.counters["queries"] = double(spacing.size());
}

} // namespace

BENCHMARK(ScanPeriodMasterOnly)->ArgNames({"N"})->Arg(1)->Arg(32)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(ScanPeriod)
    ->ArgNames({"N", "M", "L"})
    ->Args({1, 1, 0})
    ->Args({8, 4, 0})
    ->Args({32, 4, 0})
    ->Args({32, 4, 10})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// Takes --poll_s=S, --warmup_s=S, --holds and --peers_with_program off the command line before Google Benchmark reads it.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--poll_s=", 9) == 0)
            pollSeconds = std::atof(argv[i] + 9);
        else if (std::strncmp(argv[i], "--warmup_s=", 11) == 0)
            warmupSeconds = std::atof(argv[i] + 11);
        else if (std::strcmp(argv[i], "--holds") == 0)
            printHolds = true;
        else if (std::strcmp(argv[i], "--peers_with_program") == 0)
            peersWithProgram = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // Before the application and any thread.
    SocketChainsHost::Fork(argc, argv);
    HoldTimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SocketChainsHost::Join();
    return 0;
}
