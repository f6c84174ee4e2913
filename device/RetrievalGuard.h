#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class TFormDeviceLogic;

// One retrieval of a meter's records window by window (a data-log read, a waveform's samples),
// from Start until it ends, whatever the meter does:
// - a window reply is taken only when it is the one asked for; another is asked for again
//   WindowRetries times, then the retrieval ends saying the records did not come;
// - a request of the retrieval that the meter refuses, or that is given up after its retries,
//   ends it saying why (the device logic reports them by the reading its requests are marked with);
// - a request that would carry a record number, count or index no request can hold (the meter
//   reported it, or a settings write reset the reader) ends it saying so, with nothing queued;
// - Stop, a new Start, stopping the polling and freeing the reader end it.
// Ending drops the retrieval's queued requests and empties what it gathered (Clear); Ended then
// gives the reader its Read back.
class RetrievalGuard : public QObject {
    Q_OBJECT
public:
    static constexpr int WindowRetries = 3;

    // reading: the name the retrieval's requests are queued under (TFormDeviceLogic::QueueReading).
    RetrievalGuard(TFormDeviceLogic* logic, const QString& reading, QObject* owner);
    // Freed with its reader (the page left): a running retrieval's requests are dropped. Clear and
    // Ended are not run then: they may reach what is being freed.
    ~RetrievalGuard() override;

    // Empties what the retrieval gathered; run when it starts and when it ends.
    std::function<void()> Clear;
    // The retrieval ended: why is the text shown for it, empty when the user or the program
    // stopped it.
    std::function<void(const QString& why)> Ended;

    const QString& Reading() const { return m_reading; }
    bool Running() const { return m_running; }

    // Starts afresh: a running retrieval ends first (its requests dropped), and the buffers are
    // empty.
    void Start();
    // Queues requests of the retrieval (nothing once it has ended).
    void Queue(const QStringList& requests);
    // Builds and queues requests of the retrieval (nothing once it has ended): one that would carry
    // a record number or count no request can hold ends it instead (TFormDeviceLogic::QueueRetrieval).
    void Queue(const std::function<QStringList()>& build);
    // A window reply of the running retrieval: true when it is the one asked for (askedFor) and is
    // to be taken. Another is not taken: it is asked for again (askAgain) up to WindowRetries times
    // in a row, then the retrieval ends.
    bool Take(bool askedFor, const std::function<void()>& askAgain);
    // Ends a running retrieval; a why is shown once the reply being handled is done.
    void End(const QString& why = {});

    // What the device logic reports of a request of the running retrieval.
    void Refused(int exceptionCode);
    void GivenUp();

    static QString MismatchText();
    static QString RefusedText(int exceptionCode);
    static QString GivenUpText();
    static QString UnaskableText();

private:
    QPointer<TFormDeviceLogic> m_logic;
    QString m_reading;
    bool m_running = false;
    int m_askedAgain = 0;
};
