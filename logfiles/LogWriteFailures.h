#pragma once

#include <QList>
#include <QString>

// The rule every log of the program follows when the disk refuses a write: logging goes on,
// the records stay with the log they belong to for the next write, the user learns of the
// failure once (a notice that shows exactly while records are kept), and records that a close
// could still not write are counted, one by one, in the error output.
class LogWriteFailures {
public:
    // noticeKey: the key of the notice (below "log/"); the notice names what failed.
    void SetNoticeKey(const QString& key) { m_noticeKey = key; }

    // After every write or save of the log, and at a file change: records is how many records
    // its files still keep because the disk refused them; reason why a write failed, naming the
    // file (the notice names the file of the latest reason given).
    void Kept(int records, const QString& reason);
    // Logging stops: what is still kept was reported by the close (ReportLost); the count and
    // the notice go.
    void Reset() { Kept(0, {}); }
    // A close that could not write what was kept: said in the error output with the count.
    static void ReportLost(int records, const QString& logName, const QString& reason);

    // Records kept since the last write that brought them.
    int RecordsNotWritten() const { return m_recordsNotWritten; }

    static QString NoticeText(const QString& reason);

private:
    QString m_noticeKey;
    int m_recordsNotWritten = 0;
    bool m_noticeShown = false;
    QString m_noticeReason;
};

// The records that the files of one owner's logs still keep, each counted once although the
// owner's logs (a device's own and its users', every category) keep the same record.
int DistinctRecords(const QList<qint64>& records);
