#pragma once

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <memory>

// A timer made by a PollClock. It calls its callback once after the interval (single-shot) or
// every interval until stopped (repeating). Starting an active timer restarts it.
class PollTimer {
public:
    virtual ~PollTimer() = default;
    virtual void start(int ms) = 0;
    // Fires when the clock's elapsedMs() reaches dueMs (now: the clock's elapsedMs() at the call).
    // A clock with a finer time source than whole milliseconds meets the deadline itself rather
    // than waiting whole milliseconds from now.
    virtual void startUntil(qint64 dueMs, qint64 nowMs) { start(static_cast<int>(std::max<qint64>(dueMs - nowMs, 0))); }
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
    // Wall-clock time, local.
    virtual QDateTime now() const = 0;

    // The process-wide clock of the program: QTimer with Qt::PreciseTimer.
    static PollClock& system();
};
