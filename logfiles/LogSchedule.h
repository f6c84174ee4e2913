#pragma once

#include <QDateTime>
#include <QTime>

#include <functional>

// The arithmetic of a device's logging schedule, free of windows and clocks so that every rule
// can be checked with given times.

// Milliseconds to wait before the first tick of a minute-based schedule, so that its first
// sample never starts in the last five or the first five seconds of a minute: (5 - s) s below
// second 5, (65 - s) s above second 54, else 0.
int LogAlignmentWaitMs(const QTime& now);

// One tick of the schedule at the monotonic time tickMs. The first tick (elapsedSeconds -1)
// makes a sample due at once and starts the first interval; later ticks count whole seconds
// since the interval began (100 ms of tolerance), re-synchronised to whole intervals, and
// make one sample due per tick once the interval has passed.
void AdvanceLogSchedule(qint64& elapsedSeconds, qint64& tickBase, bool& sampleDue, qint64 tickMs,
                        int intervalSeconds);

// The moment a sample started at now stands for: milliseconds dropped, and seconds too for a
// minute-based interval.
QDateTime LogSampleTimeOf(const QDateTime& now, bool unitIsSec);

// Rows a log may use: the global limit, plus ExcelSheetMaxRow at an interval of one second.
int LogRowLimitOf(int globalLimit, int intervalSeconds, int excelSheetMaxRow);

// Whether the new-file period of monDays (0 one week, 1 one month, 2..46 one to 45 days)
// counted from fileDate has passed at now. Periods end at midnight; weeks begin on Monday.
bool IsPeriodOver(int monDays, const QDateTime& fileDate, const QDateTime& now);

// The acceptance rule of every record writer: rows is the LogRows the sample ended with.
// Counts both below 2 as 2 (logRows is corrected in place) and accepts only the sample of the
// current row, with room below the limit, not yet written.
bool AcceptLogRecord(int rows, int& logRows, int rowLimit, bool recordWritten);

// The wall clock of the logging engine (sample times, log dates, periods, the nightly clock
// correction): the system's local time unless a test sets another (nullptr restores it).
QDateTime LogNow();
void SetLogNow(std::function<QDateTime()> now);

// While one lives, LogNow() gives the time it holds: the samples a logging tick begins over the
// turns of the event loop after it take the tick's time, as those it begins at once do.
class HeldLogNow {
public:
    explicit HeldLogNow(const QDateTime& time);
    ~HeldLogNow();
    HeldLogNow(const HeldLogNow&) = delete;
    HeldLogNow& operator=(const HeldLogNow&) = delete;

private:
    QDateTime m_before;
};
