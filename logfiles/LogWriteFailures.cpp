/*
 * Turns the number of records a log still keeps into one notice that is raised, renamed or cleared
 * as that number changes, and prints what a close lost.
 */
#include "logfiles/LogWriteFailures.h"

#include "foundation/ShellHooks.h"

#include <QSet>

#include <cstdio>

QString LogWriteFailures::NoticeText(const QString& reason)
{
    return QStringLiteral("Failed to write the log file - ") + reason
           + QStringLiteral(" (the records are kept and written as soon as there is room)");
}

void LogWriteFailures::Kept(int records, const QString& reason)
{
    m_recordsNotWritten = records;
    // With the notice up, a repeated or empty reason only updates the count; a new, non-empty
    // reason shows it again under the same key.
    if (records > 0 && (!m_noticeShown || (!reason.isEmpty() && reason != m_noticeReason))) {
        // The notice names the file that keeps records; another file failing now is named instead.
        m_noticeShown = true;
        m_noticeReason = reason;
        Shell().ShowNotice(m_noticeKey, NoticeText(reason));
    } else if (records == 0 && m_noticeShown) {
        m_noticeShown = false;
        Shell().ClearNotice(m_noticeKey);
    }
}

void LogWriteFailures::ReportLost(int records, const QString& logName, const QString& reason)
{
    if (records <= 0)
        return;
    std::fprintf(stderr, "Norvexa: %d log record(s) could not be written to %s when the log was closed: %s\n",
                 records, logName.toLocal8Bit().constData(), reason.toLocal8Bit().constData());
    std::fflush(stderr);
}

int DistinctRecords(const QList<qint64>& records)
{
    // The set drops repeats: records 4, 4, 7 count as 2.
    return int(QSet<qint64>(records.cbegin(), records.cend()).size());
}
