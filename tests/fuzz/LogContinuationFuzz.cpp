// Arbitrary bytes as today's text log, continued: the last line and the end mark are found, a
// record is written after the part that stays, and what was on disk before it is unchanged.
#include "FuzzSupport.h"

#include "logfiles/LogFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::Environment& env = fuzz::env();
    const bool appendEof = data[0] & 1;
    const QString file = env.write(QStringLiteral("Feeder1.20240305.Real-Time.txt"), data + 1, size - 1);
    TextLogFile log;
    QString error;
    if (!log.Continue(file, &error))
        return 0;
    log.LastLine();
    log.TrimEofLine(appendEof);
    log.AppendRecord(QStringLiteral("3/5/24 2:05:00 PM\t230.5"), appendEof);
    // The lines are written on a flushing thread: the file holds them once that ended.
    if (!log.Write(&error) || !log.Settle(&error))
        return 0;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray now = in.readAll();
    if (!now.contains("3/5/24 2:05:00 PM\t230.5"))
        std::abort();
    // The part kept on disk is a prefix of the input.
    const QByteArray before = fuzz::bytes(data + 1, size - 1);
    const qsizetype record = now.indexOf("3/5/24 2:05:00 PM\t230.5");
    QByteArray kept = now.left(record);
    if (kept.endsWith("\r\n"))
        kept.chop(2);
    else if (kept.endsWith('\n') || kept.endsWith('\r'))
        kept.chop(1);
    if (!before.startsWith(kept))
        std::abort();
    return 0;
}
