/*
 * Simulates time for tests: nothing passes until advanceNs() is called, which keeps asking
 * nextDue() for the earliest active timer, moves the time to its due moment and fires it. Timers
 * add themselves to the clock's list of plain pointers when built and take themselves out when
 * destroyed, so the clock must outlive them. Clock and timers share the current time in
 * nanoseconds and one sequence counter, which settles ties between equal due times.
 */
#include "tests/support/ManualClock.h"

#include <algorithm>

class ManualTimer final : public PollTimer {
public:
    ManualTimer(ManualClock& clock, std::function<void()> f, bool singleShot)
        : m_clock(clock), m_callback(std::move(f)), m_singleShot(singleShot)
    {
        m_clock.m_timers.push_back(this);
    }
    ~ManualTimer() override
    {
        auto& v = m_clock.m_timers;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    void start(int ms) override
    {
        m_interval = std::max(ms, 0);
        arm(m_clock.m_nowNs + m_interval * kNsPerMs);
    }
    void startUntilNs(qint64 dueNs, qint64 nowNs) override
    {
        // The interval is rounded down to whole milliseconds (2.5 ms left gives 2), but the due
        // time keeps the exact deadline.
        m_interval = static_cast<int>(std::max<qint64>(dueNs - nowNs, 0) / kNsPerMs);
        arm(std::max(dueNs, m_clock.m_nowNs));
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }
    bool isSingleShot() const override { return m_singleShot; }

    void fire()
    {
        // The timer's state is settled before the callback runs, so a start() or stop() made in
        // the callback is not overwritten.
        if (m_singleShot) {
            m_active = false;
        } else {
            // A repeating timer never fires twice at one instant, as QTimer does not.
            m_due += std::max(m_interval, 1) * kNsPerMs;
            // A new number puts the timer behind others already waiting for the same instant.
            m_sequence = ++m_clock.m_sequence;
        }
        // The callback may destroy this timer: call a copy.
        auto callback = m_callback;
        callback();
    }

    void arm(qint64 dueNs)
    {
        m_due = dueNs;
        m_sequence = ++m_clock.m_sequence;
        m_active = true;
    }

    ManualClock& m_clock;
    std::function<void()> m_callback;
    bool m_singleShot;
    bool m_active = false;
    int m_interval = 0;
    qint64 m_due = 0;  // ns
    std::uint64_t m_sequence = 0;
};

ManualClock::ManualClock(QDateTime start) : m_start(std::move(start)) {}

ManualClock::~ManualClock() = default;

std::unique_ptr<PollTimer> ManualClock::createTimer(std::function<void()> onTimeout, bool singleShot)
{
    return std::make_unique<ManualTimer>(*this, std::move(onTimeout), singleShot);
}

ManualTimer* ManualClock::nextDue(qint64 limit) const
{
    ManualTimer* best = nullptr;
    for (ManualTimer* t : m_timers) {
        if (!t->m_active || t->m_due > limit)
            continue;
        if (!best || t->m_due < best->m_due || (t->m_due == best->m_due && t->m_sequence < best->m_sequence))
            best = t;
    }
    return best;
}

void ManualClock::advanceNs(qint64 ns)
{
    const qint64 target = m_nowNs + std::max<qint64>(ns, 0);
    // Searched afresh each round, because a callback may have started, stopped or destroyed
    // timers.
    while (ManualTimer* t = nextDue(target)) {
        m_nowNs = std::max(m_nowNs, t->m_due);
        t->fire();
    }
    m_nowNs = target;
}

bool ManualClock::advanceToNext()
{
    ManualTimer* t = nextDue(INT64_MAX);
    if (!t)
        return false;
    advanceNs(std::max<qint64>(t->m_due - m_nowNs, 0));
    return true;
}

qint64 ManualClock::nextDueIn() const
{
    ManualTimer* t = nextDue(INT64_MAX);
    // Adding kNsPerMs - 1 rounds up: 1 ns left gives 1, exactly 0 gives 0.
    return t ? (std::max<qint64>(t->m_due - m_nowNs, 0) + kNsPerMs - 1) / kNsPerMs : -1;
}

int ManualClock::activeTimers() const
{
    return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(), [](ManualTimer* t) { return t->m_active; }));
}
