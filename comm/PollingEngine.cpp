#include "comm/PollingEngine.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

namespace {

// Every engine, so that a cyclic run can see when the others on its clock start their queries.
// Engines live on the main thread.
std::vector<const PollingEngine*>& Engines()
{
    static std::vector<const PollingEngine*> engines;
    return engines;
}

// Query starts so far, which orders those of one millisecond.
quint64& StartCount()
{
    static quint64 count = 0;
    return count;
}

} // namespace

PollingEngine::PollingEngine(PollClock* clock)
    : m_clock(clock ? clock : &PollClock::system())
    , m_stepTimer(m_clock->createTimer([this] { StepTimer(); }))
    , m_gapTimer(m_clock->createTimer([this] { GapTimer(); }))
{
    Engines().push_back(this);
}

PollingEngine::~PollingEngine() { std::erase(Engines(), this); }

bool PollingEngine::Start(bool Cyclic)
{
    if (!m_active)
        return false;
    m_cyclic = Cyclic;
    if (!m_running) {
        m_running = true;
        m_placeCycle = Cyclic;
        m_placeWithin = 0;
        // The reply of a query abandoned by Halt may still come within its time-out: the line
        // stays quiet until then, so that it is never taken for the reply of the first query.
        const qint64 now = m_clock->elapsedNs();
        if (m_abandonedReplyUntil > now) {
            m_nextStart = m_abandonedReplyUntil;
            m_gapTimer->startUntilNs(m_abandonedReplyUntil, now);
        } else {
            SendQuery();
        }
    }
    return true;
}

void PollingEngine::Stop()
{
    m_cyclic = false;
    // A query timed but not yet under way never goes: the run ends now.
    if (m_running && !m_queryInProgress && m_gapTimer->isActive()) {
        m_gapTimer->stop();
        m_running = false;
        if (OnQueryFinish)
            OnQueryFinish();
    }
}

void PollingEngine::Halt()
{
    // Only a query that went out can be answered: not the null query, nor a broadcast.
    if (m_queryInProgress && !m_framedQuery.isEmpty() && !m_broadcast && !RepliesNameTheirQuery())
        m_abandonedReplyUntil = std::max(m_abandonedReplyUntil, m_queryStart + qint64(m_queryTimeout) * kNsPerMs);
    m_running = false;
    m_cyclic = false;
    m_queryInProgress = false;
    m_receiving = false;
    m_stepTimer->stop();
    // A pending gap would start another query.
    m_gapTimer->stop();
}

void PollingEngine::ResetQueryState()
{
    m_queryInProgress = false;
    m_receiving = false;
    m_running = false;
    m_framedQuery.clear();
    m_receiveBuffer.clear();
    m_overflow = false;
}

void PollingEngine::FireSendData(const QByteArray& data)
{
    if (OnSendData)
        OnSendData(data);
}

void PollingEngine::SendFramedQuery()
{
    if (!m_active || m_framedQuery.isEmpty())
        return;
    m_receiveBuffer.clear();
    m_overflow = false;
    if (WriteFrame(m_framedQuery))
        FireSendData(m_framedQuery);
}

void PollingEngine::SendQuery()
{
    BeforeQuery();
    if (!m_running)
        return;
    m_queryStart = m_clock->elapsedNs();
    m_startOrder = ++StartCount();
    m_receiveBuffer.clear();
    m_overflow = false;
    m_replyComplete = false;
    m_receiving = true;
    m_broadcast = false;
    m_replyWaitOver = false;
    BuildQuery();
    // The owner may have halted the engine from its request handler: nothing goes out then.
    if (!m_running)
        return;
    if (m_ignoreNullQuery && m_framedQuery.size() == 1 && m_framedQuery[0] == '\0')
        m_framedQuery.clear();
    SendFramedQuery();
    if (!m_running)
        return;
    m_step = 0;
    CalcFrameGap();
    CalcSendTime();
    m_queryInProgress = true;
    m_due = m_queryStart;
    StepTimer();
}

// Every wait is counted from the query start rather than from the moment the previous timer
// fired, so the lateness of one timer is not added to the next and QueryInterval stays the scan
// period; to the nanosecond, so that no query follows the last one sooner.
void PollingEngine::Wait(int ms)
{
    m_due += ms * kNsPerMs;
    m_stepTimer->startUntilNs(m_due, m_clock->elapsedNs());
}

// The step before the evaluation ends at the clock's next whole millisecond, not a whole
// millisecond after the wait was over: a reply ends the wait at whatever moment it comes, and a
// step counted from there would add to the query what the round trip and the lateness of the
// timer that sent it took within the millisecond (at QueryInterval 0 a query then took its round
// trip on top of the step).
void PollingEngine::WaitOver()
{
    m_waitOverAt = m_due;
    m_step = 99;
    m_due = (m_waitOverAt / kNsPerMs + 1) * kNsPerMs;
    m_stepTimer->startUntilNs(m_due, m_clock->elapsedNs());
}

void PollingEngine::StepTimer()
{
    m_stepTimer->stop();
    ++m_step;
    if (!m_queryInProgress || !m_running)
        return;
    const int gap = std::max(m_frameGap, m_frameInterval);
    const int wait = std::max(gap + m_sendTime, m_queryInterval);
    for (;;) {
        switch (m_step) {
        case 1:
            if (m_sendTime > 0)
                return Wait(m_sendTime);
            m_step = 3;
            continue;
        case 2:
            m_step = 3;
            continue;
        case 3: {
            const int d = m_queryInterval - gap - m_sendTime;
            if (d > 0)
                return Wait(d);
            m_step = 4;
            continue;
        }
        case 4:
            if (m_replyComplete || m_broadcast || m_framedQuery.isEmpty())
                return WaitOver();
            m_step = 5;
            continue;
        case 5: {
            const int d = m_queryTimeout - wait;
            if (d > 0)
                return Wait(d);
            return WaitOver();
        }
        case 6:
            m_replyWaitOver = true;
            return WaitOver();
        case 100:
            m_queryInProgress = false;
            m_receiving = false;
            QueryDone();
            return;
        default:
            return;
        }
    }
}

void PollingEngine::ReceiveData(const QByteArray& block)
{
    if (OnRecvData)
        OnRecvData(block);
    const qsizetype room = ReceiveBufferLimit() - m_receiveBuffer.size();
    if (block.size() > room) {
        m_receiveBuffer.append(block.first(std::max<qsizetype>(room, 0)));
        m_overflow = true;
    } else {
        m_receiveBuffer.append(block);
    }
    if (m_receiving && m_formatted)
        CheckComplete();
    if ((m_replyComplete || !m_formatted) && m_stepTimer->isActive() && m_step == 5) {
        // The reply ends the wait now, not at its deadline.
        m_due = m_clock->elapsedNs();
        StepTimer();
    }
}

void PollingEngine::QueryDone()
{
    if (m_queryInProgress || !m_running)
        return;
    // The polling goes on after a reply handler failed; the failure is passed on once the next
    // query is under way.
    std::exception_ptr failure;
    try {
        ProcessResponse();
    } catch (...) {
        failure = std::current_exception();
    }
    ContinueAfterResponse();
    if (failure)
        std::rethrow_exception(failure);
}

void PollingEngine::ContinueAfterResponse()
{
    // A reply handler may have halted the engine: then no further query and no finish event.
    if (!m_running || m_queryInProgress)
        return;
    if (m_cyclic) {
        // The line stays silent for the gap after the reply wait was over (the step and
        // the evaluation fall inside it), and the next query starts no earlier than
        // QueryInterval after this one started.
        const int gap = std::max(m_frameGap, m_frameInterval);
        qint64 next = std::max(m_queryStart + m_queryInterval * kNsPerMs, m_waitOverAt + gap * kNsPerMs);
        // Connections started together would start their queries in the same millisecond
        // cycle after cycle, each waiting for the handlers of all before it, and a handler that
        // holds the thread would delay them all. After the first query of a run, the next
        // starts where no other run starts one: this once, later than QueryInterval.
        // Runs delayed together (the thread or the machine held them for a few milliseconds)
        // start together after it and, each keeping QueryInterval from its own start, would
        // stay in step from then on, so that the next hold delays the whole group again. A run
        // that finds itself close to another's start moves a millisecond or two later each cycle
        // until it lies clear of the others again; one held far past its start takes a place
        // among the others at once, but no further on than the hold has already delayed it.
        if (std::exchange(m_placeCycle, false))
            next += CycleOffset(next, (m_queryInterval - 1) * kNsPerMs);
        else if (const qint64 within = std::exchange(m_placeWithin, 0); within > 0)
            next += CycleOffset(next, within);
        else
            next += ApartOffset(next);
        m_nextStart = next;
        const qint64 now = m_clock->elapsedNs();
        // With a gap the next query always waits for a timer, so what the evaluation posted
        // (a rebuilt frame, a message) is handled before it.
        if (gap > 0 || next > now)
            m_gapTimer->startUntilNs(next, now);
        else
            SendQuery();
        return;
    }
    m_running = false;
    if (OnQueryFinish)
        OnQueryFinish();
}

qint64 PollingEngine::CycleOffset(qint64 earliest, qint64 window) const
{
    const qint64 period = m_queryInterval * kNsPerMs;
    if (m_queryInterval <= 1)
        return 0;
    // Where in the cycle, counted from `earliest`, the others start their queries: at their
    // pending start, or as their query in progress did.
    std::vector<qint64> starts;
    for (const PollingEngine* other : Engines()) {
        if (other == this || &other->clock() != m_clock || !other->m_running || !other->m_cyclic || other->Placing())
            continue;
        const qint64 start = other->m_gapTimer->isActive() ? other->m_nextStart : other->m_queryStart;
        starts.push_back(((start - earliest) % period + period) % period);
    }
    if (starts.empty())
        return 0;
    std::sort(starts.begin(), starts.end());
    // Every stretch between two neighbouring starts (the one round the end of the cycle as its
    // two parts) offers the points of it that lie in the window; the run takes the point
    // farthest from the starts on either side, the earliest of equals: a run delayed already
    // loses no more of its interval than the best place costs it. A window of a period or more
    // (a hold that long) offers a place of the part before the first start again a period on,
    // never with more room: the earlier is taken, as if they were one place.
    qint64 best = 0;
    qint64 bestRoom = -1;
    for (size_t i = 0; i <= starts.size(); ++i) {
        const qint64 from = i == 0 ? starts.back() - period : starts[i - 1];
        const qint64 to = i < starts.size() ? starts[i] : starts.front() + period;
        const qint64 low = std::max<qint64>(from, 0);
        const qint64 high = std::min(to, window);
        if (low > high)
            continue;
        const qint64 at = std::clamp(from + (to - from) / 2, low, high);
        const qint64 room = std::min(at - from, to - at);
        if (room > bestRoom) {
            bestRoom = room;
            best = at;
        }
    }
    return best / kNsPerMs * kNsPerMs;
}

qint64 PollingEngine::ApartOffset(qint64 next) const
{
    const qint64 period = m_queryInterval * kNsPerMs;
    if (m_queryInterval <= 1)
        return 0;
    // Runs of another period only meet this one now and then; those of the same period keep
    // their places in the cycle, in the order of their current starts (the same millisecond in
    // the order they started). The run before this one in that order, or the last when this is
    // the first, starts its next query at its pending start, or QueryInterval after its query
    // in progress started.
    const auto earlier = [](const PollingEngine* a, const PollingEngine* b) {
        return a->m_queryStart != b->m_queryStart ? a->m_queryStart < b->m_queryStart : a->m_startOrder < b->m_startOrder;
    };
    const PollingEngine* before = nullptr;
    const PollingEngine* last = nullptr;
    qint64 runs = 1;
    for (const PollingEngine* other : Engines()) {
        if (other == this || &other->clock() != m_clock || !other->m_running || !other->m_cyclic
            || other->m_queryInterval != m_queryInterval)
            continue;
        ++runs;
        // About to take its place among the others.
        if (other->Placing())
            continue;
        if (earlier(other, this) && (!before || earlier(before, other)))
            before = other;
        if (!last || earlier(last, other))
            last = other;
    }
    if (!before)
        before = last;
    // Runs spread evenly lie period / runs apart: a run keeps half that after the one before it,
    // and never more than kApartMs (a hold of the thread longer than that delays lines however
    // they lie). It moves by at most kApartStepMs a cycle, a deviation from QueryInterval small
    // beside the hold that brought the runs together; the runs behind it follow in turn.
    constexpr qint64 kApartMs = 3;
    constexpr qint64 kApartStepMs = 2;
    const qint64 apart = std::min<qint64>(kApartMs, m_queryInterval / (2 * runs)) * kNsPerMs;
    if (!before || apart < kNsPerMs)
        return 0;
    const qint64 beforeNext = before->m_gapTimer->isActive() ? before->m_nextStart : before->m_queryStart + period;
    // How long after the run before it this one would start, round the cycle: below 0 when that
    // one has just moved past it (by less than it keeps apart).
    qint64 after = ((next - beforeNext) % period + period) % period;
    if (after > period - apart)
        after -= period;
    // In whole milliseconds, as the placing in the cycle.
    return after >= apart ? 0 : std::min(kApartStepMs, (apart - after + kNsPerMs - 1) / kNsPerMs) * kNsPerMs;
}

void PollingEngine::GapTimer()
{
    m_gapTimer->stop();
    if (!m_running)
        return;
    // Held far past its start (a window being built, a long handler), the run starts together
    // with every other the hold delayed: after this query it takes its place among the others
    // again, rather than moving apart a millisecond or two a cycle. Its old place lies behind it
    // (to go back there would cost it nearly a whole cycle): it takes the best place no further
    // on than it was held.
    constexpr qint64 kPlaceAgainAfterMs = 10;
    const qint64 late = m_clock->elapsedNs() - m_nextStart;
    if (m_cyclic && late > kPlaceAgainAfterMs * kNsPerMs)
        m_placeWithin = late;
    SendQuery();
}
