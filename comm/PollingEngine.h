#pragma once

#include "comm/ModbusTypes.h"
#include "comm/PollClock.h"

#include <QByteArray>

#include <memory>

// The query engine both masters run: one query at a time, each walked through a fixed sequence
// of timed steps while received bytes are collected, then evaluated; in cyclic mode the next
// query follows after the inter-query gap. The transports and the protocol are the
// descendants' work (TZyPolling over a serial line, TZyPollingTcp over a socket).
class PollingEngine {
public:
    explicit PollingEngine(PollClock* clock = nullptr);
    virtual ~PollingEngine();
    PollingEngine(const PollingEngine&) = delete;
    PollingEngine& operator=(const PollingEngine&) = delete;

    // Lower bound of the inter-query gap (ms).
    int FrameInterval() const { return m_frameInterval; }
    void setFrameInterval(int ms) { m_frameInterval = ms; }
    // Shortest time from one query's start to its evaluation plus the gap (ms).
    int QueryInterval() const { return m_queryInterval; }
    void setQueryInterval(int ms) { m_queryInterval = ms; }
    // Reply time-out (ms), counted from the query start.
    int QueryTimeout() const { return m_queryTimeout; }
    void setQueryTimeout(int ms) { m_queryTimeout = ms; }
    // Stored only.
    int PreviewTimeout() const { return m_previewTimeout; }
    void setPreviewTimeout(int ms) { m_previewTimeout = ms; }

    // The port or connection was opened by Open and not closed since.
    bool Active() const { return m_active; }
    // From Start until the engine stops.
    bool Running() const { return m_running; }

    // False on a closed port. Starting while running only switches between cyclic and single.
    bool Start(bool Cyclic);
    // The query in progress completes normally, then the engine stops and OnQueryFinish fires;
    // between two queries (the next one timed) it stops at once and OnQueryFinish fires now.
    void Stop();
    // Stops at once: the query in progress is abandoned without evaluation or OnQueryFinish, and
    // no timed query goes. Where a reply cannot tell which query it answers (a serial line), the
    // next Start waits until the abandoned query's time-out has passed.
    void Halt();

    // Every received block, as delivered, also when no query waits.
    TRxTxDataEvent OnRecvData;
    // The framed query, after it was written.
    TRxTxDataEvent OnSendData;
    // The engine stopped after the last query of a run.
    TNotifyEvent OnQueryFinish;

    // The bytes collected for the current query.
    const QByteArray& ReceiveBuffer() const { return m_receiveBuffer; }
    const QByteArray& FramedQuery() const { return m_framedQuery; }
    PollClock& clock() const { return *m_clock; }

protected:
    // Fills m_framedQuery (and the descendant's request state).
    virtual void BuildQuery() = 0;
    // Sets m_replyComplete from the received bytes.
    virtual void CheckComplete() {}
    // Evaluates the reply and fires the reply events.
    virtual void ProcessResponse() {}
    virtual void CalcSendTime() { m_sendTime = 0; }
    virtual void CalcFrameGap() { m_frameGap = 0; }
    // Runs before a query is built (the network master reconnects here).
    virtual void BeforeQuery() {}
    // Hands the framed query to the transport when open. The default writes it at once and
    // fires OnSendData when the transport took it.
    virtual void SendFramedQuery();
    // Writes bytes to the transport; true when they were taken.
    virtual bool WriteFrame(const QByteArray& frame) = 0;
    // Whether a reply names the query it answers, so that a late reply of an abandoned query is
    // never taken for another's (the network master's transaction identifier).
    virtual bool RepliesNameTheirQuery() const { return false; }
    // The upper bound of the receive buffer; bytes past it are dropped and marked.
    virtual qsizetype ReceiveBufferLimit() const { return 1 << 18; }

    // Received bytes from the transport (main thread).
    void ReceiveData(const QByteArray& block);
    // Clears the per-query state (Open).
    void ResetQueryState();
    void FireSendData(const QByteArray& data);

    bool QueryInProgress() const { return m_queryInProgress; }
    int StepCounter() const { return m_step; }

    bool m_active = false;
    bool m_formatted = false;
    bool m_ignoreNullQuery = false;
    bool m_broadcast = false;
    bool m_receiving = false;
    bool m_replyComplete = false;
    bool m_replyWaitOver = false;
    bool m_overflow = false;
    int m_sendTime = 0;
    int m_frameGap = 0;
    QByteArray m_framedQuery;
    QByteArray m_receiveBuffer;

private:
    // The delay, of at most `window` (ns), that puts a query due at `earliest` as far from the
    // query starts of every other cyclic run on this clock as the window allows (with the
    // window just below QueryInterval: the middle of the widest stretch of the cycle in which
    // none starts); of places as good the earliest, so less than a period however wide the
    // window. Whole milliseconds, in ns.
    qint64 CycleOffset(qint64 earliest, qint64 window) const;
    // The delay, of at most a couple of milliseconds, that takes a query due at `next` on from
    // the next start of the cyclic run before it in the cycle when it would follow that closer
    // than their number leaves room for; 0 when it follows far enough. Whole milliseconds, in ns.
    qint64 ApartOffset(qint64 next) const;
    // About to take its place among the others (after its first query, or after a hold).
    bool Placing() const { return m_placeCycle || m_placeWithin > 0; }
    void SendQuery();
    void StepTimer();
    void QueryDone();
    void ContinueAfterResponse();
    void GapTimer();
    void Wait(int ms);
    // The reply wait is over: one step, to the clock's next whole millisecond, then the
    // evaluation.
    void WaitOver();

    PollClock* m_clock;
    std::unique_ptr<PollTimer> m_stepTimer;
    std::unique_ptr<PollTimer> m_gapTimer;
    int m_frameInterval = 0;
    int m_queryInterval = 1000;
    int m_queryTimeout = 3000;
    int m_previewTimeout = 0;
    int m_step = 0;
    // Deadlines on the clock's elapsed time in ns: the query's start, the end of the current step
    // and the moment the reply wait was over.
    qint64 m_queryStart = 0;
    // Orders the starts of one millisecond.
    quint64 m_startOrder = 0;
    qint64 m_due = 0;
    qint64 m_waitOverAt = 0;
    // The next query start while the gap timer waits for it.
    qint64 m_nextStart = 0;
    // Until then a reply of a query Halt abandoned may still arrive (0: none).
    qint64 m_abandonedReplyUntil = 0;
    bool m_cyclic = false;
    // The run has still to take its place among the cycles of the others (after its first query).
    bool m_placeCycle = false;
    // Held past its start by this much (ns), the run has still to take a place among the others
    // no further on than that (after the query the hold delayed); 0 when not.
    qint64 m_placeWithin = 0;
    bool m_queryInProgress = false;
    bool m_running = false;
};
