#pragma once

#include "logging/LogFlushes.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The write of a text or CSV log's lines into its file runs on the flushing threads too, right
// before the flush of the same job (LogFlush): a write() waits for the file system's journal now
// and then (while other files' flushes commit it), which the query loop must not wait for. The
// log opens the file on the main thread, so a file it may not create, or a continued log that
// vanished, is refused there at once; the writes of one file follow one another in order (the
// log settles the last one before the next), and the file holds the lines once the job ended
// (LogFlush::Wait, LogFlushes::WaitForAll). A write the disk refuses is handled as a refused
// flush: the file is cut back to what it held (a new log is removed again), and the log takes
// the lines back (TextLogFile::Settle).
//
// Writes bytes into fd at keepBytes, leaves nothing after them, then flushes fd and closes it;
// keepBytes, eofAtKeep and newFile as for LogFlush::Start.
std::shared_ptr<LogFlush> StartLogWrite(int fd, const QString& path, QByteArray bytes, qint64 keepBytes,
                                        bool eofAtKeep, bool newFile);
