// A text or CSV log's write hands its lines to a flushing thread, which writes them into the file
// and flushes them to the disk beside polling. A write or flush the disk refuses cuts the file
// back to what it held and gives the write's lines back to the log, ahead of the lines added
// since: every record reaches the file once, in the order it was taken, or the log keeps it.
#include "LogTestFolder.h"

#include "foundation/FileWriteFault.h"
#include "logfiles/LogFiles.h"
#include "logfiles/LogFlushes.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <random>

namespace {

// Holds the flushes while the test arranges what the disk does to them; leaves no fault behind.
class FlushControl {
public:
    FlushControl() { LogFlushes::Hold(true); }
    ~FlushControl()
    {
        LogFlushes::Hold(false);
        LogFlushes::WaitForAll();
        LogFlushes::SetFault(nullptr);
        SetFileWriteFault(nullptr);
    }
    // The flushes held so far run; refuse: the disk refuses them.
    void Run(bool refuse)
    {
        LogFlushes::SetFault([refuse](const QString&) { return refuse; });
        LogFlushes::Hold(false);
        LogFlushes::WaitForAll();
        LogFlushes::SetFault(nullptr);
        LogFlushes::Hold(true);
    }
};

QByteArray Lines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

} // namespace

TEST(TextLogFileFlush, ARefusedFlushGivesTheWritesLinesBackAheadOfLaterOnes)
{
    LogTestFolder folder;
    QDir().mkpath(folder.logFolder());
    const QString path = folder.logFolder() + QStringLiteral("/f.txt");
    struct Row {
        const char* name;
        const char* before; // nullptr: a new log begun from "H"
        bool appendEof;
        const char* withR1;
        const char* withR2; // after the refused flush, the next write
    } rows[] = {
        {"new log", nullptr, true, "H\r\nr1\r\nEOF\r\n", "H\r\nr1\r\nr2\r\nEOF\r\n"},
        {"continued, EOF", "H\r\nr0\r\nEOF\r\n", true, "H\r\nr0\r\nr1\r\nEOF\r\n", "H\r\nr0\r\nr1\r\nr2\r\nEOF\r\n"},
        {"continued, no EOF", "H\r\nr0\r\n", false, "H\r\nr0\r\nr1\r\n", "H\r\nr0\r\nr1\r\nr2\r\n"},
        {"continued, no line break", "H\r\nr0", false, "H\r\nr0\r\nr1\r\n", "H\r\nr0\r\nr1\r\nr2\r\n"},
    };
    for (const Row& row : rows) {
        for (const bool refuse : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.name << (refuse ? ", refused" : ", taken"));
            QFile::remove(path);
            FlushControl flushes;
            TextLogFile file;
            if (row.before) {
                LogTestFolder::writeFile(path, row.before);
                ASSERT_TRUE(file.Continue(path, nullptr));
                file.TrimEofLine(row.appendEof);
            } else {
                file.BeginNew(path, {QStringLiteral("H")});
            }
            file.AppendRecord(QStringLiteral("r1"), row.appendEof, 1);
            QString error;
            ASSERT_TRUE(file.Write(&error)) << error.toStdString();
            // The main thread opened the file (a new log is created at once) and handed the lines
            // to a flushing thread: the file holds what it held, and the record is not kept.
            EXPECT_TRUE(QFile::exists(path));
            EXPECT_EQ(LogTestFolder::readFile(path), QByteArray(row.before ? row.before : ""));
            EXPECT_TRUE(file.PendingRecords().isEmpty());

            flushes.Run(refuse);
            if (!refuse) {
                EXPECT_TRUE(file.Settle());
                EXPECT_EQ(LogTestFolder::readFile(path), QByteArray(row.withR1));
                EXPECT_TRUE(file.PendingRecords().isEmpty());
                continue;
            }
            // The file holds what it held; the record is kept again, before any further write.
            EXPECT_EQ(QFile::exists(path), row.before != nullptr);
            EXPECT_EQ(LogTestFolder::readFile(path), QByteArray(row.before ? row.before : ""));
            error.clear();
            EXPECT_FALSE(file.Settle(&error));
            EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
            EXPECT_EQ(file.PendingRecords(), (QList<qint64>{1}));

            file.AppendRecord(QStringLiteral("r2"), row.appendEof, 2);
            EXPECT_EQ(file.PendingRecords(), (QList<qint64>{1, 2}));
            ASSERT_TRUE(file.Write(&error)) << error.toStdString();
            flushes.Run(false);
            EXPECT_TRUE(file.Settle());
            EXPECT_EQ(LogTestFolder::readFile(path), QByteArray(row.withR2));
            EXPECT_TRUE(file.PendingRecords().isEmpty());
            EXPECT_EQ(file.LineCount(), QString::fromLatin1(row.withR2).count(QStringLiteral("\r\n")));
        }
    }
}

// Seeded runs of records through a disk that refuses writes and flushes at random: after every
// step the file holds a first part of the records in the order they were taken, each once,
// and the log keeps exactly the others; once the disk takes everything, the file holds them all.
TEST(TextLogFileFlush, EveryRecordOnceInOrderOrKept)
{
    LogTestFolder folder;
    QDir().mkpath(folder.logFolder());
    const QString path = folder.logFolder() + QStringLiteral("/p.txt");
    std::vector<unsigned> seeds{1, 2, 3};
    if (const int seed = qEnvironmentVariableIntValue("NORVEXA_SEED"))
        seeds.push_back(unsigned(seed));
    for (const unsigned seed : seeds) {
        for (const bool appendEof : {true, false}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (appendEof ? ", EOF" : ", no EOF"));
            QFile::remove(path);
            FlushControl flushes;
            std::mt19937 random(seed);
            TextLogFile file;
            file.BeginNew(path, {QStringLiteral("H")});
            QStringList taken;
            // What a reader of the file sees and what the log keeps once the write ended: the
            // records not in the file, each once.
            const auto check = [&](int record) {
                QStringList onDisk = QString::fromUtf8(LogTestFolder::readFile(path)).split(QStringLiteral("\r\n"));
                onDisk.removeAll(QString());
                if (!onDisk.isEmpty())
                    onDisk.removeFirst(); // the header
                if (appendEof && !onDisk.isEmpty() && onDisk.last() == QStringLiteral("EOF"))
                    onDisk.removeLast();
                ASSERT_LE(onDisk.size(), taken.size());
                EXPECT_EQ(onDisk, taken.mid(0, onDisk.size())) << "record " << record;
                QList<qint64> notOnDisk;
                for (qsizetype i = onDisk.size(); i < taken.size(); ++i)
                    notOnDisk << i + 1;
                EXPECT_EQ(file.PendingRecords(), notOnDisk) << "record " << record;
            };
            for (int record = 1; record <= 40; ++record) {
                const QString line = QStringLiteral("r%1").arg(record);
                taken << line;
                file.AppendRecord(line, appendEof, record);
                const int disk = int(random() % 4); // 0, 1: takes it; 2: refuses the write; 3: the flush
                const bool refusedWrite = disk == 2;
                SetFileWriteFault([refusedWrite](const QString&) { return refusedWrite; });
                const QByteArray before = LogTestFolder::readFile(path);
                QString error;
                EXPECT_EQ(file.Write(&error), !refusedWrite) << error.toStdString();
                SetFileWriteFault(nullptr);
                // The main thread wrote nothing: the lines wait for the flushing thread.
                EXPECT_EQ(LogTestFolder::readFile(path), before) << "record " << record;
                flushes.Run(disk == 3);
                EXPECT_EQ(file.Settle(), disk != 3 || refusedWrite);
                check(record);
            }
            QString error;
            ASSERT_TRUE(file.Write(&error)) << error.toStdString();
            flushes.Run(false);
            EXPECT_TRUE(file.Settle());
            EXPECT_TRUE(file.PendingRecords().isEmpty());
            EXPECT_EQ(LogTestFolder::readFile(path),
                      Lines(QStringList{QStringLiteral("H")} + taken + (appendEof ? QStringList{QStringLiteral("EOF")} : QStringList{})));
        }
    }
}
