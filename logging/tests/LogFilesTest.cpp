#include "LogTestFolder.h"

#include "logfiles/LogFiles.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include <sys/resource.h>

namespace {

TLogItems realTimeAndEnergy()
{
    TLogItems items;
    items.RealTime = true;
    items.Energy = true;
    return items;
}

} // namespace

TEST(LogNames, LogsAndTemplates)
{
    EXPECT_EQ(TextLogName(QStringLiteral("/data"), QStringLiteral("Feeder1"), QStringLiteral("20240305"), 0, lcRealTime, lffText),
              QStringLiteral("/data/Feeder1.20240305.Real-Time.txt"));
    EXPECT_EQ(TextLogName(QStringLiteral("/data"), QStringLiteral("Feeder1"), QStringLiteral("20240305"), 2, lcEnergyTOU, lffCsv),
              QStringLiteral("/data/Feeder1.20240305-2.Energy(TOU).csv"));
    EXPECT_EQ(TextTemplateName(QStringLiteral("/prog/"), QStringLiteral("Mon_Dornix"), lcRealTime, lffText),
              QStringLiteral("/prog/TMPL/Mon_Dornix.Real-Time.txtt"));
    EXPECT_EQ(TextTemplateName(QStringLiteral("/prog/"), QStringLiteral("Mon_Dornix"), lcVHS, lffCsv),
              QStringLiteral("/prog/TMPL/Mon_Dornix.VHS.csvt"));
}

TEST(LogHeaders, CsvQuotingAndInputHeaders)
{
    struct Quote {
        const char* text;
        QChar separator;
        const char* quoted;
    } quotes[] = {
        {"Flow", u',', "Flow"},
        {"Flow, main(m3)", u',', "\"Flow, main(m3)\""},
        {"Flow, main(m3)", u'\t', "Flow, main(m3)"},
        {"12\" pipe", u',', "\"12\"\" pipe\""},
        {"a\nb", u',', "\"a\nb\""},
        {"a\rb", u',', "\"a\rb\""},
        {"", u',', ""},
    };
    for (const auto& q : quotes)
        EXPECT_EQ(QuoteCsvField(QString::fromLatin1(q.text), q.separator), QString::fromLatin1(q.quoted)) << q.text;

    const QList<TInputColumn> columns = {
        {QStringLiteral("Flow, main"), {}, QStringLiteral("1"), QStringLiteral("m3"), {}},
        {QStringLiteral("Gas"), {}, QStringLiteral("1"), {}, {}},
        {{}, {}, QStringLiteral("1"), QStringLiteral("kWh"), {}},
    };
    struct Header {
        int columnName;
        QChar separator;
        const char* header;
    } headers[] = {
        {1, u',', "Time,\"Flow, main(m3)\",Gas,Unused"},
        {1, u'\t', "Time\tFlow, main(m3)\tGas\tUnused"},
        {0, u',', "Time,\"Flow, main\",Gas,Unused"},
        {2, u',', "Time"},
    };
    for (const auto& h : headers)
        EXPECT_EQ(BuildInputHeader(columns, h.columnName, h.separator), QString::fromLatin1(h.header)) << h.columnName;
}

TEST(TextLogFileContinue, CountsLinesAndTrimsEof)
{
    LogTestFolder folder;
    const QString path = folder.logFolder() + QStringLiteral("/x.txt");
    struct Row {
        const char* content;
        bool appendEof;
        int lines;          // after TrimEofLine
        const char* pending; // lines to be written, joined by "|"
    } rows[] = {
        {"H\r\nr1\r\nEOF\r\n", true, 3, "EOF"},
        {"H\r\nr1\r\nEOF\r\n", false, 2, ""},
        {"H\r\nr1\r\n", true, 3, "EOF"},
        {"H\r\nr1\r\n", false, 2, ""},
        {"H\r\nEOF\r\nr1\r\n", true, 4, "EOF"},  // an "EOF" elsewhere stays
        {"H\r\nr1\r\nEOF", true, 3, "EOF"},      // no final line break
        {"H\nr1\nEOF\n", true, 3, "EOF"},
        {"H\r\nr1\r\nEOF \r\n", true, 4, "EOF"}, // not exactly "EOF"
        {"", true, 1, "EOF"},
    };
    for (const auto& row : rows) {
        LogTestFolder::writeFile(path, row.content);
        TextLogFile file;
        ASSERT_TRUE(file.Continue(path, nullptr));
        file.TrimEofLine(row.appendEof);
        EXPECT_EQ(file.LineCount(), row.lines) << row.content;
        EXPECT_EQ(file.PendingLines().join(u'|'), QString::fromLatin1(row.pending)) << row.content;
    }
}

TEST(TextLogFileWrite, RecordsReplaceTheFinalEofInPlace)
{
    LogTestFolder folder;
    const QString path = folder.logFolder() + QStringLiteral("/x.txt");
    struct Row {
        const char* before;
        bool appendEof;
        const char* after; // after two records r1, r2
    } rows[] = {
        {"H\r\nEOF\r\n", true, "H\r\nr1\r\nr2\r\nEOF\r\n"},
        {"H\r\n", true, "H\r\nr1\r\nr2\r\nEOF\r\n"},
        {"H\r\nEOF\r\n", false, "H\r\nr1\r\nr2\r\n"},
        {"H", true, "H\r\nr1\r\nr2\r\nEOF\r\n"},
        {"H\r\nEOF", true, "H\r\nr1\r\nr2\r\nEOF\r\n"},
        {"H\r\nEOFX\r\n", true, "H\r\nEOFX\r\nr1\r\nr2\r\nEOF\r\n"},
        {"H\r\nEOF\r\nx\r\n", false, "H\r\nEOF\r\nx\r\nr1\r\nr2\r\n"},
    };
    for (const auto& row : rows) {
        LogTestFolder::writeFile(path, row.before);
        TextLogFile file;
        ASSERT_TRUE(file.Continue(path, nullptr));
        file.TrimEofLine(row.appendEof);
        for (const char* record : {"r1", "r2"}) {
            file.AppendRecord(QString::fromLatin1(record), row.appendEof);
            QString error;
            ASSERT_TRUE(file.Write(&error)) << error.toStdString();
        }
        EXPECT_EQ(LogTestFolder::readFile(path), QByteArray(row.after)) << row.before;
    }
}

TEST(TextLogFileWrite, NewLogNeverOverwritesAndFailedWritesAreKept)
{
    LogTestFolder folder;
    const QString path = folder.logFolder() + QStringLiteral("/n.txt");
    TextLogFile file;
    file.BeginNew(path, {QStringLiteral("H")});
    file.AppendRecord(QStringLiteral("r1"), true);
    // No folder yet: the write fails and keeps its lines.
    QString error;
    EXPECT_FALSE(file.Write(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(file.PendingLines(), (QStringList{"H", "r1", "EOF"}));
    QDir().mkpath(folder.logFolder());
    file.AppendRecord(QStringLiteral("r2"), true);
    ASSERT_TRUE(file.Write(&error));
    EXPECT_EQ(LogTestFolder::readFile(path), QByteArray("H\r\nr1\r\nr2\r\nEOF\r\n"));

    // A file that appeared under a new log's name is left alone, and said to take the name.
    const QString taken = folder.logFolder() + QStringLiteral("/taken.txt");
    LogTestFolder::writeFile(taken, "theirs\r\n");
    TextLogFile other;
    other.BeginNew(taken, {QStringLiteral("H")});
    EXPECT_FALSE(other.Write(&error));
    EXPECT_TRUE(other.NameTaken());
    EXPECT_EQ(LogTestFolder::readFile(taken), QByteArray("theirs\r\n"));
}

// A log whose file went (removed, or moved away) begins it again under its own name, header
// first, with the lines not yet written and no hole where the old lines were; one whose place
// another file took (or that was cut shorter than the log wrote) leaves that file alone.
TEST(TextLogFileWrite, AFileThatWentBeginsAgainAndOneReplacedIsLeftAlone)
{
    LogTestFolder folder;
    const QString path = folder.logFolder() + QStringLiteral("/l.txt");
    struct Row {
        const char* name;
        bool continued;
        void (*change)(const QString& path);
        const char* after; // the file after one more record r3
        bool taken;
    } rows[] = {
        {"removed", false, [](const QString& p) { QFile::remove(p); }, "H\r\nr3\r\nEOF\r\n", false},
        {"moved away", true, [](const QString& p) { QFile::rename(p, p + QStringLiteral(".away")); }, "H\r\nr3\r\nEOF\r\n", false},
        {"replaced", false,
         [](const QString& p) {
             QFile::rename(p, p + QStringLiteral(".away"));
             LogTestFolder::writeFile(p, "theirs\r\n");
         },
         "theirs\r\n", true},
        {"cut shorter", true, [](const QString& p) { QFile(p).resize(3); }, "H\r\n", true},
        // The new file may be given the inode of the one removed.
        {"removed, another made in its place", true,
         [](const QString& p) {
             QFile::remove(p);
             LogTestFolder::writeFile(p, "a longer file that is not the log's\r\n");
         },
         "a longer file that is not the log's\r\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(folder.logFolder()).removeRecursively();
        QDir().mkpath(folder.logFolder());
        TextLogFile file;
        QString error;
        if (row.continued) {
            LogTestFolder::writeFile(path, "H\r\nr1\r\nEOF\r\n");
            ASSERT_TRUE(file.Continue(path, nullptr));
        } else {
            file.BeginNew(path, {QStringLiteral("H")});
            file.AppendRecord(QStringLiteral("r1"), true);
        }
        file.AppendRecord(QStringLiteral("r2"), true);
        ASSERT_TRUE(file.Write(&error)) << error.toStdString();
        // The user changes the file once the log's lines are in it (written beside polling).
        ASSERT_TRUE(file.Settle(&error)) << error.toStdString();
        row.change(path);
        file.AppendRecord(QStringLiteral("r3"), true, 3);
        EXPECT_EQ(file.Write(&error), !row.taken);
        EXPECT_EQ(file.NameTaken(), row.taken);
        file.Settle();
        EXPECT_EQ(LogTestFolder::readFile(path), QByteArray(row.after));
        EXPECT_EQ(file.PendingRecords().isEmpty(), !row.taken);
    }
}

// The process may write files only up to a size while it lives, as on a disk that is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// A record that does not fit is not left half on disk: the log keeps its whole records and its
// "EOF", and the kept lines follow with the first write that finds room again.
TEST(TextLogFileWrite, AFullDiskLeavesNoPartialRecord)
{
    LogTestFolder folder;
    const QString path = folder.logFolder() + QStringLiteral("/full.txt");
    const QByteArray record(60, 'v');
    for (const bool continued : {false, true}) {
        SCOPED_TRACE(continued);
        QFile::remove(path);
        TextLogFile file;
        QString error;
        if (continued) {
            LogTestFolder::writeFile(path, "H\r\nr0\r\nEOF\r\n");
            ASSERT_TRUE(file.Continue(path, nullptr));
        } else {
            QDir().mkpath(folder.logFolder());
            file.BeginNew(path, {QStringLiteral("H"), QStringLiteral("r0")});
            file.AppendRecord(QStringLiteral("r1"), true);
        }
        const QByteArray before = continued ? "H\r\nr0\r\nEOF\r\n" : QByteArray();
        {
            const FileSizeLimit full(rlim_t(std::max<qsizetype>(before.size(), 1) + 20));
            // The write runs on a flushing thread: the log learns of the refusal as it settles it.
            file.AppendRecord(QString::fromLatin1(record), true);
            EXPECT_TRUE(file.Write(&error)) << error.toStdString();
            EXPECT_FALSE(file.Settle(&error));
            file.AppendRecord(QStringLiteral("r2"), true);
            EXPECT_TRUE(file.Write(&error)) << error.toStdString();
            EXPECT_FALSE(file.Settle(&error));
            EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
        }
        // A new log that could not be written whole is not there at all.
        EXPECT_EQ(QFile::exists(path), continued);
        EXPECT_EQ(LogTestFolder::readFile(path), before);
        ASSERT_TRUE(file.Write(&error)) << error.toStdString();
        EXPECT_TRUE(file.Settle(&error)) << error.toStdString();
        EXPECT_EQ(LogTestFolder::readFile(path),
                  (continued ? QByteArray("H\r\nr0\r\n") : QByteArray("H\r\nr0\r\nr1\r\n")) + record + "\r\nr2\r\nEOF\r\n");
    }
}

class OpenTextLogSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto category : {lcRealTime, lcEnergy, lcPulseInput})
            folder.writeTemplate(QStringLiteral("Mon_Test"), category, lffText,
                                 "Time\t" + LogCategoryName(category).toUtf8() + "\r\n");
    }
    LogTestFolder folder;
    TextLogSet set;
    QString error;
};

TEST_F(OpenTextLogSetTest, NewLogsBeginFromTheirTemplates)
{
    const auto rows = OpenTextLogSet(set, folder.spec(realTimeAndEnergy()), true, &error);
    ASSERT_TRUE(rows) << error.toStdString();
    EXPECT_EQ(*rows, 1);
    EXPECT_EQ(set.Suffix, 0);
    ASSERT_TRUE(set.Files[lcRealTime]);
    EXPECT_FALSE(set.Files[lcDemand]);
    EXPECT_EQ(set.Files[lcRealTime]->Path(), folder.logName(lcRealTime));
    EXPECT_EQ(set.Files[lcEnergy]->PendingLines(), QStringList{"Time\tEnergy"});
    EXPECT_FALSE(QFile::exists(folder.logName(lcRealTime))); // nothing is written at opening
}

TEST_F(OpenTextLogSetTest, ContinuingCountsRowsWithAndWithoutEof)
{
    QByteArray log;
    for (int i = 0; i < 10; ++i)
        log += "r\r\n";
    for (bool appendEof : {true, false}) {
        LogTestFolder::writeFile(folder.logName(lcRealTime), "Time\tReal-Time\r\n" + log + "EOF\r\n");
        LogTestFolder::writeFile(folder.logName(lcEnergy), "Time\tEnergy\r\n" + log + "EOF\r\n");
        auto spec = folder.spec(realTimeAndEnergy());
        spec.AppendEOFLine = appendEof;
        const auto rows = OpenTextLogSet(set, spec, true, &error);
        ASSERT_TRUE(rows);
        EXPECT_EQ(*rows, 11) << appendEof;
    }
}

TEST_F(OpenTextLogSetTest, ContinuingKeepsEveryExistingLogOfToday)
{
    LogTestFolder::writeFile(folder.logName(lcRealTime), "Time\tReal-Time\r\nr\r\nr\r\nEOF\r\n");
    const auto rows = OpenTextLogSet(set, folder.spec(realTimeAndEnergy()), true, &error);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, 3);
    EXPECT_FALSE(set.Files[lcRealTime]->IsNew());
    EXPECT_TRUE(set.Files[lcEnergy]->IsNew());
    EXPECT_EQ(set.Files[lcEnergy]->Path(), folder.logName(lcEnergy));
}

TEST_F(OpenTextLogSetTest, NewLogsTakeAFreeNameBesideExistingOnes)
{
    LogTestFolder::writeFile(folder.logName(lcRealTime), "old\r\n");
    auto rows = OpenTextLogSet(set, folder.spec(realTimeAndEnergy()), false, &error);
    ASSERT_TRUE(rows);
    EXPECT_EQ(set.Suffix, 1);
    EXPECT_EQ(set.Files[lcEnergy]->Path(), folder.logName(lcEnergy, 1));

    // A restart goes on with the newest set of today.
    LogTestFolder::writeFile(folder.logName(lcRealTime, 1), "Time\tReal-Time\r\nr\r\nEOF\r\n");
    rows = OpenTextLogSet(set, folder.spec(realTimeAndEnergy()), true, &error);
    ASSERT_TRUE(rows);
    EXPECT_EQ(set.Suffix, 1);
    EXPECT_FALSE(set.Files[lcRealTime]->IsNew());
    EXPECT_EQ(LogTestFolder::readFile(folder.logName(lcRealTime)), QByteArray("old\r\n"));
}

// The users' logs carry the device's set in their names: a set whose device logs all went
// (refused, then counted lost at a close) still holds the users' newer logs, so a restart goes
// on with it and new logs are named past it.
TEST_F(OpenTextLogSetTest, UsersLogsKeepTheDevicesSetInTheirOrder)
{
    const auto userLog = [&](int set, const char* user, int userSuffix) {
        return TextLogName(folder.logFolder(), QStringLiteral("Feeder1"),
                           LogNameStamp(QStringLiteral("20240305"), set) + u'.' + QLatin1String(user), userSuffix,
                           lcEnergy, lffText);
    };
    LogTestFolder::writeFile(folder.logName(lcRealTime, 1), "Time\tReal-Time\r\nr\r\n");
    LogTestFolder::writeFile(userLog(3, "U1", 0), "Time\tEnergy\r\nr\r\n");
    LogTestFolder::writeFile(userLog(4, "U2", 2), "Time\tEnergy\r\nr\r\n");
    auto spec = folder.spec(realTimeAndEnergy());
    spec.UserParts = {QStringLiteral("U1"), QStringLiteral("U2")};
    spec.UserItems.Energy = true;
    for (const bool continueToday : {true, false}) {
        SCOPED_TRACE(continueToday);
        ASSERT_TRUE(OpenTextLogSet(set, spec, continueToday, &error)) << error.toStdString();
        EXPECT_EQ(set.Suffix, continueToday ? 4 : 5);
        EXPECT_EQ(set.Files[lcRealTime]->Path(), folder.logName(lcRealTime, set.Suffix));
    }
    // Without users the device's own names count.
    ASSERT_TRUE(OpenTextLogSet(set, folder.spec(realTimeAndEnergy()), true, &error));
    EXPECT_EQ(set.Suffix, 1);
}

TEST_F(OpenTextLogSetTest, UnreadableLogIsLeftAloneAndNewLogsBegin)
{
    // A folder in the place of today's log: there, but no file to read.
    QDir().mkpath(folder.logName(lcRealTime));
    const auto rows = OpenTextLogSet(set, folder.spec(realTimeAndEnergy()), true, &error);
    ASSERT_TRUE(rows);
    EXPECT_EQ(set.Suffix, 1);
    EXPECT_TRUE(set.Files[lcRealTime]->IsNew());
}

TEST_F(OpenTextLogSetTest, MissingTemplateIsAnError)
{
    TLogItems items;
    items.Demand = true;
    EXPECT_FALSE(OpenTextLogSet(set, folder.spec(items), true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Mon_Test.Demand.txtt"))) << error.toStdString();
}

TEST_F(OpenTextLogSetTest, InputHeaderIsGeneratedForNewLogs)
{
    TLogItems items;
    items.PulseInput = true;
    auto spec = folder.spec(items);
    spec.PulseInputColumns = {{QStringLiteral("Flow"), {}, QStringLiteral("1"), QStringLiteral("m3"), {}}, {}};
    ASSERT_TRUE(OpenTextLogSet(set, spec, true, &error));
    EXPECT_EQ(set.Files[lcPulseInput]->PendingLines(), QStringList{"Time\tFlow(m3)\tUnused"});
}

// Today's input log goes on only under the header the input columns give now; a renamed input
// or another Name/Name(Unit) choice begins new logs under a free name, the old ones untouched.
TEST_F(OpenTextLogSetTest, ContinuingNeedsTodaysInputHeader)
{
    TLogItems items;
    items.RealTime = true;
    items.PulseInput = true;
    auto spec = folder.spec(items);
    spec.PulseInputColumns = {{QStringLiteral("Flow"), {}, QStringLiteral("1"), QStringLiteral("m3"), {}}, {}};
    const QString pulses = TextLogName(spec.Folder, spec.Stem, spec.DateStamp, 0, lcPulseInput, lffText);
    const QString realTime = TextLogName(spec.Folder, spec.Stem, spec.DateStamp, 0, lcRealTime, lffText);
    LogTestFolder::writeFile(pulses, "Time\tFlow(m3)\tUnused\r\nr1\r\nEOF\r\n");
    LogTestFolder::writeFile(realTime, "Time\tReal-Time\r\nr1\r\nEOF\r\n");
    struct Row {
        const char* name;
        int columnName;
        int suffix;
    } rows[] = {{"Flow", 1, 0}, {"Gas", 1, 1}, {"Flow", 0, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        spec.PulseInputColumns[0].Name = QString::fromLatin1(row.name);
        spec.LogColumnName = row.columnName;
        ASSERT_TRUE(OpenTextLogSet(set, spec, true, &error));
        EXPECT_EQ(set.Suffix, row.suffix);
        EXPECT_EQ(set.Files[lcPulseInput]->IsNew(), row.suffix > 0);
        if (row.suffix > 0) {
            EXPECT_EQ(set.Files[lcPulseInput]->PendingLines().value(0), BuildInputHeader(spec.PulseInputColumns, row.columnName, u'\t'));
        }
    }
    EXPECT_EQ(LogTestFolder::readFile(pulses), QByteArray("Time\tFlow(m3)\tUnused\r\nr1\r\nEOF\r\n"));
}

// Today's log of a template's category goes on only under the header its template gives now: a
// restart whose window holds another layout (another template, as another firmware lays its
// values out) begins new logs under a free name and leaves the old ones as they are.
TEST_F(OpenTextLogSetTest, ContinuingNeedsTheHeaderTheTemplateGivesNow)
{
    folder.writeTemplate(QStringLiteral("Mon_Other"), lcRealTime, lffText, "Time\tVa\tVln_avg\r\n");
    folder.writeTemplate(QStringLiteral("Mon_Other"), lcEnergy, lffText, "Time\tEnergy\r\n");
    const QByteArray written = "Time\tReal-Time\r\nr1\r\nEOF\r\n";
    LogTestFolder::writeFile(folder.logName(lcRealTime), written);
    struct Row {
        const char* base;
        int suffix;
    } const rows[] = {{"Mon_Test", 0}, {"Mon_Other", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.base);
        auto spec = folder.spec(realTimeAndEnergy());
        spec.TemplateBase = QString::fromLatin1(row.base);
        ASSERT_TRUE(OpenTextLogSet(set, spec, true, &error)) << error.toStdString();
        EXPECT_EQ(set.Suffix, row.suffix);
        EXPECT_EQ(set.Files[lcRealTime]->IsNew(), row.suffix > 0);
        EXPECT_EQ(set.Files[lcRealTime]->HeaderLines().value(0),
                  row.suffix > 0 ? QStringLiteral("Time\tVa\tVln_avg") : QStringLiteral("Time\tReal-Time"));
    }
    EXPECT_EQ(LogTestFolder::readFile(folder.logName(lcRealTime)), written);
}

// Logs opened for two specs head their columns alike exactly when the templates, categories (the
// users' too), format, rows before the data and generated input headers agree; names do not count.
TEST(LogHeaders, SameLogHeadersFollowsWhatTheHeadersAreMadeOf)
{
    TextLogSpec base;
    base.TemplateBase = QStringLiteral("Mon_Dornix-N");
    base.Items.RealTime = true;
    base.Items.PulseInput = true;
    base.PulseInputColumns = {{QStringLiteral("Water"), {}, QStringLiteral("1"), QStringLiteral("m3"), {}}, {}};
    struct Row {
        const char* name;
        std::function<void(TextLogSpec&)> change;
        bool same;
    } const rows[] = {
        {"another folder, stem and date", [](TextLogSpec& s) { s.Folder = "x"; s.Stem = "y"; s.DateStamp = "20240306"; }, true},
        {"another template", [](TextLogSpec& s) { s.TemplateBase = QStringLiteral("Mon_Dornix-N9"); }, false},
        {"another category", [](TextLogSpec& s) { s.Items.Demand = true; }, false},
        {"the high harmonics without harmonics", [](TextLogSpec& s) { s.Items.Harmonics32 = true; }, true},
        {"a users' category", [](TextLogSpec& s) { s.UserItems.Energy = true; }, false},
        {"another format", [](TextLogSpec& s) { s.Format = lffCsv; }, false},
        {"another first data row", [](TextLogSpec& s) { s.MonDataStartRow = 3; }, false},
        {"an input named otherwise", [](TextLogSpec& s) { s.PulseInputColumns[0].Name.clear(); }, false},
        {"an input's ratio", [](TextLogSpec& s) { s.PulseInputColumns[0].Ratio = QStringLiteral("2"); }, true},
        {"other column names", [](TextLogSpec& s) { s.LogColumnName = 0; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextLogSpec other = base;
        row.change(other);
        EXPECT_EQ(SameLogHeaders(base, other), row.same);
        EXPECT_EQ(SameLogHeaders(other, base), row.same);
    }
}
