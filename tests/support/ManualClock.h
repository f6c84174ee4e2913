#pragma once

#include "comm/PollClock.h"

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ManualTimer;

// A clock that moves only when the test says so. advance() fires every timer that falls due, in
// order of due time (ties in the order they were started), with elapsedMs() and now() set to the
// due time while each callback runs; callbacks may start and stop timers, and a timer started
// for 0 ms inside advance() fires within the same advance. Time is kept to the nanosecond:
// advanceNs() takes steps below a millisecond, and a deadline timer (startUntilNs) falls due at
// its deadline exactly.
class ManualClock final : public PollClock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    ~ManualClock() override;

    std::unique_ptr<PollTimer> createTimer(std::function<void()> onTimeout, bool singleShot = true) override;
    qint64 elapsedMs() const override { return m_nowNs / kNsPerMs; }
    qint64 elapsedNs() const override { return m_nowNs; }
    QDateTime now() const override { return m_start.addMSecs(elapsedMs()); }

    void advance(qint64 ms) { advanceNs(ms * kNsPerMs); }
    void advanceNs(qint64 ns);
    // Advances to the next due timer and fires it (and any due at the same time); false when
    // no timer is active.
    bool advanceToNext();
    // Milliseconds until the next timer falls due (rounded up), -1 when none is active.
    qint64 nextDueIn() const;
    int activeTimers() const;

private:
    friend class ManualTimer;
    ManualTimer* nextDue(qint64 limit) const;

    QDateTime m_start;
    qint64 m_nowNs = 0;
    std::uint64_t m_sequence = 0;
    std::vector<ManualTimer*> m_timers;
};
