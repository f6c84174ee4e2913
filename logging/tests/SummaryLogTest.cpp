/*
 * Checks the summary that sets the import, export, total energy and demand of several devices side
 * by side, with a sum for each row. One table test asks SummaryFieldOf directly which value a
 * device series gives; the others drive a SummaryLog and read its text, CSV or workbook files
 * back. A run chooses the members, opens the files for a date, then announces each member's sample
 * and reports it, and the row is written once no member is outstanding. The logging options are
 * shared by all tests, so the fixture resets them each time.
 */
#include "LogTestFolder.h"

#include "foundation/WorkbookFile.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "logging/SummaryLog.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace summarytest {

// Stand-ins of the series classes: the summary knows a series by its class name.
class TFormDornixForm : public TFormDeviceLogic {
    Q_OBJECT
public:
    TFormDornixForm() : TFormDeviceLogic(nullptr, 0, {}) {}
};
class TFormDornixTNForm : public TFormDornixForm {
    Q_OBJECT
};
class TFormSelvar680Form : public TFormDeviceLogic {
    Q_OBJECT
public:
    TFormSelvar680Form() : TFormDeviceLogic(nullptr, 0, {}) {}
};
class TFormFalko350Form : public TFormDeviceLogic {
    Q_OBJECT
public:
    TFormFalko350Form() : TFormDeviceLogic(nullptr, 0, {}) {}
};

} // namespace summarytest

namespace {

using namespace summarytest;

// The values are distinct within each list, so a result tells which element it was taken from: 50
// can only be energy element 4. Both lists are filled and marked as received even when their log
// item is off, so a demand of 0 then comes from the switch and not from absent data.
void Fill(TFormDeviceLogic& d, bool energy, bool demand)
{
    d.DeviceLogItems.Energy = energy;
    d.DeviceLogItems.Demand = demand;
    d.LogValues[lcEnergy] = {10, 20, 30, 40, 50, 60};
    d.LogValues[lcDemand] = {1, 2, 3, 4, 5, 6, 7};
    d.LogReceived[lcEnergy] = d.LogReceived[lcDemand] = true;
}

TEST(SummaryFieldTest, TakesEachSeriesQuantity)
{
    struct Row {
        const char* name;
        std::function<std::unique_ptr<TFormDeviceLogic>()> make;
        QString firmware;
        // The first two switch the device's log items, started says whether the member began a
        // sample, and energyArrived replaces the received mark that Fill sets.
        bool energy, demand, started, energyArrived;
        TSummaryQuantity quantity;
        SummaryField::Kind kind;
        double value;
    };
    auto dornix = [] { return std::make_unique<TFormDornixForm>(); };
    auto tn = [] { return std::make_unique<TFormDornixTNForm>(); };
    auto selvar = [] { return std::make_unique<TFormSelvar680Form>(); };
    auto falko = [] { return std::make_unique<TFormFalko350Form>(); };
    auto plain = [] { return std::make_unique<TFormDeviceLogic>(nullptr, 0, TFormDeviceLogic::UIFrameFactory{}); };
    const Row rows[] = {
        {"classic import", dornix, {}, true, true, true, true, sqImport, SummaryField::Value, 10},
        {"classic total is element 4", dornix, {}, true, true, true, true, sqTotal, SummaryField::Value, 50},
        {"classic demand", dornix, {}, true, true, true, true, sqDemand, SummaryField::Value, 1},
        {"N before 3.01 adds import and export", tn, "2.10", true, true, true, true, sqTotal, SummaryField::Value, 30},
        {"N 3.01 takes element 2", tn, "3.01", true, true, true, true, sqTotal, SummaryField::Value, 30},
        {"N 3.20 takes element 2", tn, "3.20", true, false, true, true, sqTotal, SummaryField::Value, 30},
        {"Selvar import is element 3", selvar, {}, true, true, true, true, sqImport, SummaryField::Value, 40},
        {"Selvar export is a fixed 0", selvar, {}, true, true, true, true, sqExport, SummaryField::Value, 0},
        {"Selvar demand is element 6", selvar, {}, true, true, true, true, sqDemand, SummaryField::Value, 7},
        {"Falko demand is a fixed 0", falko, {}, true, true, true, true, sqDemand, SummaryField::Value, 0},
        {"energy only: demand is 0", dornix, {}, true, false, true, true, sqDemand, SummaryField::Value, 0},
        {"energy not arrived", dornix, {}, true, true, true, false, sqImport, SummaryField::Missing, 0},
        {"no sample begun", dornix, {}, true, true, false, true, sqImport, SummaryField::Missing, 0},
        {"unknown series", plain, {}, true, true, true, true, sqImport, SummaryField::NoSeries, 0},
    };
    // The type and the number are both compared, so a field that is Missing or NoSeries must also
    // carry the number 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto device = row.make();
        Fill(*device, row.energy, row.demand);
        device->FirmwareVersion = row.firmware;
        // Element 2 becomes 99 here, so the expected 30 can only be the sum of import and export,
        // 10 + 20.
        if (row.firmware == "2.10")
            device->LogValues[lcEnergy] = {10, 20, 99};
        device->LogReceived[lcEnergy] = row.energyArrived;
        const SummaryField field = SummaryFieldOf(*device, row.quantity, row.started);
        EXPECT_EQ(field.Type, row.kind);
        EXPECT_EQ(field.Number, row.value);
    }
}

class SummaryLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Some tests change the row limit or the end mark; without this reset their settings would
        // carry over into the next test.
        LogOptions() = LoggingOptions{};
        // The "Device" column stands for the members: with two of them the header becomes Time,
        // Feeder1, Feeder2, Sum.
        for (const char* q : {"EP_IMP", "EP_EXP", "EP_TOTAL", "DMD_P"})
            LogTestFolder::writeFile(folder.programFolder() + "TMPL/Mon_Device." + q + ".txtt", "Time\tDevice\tSum\r\n");
        connection.ConnectionName = QStringLiteral("Line 1");
        a = member(QStringLiteral("Feeder1"));
        b = member(QStringLiteral("Feeder2"));
        summary.ProgramFolder = folder.programFolder();
    }
    // Makes a device that meets the conditions for membership: monitored, with the same folder and
    // interval as the others, and logging energy and demand. The connection gets a plain pointer
    // while the caller keeps ownership. The fixed sample time is the stamp expected in the rows.
    std::unique_ptr<TFormDornixForm> member(const QString& stem)
    {
        auto d = std::make_unique<TFormDornixForm>();
        d->MonEnabled = true;
        d->LogFileName = stem;
        d->LogFilePath = folder.logFolder();
        connection.AddDevice(d.get());
        Fill(*d, true, true);
        d->LogSampleTime = QDateTime(QDate(2024, 3, 5), QTime(10, 1, 0));
        return d;
    }
    // Hands the members in against the order they were made in, so the column order has to come
    // from the summary itself. It can be called again after Stop, and then continues or replaces
    // the files of the same date.
    void start()
    {
        summary.ChooseMembers({b.get(), a.get()}, true);
        QString error;
        ASSERT_TRUE(summary.OpenSummaryFiles(true, QStringLiteral("20240305"), &error)) << error.toStdString();
    }
    // Plays one round: both members announce their sample before either reports, as the row needs
    // to know whom to wait for. The last argument of MemberSampleBegun is true for the first
    // member of the round only. With bStarts false, b announces that it has no sample and never
    // reports, and the row must still be completed.
    void sample(bool bStarts = true)
    {
        summary.MemberSampleBegun(a.get(), true, true);
        summary.MemberSampleBegun(b.get(), bStarts, false);
        summary.MemberReported(a.get(), nullptr);
        if (bStarts)
            summary.MemberReported(b.get(), nullptr);
    }
    // Reads one quantity's text log; suffix 0 gives a name such as "20240305.EP_IMP.txt", and a
    // higher suffix the files begun beside it.
    QByteArray file(const char* quantity, int suffix = 0) const
    {
        return LogTestFolder::readFile(folder.logFolder() + u'/' + LogNameStamp(QStringLiteral("20240305"), suffix)
                                       + u'.' + quantity + QStringLiteral(".txt"));
    }

    // Members are destroyed from the last to the first: the summary goes before the devices it
    // points to, and those before their connection and the folder.
    const PinnedLocale us;
    LogTestFolder folder;
    TFormPModbus connection;
    std::unique_ptr<TFormDornixForm> a, b;
    SummaryLog summary;
};

TEST_F(SummaryLogTest, TwoMembersGiveOneLinePerQuantityWithTheirSum)
{
    // Windows made since the restore come in the order they were made, whatever the order they
    // are handed in.
    b->LogValues[lcEnergy] = {1.5, 2, 3, 4, 5.25};
    b->LogValues[lcDemand] = {0.5};
    start();
    ASSERT_EQ(summary.SummaryMembers.size(), 2);
    EXPECT_EQ(summary.SummaryMembers.first(), a.get());
    sample();
    EXPECT_EQ(file("EP_IMP"), "Time\tFeeder1\tFeeder2\tSum\r\n3/5/24 10:01:00 AM\t10\t1.5\t11.5\r\nEOF\r\n");
    EXPECT_EQ(file("EP_TOTAL"), "Time\tFeeder1\tFeeder2\tSum\r\n3/5/24 10:01:00 AM\t50\t5.25\t55.25\r\nEOF\r\n");
    EXPECT_EQ(file("DMD_P"), "Time\tFeeder1\tFeeder2\tSum\r\n3/5/24 10:01:00 AM\t1\t0.5\t1.5\r\nEOF\r\n");

    // The row waits for every member; a member that began no sample has empty fields and no sum.
    summary.MemberSampleBegun(a.get(), true, true);
    summary.MemberReported(a.get(), nullptr);
    // Still the header, the first row and the end mark: a has reported, but b has not yet said
    // whether it takes part.
    EXPECT_EQ(file("DMD_P").count('\n'), 3);
    summary.MemberSampleBegun(b.get(), false, false);
    // The announcement that b has no sample is enough to complete the row; no report follows it.
    EXPECT_TRUE(file("DMD_P").endsWith("3/5/24 10:01:00 AM\t1\t\t\r\nEOF\r\n")) << file("DMD_P").toStdString();
}

// Restored windows are made from the highest "Meter_" index down; the summary lists them by
// their saved index, which is the main window's order right after the restore whichever window is
// active since, and the windows made since after them. A value a member could not read leaves
// its field and the sum empty.
// Under a decimal comma the CSV summary quotes its fields as the members' own CSV logs do, so a
// reader finds each value in its column.
TEST_F(SummaryLogTest, CsvSummaryUnderADecimalCommaParsesToItsColumns)
{
    // Takes over from the fixture's locale for this test and must be in place before the files are
    // opened and written.
    const PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    for (const char* q : {"EP_IMP", "EP_EXP", "EP_TOTAL", "DMD_P"})
        LogTestFolder::writeFile(folder.programFolder() + "TMPL/Mon_Device." + q + ".csvt", "Time,Device,Sum\r\n");
    // Both members need the same format, as a device whose format differs from the first one's is
    // not taken into the summary.
    a->LogFileFormat = lffCsv;
    b->LogFileFormat = lffCsv;
    a->LogValues[lcEnergy] = {1234.5, 20, 30, 40, 50};
    b->LogValues[lcEnergy] = {0.25, 2, 3, 4, 5};
    start();
    sample();
    const QByteArray text = LogTestFolder::readFile(folder.logFolder() + QStringLiteral("/20240305.EP_IMP.csv"));
    // The final line break would leave an empty last part, which is skipped, so three lines
    // remain: header, row and end mark.
    const QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    // A CSV reader's fields: commas inside double quotes belong to the field.
    const auto fields = [](const QString& line) {
        // Starts with one empty field, so an empty line gives one field and each separator adds
        // another.
        QStringList out{QString()};
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            // A doubled quote inside a quoted field stands for one quote character, and the second
            // of the pair is skipped. The line "1234,5","0,25" gives the two fields 1234,5 and
            // 0,25.
            if (c == u'"' && quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                out.last() += c;
                ++i;
            } else if (c == u'"') {
                quoted = !quoted;
            } else if (c == u',' && !quoted) {
                out.append(QString());
            } else {
                out.last() += c;
            }
        }
        return out;
    };
    EXPECT_EQ(fields(lines[0]), (QStringList{"Time", "Feeder1", "Feeder2", "Sum"}));
    const QStringList row = fields(lines[1]);
    // Without quotes the decimal commas of the three numbers would each split a field in two, and
    // the row would have more than four.
    ASSERT_EQ(row.size(), 4) << lines[1].toStdString();
    EXPECT_EQ(row[1], "1234,5");
    EXPECT_EQ(row[2], "0,25");
    EXPECT_EQ(row[3], "1234,75");
    EXPECT_EQ(lines[2], "EOF");
}

TEST_F(SummaryLogTest, RestoredWindowsComeInTheirSavedOrder)
{
    auto second = member(QStringLiteral("Second"));
    auto feeder = member(QStringLiteral("Feeder"));
    // The saved indexes run against the order in which the two were made, so that order alone
    // cannot give the expected result. Device a gets no index here and counts as made since the
    // restore.
    second->SavedDeviceIndex = 1;
    feeder->SavedDeviceIndex = 0;
    summary.ChooseMembers({a.get(), second.get(), feeder.get()}, true);
    EXPECT_EQ(summary.SummaryMembers, (QList<TFormDeviceLogic*>{feeder.get(), second.get(), a.get()}));
    QString error;
    ASSERT_TRUE(summary.OpenSummaryFiles(true, QStringLiteral("20240305"), &error)) << error.toStdString();
    summary.MemberSampleBegun(feeder.get(), true, true);
    summary.MemberSampleBegun(second.get(), true, false);
    summary.MemberSampleBegun(a.get(), true, false);
    for (TFormDeviceLogic* member : summary.SummaryMembers)
        summary.MemberReported(member, nullptr);
    EXPECT_TRUE(file("DMD_P").startsWith("Time\tFeeder\tSecond\tFeeder1\tSum\r\n3/5/24 10:01:00 AM\t1\t1\t1\t3\r\n"))
        << file("DMD_P").toStdString();

    // The list is still marked as received; the NaN alone makes the field Missing, and only for
    // the member that holds it.
    second->LogValues[lcDemand][0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(SummaryFieldOf(*second, sqDemand, true).Type, SummaryField::Missing);
    EXPECT_EQ(SummaryFieldOf(*feeder, sqDemand, true).Type, SummaryField::Value);
}

TEST_F(SummaryLogTest, ContinuesTodaysFilesOnlyWithTheSameMembers)
{
    start();
    sample();
    summary.Stop();
    start();
    sample();
    // Both runs left their row in one file, each with the sum 10 + 10 = 20.
    EXPECT_EQ(file("EP_IMP").count("\t10\t10\t20"), 2);
    // The end mark of the first run has given way to the new row instead of staying between the
    // two.
    EXPECT_EQ(file("EP_IMP").count("EOF"), 1);

    // Another member list: today's files stay as they are and new ones begin beside them.
    const QByteArray before = file("EP_IMP");
    summary.Stop();
    // The file name is the member's column title, so the same two devices now count as another
    // member list and the header no longer fits today's files.
    b->LogFileName = QStringLiteral("Feeder9");
    start();
    sample();
    EXPECT_EQ(file("EP_IMP"), before);
    EXPECT_TRUE(file("EP_IMP", 1).startsWith("Time\tFeeder1\tFeeder9\tSum\r\n"));
}

TEST_F(SummaryLogTest, AFullSummaryGoesOnInNewFiles)
{
    LogOptions().GlobalLogRowLimit = 5; // header plus two data rows
    start();
    // The first two samples fill the files and the third opens those with suffix 1, which gives
    // the counts 2 and 1 below.
    for (int i = 0; i < 3; ++i)
        sample();
    EXPECT_EQ(file("EP_EXP").count("\t20\t20\t40"), 2);
    EXPECT_EQ(file("EP_EXP", 1).count("\t20\t20\t40"), 1);
}

// The workbook summary, begun from the shipped template: one sheet per quantity.
class SummaryWorkbookTest : public SummaryLogTest {
protected:
    void SetUp() override
    {
        // Has to come first: it makes the devices and the template folder that the next steps use.
        SummaryLogTest::SetUp();
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/TMPL/Mon_Device.xltx"),
                    folder.programFolder() + QStringLiteral("TMPL/Mon_Device.xltx"));
        a->LogFileFormat = b->LogFileFormat = lffExcel;
    }
    // One workbook holds all quantities, so the name has no quantity part: "20240305.xlsx" for
    // suffix 0.
    QString bookName(int suffix = 0) const
    {
        return folder.logFolder() + u'/' + LogNameStamp(QStringLiteral("20240305"), suffix) + QStringLiteral(".xlsx");
    }
    // Row r of a sheet as texts (numbers in the general format), empty cells as "".
    QStringList row(const QString& sheet, int r, int suffix = 0) const
    {
        WorkbookFile book;
        book.open(bookName(suffix));
        const WorkbookSheet& s = book.sheet(sheet);
        QStringList cells;
        for (int c = 1; c <= 4; ++c) {
            const QVariant v = s.cell(r, c);
            // Only cells stored as numbers go through the number format; 11.5 becomes "11.5", and
            // texts such as the time stamp pass unchanged.
            cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
        }
        return cells;
    }
};

TEST_F(SummaryWorkbookTest, OneRowPerQuantityReplacesTheEofRow)
{
    b->LogValues[lcEnergy] = {1.5, 2, 3, 4, 5.25};
    // With energy still logged, b stays a member. Its demand counts as 0 and the sum is kept,
    // unlike a member without a sample, which empties the sum.
    b->DeviceLogItems.Demand = false;
    start();
    ASSERT_TRUE(QFile::exists(bookName()));
    sample();
    EXPECT_EQ(row("EP_IMP", 1), (QStringList{"Time", "Feeder1", "Feeder2", "Sum"}));
    EXPECT_EQ(row("EP_IMP", 2), (QStringList{"3/5/24 10:01:00 AM", "10", "1.5", "11.5"}));
    EXPECT_EQ(row("EP_EXP", 2), (QStringList{"3/5/24 10:01:00 AM", "20", "2", "22"}));
    EXPECT_EQ(row("EP_TOTAL", 2), (QStringList{"3/5/24 10:01:00 AM", "50", "5.25", "55.25"}));
    // A member that does not log demand gives a numeric 0.
    EXPECT_EQ(row("DMD_P", 2), (QStringList{"3/5/24 10:01:00 AM", "1", "0", "1"}));
    EXPECT_EQ(row("DMD_P", 3).value(0), QStringLiteral("EOF"));

    // The second row takes the "EOF" row; a member that began no sample leaves its cell and
    // the sum empty.
    sample(false);
    EXPECT_EQ(row("EP_IMP", 3), (QStringList{"3/5/24 10:01:00 AM", "10", "", ""}));
    EXPECT_EQ(row("EP_IMP", 4).value(0), QStringLiteral("EOF"));
    WorkbookFile book;
    book.open(bookName());
    // Header, two rows and one end mark: each new row took the place of the mark, which moved down
    // by one.
    EXPECT_EQ(book.sheet(QStringLiteral("EP_IMP")).usedRowCount(), 4);
    EXPECT_EQ(book.sheetCount(), 4);
}

TEST_F(SummaryWorkbookTest, ContinuesTodaysWorkbookOnlyWithTheSameMembers)
{
    start();
    sample();
    summary.Stop();

    // A restart with the end mark switched off: the "EOF" row goes, the next row follows.
    LogOptions().AppendEOFLine = false;
    // The workbook on the disk still ends with the mark in row 3. The new row must take that
    // place, and row 4 stays empty because no mark is written any more.
    start();
    sample();
    EXPECT_EQ(row("EP_IMP", 3), (QStringList{"3/5/24 10:01:00 AM", "10", "10", "20"}));
    EXPECT_EQ(row("EP_IMP", 4), (QStringList{"", "", "", ""}));
    summary.Stop();

    // Another member list: today's workbook stays as it is and a new one begins beside it.
    const QByteArray before = LogTestFolder::readFile(bookName());
    b->LogFileName = QStringLiteral("Feeder9");
    start();
    sample();
    // The comparison is by bytes, so the old workbook may not even be saved again with the same
    // content.
    EXPECT_EQ(LogTestFolder::readFile(bookName()), before);
    EXPECT_EQ(row("EP_IMP", 1, 1), (QStringList{"Time", "Feeder1", "Feeder9", "Sum"}));
    EXPECT_EQ(row("EP_IMP", 2, 1).value(3), QStringLiteral("20"));
}

TEST_F(SummaryWorkbookTest, AFullSheetGoesOnInANewWorkbook)
{
    LogOptions().GlobalLogRowLimit = 5; // header plus two data rows
    start();
    // The first two samples take rows 2 and 3 with the mark in row 4; the third becomes row 2 of
    // the workbook with suffix 1. Each sum is 20 + 20 = 40.
    for (int i = 0; i < 3; ++i)
        sample();
    EXPECT_EQ(row("EP_EXP", 3).value(3), QStringLiteral("40"));
    EXPECT_EQ(row("EP_EXP", 4).value(0), QStringLiteral("EOF"));
    EXPECT_EQ(row("EP_EXP", 1, 1).value(2), QStringLiteral("Feeder2"));
    EXPECT_EQ(row("EP_EXP", 2, 1).value(3), QStringLiteral("40"));
}

TEST_F(SummaryWorkbookTest, AWriteErrorIsShownOnceAndTheRowsFollowLater)
{
    // Collects the error messages shown and so must exist before the first save can fail.
    RecordingShell shell;
    start();
    // The folder turns into a file: the workbook cannot be saved.
    QDir(folder.logFolder()).removeRecursively();
    LogTestFolder::writeFile(folder.logFolder(), "blocked");
    sample();
    sample();
    // Saves may still be running when sample returns; the number of errors is settled only after
    // this wait.
    summary.SummaryWorkbook->waitForSaves();
    // Two samples met the blocked folder, but the message came once, and it begins with the
    // workbook's name.
    EXPECT_EQ(shell.errors.size(), 1);
    EXPECT_TRUE(shell.errors.value(0).startsWith(bookName())) << shell.errors.value(0).toStdString();
    // Room again: the next save brings every row to the disk.
    QFile::remove(folder.logFolder());
    QDir().mkpath(folder.logFolder());
    sample();
    // The rows refused earlier were kept: the three samples are in rows 2 to 4, with the mark in
    // row 5.
    EXPECT_EQ(row("EP_IMP", 4).value(3), QStringLiteral("20"));
    EXPECT_EQ(row("EP_IMP", 5).value(0), QStringLiteral("EOF"));
}

// Stop waits for the save running: a row whose save the disk refused has one more try, and
// what the disk still refuses is counted in the error output.
TEST_F(SummaryWorkbookTest, StopWaitsForTheSaveRunning)
{
    RefusedWrites disk(bookName());
    // One refusal is made good by the further try; 1000 is meant to outlast every try made while
    // stopping.
    const struct {
        const char* name;
        int refusals;
        bool written;
    } rows[] = {{"refused once", 1, true}, {"the disk stays full", 1000, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Removes the workbook of the run before, so the rows count from 2 again and the summary
        // finds nothing to continue.
        QDir(folder.logFolder()).removeRecursively();
        disk.Refuse(0);
        start();
        sample();
        // The first row has to be on the disk before writes are refused, so that the refusals meet
        // the second row only.
        summary.SummaryWorkbook->waitForSaves();
        disk.Refuse(r.refusals);
        sample(); // its save runs while the summary stops
        testing::internal::CaptureStderr();
        summary.Stop();
        const std::string said = testing::internal::GetCapturedStderr();
        disk.Refuse(0);
        EXPECT_EQ(row("EP_IMP", 2).value(0), QStringLiteral("3/5/24 10:01:00 AM"));
        // When the second row is refused to the end, the disk still holds the workbook of the
        // first save, with its mark in row 3.
        EXPECT_EQ(row("EP_IMP", 3).value(0), r.written ? QStringLiteral("3/5/24 10:01:00 AM") : QStringLiteral("EOF"));
        // The message must appear exactly when the row was lost, and it counts one record because
        // the first row had been saved.
        EXPECT_EQ(said.find("1 log record(s) could not be written") != std::string::npos, !r.written) << said;
    }
}

TEST_F(SummaryLogTest, ChoosesOnlyDevicesSharingTheFirstOnesSettings)
{
    struct Row {
        const char* name;
        std::function<void(TFormDeviceLogic&)> change;
        bool member;
    };
    // The folder is compared with its case, and the period matters only while LogFileDurationFlag
    // is set: 30 days with the flag off still matches.
    const Row rows[] = {
        {"same settings", [](TFormDeviceLogic&) {}, true},
        {"folder differs in case", [](TFormDeviceLogic& d) { d.LogFilePath = d.LogFilePath.toUpper(); }, false},
        {"other interval", [](TFormDeviceLogic& d) { d.MonIntervalMin = 5; }, false},
        {"other format", [](TFormDeviceLogic& d) { d.LogFileFormat = lffCsv; }, false},
        {"no energy nor demand", [](TFormDeviceLogic& d) { d.DeviceLogItems = {}; }, false},
        {"other period with the flag off", [](TFormDeviceLogic& d) { d.MonDays = 30; }, true},
        {"other period with the flag on", [](TFormDeviceLogic& d) { d.MonDays = 30; d.LogFileDurationFlag = true; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto c = member(QStringLiteral("Feeder3"));
        row.change(*c);
        // Device a comes first and sets the standard; c is made anew for each row, so no change
        // carries over to the next.
        summary.ChooseMembers({a.get(), c.get()}, true);
        EXPECT_EQ(c->SummaryMember, row.member);
        EXPECT_EQ(summary.SummaryMembers.size(), row.member ? 2 : 1);
    }
    // With the second argument false there are no members at all, even though a and b share their
    // settings.
    summary.ChooseMembers({a.get(), b.get()}, false);
    EXPECT_TRUE(summary.SummaryMembers.isEmpty());
}

} // namespace

#include "SummaryLogTest.moc"
