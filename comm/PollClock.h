#pragma once

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <memory>

inline constexpr qint64 kNsPerMs = 1000000;

// A timer made by a PollClock. It calls its callback once after the interval (single-shot) or
// every interval until stopped (repeating). Starting an active timer restarts it.
class PollTimer {
public:
    virtual ~PollTimer() = default;
    virtual void start(int ms) = 0;
    // Fires when the clock's elapsedNs() reaches dueNs (now: the clock's elapsedNs() at the call).
    // A timer that only counts whole milliseconds from now rounds the wait up, so that it never
    // fires before the deadline; a clock with a finer time source meets the deadline itself.
    virtual void startUntilNs(qint64 dueNs, qint64 nowNs)
    {
        start(static_cast<int>((std::max<qint64>(dueNs - nowNs, 0) + kNsPerMs - 1) / kNsPerMs));
    }
    // The same on the clock's whole milliseconds.
    void startUntil(qint64 dueMs, qint64 nowMs) { startUntilNs(dueMs * kNsPerMs, nowMs * kNsPerMs); }
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The interval of the last start (0 before the first).
    virtual int interval() const = 0;
    virtual bool isSingleShot() const = 0;
};

// Time source of the polling engines, the connections and the logging schedule. The program
// uses the system clock (precise Qt timers); tests drive a manual clock and step through time
// exactly.
class PollClock {
public:
    virtual ~PollClock() = default;
    virtual std::unique_ptr<PollTimer> createTimer(std::function<void()> onTimeout, bool singleShot = true) = 0;
    // Monotonic milliseconds, for intervals.
    virtual qint64 elapsedMs() const = 0;
    // The same time line to the nanosecond where the time source has it (elapsedMs() is this in
    // whole milliseconds, rounded down).
    virtual qint64 elapsedNs() const { return elapsedMs() * kNsPerMs; }
    // Wall-clock time, local.
    virtual QDateTime now() const = 0;

    // The process-wide clock of the program: QTimer with Qt::PreciseTimer.
    static PollClock& system();
};
