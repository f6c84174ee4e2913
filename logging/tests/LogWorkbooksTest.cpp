#include "LogTestFolder.h"

#include "foundation/glbMain.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "logfiles/LogFlushBatch.h"
#include "logfiles/LogSchedule.h"
#include "logfiles/LogWorkbooks.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/OpenpyxlReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A device of a connection logging Real-Time and Demand to workbooks begun from the shipped
// classic template, on a pinned clock.
class LogWorkbooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLogNow([this] { return now; });
        savedProgramFolder = ProgramFolder;
        ProgramFolder = folder.programFolder();
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/TMPL/Mon_Dornix.xltx"),
                    folder.programFolder() + QStringLiteral("TMPL/Mon_Dornix.xltx"));
        connection.ConnectionName = QStringLiteral("COM4");
        device = std::make_unique<TFormDeviceLogic>(nullptr, 0, TFormDeviceLogic::UIFrameFactory{});
        device->Connection = &connection;
        device->MonEnabled = true;
        device->LogFileFormat = lffExcel;
        device->LogTemplateBase = QStringLiteral("Mon_Dornix");
        device->LogFileName = QStringLiteral("Feeder1");
        device->LogFilePath = folder.logFolder();
        device->DeviceLogItems.RealTime = true;
        device->DeviceLogItems.Demand = true;
        device->LogValues[lcRealTime] = QList<double>(32, 230.5);
        device->LogValues[lcDemand] = {10, 20.25, 30, 40};
        LogOptions() = LoggingOptions{};
    }
    void TearDown() override
    {
        device.reset();
        ProgramFolder = savedProgramFolder;
        SetLogNow(nullptr);
        LogOptions() = LoggingOptions{};
    }
    // One sample at the current row, as the monitoring tick and the report of the sample do it.
    // A sample begins, and its blocks bring the values the test set.
    void startSample()
    {
        const TLogValueArrays values = device->LogValues;
        const auto userValues = device->UserLogValues;
        device->StartLogSample();
        device->LogValues = values;
        device->UserLogValues = userValues;
    }
    void record(bool demandArrived = true, bool written = true)
    {
        device->LogRows++;
        startSample();
        device->LogReceived[lcRealTime] = true;
        device->LogReceived[lcDemand] = demandArrived;
        device->FinishLogSample();
        EXPECT_EQ(device->WriteLogRecord(device->LogRows), written);
        now = now.addSecs(60);
    }
    QString bookName(int suffix = 0, const QString& part = {}) const
    {
        return WorkbookLogName(folder.logFolder(), QStringLiteral("Feeder1"), QStringLiteral("20240305"), suffix, part);
    }
    static QJsonObject cells(const QJsonObject& book, const QString& sheet)
    {
        return book[QStringLiteral("cells")].toObject()[sheet].toObject();
    }

    const PinnedLocale us;
    QDateTime now{QDate(2024, 3, 5), QTime(14, 5, 9)};
    QString savedProgramFolder;
    LogTestFolder folder;
    TFormPModbus connection;
    std::unique_ptr<TFormDeviceLogic> device;
};

} // namespace

// A workbook begun from a template read once (the image every workbook of a pass begins from)
// saves the bytes a workbook opened from the template's file saves, whatever is done to it and
// whatever the other workbooks of the image do meanwhile: over every shipped template and each
// kind of log workbook (a device's records below the template's header, a users workbook's
// copied and renamed sheets with the template's removed, a workbook given sheets of its own).
TEST_F(LogWorkbooksTest, WorkbooksBegunFromATemplateReadOnceWriteWhatTheTemplateFileGives)
{
    LoggingOptions options;
    const auto record = [&](WorkbookSheet& sheet, double value) {
        PutWorkbookRecord(sheet, WorkbookRecordRow(sheet, options),
                          {QStringLiteral("3/5/24 2:05:00 PM"), value, QVariant(), QStringLiteral("ON")}, true);
    };
    const struct {
        const char* kind;
        std::function<void(WorkbookFile&, double)> write;
    } kinds[] = {
        {"device log", [&](WorkbookFile& book, double value) {
             for (int i = 1; i <= book.sheetCount(); ++i) {
                 book.sheet(i).setCell(1, 2, QStringLiteral("Channel %1").arg(value));
                 record(book.sheet(i), value);
                 record(book.sheet(i), value + 1);
             }
         }},
        {"users workbook", [&](WorkbookFile& book, double value) {
             const int sheets = book.sheetCount();
             for (int i = sheets; i >= 1; --i)
                 book.copySheetToFront(book.sheet(sheets)).rename(QStringLiteral("U%1.%2").arg(i).arg(value));
             for (int i = 0; i < sheets; ++i)
                 book.deleteSheet(book.sheet(book.sheetCount()));
             record(book.sheet(1), value);
         }},
        {"sheets of its own", [&](WorkbookFile& book, double value) {
             WorkbookSheet& added = book.addSheet();
             added.rename(QStringLiteral("Sum %1").arg(value));
             record(added, value);
             book.sheet(1).rename(QStringLiteral("First %1").arg(value));
         }},
    };
    const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/TMPL"));
    const QStringList templates = shipped.entryList({QStringLiteral("*.xltx")}, QDir::Files);
    ASSERT_GE(templates.size(), 8);
    const QString out = folder.logFolder();
    ASSERT_TRUE(QDir().mkpath(out));
    for (const QString& name : templates) {
        const QString file = shipped.filePath(name);
        const auto image = WorkbookFile::readImage(file);
        for (size_t k = 0; k < std::size(kinds); ++k) {
            SCOPED_TRACE(name.toStdString() + ", " + kinds[k].kind);
            WorkbookFile fromFile;
            fromFile.open(file);
            kinds[k].write(fromFile, 7);
            fromFile.saveAs(out + QStringLiteral("/file.xlsx"));

            // Two workbooks of the image, the other written as another kind in between.
            WorkbookFile fromImage, other;
            fromImage.openImage(*image);
            other.openImage(*image);
            kinds[(k + 1) % std::size(kinds)].write(other, 9);
            kinds[k].write(fromImage, 7);
            kinds[k].write(other, 11);
            other.saveAs(out + QStringLiteral("/other.xlsx"));
            fromImage.saveAs(out + QStringLiteral("/image.xlsx"));
            EXPECT_EQ(WorkbookPackageEntries(out + QStringLiteral("/image.xlsx")), WorkbookPackageEntries(out + QStringLiteral("/file.xlsx")));

            // One begun after them is the template untouched.
            WorkbookFile untouchedFile, untouchedImage;
            untouchedFile.open(file);
            untouchedFile.saveAs(out + QStringLiteral("/file.xlsx"));
            untouchedImage.openImage(*image);
            untouchedImage.saveAs(out + QStringLiteral("/image.xlsx"));
            EXPECT_EQ(WorkbookPackageEntries(out + QStringLiteral("/image.xlsx")), WorkbookPackageEntries(out + QStringLiteral("/file.xlsx")));
        }
    }
}

TEST_F(LogWorkbooksTest, RecordsReplaceTheEofRowAndReadBack)
{
    if (!Openpyxl::unavailableReason().isEmpty())
        GTEST_SKIP() << Openpyxl::unavailableReason().toStdString();
    ASSERT_TRUE(device->OpenLogFiles(true));
    EXPECT_EQ(device->LogRows, 1);
    ASSERT_TRUE(QFile::exists(bookName()));
    record();
    QJsonObject book = Openpyxl::read(bookName());
    QJsonObject demand = cells(book, QStringLiteral("Demand"));
    EXPECT_EQ(demand[QStringLiteral("A2")].toString(), QStringLiteral("3/5/24 2:05:00 PM"));
    EXPECT_EQ(demand[QStringLiteral("C2")].toDouble(), 20.25);
    EXPECT_EQ(demand[QStringLiteral("A3")].toString(), QStringLiteral("EOF"));

    // The second record takes the "EOF" row; a category that did not arrive keeps its time.
    record(false);
    book = Openpyxl::read(bookName());
    demand = cells(book, QStringLiteral("Demand"));
    EXPECT_EQ(demand[QStringLiteral("A3")].toString(), QStringLiteral("3/5/24 2:06:00 PM"));
    EXPECT_FALSE(demand.contains(QStringLiteral("B3")));
    EXPECT_EQ(demand[QStringLiteral("A4")].toString(), QStringLiteral("EOF"));
    const QJsonObject realTime = cells(book, QStringLiteral("Real-Time"));
    EXPECT_EQ(realTime[QStringLiteral("AG3")].toDouble(), 230.5);
    EXPECT_EQ(realTime[QStringLiteral("A4")].toString(), QStringLiteral("EOF"));

    // The template's header row keeps its titles and its bold type.
    EXPECT_EQ(realTime[QStringLiteral("A1")].toString(), QStringLiteral("Time"));
    EXPECT_EQ(realTime[QStringLiteral("B1")].toString(), QStringLiteral("Va"));
    const QString bold = Openpyxl::run(QStringLiteral("import sys, openpyxl\n"
                                                      "s = openpyxl.load_workbook(sys.argv[1])['Real-Time']\n"
                                                      "print(s['B1'].font.bold, s['B2'].font.bold)\n"),
                                       {bookName()});
    EXPECT_EQ(bold.trimmed(), QStringLiteral("True False"));
}

TEST_F(LogWorkbooksTest, ContinuingGoesOnBelowTheLastRecord)
{
    ASSERT_TRUE(device->OpenLogFiles(true));
    record();
    record();
    device->CloseLogWorkbook();

    // With the end mark switched off at the next start, the final "EOF" goes and the rows count
    // the records only.
    LogOptions().AppendEOFLine = false;
    ASSERT_TRUE(device->OpenLogFiles(true));
    EXPECT_EQ(device->LogWorkbook.FileName(), bookName());
    EXPECT_EQ(device->LogRows, 3);
    record();
    WorkbookFile book;
    book.open(bookName());
    EXPECT_EQ(book.sheet(QStringLiteral("Demand")).usedRowCount(), 4);
    EXPECT_EQ(book.sheet(QStringLiteral("Demand")).cell(4, 2).toDouble(), 10);
}

TEST_F(LogWorkbooksTest, NewWorkbooksNeverReplaceExistingOnes)
{
    ASSERT_TRUE(device->OpenLogFiles(true));
    record();
    ASSERT_TRUE(device->OpenLogFiles(false));
    EXPECT_EQ(device->LogWorkbook.FileName(), bookName(1));
    WorkbookFile first;
    first.open(bookName());
    EXPECT_EQ(first.sheet(QStringLiteral("Demand")).cell(2, 2).toDouble(), 10);
    // Continuing takes the newest of today's workbooks.
    record();
    ASSERT_TRUE(device->OpenLogFiles(true));
    EXPECT_EQ(device->LogWorkbook.FileName(), bookName(1));
    EXPECT_EQ(device->LogRows, 2);
}

TEST_F(LogWorkbooksTest, AWorkbookThatInflatesBeyondALogGivesWayToANewOne)
{
    if (!Openpyxl::unavailableReason().isEmpty())
        GTEST_SKIP() << Openpyxl::unavailableReason().toStdString();
    ASSERT_TRUE(device->OpenLogFiles(true));
    record();
    device->CloseLogWorkbook();
    // Today's workbook with a sheet that packs 24 MiB of blanks into a few kB, as a crafted file would.
    const QString crafted = folder.logFolder() + QStringLiteral("/crafted.xlsx");
    ASSERT_EQ(Openpyxl::run(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as zin, zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename.startswith("xl/worksheets/sheet"):
            data = data.replace(b"<sheetData>", b"<sheetData>" + b" " * (24 << 20), 1)
        zout.writestr(item.filename, data)
print("ok")
)"),
                            {bookName(), crafted})
                  .trimmed(),
              QStringLiteral("ok"));
    ASSERT_TRUE(QFile::remove(bookName()));
    ASSERT_TRUE(QFile::rename(crafted, bookName()));
    const QByteArray craftedBytes = [&] {
        QFile f(bookName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    ASSERT_TRUE(device->OpenLogFiles(true));
    EXPECT_EQ(device->LogWorkbook.FileName(), bookName(1));
    record();
    WorkbookFile book;
    book.open(bookName(1));
    EXPECT_EQ(book.sheet(QStringLiteral("Demand")).cell(2, 2).toDouble(), 10);
    QFile untouched(bookName());
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(untouched.readAll(), craftedBytes);
}

TEST_F(LogWorkbooksTest, AFullSheetBeginsANewWorkbook)
{
    ASSERT_TRUE(device->OpenLogFiles(true));
    // The sheet's last row is taken: the record and its end mark no longer fit.
    device->LogWorkbook.Book().sheet(QStringLiteral("Demand")).setCell(WorkbookSheetRows - 1, 1, QStringLiteral("x"));
    record();
    EXPECT_EQ(device->LogWorkbook.FileName(), bookName(1));
    WorkbookFile book;
    book.open(bookName(1));
    EXPECT_EQ(book.sheet(QStringLiteral("Demand")).cell(2, 2).toDouble(), 10);
    EXPECT_EQ(book.sheet(QStringLiteral("Demand")).cell(3, 1).toString(), QStringLiteral("EOF"));
}

TEST_F(LogWorkbooksTest, MissingTemplateFailsTheOpening)
{
    device->LogTemplateBase = QStringLiteral("Mon_None");
    QString error;
    EXPECT_FALSE(device->OpenLogFiles(true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(device->LogWorkbook.IsOpen());
}

// Whether the saves are asked for alone or in a logging tick that hands them over together.
TEST_F(LogWorkbooksTest, AWriteErrorIsShownOnceAndLoggingGoesOn)
{
    for (const bool gathered : {false, true}) {
        SCOPED_TRACE(gathered ? "gathered in a tick" : "asked for alone");
        RecordingShell shell;
        QDir(folder.logFolder()).removeRecursively();
        QFile::remove(folder.logFolder());
        ASSERT_TRUE(device->OpenLogFiles(true));
        // The folder turns into a file: the workbook cannot be saved. The records are taken;
        // their saves fail on the saving thread and tell so once they end.
        QDir(folder.logFolder()).removeRecursively();
        LogTestFolder::writeFile(folder.logFolder(), "blocked");
        const int wakes = WorkbookFile::saverWakes();
        if (gathered)
            LogFlushes::Gather();
        record();
        record();
        if (gathered) {
            EXPECT_EQ(WorkbookFile::saverWakes(), wakes);
            LogFlushes::HandOver();
            EXPECT_EQ(WorkbookFile::saverWakes(), wakes + 1);
        }
        device->LogWorkbook.WaitForSaves();
        EXPECT_EQ(shell.errors.size(), 1);
        EXPECT_TRUE(shell.errors.value(0).startsWith(bookName()));
        EXPECT_TRUE(device->LogRecordWritten);
        EXPECT_EQ(device->LogRecordsNotWritten(), 2);
        device->CloseLogs();
    }
}

TEST_F(LogWorkbooksTest, RecordsAFailedSaveKeptReachTheDiskInOrderWithTheNextSave)
{
    RecordingShell shell;
    ASSERT_TRUE(device->OpenLogFiles(true));
    QDir(folder.logFolder()).removeRecursively();
    LogTestFolder::writeFile(folder.logFolder(), "blocked");
    record();
    device->LogWorkbook.WaitForSaves();
    EXPECT_EQ(device->LogRecordsNotWritten(), 1);
    EXPECT_EQ(shell.notices.size(), 1);

    // Room again: the next record's save brings both, and the failure is over.
    QFile::remove(folder.logFolder());
    QDir().mkpath(folder.logFolder());
    record();
    device->LogWorkbook.WaitForSaves();
    EXPECT_EQ(shell.errors.size(), 1);
    EXPECT_EQ(device->LogRecordsNotWritten(), 0);
    EXPECT_TRUE(shell.notices.isEmpty());

    // Closing waits for the save of the last record: the file as it is then holds it.
    record();
    device->CloseLogWorkbook();
    const QString copy = folder.logFolder() + QStringLiteral("/copy.xlsx");
    ASSERT_TRUE(QFile::copy(bookName(), copy));
    WorkbookFile book;
    book.open(copy);
    const WorkbookSheet& demand = book.sheet(QStringLiteral("Demand"));
    const QString times[] = {QStringLiteral("3/5/24 2:05:00 PM"), QStringLiteral("3/5/24 2:06:00 PM"),
                             QStringLiteral("3/5/24 2:07:00 PM"), QStringLiteral("EOF")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(demand.cell(i + 2, 1).toString(), times[i]) << i;
}

// A change to a new workbook waits for the save running: a record whose save the disk refused
// stays with the workbook it belongs to, written by the change's own try or, while the disk
// still refuses it, with the next record; never in the new workbook, never lost.
TEST_F(LogWorkbooksTest, AFileChangeWaitsForTheSaveRunning)
{
    RefusedWrites disk(bookName());
    const struct {
        const char* name;
        int refusals;
        int keptAfterChange;
    } rows[] = {{"refused once", 1, 0}, {"refused until the next record", 1000, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingShell shell;
        QDir(folder.logFolder()).removeRecursively();
        QDir().mkpath(folder.logFolder());
        ASSERT_TRUE(device->OpenLogFiles(true));
        QStringList first;
        record();
        first << LogTimeStampText(device->LogSampleTime);
        device->LogWorkbook.WaitForSaves();
        disk.Refuse(row.refusals);
        record(); // its save runs while the log changes workbooks
        first << LogTimeStampText(device->LogSampleTime) << QStringLiteral("EOF");
        ASSERT_TRUE(device->OpenLogFiles(false));
        EXPECT_EQ(device->LogWorkbook.FileName(), bookName(1));
        EXPECT_EQ(device->LogWorkbook.UnsavedRecords().size(), row.keptAfterChange);
        EXPECT_EQ(device->LogRecordsNotWritten(), row.keptAfterChange);
        disk.Refuse(0);
        record();
        const QStringList second{LogTimeStampText(device->LogSampleTime), QStringLiteral("EOF")};
        device->LogWorkbook.WaitForSaves();
        EXPECT_EQ(device->LogRecordsNotWritten(), 0);
        EXPECT_TRUE(shell.notices.isEmpty());
        EXPECT_EQ(shell.errors.size(), 1); // told once
        device->CloseLogs();
        const auto stamps = [&](int suffix) {
            WorkbookFile book;
            book.open(bookName(suffix));
            const WorkbookSheet& demand = book.sheet(QStringLiteral("Demand"));
            QStringList times;
            for (int r = 2; r <= demand.usedRowCount(); ++r)
                times << demand.cell(r, 1).toString();
            return times;
        };
        EXPECT_EQ(stamps(0), first);
        EXPECT_EQ(stamps(1), second);
    }
}

// A workbook of today begun from another layout's template (other titles over its values) is
// left as it is: the log goes on in a new workbook from the template the window holds now.
TEST_F(LogWorkbooksTest, AContinuedWorkbookOfAnotherTemplateBeginsANewOne)
{
    folder.writeWorkbookTemplate(QStringLiteral("Mon_Dornix"), QStringLiteral("Demand"));
    folder.writeWorkbookTemplate(QStringLiteral("Mon_Other"), QStringLiteral("Demand"));
    {
        const QString other = folder.programFolder() + QStringLiteral("TMPL/Mon_Other.xltx");
        WorkbookFile book;
        book.open(other);
        book.sheet(QStringLiteral("Demand")).setCell(1, 2, QStringLiteral("P_total"));
        book.saveAs(other + QStringLiteral(".xlsx"));
        QFile::remove(other);
        QFile::rename(other + QStringLiteral(".xlsx"), other);
    }
    device->DeviceLogItems = TLogItems{};
    device->DeviceLogItems.Demand = true;
    ASSERT_TRUE(device->OpenLogFiles(true));
    device->CloseLogWorkbook();
    const struct {
        const char* base;
        int suffix;
    } rows[] = {{"Mon_Dornix", 0}, {"Mon_Other", 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.base);
        device->LogTemplateBase = QString::fromLatin1(row.base);
        ASSERT_TRUE(device->OpenLogFiles(true));
        EXPECT_EQ(device->LogWorkbook.FileName(), bookName(row.suffix));
        device->CloseLogWorkbook();
    }
}

TEST_F(LogWorkbooksTest, InputHeadersNameTheChannels)
{
    folder.writeWorkbookTemplate(QStringLiteral("Mon_Dornix"), QStringLiteral("PulseInput"));
    device->DeviceLogItems = TLogItems{};
    device->DeviceLogItems.PulseInput = true;
    device->PulseInputColumns = {{QStringLiteral("Water, cold"), {}, {}, QStringLiteral("m3"), {}}, {}};
    ASSERT_TRUE(device->OpenLogFiles(false));
    WorkbookFile book;
    book.open(bookName());
    const WorkbookSheet& sheet = book.sheet(QStringLiteral("PulseInput"));
    EXPECT_EQ(sheet.cell(1, 1).toString(), QStringLiteral("Time"));
    EXPECT_EQ(sheet.cell(1, 2).toString(), QStringLiteral("Water, cold(m3)"));
    EXPECT_EQ(sheet.cell(1, 3).toString(), QStringLiteral("Unused"));
}

// A workbook of today whose input titles are not today's is left as it is: its rows would
// otherwise stand under another input's name. A new workbook begins under a free name, as a
// text log does; the same titles go on in the same workbook.
TEST_F(LogWorkbooksTest, AContinuedWorkbookWithOtherInputTitlesBeginsANewOne)
{
    folder.writeWorkbookTemplate(QStringLiteral("Mon_Dornix"), QStringLiteral("PulseInput"));
    device->DeviceLogItems = TLogItems{};
    device->DeviceLogItems.PulseInput = true;
    device->PulseInputColumns = {{QStringLiteral("Water"), {}, {}, QStringLiteral("m3"), {}}};
    const auto pulseRecord = [&](double value) {
        device->LogRows++;
        device->LogValues[lcPulseInput] = {value};
        startSample();
        device->LogReceived[lcPulseInput] = true;
        device->FinishLogSample();
        EXPECT_TRUE(device->WriteLogRecord(device->LogRows));
    };
    ASSERT_TRUE(device->OpenLogFiles(true));
    pulseRecord(5);
    device->CloseLogWorkbook();

    const struct {
        const char* name;
        int suffix;     // the workbook the log goes on in
        const char* title;
    } rows[] = {
        {"Gas", 1, "Gas(m3)"},  // renamed: a new workbook
        {"Gas", 1, "Gas(m3)"},  // the same titles: continued
        {"Water", 2, "Water(m3)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        device->PulseInputColumns[0].Name = QString::fromUtf8(row.name);
        ASSERT_TRUE(device->OpenLogFiles(true));
        EXPECT_EQ(device->LogWorkbook.FileName(), bookName(row.suffix));
        pulseRecord(7);
        device->CloseLogWorkbook();
        WorkbookFile book;
        book.open(bookName(row.suffix));
        EXPECT_EQ(book.sheet(QStringLiteral("PulseInput")).cell(1, 2).toString(), QString::fromUtf8(row.title));
    }
    // The first day's workbook keeps its title over its own rows.
    WorkbookFile first;
    first.open(bookName());
    EXPECT_EQ(first.sheet(QStringLiteral("PulseInput")).cell(1, 2).toString(), QStringLiteral("Water(m3)"));
    EXPECT_EQ(first.sheet(QStringLiteral("PulseInput")).cell(2, 2).toDouble(), 5);
    EXPECT_EQ(first.sheet(QStringLiteral("PulseInput")).cell(3, 1).toString(), QStringLiteral("EOF"));
}

// A restart continues today's users' logs only under the headers their template gives now. The
// device logs Real-Time, its two users Demand; the templates "Mon_Dornix" and "Mon_Other" head
// Real-Time alike and Demand otherwise, so only the users' logs tell the layouts apart. A users'
// log of another layout moves the device's and the users' logs to a new set together; the logs
// of the other layout stay byte for byte. Text logs and workbooks alike.
TEST_F(LogWorkbooksTest, AUsersLogOfAnotherLayoutIsNotContinued)
{
    const struct {
        const char* base;
        QStringList demand;
    } layouts[] = {{"Mon_Dornix", {"Time", "P"}}, {"Mon_Other", {"Time", "P", "Q"}}};
    const QStringList realTime{"Time", "Va"};
    for (const auto& layout : layouts) {
        const QString base = QString::fromLatin1(layout.base);
        folder.writeTemplate(base, lcRealTime, lffText, realTime.join(u'\t').toUtf8() + "\r\n");
        folder.writeTemplate(base, lcDemand, lffText, layout.demand.join(u'\t').toUtf8() + "\r\n");
        WorkbookFile book;
        book.createNew();
        book.sheet(1).rename(QStringLiteral("Real-Time"));
        book.addSheet().rename(QStringLiteral("Demand"));
        for (const auto& [sheet, titles] : {std::pair{QStringLiteral("Real-Time"), realTime},
                                            std::pair{QStringLiteral("Demand"), layout.demand}})
            for (qsizetype i = 0; i < titles.size(); ++i)
                book.sheet(sheet).setCell(1, int(i) + 1, titles[i]);
        const QString path = folder.programFolder() + QStringLiteral("TMPL/") + base;
        QFile::remove(path + QStringLiteral(".xltx"));
        book.saveAs(path + QStringLiteral(".xlsx"));
        QFile::rename(path + QStringLiteral(".xlsx"), path + QStringLiteral(".xltx"));
    }
    device->Users = {QStringLiteral("A"), QStringLiteral("B")};
    device->DeviceLogItems = TLogItems{};
    device->DeviceLogItems.RealTime = true;
    device->UserLogItems = TLogItems{};
    device->UserLogItems.Demand = true;
    device->UserLogValues[lcDemand] = {{1, 2, 3, 4}, {5, 6, 7, 8}};

    const struct {
        TLogFileFormat format;
        const char* stem;
    } formats[] = {{lffText, "Feeder2"}, {lffExcel, "Feeder1"}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.stem);
        device->LogFileFormat = format.format;
        device->LogFileName = QString::fromLatin1(format.stem);
        // Every file of the set: the device's, then each user's (the users' workbook for workbooks).
        const auto setFiles = [&](int suffix) {
            const QString stamp = LogNameStamp(QStringLiteral("20240305"), suffix);
            if (format.format == lffExcel)
                return QStringList{bookName(suffix), bookName(suffix, QStringLiteral("Users"))};
            QStringList files{TextLogName(folder.logFolder(), device->LogFileName, stamp, 0, lcRealTime, lffText)};
            for (const char* user : {"A", "B"})
                files << TextLogName(folder.logFolder(), device->LogFileName, stamp + u'.' + QLatin1String(user), 0,
                                     lcDemand, lffText);
            return files;
        };
        const auto usersDemandTitles = [&](int suffix) {
            if (format.format != lffExcel)
                return QString::fromUtf8(LogTestFolder::readFile(setFiles(suffix).value(2))).split(QStringLiteral("\r\n")).value(0).split(u'\t');
            QStringList titles;
            if (!QFile::exists(bookName(suffix, QStringLiteral("Users"))))
                return titles;
            WorkbookFile users;
            users.open(bookName(suffix, QStringLiteral("Users")));
            const WorkbookSheet& sheet = users.sheet(QStringLiteral("B.Demand"));
            for (int column = 1; sheet.cell(1, column).isValid(); ++column)
                titles << sheet.cell(1, column).toString();
            return titles;
        };
        const struct {
            const char* base;
            int suffix;  // the set the device and its users log to
        } rows[] = {
            {"Mon_Dornix", 0},
            {"Mon_Dornix", 0},  // the same layout: continued
            {"Mon_Other", 1},   // the users' logs of another layout: a new set, the device's too
            {"Mon_Other", 1},
            {"Mon_Dornix", 2},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.base);
            QHash<QString, QByteArray> others;
            for (int suffix = 0; suffix <= 2; ++suffix)
                for (const QString& file : setFiles(suffix))
                    if (suffix != row.suffix && QFile::exists(file))
                        others.insert(file, LogTestFolder::readFile(file));
            device->LogTemplateBase = QString::fromLatin1(row.base);
            QString error;
            ASSERT_TRUE(device->OpenLogFiles(true, &error)) << error.toStdString();
            device->LogRows++;
            startSample();
            device->LogReceived[lcRealTime] = true;
            device->UserLogReceived[lcDemand] = true;
            device->FinishLogSample();
            ASSERT_TRUE(device->WriteLogRecord(device->LogRows, &error)) << error.toStdString();
            device->CloseLogs();
            for (const QString& file : setFiles(row.suffix))
                EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
            EXPECT_EQ(usersDemandTitles(row.suffix),
                      QString::fromLatin1(row.base) == QStringLiteral("Mon_Other") ? layouts[1].demand : layouts[0].demand);
            for (auto it = others.cbegin(); it != others.cend(); ++it)
                EXPECT_EQ(LogTestFolder::readFile(it.key()), it.value()) << it.key().toStdString();
        }
        EXPECT_FALSE(QFile::exists(setFiles(3).value(0)));
    }
}

TEST_F(LogWorkbooksTest, UserNamePartsAreDistinctAndNeverEmpty)
{
    const struct {
        QStringList users;
        QStringList parts;
    } rows[] = {
        {{"A/B", "C"}, {"AB", "C"}},
        {{"Tenant A", "Tenant A", " "}, {"Tenant A", "Tenant A 2", "User 3"}},
        {{"x:y", "XY"}, {"xy", "XY 2"}},
    };
    for (const auto& row : rows) {
        device->Users = row.users;
        EXPECT_EQ(device->UserNameParts(), row.parts) << row.users.join(u'|').toStdString();
    }
}

// A submeter with two users: the device's workbook as without users, and a users workbook with
// one sheet per user and category copied from the template, the template's sheets gone.
TEST_F(LogWorkbooksTest, UsersWorkbookHasASheetPerUserAndCategory)
{
    device->Users = {QStringLiteral("A/B"), QStringLiteral("C")};
    device->UserLogItems.RealTime = true;
    device->UserLogItems.Demand = true;
    device->UserLogValues[lcDemand] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    device->UserLogValues[lcRealTime] = {QList<double>(32, 1.0), QList<double>(32, 2.0)};
    ASSERT_TRUE(device->OpenLogFiles(true));
    device->LogRows++;
    startSample();
    device->LogReceived.fill(true);
    device->UserLogReceived[lcDemand] = true;
    ASSERT_TRUE(device->WriteLogRecord(device->LogRows));

    WorkbookFile users;
    users.open(bookName(0, QStringLiteral("Users")));
    QStringList names;
    for (int i = 1; i <= users.sheetCount(); ++i)
        names << users.sheet(i).name();
    EXPECT_EQ(names, (QStringList{"AB.Real-Time", "AB.Demand", "C.Real-Time", "C.Demand"}));
    EXPECT_EQ(users.sheet(QStringLiteral("C.Demand")).cell(2, 2).toDouble(), 5);
    EXPECT_EQ(users.sheet(QStringLiteral("C.Demand")).cell(3, 1).toString(), QStringLiteral("EOF"));
    EXPECT_EQ(users.sheet(QStringLiteral("AB.Real-Time")).cell(1, 2).toString(), QStringLiteral("Va"));
    // Real-Time of the users did not arrive: its row holds the time alone.
    EXPECT_TRUE(users.sheet(QStringLiteral("AB.Real-Time")).cell(2, 2).isNull());
    WorkbookFile own;
    own.open(bookName());
    EXPECT_EQ(own.sheet(QStringLiteral("Demand")).cell(2, 2).toDouble(), 10);
}

// Users but no per-user category: no users workbook (it would have no sheet), the device's own
// workbook is written as without users.
TEST_F(LogWorkbooksTest, NoUserCategoryNoUsersWorkbook)
{
    device->Users = {QStringLiteral("A"), QStringLiteral("B")};
    QString error;
    ASSERT_TRUE(device->OpenLogFiles(true, &error)) << error.toStdString();
    record();
    EXPECT_FALSE(QFile::exists(bookName(0, QStringLiteral("Users"))));
    WorkbookFile own;
    own.open(bookName());
    EXPECT_EQ(own.sheet(QStringLiteral("Demand")).cell(2, 2).toDouble(), 10);
}

TEST_F(LogWorkbooksTest, UserTextLogsCarryTheNamePart)
{
    folder.writeTemplate(QStringLiteral("Mon_Dornix"), lcDemand, lffText, "Time\tP\tQ\tS\tX\r\n");
    device->LogFileFormat = lffText;
    device->DeviceLogItems = TLogItems{};
    device->DeviceLogItems.Demand = true;
    device->UserLogItems.Demand = true;
    device->Users = {QStringLiteral("A/B"), QStringLiteral("C")};
    device->UserLogValues[lcDemand] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    ASSERT_TRUE(device->OpenLogFiles(true));
    device->LogRows++;
    startSample();
    device->LogReceived[lcDemand] = true;
    device->UserLogReceived[lcDemand] = true;
    ASSERT_TRUE(device->WriteLogRecord(device->LogRows));
    const QString c = TextLogName(folder.logFolder(), QStringLiteral("Feeder1"), QStringLiteral("20240305.C"), 0,
                                  lcDemand, lffText);
    EXPECT_EQ(LogTestFolder::readFile(c), "Time\tP\tQ\tS\tX\r\n3/5/24 2:05:00 PM\t5\t6\t7\t8\r\nEOF\r\n");
    EXPECT_TRUE(QFile::exists(TextLogName(folder.logFolder(), QStringLiteral("Feeder1"), QStringLiteral("20240305.AB"),
                                          0, lcDemand, lffText)));
    EXPECT_FALSE(LogTestFolder::readFile(folder.logName(lcDemand)).isEmpty());
}

// A sheet name holds 31 characters: long user names are cut to fit, and two users whose cuts
// agree still get sheets of their own; the log opens and every user's record lands in its sheet.
TEST_F(LogWorkbooksTest, LongUserNamesGetShortDistinctSheets)
{
    EXPECT_EQ(UserSheetParts({"AB", "C", "'Quoted"}), (QStringList{"AB", "C", "Quoted"}));
    device->Users = {QStringLiteral("North wing tenant number one"), QStringLiteral("North wing tenant number two"),
                     QStringLiteral("C")};
    device->UserLogItems.RealTime = true;
    device->UserLogItems.Demand = true;
    device->UserLogValues[lcDemand] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    QString error;
    ASSERT_TRUE(device->OpenLogFiles(true, &error)) << error.toStdString();
    device->LogRows++;
    startSample();
    device->LogReceived.fill(true);
    device->UserLogReceived[lcDemand] = true;
    ASSERT_TRUE(device->WriteLogRecord(device->LogRows, &error)) << error.toStdString();

    WorkbookFile users;
    users.open(bookName(0, QStringLiteral("Users")));
    QStringList names;
    for (int i = 1; i <= users.sheetCount(); ++i)
        names << users.sheet(i).name();
    EXPECT_EQ(names, (QStringList{"North wing tenant n.Real-Time", "North wing tenant n.Demand", "North wing tenant 2.Real-Time",
                                  "North wing tenant 2.Demand", "C.Real-Time", "C.Demand"}));
    for (const QString& name : names)
        EXPECT_LE(name.size(), 31) << name.toStdString();
    EXPECT_EQ(users.sheet(QStringLiteral("North wing tenant n.Demand")).cell(2, 2).toDouble(), 1);
    EXPECT_EQ(users.sheet(QStringLiteral("North wing tenant 2.Demand")).cell(2, 2).toDouble(), 5);
    EXPECT_EQ(users.sheet(QStringLiteral("C.Demand")).cell(2, 2).toDouble(), 9);

    // The next start goes on in the same workbook and sheets.
    ASSERT_TRUE(device->OpenLogFiles(true, &error)) << error.toStdString();
    EXPECT_EQ(device->UserLogWorkbook.FileName(), bookName(0, QStringLiteral("Users")));
    // The per-user files keep the whole name part: a file name has room for it.
    EXPECT_EQ(device->UserNameParts().value(1), QStringLiteral("North wing tenant number two"));
}
