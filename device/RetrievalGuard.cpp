/*
 * Runs one retrieval around the m_running flag, handing its requests to the device logic under one
 * reading name. Start opens a run, the reader queues requests and Take judges each reply; a
 * refusal, a request given up and too many mismatches in a row finish through End. Once the flag
 * is down, Queue and Take do nothing, so a late reply changes nothing.
 */
#include "device/RetrievalGuard.h"

#include "foundation/UserPrompt.h"
#include "device/frmDeviceLogic.h"

#include <QCoreApplication>
#include <QMetaObject>

RetrievalGuard::RetrievalGuard(TFormDeviceLogic* logic, const QString& reading, QObject* owner)
    : QObject(owner)
    , m_logic(logic)
    , m_reading(reading)
{
    if (m_logic)
        m_logic->WatchRetrieval(this);
}

RetrievalGuard::~RetrievalGuard()
{
    // The pointer is null once the device logic is gone, and then there is nothing to unregister
    // from.
    if (!m_logic)
        return;
    m_logic->UnwatchRetrieval(this);
    if (m_running)
        m_logic->DropReading(m_reading);
}

void RetrievalGuard::Start()
{
    End();
    m_askedAgain = 0;
    if (Clear)
        Clear();
    m_running = true;
}

void RetrievalGuard::Queue(const QStringList& requests)
{
    if (m_running && m_logic)
        m_logic->QueueReading(m_reading, requests);
}

void RetrievalGuard::Queue(const std::function<QStringList()>& build)
{
    if (m_running && m_logic)
        m_logic->QueueRetrieval(m_reading, build);
}

bool RetrievalGuard::Take(bool askedFor, const std::function<void()>& askAgain)
{
    if (!m_running)
        return false;
    if (askedFor) {
        m_askedAgain = 0;
        return true;
    }
    // With WindowRetries at 3, mismatches 1, 2 and 3 ask again and the fourth ends the run; a
    // matching reply in between puts the count back to 0.
    if (++m_askedAgain <= WindowRetries)
        askAgain();
    else
        End(MismatchText());
    return false;
}

void RetrievalGuard::End(const QString& why)
{
    if (!m_running)
        return;
    // Lowered before the callbacks run, so an End called from Clear or Ended returns at once
    // instead of ending twice.
    m_running = false;
    if (m_logic)
        m_logic->DropReading(m_reading);
    if (Clear)
        Clear();
    if (Ended)
        Ended(why);
    if (why.isEmpty())
        return;
    // Shown after the reply handler has returned, so the query loop is never re-entered.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [why] { Prompt().info(why); }, Qt::QueuedConnection);
}

void RetrievalGuard::Refused(int exceptionCode) { End(RefusedText(exceptionCode)); }

void RetrievalGuard::GivenUp() { End(GivenUpText()); }

QString RetrievalGuard::MismatchText()
{
    return tr("The meter did not send the records asked for. Please try again!");
}

QString RetrievalGuard::RefusedText(int exceptionCode)
{
    return tr("The meter refused the request for the records (%1). Please try again!")
        .arg(TFormDeviceLogic::ExceptionMeaning(exceptionCode));
}

QString RetrievalGuard::GivenUpText()
{
    return tr("The meter did not answer the request for the records. Please try again!");
}

QString RetrievalGuard::UnaskableText()
{
    return tr("The meter reported a record number or count that no request can ask for, or its records were "
              "erased. Please try again!");
}
