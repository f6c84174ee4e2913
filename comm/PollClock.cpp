#include "comm/PollClock.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

namespace {

class QtPollTimer final : public PollTimer {
public:
    QtPollTimer(std::function<void()> onTimeout, bool singleShot, const QElapsedTimer* elapsed)
        : m_elapsed(elapsed), m_onTimeout(onTimeout)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(singleShot);
        QObject::connect(&m_timer, &QTimer::timeout, [f = onTimeout] { f(); });
    }
    ~QtPollTimer() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void start(int ms) override
    {
        disarm();
        m_timer.start(std::max(ms, 0));
    }
    // Qt timers count whole milliseconds from now; a deadline inside the next millisecond is met
    // by a timer file descriptor armed to the nanosecond.
    void startUntilNs(qint64 dueNs, qint64 nowNs) override
    {
        const qint64 remainingNs = dueNs - m_elapsed->nsecsElapsed();
        if (remainingNs <= 0 || !m_timer.isSingleShot() || !ensureFd()) {
            PollTimer::startUntilNs(dueNs, nowNs);
            return;
        }
        m_timer.stop();
        m_interval = static_cast<int>((dueNs - nowNs) / kNsPerMs);
        itimerspec spec{};
        spec.it_value.tv_sec = remainingNs / 1000000000;
        spec.it_value.tv_nsec = remainingNs % 1000000000;
        // Setting the timer also drops an expiry not yet read.
        ::timerfd_settime(m_fd, 0, &spec, nullptr);
        m_armed = true;
    }
    void stop() override
    {
        disarm();
        m_timer.stop();
    }
    bool isActive() const override { return m_armed || m_timer.isActive(); }
    int interval() const override { return m_armed ? m_interval : m_timer.interval(); }
    bool isSingleShot() const override { return m_timer.isSingleShot(); }

private:
    bool ensureFd()
    {
        if (m_fd >= 0)
            return true;
        if (!m_elapsed)
            return false;
        m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0)
            return false;
        // The notifier stays enabled: a timer file descriptor that is not armed never becomes
        // readable, and switching a notifier on or off wakes the event loop once more each time
        // (a write to its wake-up descriptor, a read of it, another poll).
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            // A notice of an expiry that a later start or stop has overtaken reads nothing. A
            // single expiry read leaves the timer disarmed.
            quint64 expirations = 0;
            if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations || !m_armed)
                return;
            m_armed = false;
            m_onTimeout();
        });
        return true;
    }
    void disarm()
    {
        if (!m_armed)
            return;
        m_armed = false;
        // Also drops an expiry not yet read, which would fire the next deadline at once.
        itimerspec spec{};
        ::timerfd_settime(m_fd, 0, &spec, nullptr);
    }

    QTimer m_timer;
    const QElapsedTimer* m_elapsed = nullptr;
    std::function<void()> m_onTimeout;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_armed = false;
    int m_interval = 0;
};

class SystemClock final : public PollClock {
public:
    SystemClock() { m_elapsed.start(); }
    std::unique_ptr<PollTimer> createTimer(std::function<void()> onTimeout, bool singleShot) override
    {
        return std::make_unique<QtPollTimer>(std::move(onTimeout), singleShot, &m_elapsed);
    }
    qint64 elapsedMs() const override { return m_elapsed.elapsed(); }
    qint64 elapsedNs() const override { return m_elapsed.nsecsElapsed(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

PollClock& PollClock::system()
{
    static SystemClock clock;
    return clock;
}
