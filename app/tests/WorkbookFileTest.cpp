/*
 * Drives WorkbookFile through creating, editing, saving and reopening workbooks, and checks the
 * results both by reading them back with WorkbookFile and by running Python scripts that use
 * openpyxl as an independent reader. The fixture supplies a temporary folder and a template
 * workbook; tests write files there and compare cells, formats and sheet order. Background saves
 * are followed through the report callback and the wake counter. Gathering and handing over saves
 * are static calls on WorkbookFile, so a test that starts gathering has to hand over before it
 * ends.
 */
#include "foundation/WorkbookFile.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/OpenpyxlReader.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself;
// inside a helper it would leave only the helper and the test would go on.
#define SKIP_WITHOUT_OPENPYXL()                                                                    \
    if (const QString why = Openpyxl::unavailableReason(); !why.isEmpty())                        \
    GTEST_SKIP() << why.toStdString()

// GoogleTest builds a new fixture object for each test, so file names such as good.xlsx can be
// used again in several tests without clashing.
class WorkbookFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A template as a spreadsheet user would make it: formatted header rows, a merged title, a
    // wide time column, a print area, and a second category sheet.
    QString makeTemplate()
    {
        // The script receives this path as sys.argv[1]. Later tests rely on its details: two
        // sheets, so the next added one is Sheet3; a B3 that has a number format but no value; and
        // a print area that belongs to the first sheet.
        const QString file = path(QStringLiteral("Mon_Test.xltx"));
        const QString out = Openpyxl::run(QStringLiteral(R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Real-Time"
ws["A1"] = "Time"; ws["B1"] = "Voltage"; ws["C1"] = "Current"
ws["A2"] = "Unit"; ws["B2"] = "V"; ws["C2"] = "A"
for c in ("A1", "B1", "C1"):
    ws[c].font = Font(bold=True)
ws["B2"].fill = PatternFill("solid", fgColor="FFFF00")
ws["B3"].number_format = "0.000"
ws.column_dimensions["A"].width = 24
ws.merge_cells("D1:E1")
ws["D1"] = "Title"
ws.print_area = "A1:C2"
ws2 = wb.create_sheet("Energy")
ws2["A1"] = "Time"
wb.template = True
wb.save(sys.argv[1])
print("ok")
)"),
                                          {file});
        // ASSERT_EQ can't be used here, because it needs a function returning void. A failed
        // script is therefore recorded, and the test goes on with a path that may not exist.
        EXPECT_EQ(out.trimmed(), QStringLiteral("ok"));
        return file;
    }

    QTemporaryDir m_dir;
    PinnedLocale m_locale;
};

// Runs what may wait for a save. A wait that does not end within 5 s (a save held for a
// hand-over that never came) fails the test, and the held saves are handed over so that the
// run goes on instead of hanging.
void ReturnsWhileGathering(const std::function<void()>& wait)
{
    std::mutex mutex;
    std::condition_variable done;
    bool returned = false;
    // The guard works on this function's local variables by reference, so it must be joined before
    // they go out of scope.
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        // The predicate is checked under the lock before sleeping, so a wait that ended before the
        // guard got here is still noticed. wait_for gives false only if the flag is still unset
        // after the 5 seconds.
        if (!done.wait_for(lock, std::chrono::seconds(5), [&] { return returned; })) {
            ADD_FAILURE() << "the wait did not return: it waited for a save never handed over";
            WorkbookFile::handOverSaves();
        }
    });
    wait();
    {
        const std::lock_guard lock(mutex);
        returned = true;
    }
    done.notify_all();
    // Destroying a thread that is still joinable terminates the program. After a normal return the
    // flag is set, so this join ends at once instead of lasting the full 5 seconds.
    guard.join();
}

// Covers the two ways of entering values. With CellEntry::Typed, text that looks like a number
// becomes one: "1,234.25" is stored as 1234.25 and "007" as 7, while "Time" stays text. Without it
// a string stays a string, so "1.5" in A2 comes back as text although the same characters in B1
// give a number.
TEST_F(WorkbookFileTest, NewWorkbookReadsBackWithTheSameValues)
{
    SKIP_WITHOUT_OPENPYXL();
    WorkbookFile book;
    book.createNew();
    ASSERT_EQ(book.sheetCount(), 1);
    WorkbookSheet& sheet = book.sheet(1);
    EXPECT_EQ(sheet.name(), QStringLiteral("Sheet1"));
    // A sheet with no cells still reports one used row, so the count can't tell an empty sheet
    // from one with only row 1 filled.
    EXPECT_EQ(sheet.usedRowCount(), 1);
    sheet.setRange(QStringLiteral("A1"), QStringLiteral("E1"),
                   {QStringLiteral("Time"), QStringLiteral("1.5"), QStringLiteral("1,234.25"), 42, QStringLiteral("007")},
                   CellEntry::Typed);
    sheet.setRange(QStringLiteral("A2"), QStringLiteral("D2"),
                   {QStringLiteral("1.5"), -0.001, true, QStringLiteral(" a <b> & \"c\" ")});
    // Column 28 is AB (26 + 2), past the single letters, so this cell also checks two-letter
    // references. It leaves A3 to AA3 unwritten.
    sheet.setCell(3, 28, 1e20);
    EXPECT_EQ(sheet.usedRowCount(), 3);
    EXPECT_EQ(sheet.cell(1, 2), QVariant(1.5));
    EXPECT_EQ(sheet.cell(2, 1), QVariant(QStringLiteral("1.5")));
    EXPECT_EQ(sheet.cell(2, 4), QVariant(QStringLiteral(" a <b> & \"c\" ")));
    // E2 lies one past the range written in row 2; a cell without content reads as an invalid
    // QVariant, not as an empty string.
    EXPECT_FALSE(sheet.cell(2, 5).isValid());
    EXPECT_TRUE(book.fileName().isEmpty());
    // A new workbook has no file to save to until saveAs gives it one, so save throws and the name
    // stays empty up to that point.
    EXPECT_THROW(book.save(), WorkbookError);

    const QString file = path(QStringLiteral("new.xlsx"));
    book.saveAs(file);
    EXPECT_EQ(book.fileName(), file);
    const QJsonObject read = Openpyxl::read(file);
    ASSERT_FALSE(read.contains(QStringLiteral("error"))) << read[QStringLiteral("error")].toString().toStdString();
    EXPECT_EQ(read[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Sheet1")});
    EXPECT_FALSE(read[QStringLiteral("template")].toBool());
    const QJsonObject cells = read[QStringLiteral("cells")][QStringLiteral("Sheet1")].toObject();
    const QJsonObject expected{
        {QStringLiteral("A1"), QStringLiteral("Time")}, {QStringLiteral("B1"), 1.5},
        {QStringLiteral("C1"), 1234.25},                {QStringLiteral("D1"), 42},
        {QStringLiteral("E1"), 7},                      {QStringLiteral("A2"), QStringLiteral("1.5")},
        {QStringLiteral("B2"), -0.001},                 {QStringLiteral("C2"), true},
        {QStringLiteral("D2"), QStringLiteral(" a <b> & \"c\" ")}, {QStringLiteral("AB3"), 1e20},
    };
    // Whole objects are compared, so a surplus cell in the file fails the test just as a missing
    // or wrong one does.
    EXPECT_EQ(cells, expected);
}

TEST_F(WorkbookFileTest, TextsKeepCharactersXmlCannotCarry)
{
    SKIP_WITHOUT_OPENPYXL();
    // Each text meets a different XML limit. A parser turns a plain CR LF into LF, the bell
    // character is not allowed in XML 1.0 at all, and "_x0041_" is the workbook format's own
    // escape for "A", so that literal text has to be escaped itself to survive.
    const QStringList texts{QStringLiteral("line1\r\nline2"), QStringLiteral("tab\there"),
                            QStringLiteral("_x0041_ literal"), QStringLiteral("bell\x07"),
                            QString::fromUtf8("Grüße °C Ω")};
    WorkbookFile book;
    book.createNew();
    for (int i = 0; i < texts.size(); ++i)
        book.sheet(1).setCell(i + 1, 1, texts[i]);
    const QString file = path(QStringLiteral("texts.xlsx"));
    book.saveAs(file);

    WorkbookFile again;
    again.open(file);
    // Reading with a second workbook object makes the texts come from the file and not from cells
    // still held in memory.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(again.sheet(1).cell(i + 1, 1).toString(), texts[i]) << i;
    // openpyxl reads the ones that need no escape decoding the same way.
    const QJsonObject cells = Openpyxl::read(file)[QStringLiteral("cells")][QStringLiteral("Sheet1")].toObject();
    EXPECT_EQ(cells[QStringLiteral("A2")].toString(), texts[1]);
    EXPECT_EQ(cells[QStringLiteral("A5")].toString(), texts[4]);
}

// Follows a template from opening to a saved log: the record goes into row 3, directly below the
// two header rows, and an end mark below it. Cell values and formats are then read separately,
// since values alone would not show a lost font, fill, column width, merge or print area.
TEST_F(WorkbookFileTest, TemplateKeepsItsFormattedHeaderBelowANewRecord)
{
    SKIP_WITHOUT_OPENPYXL();
    const QString templ = makeTemplate();
    WorkbookFile book;
    book.open(templ);
    EXPECT_TRUE(book.fileName().isEmpty()); // a template opens as a new workbook
    EXPECT_THROW(book.save(), WorkbookError);
    ASSERT_EQ(book.sheetCount(), 2);
    WorkbookSheet& sheet = book.sheet(QStringLiteral("real-time")); // names match without case
    EXPECT_EQ(sheet.name(), QStringLiteral("Real-Time"));
    EXPECT_EQ(sheet.cell(1, 2), QVariant(QStringLiteral("Voltage")));
    EXPECT_EQ(sheet.usedRowCount(), 3); // B3 holds only a format and still counts
    // Typed entry turns "5.25" into a number but leaves the time stamp as text, as the expected
    // cells below show. B3 had its format from the template before it got a value, and must still
    // have 0.000 after the write.
    sheet.setRange(QStringLiteral("A3"), QStringLiteral("C3"),
                   {QStringLiteral("2024-03-05 10:00:00"), 230.5, QStringLiteral("5.25")}, CellEntry::Typed);
    sheet.setCell(4, 1, QStringLiteral("EOF"));
    EXPECT_EQ(sheet.usedRowCount(), 4);
    const QString file = path(QStringLiteral("log.xlsx"));
    book.saveAs(file);
    book.close();
    EXPECT_FALSE(book.isOpen());

    const QJsonObject read = Openpyxl::read(file);
    ASSERT_FALSE(read.contains(QStringLiteral("error"))) << read[QStringLiteral("error")].toString().toStdString();
    // The source was marked as a template; saving it as .xlsx must drop that mark.
    EXPECT_FALSE(read[QStringLiteral("template")].toBool());
    const QJsonObject cells = read[QStringLiteral("cells")][QStringLiteral("Real-Time")].toObject();
    const QJsonObject expected{
        {QStringLiteral("A1"), QStringLiteral("Time")}, {QStringLiteral("B1"), QStringLiteral("Voltage")},
        {QStringLiteral("C1"), QStringLiteral("Current")}, {QStringLiteral("D1"), QStringLiteral("Title")},
        {QStringLiteral("A2"), QStringLiteral("Unit")}, {QStringLiteral("B2"), QStringLiteral("V")},
        {QStringLiteral("C2"), QStringLiteral("A")}, {QStringLiteral("A3"), QStringLiteral("2024-03-05 10:00:00")},
        {QStringLiteral("B3"), 230.5}, {QStringLiteral("C3"), 5.25}, {QStringLiteral("A4"), QStringLiteral("EOF")},
    };
    EXPECT_EQ(cells, expected);
    const QString formats = Openpyxl::run(QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["Real-Time"]
print(ws["A1"].font.b, ws["B1"].font.b, ws["B2"].fill.fgColor.rgb, ws["B3"].number_format,
      ws.column_dimensions["A"].width, ws.merged_cells.ranges[0].coord, ws.print_area)
)"),
                                          {file});
    // openpyxl puts two zero digits for alpha before a six-digit colour, so the FFFF00 set by the
    // template script reads back as 00FFFF00.
    EXPECT_EQ(formats.trimmed(), QStringLiteral("True True 00FFFF00 0.000 24.0 D1:E1 ['$A$1:$C$2']"));
}

// Takes one workbook through sheet changes and checks names, order and contents in the saved file.
// The print area is tested twice, once with its sheet deleted and once with the sheet moved,
// because it has to stay tied to the right sheet when positions shift.
TEST_F(WorkbookFileTest, SheetsAreAddedCopiedRenamedAndDeleted)
{
    SKIP_WITHOUT_OPENPYXL();
    WorkbookFile book;
    book.open(makeTemplate());
    WorkbookSheet& extra = book.addSheet();
    // The template already has two sheets, so the new one gets the number 3.
    EXPECT_EQ(extra.name(), QStringLiteral("Sheet3"));
    extra.setCell(1, 1, QStringLiteral("extra"));
    // Copies go before the first sheet, users backwards, so they end up in order.
    for (const QString& user : {QStringLiteral("U2"), QStringLiteral("U1")}) {
        // The copy has to be renamed within the same round: while one copy still held the name
        // "Real-Time (2)", the next could not get it. U2 is copied first and U1 is then put before
        // it, giving U1, U2.
        WorkbookSheet& copy = book.copySheetToFront(book.sheet(QStringLiteral("Real-Time")));
        EXPECT_EQ(copy.name(), QStringLiteral("Real-Time (2)"));
        copy.rename(user + QStringLiteral(".Real-Time"));
        copy.setCell(3, 1, user);
    }
    // Sheet 1 is U1.Real-Time here. The first name differs from an existing one only in case, the
    // second holds a character sheet names may not contain, and the third is one longer than the
    // 31 characters allowed. The saved sheet list further down shows that the refused names left
    // the old one in place.
    EXPECT_THROW(book.sheet(1).rename(QStringLiteral("U2.real-time")), WorkbookError);
    EXPECT_THROW(book.sheet(1).rename(QStringLiteral("a/b")), WorkbookError);
    EXPECT_THROW(book.sheet(1).rename(QString(32, QLatin1Char('x'))), WorkbookError);
    book.deleteSheet(book.sheet(QStringLiteral("Real-Time")));
    book.deleteSheet(book.sheet(QStringLiteral("Energy")));
    EXPECT_EQ(book.findSheet(QStringLiteral("Energy")), nullptr);
    // Two template sheets, one added and two copies make five; two deletions leave three.
    ASSERT_EQ(book.sheetCount(), 3);
    EXPECT_EQ(book.sheet(3).name(), QStringLiteral("Sheet3"));
    const QString file = path(QStringLiteral("users.xlsx"));
    book.saveAs(file);

    const QJsonObject read = Openpyxl::read(file);
    ASSERT_FALSE(read.contains(QStringLiteral("error"))) << read[QStringLiteral("error")].toString().toStdString();
    EXPECT_EQ(read[QStringLiteral("sheets")].toArray(),
              (QJsonArray{QStringLiteral("U1.Real-Time"), QStringLiteral("U2.Real-Time"), QStringLiteral("Sheet3")}));
    const QJsonObject u2 = read[QStringLiteral("cells")][QStringLiteral("U2.Real-Time")].toObject();
    EXPECT_EQ(u2[QStringLiteral("B1")].toString(), QStringLiteral("Voltage"));
    EXPECT_EQ(u2[QStringLiteral("A3")].toString(), QStringLiteral("U2"));
    EXPECT_EQ(read[QStringLiteral("cells")][QStringLiteral("Sheet3")][QStringLiteral("A1")].toString(),
              QStringLiteral("extra"));
    // The print area of the deleted original goes with it instead of landing on another sheet
    // (copies do not take their original's print area).
    const QString areaScript = QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print([ws.print_area for ws in wb.worksheets])
)");
    EXPECT_EQ(Openpyxl::run(areaScript, {file}).trimmed(), QStringLiteral("[None, None, None]"));

    // Without the delete, the print area follows its sheet to its new position.
    book.open(makeTemplate());
    // The copy of Energy takes position 1 and moves Real-Time from 1 to 2, so the area must be
    // listed second.
    book.copySheetToFront(book.sheet(QStringLiteral("Energy")));
    book.saveAs(file);
    EXPECT_EQ(Openpyxl::run(areaScript, {file}).trimmed(), QStringLiteral("[None, ['$A$1:$C$2'], None]"));

    WorkbookFile single;
    single.createNew();
    // A workbook must keep at least one sheet, so deleting the last one is refused.
    EXPECT_THROW(single.deleteSheet(single.sheet(1)), WorkbookError);
}

// Saving after every record keeps most of a sheet compressed between saves; rewriting rows that
// were already compressed, or writing above them, must still give the right file.
TEST_F(WorkbookFileTest, SavingAfterEveryRecordGivesTheWholeSheet)
{
    SKIP_WITHOUT_OPENPYXL();
    const struct {
        const char* name;
        std::function<void(WorkbookFile&)> save;
    } ways[] = {
        {"saved at once", [](WorkbookFile& book) { book.save(); }},
        {"saved in the background", [](WorkbookFile& book) { book.saveInBackground(); }},
    };
    // The same records go through both ways of saving and must give the same file. The way's name
    // is part of the file name, so neither run can read what the other wrote.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const QString file = path(QStringLiteral("records %1.xlsx").arg(QLatin1String(way.name)));
        WorkbookFile book;
        book.createNew();
        WorkbookSheet& sheet = book.sheet(1);
        sheet.setCell(1, 1, QStringLiteral("Time"));
        sheet.setCell(2, 1, QStringLiteral("EOF"));
        book.saveAs(file);
        for (int record = 0; record < 300; ++record) {
            // The record overwrites the end mark and a new mark goes one row below. Record 0 lands
            // in row 2, so record n is in row n + 2 and the used row count grows by one each
            // round.
            const int row = sheet.usedRowCount(); // the end mark's row
            sheet.setRange(QStringLiteral("A%1").arg(row), QStringLiteral("C%1").arg(row),
                           {QStringLiteral("t%1").arg(record), record, record * 0.5});
            sheet.setCell(row + 1, 1, QStringLiteral("EOF"));
            way.save(book);
            // These changes come after the save of record 150, when rows 1 and 50 have already
            // been written several times. The save of record 151 is the first to carry them.
            if (record == 150) {
                sheet.setCell(1, 2, QStringLiteral("written late above"));
                sheet.setCell(50, 3, QStringLiteral("changed"));
            }
        }
        // Closing waits for background saves still under way; without that, the file opened next
        // could lack the last records.
        book.close();

        book.open(file);
        // One header row, 300 record rows and the end mark's row.
        EXPECT_EQ(book.sheet(1).usedRowCount(), 302);
        EXPECT_EQ(book.sheet(1).cell(302, 1), QVariant(QStringLiteral("EOF")));
        const QJsonObject cells = Openpyxl::read(file)[QStringLiteral("cells")][QStringLiteral("Sheet1")].toObject();
        // The sum is 903: A1, the late B1, three cells for each of 300 records, and the end mark.
        // C50 adds nothing, since it replaces the third cell of record 48. Row 301 holds record
        // 299, whose third value is 299 * 0.5 = 149.5.
        EXPECT_EQ(cells.size(), 1 + 1 + 300 * 3 + 1);
        EXPECT_EQ(cells[QStringLiteral("B1")].toString(), QStringLiteral("written late above"));
        EXPECT_EQ(cells[QStringLiteral("C50")].toString(), QStringLiteral("changed"));
        EXPECT_EQ(cells[QStringLiteral("A301")].toString(), QStringLiteral("t299"));
        EXPECT_EQ(cells[QStringLiteral("C301")].toDouble(), 149.5);
        EXPECT_EQ(cells[QStringLiteral("A302")].toString(), QStringLiteral("EOF"));
    }
}

// A save asked for in the background must hold the cells as they were at the request, even if the
// sheet changes before the writing is done. The test edits a new row and an old cell after the
// last request and expects neither in the file.
TEST_F(WorkbookFileTest, ABackgroundSaveWritesTheWorkbookAsItWasWhenAsked)
{
    const QString file = path(QStringLiteral("snapshot.xlsx"));
    WorkbookFile book;
    book.createNew();
    book.saveAs(file);
    QList<WorkbookSaveOutcome> outcomes;
    book.setSaveReport([&](const WorkbookSaveOutcome& outcome) { outcomes << outcome; });
    WorkbookSheet& sheet = book.sheet(1);
    // Many requests in a row: each save takes the requests made while the one before ran.
    for (int row = 1; row <= 200; ++row) {
        sheet.setRange(QStringLiteral("A%1").arg(row), QStringLiteral("B%1").arg(row), {row, QStringLiteral("r%1").arg(row)});
        book.saveInBackground();
    }
    // Changed after the last request: no save carries it.
    sheet.setCell(201, 1, QStringLiteral("not asked for"));
    sheet.setCell(1, 2, QStringLiteral("not asked for"));
    book.waitForSaves();

    // How many saves run depends on timing, so the number of outcomes is not checked. What must
    // add up is the requests they covered: three saves with 1, 120 and 79 requests would be as
    // right as 200 saves with one each.
    int requests = 0;
    for (const WorkbookSaveOutcome& outcome : outcomes) {
        EXPECT_TRUE(outcome.Saved) << outcome.Error.toStdString();
        EXPECT_EQ(outcome.Path, file);
        requests += outcome.Requests;
    }
    EXPECT_EQ(requests, 200);
    EXPECT_EQ(book.unsavedRequests(), 0);
    WorkbookFile saved;
    saved.open(file);
    EXPECT_EQ(saved.sheet(1).usedRowCount(), 200);
    EXPECT_EQ(saved.sheet(1).cell(1, 2), QVariant(QStringLiteral("r1")));
    // Numbers come back from a file as doubles, so the integer 200 is compared as 200.0.
    EXPECT_EQ(saved.sheet(1).cell(200, 1), QVariant(200.0));
}

// While saves are gathered (a logging tick), the saves asked for wake their saving threads at
// the hand-over, each thread once however often its workbook was saved meanwhile; the files
// and the reports are those of saves asked for alone. A request on another thread wakes at once.
TEST_F(WorkbookFileTest, SavesAskedForWhileGatheringWakeEachSavingThreadOnceAtTheHandOver)
{
    // Two workbooks: the first saved after each of three records, the second after one.
    const auto log = [&](const QString& stem, bool gather, QList<WorkbookSaveOutcome>* outcomes) {
        // WorkbookFile objects are kept through pointers, so each stays at its address while the
        // vector grows.
        std::vector<std::unique_ptr<WorkbookFile>> books;
        for (int b = 0; b < 2; ++b) {
            auto& book = *books.emplace_back(std::make_unique<WorkbookFile>());
            book.createNew();
            book.sheet(1).setCell(1, 1, QStringLiteral("Time"));
            book.saveAs(path(QStringLiteral("%1 %2.xlsx").arg(stem).arg(b)));
            // The saving thread is running and waits for work, as it does after a first record.
            book.saveInBackground();
            book.waitForSaves();
            // Set only after the first background save is done, so the lists of outcomes hold just
            // the saves of the records below.
            book.setSaveReport([outcomes](const WorkbookSaveOutcome& outcome) { *outcomes << outcome; });
        }
        // The counter covers the saving threads of all workbooks, so the test works with
        // differences from this value and not with absolute numbers.
        const int wakes = WorkbookFile::saverWakes();
        if (gather)
            WorkbookFile::gatherSaves();
        // Record 1 goes to both workbooks, records 2 and 3 to the first only. That makes four
        // requests, three for workbook 0 and one for workbook 1.
        for (int record = 1; record <= 3; ++record)
            for (int b = 0; b < (record == 1 ? 2 : 1); ++b) {
                books[size_t(b)]->sheet(1).setRange(QStringLiteral("A%1").arg(record + 1), QStringLiteral("B%1").arg(record + 1),
                                                    {QStringLiteral("t%1").arg(record), record * 1.5 + b});
                books[size_t(b)]->saveInBackground();
            }
        if (gather) {
            // No thread may wake before the hand-over, and then one for each workbook with a
            // request: two wakes for four requests.
            EXPECT_EQ(WorkbookFile::saverWakes(), wakes);
            WorkbookFile::handOverSaves();
            EXPECT_EQ(WorkbookFile::saverWakes(), wakes + 2);
        }
        for (auto& book : books)
            book->waitForSaves();
        if (gather) {
            // Waiting after the hand-over must not add a wake, because nothing is held any longer.
            EXPECT_EQ(WorkbookFile::saverWakes(), wakes + 2);
        }
        // What the files hold, cell by cell.
        QStringList cells;
        for (int b = 0; b < 2; ++b) {
            WorkbookFile saved;
            saved.open(path(QStringLiteral("%1 %2.xlsx").arg(stem).arg(b)));
            for (int row = 1; row <= saved.sheet(1).usedRowCount(); ++row)
                for (int column = 1; column <= 2; ++column)
                    cells << QStringLiteral("%1 %2,%3: %4").arg(b).arg(row).arg(column).arg(saved.sheet(1).cell(row, column).toString());
        }
        return cells;
    };
    QList<WorkbookSaveOutcome> alone, gathered;
    const QStringList expected = log(QStringLiteral("alone"), false, &alone);
    EXPECT_EQ(log(QStringLiteral("gathered"), true, &gathered), expected);
    WorkbookFile saved;
    saved.open(path(QStringLiteral("gathered 0.xlsx")));
    // The heading and three records.
    EXPECT_EQ(saved.sheet(1).usedRowCount(), 4);
    EXPECT_EQ(saved.sheet(1).cell(4, 1), QVariant(QStringLiteral("t3")));
    // One save of each workbook: the three requests of the first together.
    ASSERT_EQ(gathered.size(), 2);
    int requests = 0;
    for (const WorkbookSaveOutcome& outcome : gathered) {
        EXPECT_TRUE(outcome.Saved) << outcome.Error.toStdString();
        requests += outcome.Requests;
    }
    EXPECT_EQ(requests, 4);

    // Another thread's request is not held for this thread's hand-over.
    WorkbookFile::gatherSaves();
    // Ends the gathering however the test is left, so that it doesn't carry over into the tests
    // that run after it.
    const auto handOver = qScopeGuard([] { WorkbookFile::handOverSaves(); });
    int wakesBefore = 0, wakesAfter = 0;
    std::thread other([&] {
        WorkbookFile book;
        book.createNew();
        book.saveAs(path(QStringLiteral("other thread.xlsx")));
        book.sheet(1).setCell(1, 1, 1);
        // Both readings are taken on the same thread, directly around the request, while the main
        // thread sits in join and asks for nothing. The difference is therefore this workbook's
        // own wake.
        wakesBefore = WorkbookFile::saverWakes();
        book.saveInBackground();
        wakesAfter = WorkbookFile::saverWakes();
        book.waitForSaves();
    });
    other.join();
    EXPECT_EQ(wakesAfter, wakesBefore + 1);
}

// Whatever waits for a workbook's saves while they are gathered hands the held save over and
// returns: the wait of a thread never woken would never end.
TEST_F(WorkbookFileTest, AWaitForAHeldSaveHandsItOverFirst)
{
    const QString file = path(QStringLiteral("held.xlsx"));
    const struct {
        const char* name;
        std::function<void(std::unique_ptr<WorkbookFile>&)> wait;
    } waits[] = {
        {"waitForSaves", [](std::unique_ptr<WorkbookFile>& book) { book->waitForSaves(); }},
        {"save", [](std::unique_ptr<WorkbookFile>& book) { book->save(); }},
        {"saveAs", [&](std::unique_ptr<WorkbookFile>& book) { book->saveAs(file); }},
        {"dropFailedSaves", [](std::unique_ptr<WorkbookFile>& book) { book->dropFailedSaves(); }},
        {"close", [](std::unique_ptr<WorkbookFile>& book) { book->close(); }},
        {"destroyed", [](std::unique_ptr<WorkbookFile>& book) { book.reset(); }},
        {"opened by another workbook", [&](std::unique_ptr<WorkbookFile>&) { WorkbookFile().open(file); }},
        {"waitForSavesOf", [&](std::unique_ptr<WorkbookFile>&) { WorkbookFile::waitForSavesOf(file); }},
    };
    for (const auto& row : waits) {
        SCOPED_TRACE(row.name);
        // Removes the file of the row before, so a save that didn't happen can't be hidden by an
        // older file.
        QFile::remove(file);
        auto book = std::make_unique<WorkbookFile>();
        book->createNew();
        book->saveAs(file);
        book->saveInBackground(); // the saving thread waits for work
        book->waitForSaves();
        // The row's own name is the cell value, so the check at the end shows that this row's held
        // save reached the file.
        book->sheet(1).setCell(1, 1, QLatin1String(row.name));
        WorkbookFile::gatherSaves();
        const int wakes = WorkbookFile::saverWakes();
        book->saveInBackground();
        ReturnsWhileGathering([&] { row.wait(book); });
        // The waiting action itself must have caused the single wake, as the hand-over by the test
        // comes only afterwards.
        EXPECT_EQ(WorkbookFile::saverWakes(), wakes + 1);
        WorkbookFile::handOverSaves();
        EXPECT_EQ(WorkbookFile::saverWakes(), wakes + 1); // nothing was held any more
        // The pointer is null after the "destroyed" row. In the "close" row this is a second
        // close, which has to be harmless.
        if (book)
            book->close();
        WorkbookFile saved;
        saved.open(file);
        EXPECT_EQ(saved.sheet(1).cell(1, 1), QVariant(QLatin1String(row.name)));
    }
}

// Makes background saves fail, then closes the workbook with the cause either removed or still
// there. In both cases close makes one last attempt for what was kept and reports it; a failure
// there arrives through the outcome, not as an exception.
TEST_F(WorkbookFileTest, WhatFailedBackgroundSavesKeptIsSavedOnceMoreAtClose)
{
    const struct {
        const char* name;
        bool roomAgain;
    } rows[] = {{"the folder is back", true}, {"the folder is still blocked", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = path(QLatin1String(row.name));
        const QString file = folder + QStringLiteral("/kept.xlsx");
        ASSERT_TRUE(QDir().mkpath(folder));
        WorkbookFile book;
        book.createNew();
        book.saveAs(file);
        QList<WorkbookSaveOutcome> outcomes;
        book.setSaveReport([&](const WorkbookSaveOutcome& outcome) { outcomes << outcome; });
        // The folder turns into a file: no save can write there.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The two requests may fail together or one after the other, so only the last outcome is
        // checked. Both must still be counted as unsaved afterwards.
        for (int record = 1; record <= 2; ++record) {
            book.sheet(1).setCell(record, 1, record);
            book.saveInBackground();
        }
        book.waitForSaves();
        ASSERT_FALSE(outcomes.isEmpty());
        EXPECT_FALSE(outcomes.last().Saved);
        EXPECT_TRUE(outcomes.last().Error.contains(file)) << outcomes.last().Error.toStdString();
        EXPECT_EQ(book.unsavedRequests(), 2);

        if (row.roomAgain) {
            // The blocking file bears the folder's name, so it has to go before the folder can be
            // made again.
            ASSERT_TRUE(QFile::remove(folder));
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        // Drops the earlier failures, so that the list then holds only what close reports: one
        // attempt that stands for both requests, whether it works or not.
        outcomes.clear();
        book.close();
        ASSERT_EQ(outcomes.size(), 1);
        EXPECT_EQ(outcomes[0].Saved, row.roomAgain);
        EXPECT_EQ(outcomes[0].Requests, 2);
        if (row.roomAgain) {
            WorkbookFile saved;
            saved.open(file);
            EXPECT_EQ(saved.sheet(1).cell(2, 1), QVariant(2.0));
        }
    }
}

// Writing a cell changes its value and leaves its format alone, also when the new value is empty.
// So C1 ends without a value but still bold, and B2 without a value but still yellow.
TEST_F(WorkbookFileTest, OverwritingACellKeepsItsFormatAndEmptyingClearsIt)
{
    SKIP_WITHOUT_OPENPYXL();
    WorkbookFile book;
    book.open(makeTemplate());
    WorkbookSheet& sheet = book.sheet(1);
    sheet.setCell(1, 1, QStringLiteral("Stamp"));
    sheet.setCell(1, 3, QString());
    // One value for three cells: the cells the list doesn't reach are emptied, not left as they
    // were.
    sheet.setRange(QStringLiteral("A2"), QStringLiteral("C2"), {QStringLiteral("x")}); // B2, C2 emptied
    EXPECT_FALSE(sheet.cell(1, 3).isValid());
    const QString file = path(QStringLiteral("overwrite.xlsx"));
    book.saveAs(file);
    const QString out = Openpyxl::run(QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(ws["A1"].value, ws["A1"].font.b, ws["C1"].value, ws["C1"].font.b, ws["B2"].value, ws["B2"].fill.fgColor.rgb)
)"),
                                      {file});
    EXPECT_EQ(out.trimmed(), QStringLiteral("Stamp True None True None 00FFFF00"));
}

// Each bad file must end in a WorkbookError, whether it is no package at all, is cut off or has
// damaged content. The second half does the same for wrong arguments, with values just inside and
// just outside the sheet's limits.
TEST_F(WorkbookFileTest, DamagedPackagesAreErrors)
{
    const auto writeFile = [&](const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    };
    WorkbookFile good;
    good.createNew();
    good.sheet(1).setCell(1, 1, QStringLiteral("x"));
    const QString goodFile = path(QStringLiteral("good.xlsx"));
    good.saveAs(goodFile);
    QFile f(goodFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QByteArray flipped = bytes;
    // Damage the compressed sheet data in the middle of the file (the sheet is the last part).
    const qsizetype sheetAt = flipped.lastIndexOf("xl/worksheets/sheet1.xml", flipped.indexOf("PK\x01\x02"));
    // The name is 24 characters long, so the ten bytes from offset 30 lie behind it. XOR with a
    // value other than zero changes each of them for certain.
    for (qsizetype i = sheetAt + 30; i < sheetAt + 40 && i < flipped.size(); ++i)
        flipped[i] = char(flipped[i] ^ 0x5A);

    const struct {
        const char* what;
        QString file;
    } cases[] = {
        {"missing file", path(QStringLiteral("none.xlsx"))},
        {"text file", writeFile(QStringLiteral("text.xlsx"), "Time\tValue\r\n")},
        {"empty file", writeFile(QStringLiteral("empty.xlsx"), {})},
        {"truncated", writeFile(QStringLiteral("truncated.xlsx"), bytes.left(bytes.size() / 2))},
        {"damaged sheet data", writeFile(QStringLiteral("flipped.xlsx"), flipped)},
    };
    for (const auto& c : cases) {
        WorkbookFile book;
        // The sheet of a package that opens is only read when used; either step may report it.
        EXPECT_THROW(
            {
                book.open(c.file);
                book.sheet(1).cell(1, 1);
            },
            WorkbookError)
            << c.what;
    }

    WorkbookFile book;
    book.createNew();
    EXPECT_THROW(book.sheet(QStringLiteral("Missing")), WorkbookError);
    EXPECT_THROW(book.sheet(2), WorkbookError);
    // Rows and columns count from 1. The last row is 1048576 and the last column 16384, named XFD,
    // so 1048577, 16385 and XFE are each one too far.
    EXPECT_THROW(book.sheet(1).cell(0, 1), WorkbookError);
    EXPECT_THROW(book.sheet(1).cell(1048577, 1), WorkbookError);
    EXPECT_THROW(book.sheet(1).setCell(1, 16385, 1), WorkbookError);
    EXPECT_THROW(book.sheet(1).setRange(QStringLiteral("A1"), QStringLiteral("XFE1"), {}), WorkbookError);
    // A range has to stay within one row; A1 to B2 spans two.
    EXPECT_THROW(book.sheet(1).setRange(QStringLiteral("A1"), QStringLiteral("B2"), {}), WorkbookError);
    EXPECT_THROW(book.sheet(1).setRange(QStringLiteral("1A"), QStringLiteral("B1"), {}), WorkbookError);
    EXPECT_NO_THROW(book.sheet(1).setRange(QStringLiteral("XFD1048576"), QStringLiteral("XFD1048576"), {1}));
    EXPECT_THROW(book.saveAs(path(QStringLiteral("no/such/folder/x.xlsx"))), WorkbookError);
    // The failed saveAs must not leave its path behind, or a later save would aim at a file that
    // was never written.
    EXPECT_TRUE(book.fileName().isEmpty());
    WorkbookFile closed;
    EXPECT_THROW(closed.sheet(1), WorkbookError);
}

// Copies a saved workbook with one part replaced, as a hostile or broken writer would leave it.
QString RewritePart(const QString& from, const QString& to, const QString& part, const QString& pythonExpression)
{
    // The expression takes the place of %1 and runs as Python code, with the part's old bytes in
    // data. Source and target have to be different files, because the target is written while the
    // source is still being read.
    return Openpyxl::run(QStringLiteral(R"(
import sys, zipfile
src, dst, part = sys.argv[1], sys.argv[2], sys.argv[3]
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == part:
            data = %1
        zout.writestr(item.filename, data)
print("ok")
)").arg(pythonExpression),
                         {from, to, part})
        .trimmed();
}

TEST_F(WorkbookFileTest, SheetIdsAreWideAndRefusedPastTheFormatsRange)
{
    WorkbookFile good;
    good.createNew();
    good.saveAs(path(QStringLiteral("good.xlsx")));
    // A new sheet gets the highest id plus one. 2147483647 + 1 no longer fits a signed 32-bit
    // number but is valid, and 4294967295 is the last one an unsigned 32-bit number can hold, so
    // there is nothing to give out after it.
    const struct {
        const char* id;
        const char* next; // nullptr: refused
    } cases[] = {
        {"2147483647", "2147483648"},
        {"4294967294", "4294967295"},
        {"4294967295", nullptr},
        {"99999999999999999999", "1"}, // no number: taken as none
    };
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("ids.xlsx"));
        ASSERT_EQ(RewritePart(path(QStringLiteral("good.xlsx")), file, QStringLiteral("xl/workbook.xml"),
                              QStringLiteral("data.replace(b'sheetId=\"1\"', b'sheetId=\"%1\"')")
                                  .arg(QString::fromLatin1(c.id))),
                  QStringLiteral("ok"));
        WorkbookFile book;
        book.open(file);
        if (!c.next) {
            EXPECT_THROW(book.addSheet(), WorkbookError) << c.id;
            EXPECT_THROW(book.copySheetToFront(book.sheet(1)), WorkbookError) << c.id;
            // A refused sheet must leave no trace: the count stays at one and the workbook can
            // still be saved.
            EXPECT_EQ(book.sheetCount(), 1);
            book.save();
            continue;
        }
        book.addSheet();
        book.save();
        // The raw string needs the delimiter py because the pattern contains a closing parenthesis
        // followed by a quote, which would end a plain raw string.
        const QString out = Openpyxl::run(QStringLiteral(R"py(
import sys, zipfile, re
print(",".join(re.findall(r'sheetId="([^"]*)"', zipfile.ZipFile(sys.argv[1]).read("xl/workbook.xml").decode())))
)py"),
                                          {file});
        // The ids appear in sheet order, old before new. The unreadable id is written back
        // unchanged, which gives "99999999999999999999,1" in the last row.
        EXPECT_EQ(out.trimmed(), QStringLiteral("%1,%2").arg(QString::fromLatin1(c.id), QString::fromLatin1(c.next)));
    }
}

TEST_F(WorkbookFileTest, APartThatInflatesBeyondALogWorkbookIsRefused)
{
    WorkbookFile good;
    good.createNew();
    good.sheet(1).setCell(1, 1, QStringLiteral("x"));
    good.saveAs(path(QStringLiteral("good.xlsx")));
    // The blanks go between elements, where they don't change the sheet's meaning. 24 << 20 is
    // 25165824 bytes and 1 << 20 is 1048576. The second row makes sure that the limit doesn't
    // refuse a part just for packing well.
    const struct {
        const char* what;
        const char* sheet;
        bool refused;
    } cases[] = {
        // 24 MiB of blanks pack into a few kB: a bomb.
        {"bomb", "data.replace(b'<sheetData>', b'<sheetData>' + b' ' * (24 << 20))", true},
        // A small part may pack tightly.
        {"small and tight", "data.replace(b'<sheetData>', b'<sheetData>' + b' ' * (1 << 20))", false},
    };
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("inflating.xlsx"));
        ASSERT_EQ(RewritePart(path(QStringLiteral("good.xlsx")), file, QStringLiteral("xl/worksheets/sheet1.xml"),
                              QString::fromLatin1(c.sheet)),
                  QStringLiteral("ok"));
        WorkbookFile book;
        if (c.refused) {
            // EXPECT_THROW would accept a WorkbookError for whatever reason. Catching it here lets
            // the test check that the size was the cause.
            try {
                book.open(file);
                book.sheet(1).cell(1, 1);
                ADD_FAILURE() << c.what;
            } catch (const WorkbookError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("too large"))) << e.message().toStdString();
            }
        } else {
            book.open(file);
            EXPECT_EQ(book.sheet(1).cell(1, 1).toString(), QStringLiteral("x")) << c.what;
        }
    }
}

TEST(WorkbookColumnName, LettersOfColumnNumbers)
{
    // Column names count in base 26 without a zero digit, so the rows sit where a letter rolls
    // over. 28 is 1 * 26 + 2, AB; 702 is 26 * 26 + 26, ZZ, and 703 needs a third letter. XFD is 24
    // * 676 + 6 * 26 + 4 = 16384. Column 0 has no letters and gives an empty name.
    const struct {
        int column;
        const char* name;
    } cases[] = {{0, ""}, {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"},
                 {703, "AAA"}, {16384, "XFD"}};
    for (const auto& c : cases)
        EXPECT_EQ(WorkbookFile::columnName(c.column), QString::fromLatin1(c.name)) << c.column;
}

} // namespace
