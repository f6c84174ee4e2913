/*
 * Works out when a sample is due, which moment it stands for, when a log's period is over and
 * whether a record may be written, from times and counts passed in. The schedule's state stays
 * with the caller, who must hand the same elapsedSeconds and tickBase to each tick.
 */
#include "logfiles/LogSchedule.h"

#include <algorithm>
#include <utility>

int LogAlignmentWaitMs(const QTime& now)
{
    const int s = now.second();
    if (s < 5)
        return (5 - s) * 1000;
    if (s > 54)
        return (65 - s) * 1000;
    return 0;
}

void AdvanceLogSchedule(qint64& elapsedSeconds, qint64& tickBase, bool& sampleDue, qint64 tickMs,
                        int intervalSeconds)
{
    const qint64 interval = std::max(intervalSeconds, 1);
    if (elapsedSeconds == -1) {
        elapsedSeconds = 0;
        sampleDue = true;
        tickBase = (tickMs / 1000) * 1000;
        return;
    }
    // The tolerance lets a slightly early tick count: from a base of 10000, a tick at 10950 gives
    // d = 1, not 0.
    const qint64 d = (tickMs + 100 - tickBase) / 1000;
    // Dropping the part interval first keeps d, which counts from the interval's start, from being
    // added twice: interval 5, elapsed 7, d = 3 gives 5 + 3 = 8.
    elapsedSeconds = (elapsedSeconds / interval) * interval + d;
    sampleDue = d >= interval;
    if (sampleDue)
        tickBase = ((tickMs + 100) / 1000) * 1000;
}

QDateTime LogSampleTimeOf(const QDateTime& now, bool unitIsSec)
{
    const QTime t = now.time();
    const QTime trimmed = unitIsSec ? QTime(t.hour(), t.minute(), t.second()) : QTime(t.hour(), t.minute());
    return QDateTime(now.date(), trimmed, now.timeSpec());
}

int LogRowLimitOf(int globalLimit, int intervalSeconds, int excelSheetMaxRow)
{
    return intervalSeconds == 1 ? globalLimit + excelSheetMaxRow : globalLimit;
}

bool IsPeriodOver(int monDays, const QDateTime& fileDate, const QDateTime& now)
{
    const QDate opened = fileDate.date();
    QDate end;
    if (monDays == 0) {
        // Qt counts Monday as 1, so a log opened on a Monday runs seven days and one opened on a
        // Sunday runs one.
        end = opened.addDays(8 - opened.dayOfWeek()); // the next Monday
    } else if (monDays == 1) {
        end = QDate(opened.year(), opened.month(), 1).addMonths(1);
    } else if (monDays >= 2 && monDays <= 46) {
        end = opened.addDays(monDays - 1);
    } else {
        return false;
    }
    return now >= QDateTime(end, QTime(0, 0), now.timeSpec());
}

bool AcceptLogRecord(int rows, int& logRows, int rowLimit, bool recordWritten)
{
    rows = std::max(rows, 2);
    logRows = std::max(logRows, 2);
    return rows == logRows && rows <= rowLimit - 2 && !recordWritten;
}

namespace {
std::function<QDateTime()>& NowSource()
{
    static std::function<QDateTime()> source;
    return source;
}

QDateTime& HeldNow()
{
    static QDateTime held;
    return held;
}
} // namespace

QDateTime LogNow()
{
    // A held time goes before a source set with SetLogNow; an invalid one counts as none held.
    if (HeldNow().isValid())
        return HeldNow();
    const auto& source = NowSource();
    return source ? source() : QDateTime::currentDateTime();
}

// Keeping the time held before lets holders nest, provided they end in the reverse order of their
// making.
HeldLogNow::HeldLogNow(const QDateTime& time)
    : m_before(std::exchange(HeldNow(), time))
{
}

HeldLogNow::~HeldLogNow()
{
    HeldNow() = m_before;
}

void SetLogNow(std::function<QDateTime()> now)
{
    NowSource() = std::move(now);
}
