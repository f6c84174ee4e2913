/*
 * Checks how one sample becomes a line of a text or CSV log and how such lines reach the files.
 * The first tests pass a Sample straight to the formatting functions; the others use a fixture
 * that writes templates into a temporary folder, opens a log set with open() and sends its sample
 * through write(). They compare whole files byte for byte, and reading a file first waits for the
 * flushing thread. The expected stamps and decimal signs hold just for the locale pinned at that
 * moment.
 */
#include "LogTestFolder.h"

#include "logfiles/LogRecordWriter.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cmath>

namespace {

// One sample of the arrays a series fills.
struct Sample {
    TLogValueArrays values;
    TLogReceivedFlags received{};
    QList<bool> isCounter;
    QList<bool> state;
    QDateTime time{QDate(2024, 3, 5), QTime(14, 5, 9)};

    // The result holds addresses of this Sample's arrays, so the Sample must outlive it. The
    // fixture's write() calls this anew for each record, which is how a changed time or value
    // reaches the next line.
    LogSampleData data() const { return {time, &values, &received, &isCounter, &state}; }
};

} // namespace

TEST(LogRecordText, TimeStampsAndNumbersFollowTheRegion)
{
    const PinnedLocale us;
    EXPECT_EQ(LogTimeStampText(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9))), QStringLiteral("3/5/24 2:05:09 PM"));
    // Midnight keeps its time part like every other time.
    EXPECT_EQ(LogTimeStampText(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("3/5/24 12:00:00 AM"));

    // The texts carry no group separators and no exponent, and rounding noise is dropped: 0.1 +
    // 0.2 is stored as 0.30000000000000004 and must read 0.3. NaN gives an empty text.
    struct Row {
        double value;
        const char* us;
        const char* de;
    } rows[] = {
        {10000, "10000", "10000"},       {230.5, "230.5", "230,5"},      {0.1 + 0.2, "0.3", "0,3"},
        {-1.25, "-1.25", "-1,25"},       {123456789012, "123456789012", "123456789012"},
        {0, "0", "0"},                   {std::nan(""), "", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LogNumberText(row.value), QString::fromLatin1(row.us)) << row.us;
    const PinnedLocale de(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& row : rows)
        EXPECT_EQ(LogNumberText(row.value), QString::fromLatin1(row.de)) << row.de;
    EXPECT_EQ(LogTimeStampText(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("05.03.24 00:00:00"));
}

TEST(LogRecordText, LinesOfReceivedEmptyAndCounterCategories)
{
    const PinnedLocale us;
    Sample s;
    s.values[lcDemand] = {1.5, 2, 3};
    // Filled but not marked as received: the line must show 32 empty fields, not 32 ones.
    s.values[lcRealTime] = QList<double>(32, 1.0);
    s.values[lcCounter] = {7, 0, 9};
    // The first channel is a counter and prints its value 7. The other two are states, so their
    // values 0 and 9 are ignored and the state list decides: ON and OFF with status words, -1 and
    // 0 without.
    s.isCounter = {true, false, false};
    s.state = {false, true, false};
    s.received[lcDemand] = true;
    s.received[lcCounter] = true;
    const QString stamp = QStringLiteral("3/5/24 2:05:09 PM");
    struct Row {
        TLogCategory category;
        QChar separator;
        bool statusWords;
        QString line;
    } rows[] = {
        {lcDemand, u'\t', true, stamp + "\t1.5\t2\t3"},
        {lcDemand, u',', true, stamp + ",1.5,2,3"},
        {lcRealTime, u'\t', true, stamp + QString(32, u'\t')},
        {lcCounter, u'\t', true, stamp + "\t7\tON\tOFF"},
        {lcCounter, u'\t', false, stamp + "\t7\t-1\t0"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BuildLogRecordLine(s.data(), row.category, row.separator, row.statusWords), row.line)
            << LogCategoryName(row.category).toStdString();
    // Without data the line still has one empty field for each of the three channels, so its
    // columns match the other counter lines.
    s.received[lcCounter] = false;
    EXPECT_EQ(BuildLogRecordLine(s.data(), lcCounter, u',', true), stamp + ",,,");

    // A CSV field that holds the separator is quoted.
    const PinnedLocale de(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(BuildLogRecordLine(s.data(), lcDemand, u',', true), "05.03.24 14:05:09,\"1,5\",2,3");
}

class TextRecordWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.writeTemplate(QStringLiteral("Mon_Test"), lcDemand, lffText, "Time\tP\tQ\tS\r\n");
        folder.writeTemplate(QStringLiteral("Mon_Test"), lcEnergy, lffText, "Time\tEp\r\n");
        items.Demand = true;
        items.Energy = true;
        sample.values[lcDemand] = {1, 2, 3};
        sample.values[lcEnergy] = {42};
    }
    void open(bool continueToday = true)
    {
        auto spec = folder.spec(items);
        // The EOF choice is copied into the spec here, while write() passes the options again: a
        // test must set AppendEOFLine before open() so that both agree.
        spec.AppendEOFLine = options.AppendEOFLine;
        ASSERT_TRUE(OpenTextLogSet(set, spec, continueToday, &error)) << error.toStdString();
    }
    bool write() { return WriteTextLogRecords(set, folder.logFolder(), sample.data(), options, &error); }
    QByteArray file(TLogCategory category) const { return LogTestFolder::readFile(folder.logName(category)); }

    const PinnedLocale us;
    LogTestFolder folder;
    TLogItems items;
    Sample sample;
    LoggingOptions options;
    TextLogSet set;
    QString error;
};

TEST_F(TextRecordWriterTest, EofLineIsReplacedByEachRecord)
{
    open();
    sample.received[lcDemand] = true;
    sample.received[lcEnergy] = true;
    ASSERT_TRUE(write()) << error.toStdString();
    EXPECT_EQ(file(lcDemand), QByteArray("Time\tP\tQ\tS\r\n3/5/24 2:05:09 PM\t1\t2\t3\r\nEOF\r\n"));
    sample.values[lcDemand] = {4, 5, 6};
    // The second record, a minute later, must stand before a single EOF line: the earlier EOF is
    // replaced, not left between the records.
    sample.time = sample.time.addSecs(60);
    ASSERT_TRUE(write());
    EXPECT_EQ(file(lcDemand), QByteArray("Time\tP\tQ\tS\r\n3/5/24 2:05:09 PM\t1\t2\t3\r\n"
                                         "3/5/24 2:06:09 PM\t4\t5\t6\r\nEOF\r\n"));
}

TEST_F(TextRecordWriterTest, MissingDataGivesEmptyLinesOnlyWithInsertEmptyRow)
{
    sample.received[lcDemand] = true;
    options.InsertEmptyRow = false;
    options.AppendEOFLine = false;
    open();
    ASSERT_TRUE(write());
    EXPECT_EQ(file(lcDemand), QByteArray("Time\tP\tQ\tS\r\n3/5/24 2:05:09 PM\t1\t2\t3\r\n"));
    EXPECT_EQ(file(lcEnergy), QByteArray("Time\tEp\r\n")); // written, without a line

    // write() passes the options with each record, so this takes effect without a new open(). The
    // Energy line is then the stamp, a tab and an empty field.
    options.InsertEmptyRow = true;
    ASSERT_TRUE(write());
    EXPECT_EQ(file(lcEnergy), QByteArray("Time\tEp\r\n3/5/24 2:05:09 PM\t\r\n"));
}

TEST_F(TextRecordWriterTest, RestartContinuesWithoutASecondHeader)
{
    sample.received[lcDemand] = true;
    sample.received[lcEnergy] = true;
    open();
    ASSERT_TRUE(write());
    // Clearing the set and opening it again stands for a restart on the same day. The first run's
    // EOF line must go before the new record is added, and that record is written although its
    // stamp equals the first one's.
    set.Clear();
    open(true);
    ASSERT_TRUE(write());
    EXPECT_EQ(file(lcEnergy), QByteArray("Time\tEp\r\n3/5/24 2:05:09 PM\t42\r\n3/5/24 2:05:09 PM\t42\r\nEOF\r\n"));
}

TEST_F(TextRecordWriterTest, UnwritableFolderFailsAndKeepsTheRecord)
{
    sample.received[lcDemand] = true;
    open();
    // The folder's place is taken by a file: no log can be created there.
    LogTestFolder::writeFile(folder.logFolder(), "not a folder");
    EXPECT_FALSE(write());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(LogTestFolder::readFile(folder.logFolder()), QByteArray("not a folder"));
    // Once the folder can be made, the kept record is written with the next one.
    QFile::remove(folder.logFolder());
    ASSERT_TRUE(write()) << error.toStdString();
    // Both writes used the same unchanged sample, so the kept record and the new one show as two
    // equal lines.
    EXPECT_EQ(file(lcDemand), QByteArray("Time\tP\tQ\tS\r\n3/5/24 2:05:09 PM\t1\t2\t3\r\n"
                                         "3/5/24 2:05:09 PM\t1\t2\t3\r\nEOF\r\n"));
}

// The folder is made by the first record that needs it; a folder removed while logging runs (a
// user deleting it, a drive plugged in anew) is made again, and the next record lands in logs begun anew from their headers; the records after it follow as usual.
TEST_F(TextRecordWriterTest, AFolderRemovedBetweenRecordsIsMadeAgainForTheNext)
{
    sample.received[lcDemand] = true;
    sample.received[lcEnergy] = true;
    open();
    ASSERT_FALSE(QFileInfo::exists(folder.logFolder()));
    ASSERT_TRUE(write()) << error.toStdString();
    // Reading also waits until the first record's lines are written, so their flush is over before
    // the folder is removed.
    ASSERT_EQ(file(lcEnergy), QByteArray("Time\tEp\r\n3/5/24 2:05:09 PM\t42\r\nEOF\r\n"));

    ASSERT_TRUE(QDir(folder.logFolder()).removeRecursively());
    sample.time = sample.time.addSecs(60);
    ASSERT_TRUE(write()) << error.toStdString();
    // The 2:05:09 record had already reached the disk and is no longer kept, so it went with the
    // folder and the new log starts at 2:06:09.
    EXPECT_EQ(file(lcDemand), QByteArray("Time\tP\tQ\tS\r\n3/5/24 2:06:09 PM\t1\t2\t3\r\nEOF\r\n"));
    EXPECT_EQ(file(lcEnergy), QByteArray("Time\tEp\r\n3/5/24 2:06:09 PM\t42\r\nEOF\r\n"));

    sample.time = sample.time.addSecs(60);
    ASSERT_TRUE(write()) << error.toStdString();
    EXPECT_EQ(file(lcEnergy), QByteArray("Time\tEp\r\n3/5/24 2:06:09 PM\t42\r\n3/5/24 2:07:09 PM\t42\r\nEOF\r\n"));
}
