#pragma once

#include "logfiles/LogFiles.h"
#include "logfiles/LogTypes.h"

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>

// The time stamp of a record: the user's short date, a blank and the user's long time (without
// a time zone), midnight included.
QString LogTimeStampText(const QDateTime& time);
// A value in the general number format: the shortest text of up to 15 significant digits with
// the user's decimal separator, no digit grouping; empty for a value that is not finite.
QString LogNumberText(double value);

// What one sample of a device holds for the record lines.
struct LogSampleData {
    QDateTime Time;
    const TLogValueArrays* Values = nullptr;
    const TLogReceivedFlags* Received = nullptr;
    const QList<bool>* CounterIsCounter = nullptr;
    const QList<bool>* CounterState = nullptr;
};

// The line of one category: the time stamp, then one field per value (per channel for
// Counter), each after the separator; the time stamp and separators alone when the data did not
// arrive. Status channels are "ON"/"OFF" with statusWords, else "-1"/"0". CSV fields are quoted
// where they need it.
QString BuildLogRecordLine(const LogSampleData& sample, TLogCategory category, QChar separator, bool statusWords);

// Adds the sample's line to every log of the set (a category whose data did not arrive only
// with InsertEmptyRow); record: the owner's number of the record.
void AddTextLogRecord(TextLogSet& set, const LogSampleData& sample, const LoggingOptions& options, qint64 record = -1);
// Creates the folder, then writes the owner's kept logs and current through kept. False with
// the first failure; the logs that could be written are.
bool WriteTextLogs(KeptTextLogs& kept, const QList<TextLogFile*>& current, const QString& folder, QString* error);
// AddTextLogRecord, then writes every log of the set.
bool WriteTextLogRecords(TextLogSet& set, const QString& folder, const LogSampleData& sample,
                         const LoggingOptions& options, QString* error);
