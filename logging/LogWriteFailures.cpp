/*
 * Keeps a running count of unwritten records and one notice per streak of failures; background
 * saves and Reset change both only through Failed and Succeeded.
 */
#include "logging/LogWriteFailures.h"

#include "app/ShellHooks.h"

#include <algorithm>
#include <cstdio>

QString LogWriteFailures::NoticeText(const QString& reason)
{
    return QStringLiteral("Failed to write the log file - ") + reason
           + QStringLiteral(" (the records are kept and written as soon as there is room)");
}

void LogWriteFailures::Failed(const QString& reason, int records)
{
    m_recordsNotWritten += records;
    // Later failures still add to the count, but the notice keeps the first reason.
    if (m_noticeShown)
        return;
    m_noticeShown = true;
    Shell().ShowNotice(m_noticeKey, NoticeText(reason));
}

void LogWriteFailures::Succeeded()
{
    m_recordsNotWritten = 0;
    if (!m_noticeShown)
        return;
    m_noticeShown = false;
    Shell().ClearNotice(m_noticeKey);
}

void LogWriteFailures::WorkbookSaveEnded(const WorkbookSaveOutcome& outcome, int recordsNotSaved)
{
    // recordsNotSaved is a total, so only its excess is added: with 3 counted, a total of 5 adds 2
    // and a total of 2 adds 0.
    if (!outcome.Saved)
        Failed(outcome.Path + QStringLiteral(": ") + outcome.Error, std::max(0, recordsNotSaved - m_recordsNotWritten));
    else if (recordsNotSaved == 0)
        Succeeded();
}

void LogWriteFailures::Reset()
{
    Succeeded();
}

void LogWriteFailures::ReportLost(int records, const QString& logName, const QString& reason)
{
    if (records <= 0)
        return;
    // The temporary byte arrays live until the call ends, so their pointers stay valid.
    std::fprintf(stderr, "Norvexa: %d log record(s) could not be written to %s when the log was closed: %s\n",
                 records, logName.toLocal8Bit().constData(), reason.toLocal8Bit().constData());
    std::fflush(stderr);
}
