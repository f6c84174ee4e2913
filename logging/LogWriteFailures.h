#pragma once

#include "app/WorkbookFile.h"

#include <QString>

// The rule every log of the program follows when the disk refuses a write: logging goes on,
// the records stay with the log they belong to for the next write, the user learns of the
// failure once (a notice that stays until a write succeeds), and records that a close could
// still not write are counted in the error output. A workbook saved on another path reports
// the outcome of its save here as well.
class LogWriteFailures {
public:
    // noticeKey: the key of the notice (below "log/"); the notice names what failed.
    void SetNoticeKey(const QString& key) { m_noticeKey = key; }

    // A write that carried records failed: records is how many of them are new (kept from now on).
    void Failed(const QString& reason, int records = 1);
    // Everything kept so far reached its log: the notice goes.
    void Succeeded();
    // A workbook's save in the background ended; recordsNotSaved: what the log's workbooks
    // still hold that no save brought to the disk (the notice goes only at 0).
    void WorkbookSaveEnded(const WorkbookSaveOutcome& outcome, int recordsNotSaved);
    // Logging stops: what is still kept was reported by the close (ReportLost); the counts and
    // the notice go.
    void Reset();
    // A close that could not write what was kept: said in the error output with the count.
    static void ReportLost(int records, const QString& logName, const QString& reason);

    // Records kept since the last write that succeeded.
    int RecordsNotWritten() const { return m_recordsNotWritten; }
    bool Failing() const { return m_recordsNotWritten > 0 || m_noticeShown; }

    static QString NoticeText(const QString& reason);

private:
    QString m_noticeKey;
    int m_recordsNotWritten = 0;
    bool m_noticeShown = false;
};
