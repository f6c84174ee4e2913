#include "logfiles/LogRecordWriter.h"

#include "foundation/glbMain.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace {

// The regional long time without its time zone, which a time of day does not have.
QString LongTimeFormat(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString cleaned;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        cleaned += c;
    }
    return cleaned.trimmed();
}

} // namespace

QString LogTimeStampText(const QDateTime& time)
{
    const QLocale locale;
    return locale.toString(time.date(), QLocale::ShortFormat) + u' '
           + locale.toString(time.time(), LongTimeFormat(locale));
}

QString LogNumberText(double value)
{
    // A value that could not be read is an empty field.
    if (!std::isfinite(value))
        return {};
    return RegionalNumberText(value);
}

QString BuildLogRecordLine(const LogSampleData& sample, TLogCategory category, QChar separator, bool statusWords)
{
    QString line = QuoteCsvField(LogTimeStampText(sample.Time), separator);
    const QList<double>& values = (*sample.Values)[category];
    const bool received = (*sample.Received)[category];
    if (category == lcCounter) {
        const QList<bool>& isCounter = *sample.CounterIsCounter;
        for (qsizetype i = 0; i < isCounter.size(); ++i) {
            line += separator;
            if (!received)
                continue;
            if (isCounter[i]) {
                line += QuoteCsvField(LogNumberText(i < values.size() ? values[i] : 0.0), separator);
            } else {
                const bool on = i < sample.CounterState->size() && (*sample.CounterState)[i];
                line += statusWords ? (on ? QStringLiteral("ON") : QStringLiteral("OFF"))
                                    : (on ? QStringLiteral("-1") : QStringLiteral("0"));
            }
        }
        return line;
    }
    for (const double value : values) {
        line += separator;
        if (received)
            line += QuoteCsvField(LogNumberText(value), separator);
    }
    return line;
}

void AddTextLogRecord(TextLogSet& set, const LogSampleData& sample, const LoggingOptions& options, qint64 record)
{
    const QChar separator = LogSeparator(set.Format);
    const bool statusWords = options.InsertEmptyRow || options.AppendEOFLine;
    for (int c = 0; c < LogCategoryCount; ++c) {
        auto& file = set.Files[c];
        if (!file)
            continue;
        const auto category = TLogCategory(c);
        if ((*sample.Received)[c] || options.InsertEmptyRow)
            file->AppendRecord(BuildLogRecordLine(sample, category, separator, statusWords), options.AppendEOFLine,
                               record);
    }
}

bool WriteTextLogs(KeptTextLogs& kept, const QList<TextLogFile*>& current, const QString& folder, QString* error)
{
    // The folder is made when a log cannot be written for want of it: at the first record, and
    // again after it was removed while logging ran (a user deleting it, a drive plugged in
    // anew); the logs are then written once more. A record whose folder is there costs no look
    // at it.
    QString reason;
    if (kept.Write(current, &reason))
        return true;
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            reason = QStringLiteral("Cannot create the folder ") + folder;
        } else {
            reason.clear();
            if (kept.Write(current, &reason))
                return true;
        }
    }
    if (error)
        *error = reason;
    return false;
}

bool WriteTextLogRecords(TextLogSet& set, const QString& folder, const LogSampleData& sample,
                         const LoggingOptions& options, QString* error)
{
    AddTextLogRecord(set, sample, options);
    KeptTextLogs none;
    return WriteTextLogs(none, OpenFiles(set), folder, error);
}
