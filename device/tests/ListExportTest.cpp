/*
 * Exercises the export of a list widget to tab-separated text, CSV and Excel workbooks, from the
 * choice of file to the bytes on disk. The tests fill a small tree widget, save it into a
 * temporary folder and read the result back, raw for the text formats and through openpyxl for
 * workbooks. Message boxes, file choosers and requests to show a workbook go to a scripted prompt,
 * so a test queues its answers before the call and inspects the records afterwards. The failure
 * tests check that an earlier file survives a save that could not finish.
 */
#include "device/ListExport.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/OpenpyxlReader.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace {

// Google Test builds a new fixture for each test, so list, folder and prompt records start empty
// every time.
class ListExportTest : public ::testing::Test {
protected:
    ListExportTest()
    {
        m_list.setColumnCount(3);
        m_list.setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Item"), QStringLiteral("Value")});
    }

    // The item inserts itself into the tree, which then owns and deletes it.
    void addRow(const QStringList& cells) { new QTreeWidgetItem(&m_list, cells); }
    void addTwoRows()
    {
        addRow({QStringLiteral("05/03/2024 10:00:00"), QStringLiteral("Voltage"), QStringLiteral("230.5")});
        addRow({QStringLiteral("05/03/2024 10:01:00"), QStringLiteral("Current"), QStringLiteral("1,5")});
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        // The marker keeps a file that cannot be opened apart from one that is empty, so a
        // comparison fails with a readable reason.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Declared first, so it is constructed before the list and the prompt and destroyed after
    // them.
    PinnedLocale m_locale;
    QTemporaryDir m_dir;
    QTreeWidget m_list;
    ScriptedPrompt m_prompt;
};

TEST_F(ListExportTest, TextAndCsvLinesHoldOneFieldPerColumn)
{
    addTwoRows();
    addRow({QStringLiteral("short")}); // fewer texts than columns
    addRow({QStringLiteral("say \"hi\""), QStringLiteral("two\r\nlines"), QStringLiteral("a\tb")});
    ASSERT_TRUE(SaveListViewAsText(m_list, path(QStringLiteral("list.txt"))));
    // A field is quoted when it holds the separator, a quote or a line break, and inner quotes are
    // doubled. The short row still gets both its tabs, so every record has three fields. Records
    // end in CR LF, while the break inside the quoted field is kept as it was.
    EXPECT_EQ(contents(path(QStringLiteral("list.txt"))),
              QByteArray("Time\tItem\tValue\r\n"
                         "05/03/2024 10:00:00\tVoltage\t230.5\r\n"
                         "05/03/2024 10:01:00\tCurrent\t1,5\r\n"
                         "short\t\t\r\n"
                         "\"say \"\"hi\"\"\"\t\"two\r\nlines\"\t\"a\tb\"\r\n"));
    ASSERT_TRUE(SaveListViewAsCsv(m_list, path(QStringLiteral("list.csv"))));
    // The same rows with the other separator: now "1,5" needs quotes and the field with the tab
    // does not.
    EXPECT_EQ(contents(path(QStringLiteral("list.csv"))),
              QByteArray("Time,Item,Value\r\n"
                         "05/03/2024 10:00:00,Voltage,230.5\r\n"
                         "05/03/2024 10:01:00,Current,\"1,5\"\r\n"
                         "short,,\r\n"
                         "\"say \"\"hi\"\"\",\"two\r\nlines\",a\tb\r\n"));
}

TEST_F(ListExportTest, EmptyListGivesTheHeaderLineOnly)
{
    ASSERT_TRUE(SaveListViewAsText(m_list, path(QStringLiteral("empty.txt"))));
    EXPECT_EQ(contents(path(QStringLiteral("empty.txt"))), QByteArray("Time\tItem\tValue\r\n"));
    ASSERT_TRUE(SaveListViewAsCsv(m_list, path(QStringLiteral("empty.csv"))));
    EXPECT_EQ(contents(path(QStringLiteral("empty.csv"))), QByteArray("Time,Item,Value\r\n"));
}

TEST_F(ListExportTest, WriterFollowsTheExtensionOrElseTheFilter)
{
    addTwoRows();
    const QString text = QStringLiteral("Text file (*.txt)");
    const QString csv = QStringLiteral("CSV file (*.csv)");
    const QString excel = QStringLiteral("Excel file (*.xlsx)");
    // A known extension wins over the filter, whatever its case: "b.CSV" is written as CSV under
    // the text filter. With any other extension, or none, the filter decides and its extension is
    // appended, so "d.dat" becomes "d.dat.csv". Here "xls" is not a known extension, hence
    // "f.xls.xlsx".
    const struct {
        const char* chosen;
        QString filter;
        const char* written;
        const char* startsWith; // "PK" for a workbook
    } cases[] = {
        {"a.txt", csv, "a.txt", "Time\tItem"},
        {"b.CSV", text, "b.CSV", "Time,Item"},
        {"c.XlSx", text, "c.XlSx", "PK"},
        {"d.dat", csv, "d.dat.csv", "Time,Item"},
        {"e", text, "e.txt", "Time\tItem"},
        {"f.xls", excel, "f.xls.xlsx", "PK"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SaveListViewToFile(m_list, path(QString::fromLatin1(c.chosen)), c.filter)) << c.chosen;
        EXPECT_TRUE(contents(path(QString::fromLatin1(c.written))).startsWith(c.startsWith)) << c.chosen;
        // Where an extension was appended, nothing may be left under the name as it was chosen.
        if (std::strcmp(c.chosen, c.written) != 0) {
            EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(c.chosen)))) << c.chosen;
        }
    }
    // The two are "c.XlSx" and "f.xls.xlsx"; text and CSV files are not opened after saving.
    EXPECT_EQ(m_prompt.openedUrls().size(), 2); // each workbook is shown
}

TEST_F(ListExportTest, AnUnknownFilterSavesNothingAndSaysSo)
{
    // The pages whose Save writes only by a known extension or filter (waveforms, trends, tables).
    const QString csv = QStringLiteral("CSV file (*.csv)");
    // Either a known extension or a known filter is enough. Only when both fail is there no
    // target, and the user gets a warning naming the chosen path.
    const struct {
        const char* chosen;
        QString filter;
        bool saved;
    } cases[] = {
        {"w.csv", QStringLiteral("All files (*)"), true},
        {"w", csv, true},
        {"w", QStringLiteral("All files (*)"), false},
        {"w.dat", QString(), false},
    };
    for (const auto& c : cases) {
        // The records pile up over the loop, so each case is measured against the count before it:
        // one more for a refusal, none for a target.
        const qsizetype before = m_prompt.records().size();
        if (!c.saved)
            m_prompt.answer(UserPrompt::Answer::Ok);
        const std::optional<SaveTarget> target = SaveTargetOf(path(QString::fromLatin1(c.chosen)), c.filter, true);
        EXPECT_EQ(target.has_value(), c.saved) << c.chosen;
        // Fatal on a mismatch, because the checks below read the last record.
        ASSERT_EQ(m_prompt.records().size(), before + (c.saved ? 0 : 1)) << c.chosen;
        if (!c.saved) {
            EXPECT_EQ(m_prompt.records().last().caption, QStringLiteral("Warning"));
            EXPECT_TRUE(m_prompt.records().last().text.contains(path(QString::fromLatin1(c.chosen))));
        }
    }
}

TEST_F(ListExportTest, SaveButtonAsksForTheFileWithTheListFilter)
{
    addTwoRows();
    // The chosen name has a foreign extension, so the filter returned with it must reach the
    // writer for "log.dat.csv" to appear.
    m_prompt.answerSaveFile(path(QStringLiteral("log.dat")), QStringLiteral("CSV file (*.csv)"));
    EXPECT_TRUE(SaveListView(m_list, QStringLiteral("AlarmLog")));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("log.dat.csv"))));
    ASSERT_EQ(m_prompt.records().size(), 1);
    EXPECT_EQ(m_prompt.records()[0].filter,
              QStringLiteral("Text file (*.txt);;CSV file (*.csv);;Excel file (*.xlsx)"));
    // The second argument of SaveListView is offered as the initial file name.
    EXPECT_EQ(m_prompt.records()[0].initial, QStringLiteral("AlarmLog"));

    // No file name stands for a cancelled chooser: the save returns false and the folder still
    // holds just the one file from before.
    m_prompt.answerSaveFile(std::nullopt);
    EXPECT_FALSE(SaveListView(m_list));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ListExportTest, WorkbookHoldsTheListAndIsShown)
{
    // Reading a workbook back needs openpyxl; without it the test is skipped rather than failed.
    if (const QString why = Openpyxl::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    addTwoRows();
    addRow({QStringLiteral("short")});
    const QString file = path(QStringLiteral("list.xlsx"));
    ASSERT_TRUE(EnsureExcel());
    ASSERT_TRUE(SaveListViewAsExcel(m_list, file));
    ASSERT_EQ(m_prompt.openedUrls().size(), 1);
    EXPECT_EQ(m_prompt.openedUrls()[0], QUrl::fromLocalFile(file));

    const QJsonObject read = Openpyxl::read(file);
    // Stops with the reader's own message, as the cell comparison would otherwise only show an
    // empty object.
    ASSERT_FALSE(read.contains(QStringLiteral("error"))) << read[QStringLiteral("error")].toString().toStdString();
    const QJsonObject cells = read[QStringLiteral("cells")][QStringLiteral("Sheet1")].toObject();
    // Texts that read as numbers become numbers, as typed entries do; "1,5" is no number here.
    const QJsonObject expected{
        {QStringLiteral("A1"), QStringLiteral("Time")},  {QStringLiteral("B1"), QStringLiteral("Item")},
        {QStringLiteral("C1"), QStringLiteral("Value")}, {QStringLiteral("A2"), QStringLiteral("05/03/2024 10:00:00")},
        {QStringLiteral("B2"), QStringLiteral("Voltage")}, {QStringLiteral("C2"), 230.5},
        {QStringLiteral("A3"), QStringLiteral("05/03/2024 10:01:00")}, {QStringLiteral("B3"), QStringLiteral("Current")},
        {QStringLiteral("C3"), QStringLiteral("1,5")},   {QStringLiteral("A4"), QStringLiteral("short")},
    };
    // The whole object is compared, so B4 and C4 must be absent: the missing texts of the short
    // row leave no cells behind.
    EXPECT_EQ(cells, expected);
}

TEST_F(ListExportTest, UnwritableFileIsReportedAndAnEarlierFileKept)
{
    addTwoRows();
    const QString earlier = path(QStringLiteral("earlier.txt"));
    ASSERT_TRUE(SaveListViewAsText(m_list, earlier));
    const QByteArray before = contents(earlier);
    // A path below a file: neither a text file nor a workbook can be made there.
    const struct {
        bool (*write)(const QTreeWidget&, const QString&);
        const char* name;
    } writers[] = {{SaveListViewAsText, "x.txt"}, {SaveListViewAsCsv, "x.csv"}, {SaveListViewAsExcel, "x.xlsx"}};
    for (const auto& w : writers) {
        // The parent of the target is a regular file, "earlier.txt/x.txt" for instance, so
        // creation fails for any user, the superuser included.
        const QString target = earlier + QLatin1Char('/') + QLatin1String(w.name);
        // One answer per writer, for the error box its failure raises.
        m_prompt.answer(UserPrompt::Answer::Ok);
        EXPECT_FALSE(w.write(m_list, target)) << w.name;
        ASSERT_FALSE(m_prompt.records().isEmpty());
        EXPECT_EQ(m_prompt.records().back().caption, QStringLiteral("Error"));
        EXPECT_TRUE(m_prompt.records().back().text.contains(target)) << m_prompt.records().back().text.toStdString();
    }
    EXPECT_EQ(contents(earlier), before);
    // A workbook that was not written must not be shown either.
    EXPECT_TRUE(m_prompt.openedUrls().isEmpty());
}

TEST_F(ListExportTest, FailedWriteLeavesTheEarlierFileAsItWas)
{
    // The superuser passes permission checks, so the writes below would succeed and the test would
    // prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not stop the superuser";
    addTwoRows();
    const QString text = path(QStringLiteral("list.txt"));
    const QString book = path(QStringLiteral("list.xlsx"));
    ASSERT_TRUE(SaveListViewAsText(m_list, text));
    ASSERT_TRUE(SaveListViewAsExcel(m_list, book));
    const QByteArray textBefore = contents(text);
    const QByteArray bookBefore = contents(book);
    // The list now differs from what both files hold, so a write that went through after all would
    // show up in the comparison.
    addRow({QStringLiteral("more")});
    // The new file is made beside the old one and renamed over it; a folder that takes no new
    // file makes both writers fail before the old file is touched.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Two answers, one for the error box of each failing writer.
    m_prompt.answer(UserPrompt::Answer::Ok).answer(UserPrompt::Answer::Ok);
    EXPECT_FALSE(SaveListViewAsText(m_list, text));
    EXPECT_FALSE(SaveListViewAsExcel(m_list, book));
    // Write permission comes back before the fixture ends, as the temporary folder could not
    // remove its files without it.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(contents(text), textBefore);
    EXPECT_EQ(contents(book), bookBefore);
}

} // namespace
