#include "series/falko350/tests/Falko350UISupport.h"

#include "foundation/DeviceTypes.h"
#include "foundation/WorkbookFile.h"
#include "foundation/glbMain.h"
#include "comm/ZyModbusTcp.h"
#include "device/DataLogPage.h"
#include "device/RetrievalGuard.h"
#include "device/StringGrid.h"
#include "series/falko350/tests/Falko350TestSupport.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/SeriesPeerFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

const QString kStart = QStringLiteral("Are you sure you want to start reading it?");
const QString kColumnsRead = QStringLiteral("01,03,05,00,00,25");
const QString kWindowRead = QStringLiteral("01,03,06,00,00,7C");
const QString kStatusRead = QStringLiteral("01,03,07,00,00,10");

// Block 0500 with the logged items Voltage and E_imp.
QList<uint16_t> TwoItems()
{
    QList<uint16_t> w(37, 0xFFFF);
    w[10] = 4;
    w[11] = 0x0200;
    w[12] = 0x0201;
    w[13] = 0x0300;
    w[14] = 0x0301;
    return w;
}

// A record window of the two items: record r holds the voltage 200 + r and E_imp r kWh.
QList<uint16_t> Window(qint32 first, int echo, int count, int records = -1)
{
    QList<uint16_t> w = {0, uint16_t(quint32(first) >> 16), uint16_t(first), uint16_t(echo << 8 | count)};
    for (int i = 0; i < (records < 0 ? count : records) && w.size() + 7 <= 124; ++i) {
        const qint32 r = first + i;
        w += Stamp(15 * r);
        w += SingleWords(float(200 + r));
        w << uint16_t(0) << uint16_t(100 * r);
    }
    w.resize(124);
    return w;
}

class Falko350DataLogTest : public FalkoWindowTest {
protected:
    void SetUp() override
    {
        Make(1, "2.11", true);
        form->LoggingInterval = QStringLiteral("15");
        page = Open<TFrameFK38_DataLog>("Data Log");
        ASSERT_TRUE(page);
    }

    QString Window(qint32 first) const { return page->WindowRequests(first).first(); }
    TStringGrid* Grid() const { return page->StringGridDataLog; }
    QStringList Row(int row) const
    {
        QStringList cells;
        for (int c = 0; c < Grid()->ColCount(); ++c)
            cells << Grid()->Cell(c, row);
        return cells;
    }
    QStringList RecordRow(qint32 r) const
    {
        const auto v = SingleWords(float(200 + r));
        return {QString::number(r), FormatPackedDateTime(Stamp(15 * r)[0], Stamp(15 * r)[1], Stamp(15 * r)[2]),
                form->FormatDataLogValue(0x0200, v[0], v[1]), form->FormatDataLogValue(0x0300, 0, uint16_t(100 * r))};
    }
    // Read pressed and answered Yes, the columns read: the queue then holds the first window.
    void StartReading()
    {
        prompt.answer(UserPrompt::Answer::Yes, kStart);
        page->ButtonRead->click();
        form->F03Response(0x0500, TwoItems());
    }

    TFrameFK38_DataLog* page = nullptr;
};

TEST_F(Falko350DataLogTest, StatusBlockShowsTheLog)
{
    form->F03Response(0x0700, Status(120, 10, 120, 1));
    EXPECT_EQ(Text("LabelMaxRecords"), QStringLiteral("64000"));
    EXPECT_EQ(Text("LabelUsedRecords"), QStringLiteral("120"));
    EXPECT_EQ(Text("LabelLastRecordNum"), QStringLiteral("120"));
    EXPECT_EQ(Text("LabelFirstRecordNum"), QStringLiteral("1"));
    EXPECT_EQ(Text("LabelFirstRecordTime"), QStringLiteral("2024-01-01 00:00:00"));
    EXPECT_EQ(Text("LabelLastRecordTime"), QStringLiteral("2024-01-02 05:45:00"));
    EXPECT_EQ(Text("LabelDataLogStatus"), QStringLiteral("Normal"));
    EXPECT_EQ(form->RecordsPerWindow, 10);
    form->F03Response(0x0700, Status(120, 10, 120, 1, 0x01FE));
    EXPECT_EQ(Text("LabelDataLogStatus"), QStringLiteral("Being erased"));
    form->F03Response(0x0600, ::Window(1, 10, 10));  // no retrieval runs: ignored
    EXPECT_EQ(Grid()->Cell(0, 1), QString());
}

// Read decides from the status the meter reported last, also while the page is out of view and
// its labels still show an older status (they wait to be shown): whether there are records to
// read, and the first record's time a chosen start time counts from. Once in view the labels show
// the newest status.
TEST_F(Falko350DataLogTest, ReadDecidesFromTheNewestStateWhileTheStatusWaitsOutOfView)
{
    // The status of 220 records from record 101 on, the first logged 2024-01-02 01:00.
    QList<uint16_t> movedOn = Status(220, 10, 320, 101);
    const QList<uint16_t> firstTime = Stamp(1500);
    for (int k = 0; k < 3; ++k)
        movedOn[12 + k] = firstTime[k];
    const struct {
        const char* name;
        QList<uint16_t> shown, newest;
        int item;  // the count choice; a start time picked for items 3 and 4
        QDateTime start;
        const char* usedShown;
        const char* usedNewest;
        qint32 firstRead;  // 0: Read reads nothing
    } rows[] = {
        {"records logged while out of view", Status(0, 10, 0, 0), Status(120, 10, 120, 1), 0, {}, "0", "120", 71},
        {"the log cleared while out of view", Status(120, 10, 120, 1), Status(0, 10, 0, 0), 0, {}, "120", "0", 0},
        {"the first record moved on while out of view", Status(120, 10, 120, 1), movedOn, 3,
         QDateTime(QDate(2024, 1, 2), QTime(3, 30)), "120", "220", 111},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Make(1, "2.11", true);
        form->LoggingInterval = QStringLiteral("15");
        StopFirstShow(form.get());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        page = Open<TFrameFK38_DataLog>("Data Log");
        ASSERT_TRUE(page);
        form->F03Response(0x0700, row.shown);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(Text("LabelUsedRecords"), QLatin1String(row.usedShown));
        page->hide();
        ASSERT_TRUE(page->OutOfView());
        form->F03Response(0x0700, row.newest);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Text("LabelUsedRecords"), QLatin1String(row.usedShown)) << "the status showed while out of view";
        if (row.item != 0) {
            page->ComboReadRecordsCount->setCurrentIndex(row.item);
            page->ComboReadRecordsCountChange();
            page->DatePickerStartTime->setDate(row.start.date());
            page->TimePickerStartTime->setTime(row.start.time());
        }
        form->PageQueue.clear();
        prompt.answer(UserPrompt::Answer::Yes, kStart);
        page->ButtonRead->click();
        EXPECT_EQ(form->DataLogReading, row.firstRead != 0);
        const QStringList queued = row.firstRead != 0 ? QStringList{kColumnsRead, Window(row.firstRead), kWindowRead} : QStringList();
        EXPECT_EQ(form->PageQueue, queued);
        page->show();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Text("LabelUsedRecords"), QLatin1String(row.usedNewest));
        form->hide();
    }
}

// Read decides from the status of the meter the window talks to. After a Disconnect and Connect
// to the same meter it reads by the status that meter reported before. Where another meter may
// answer (another address, connection or identity) the status is read and Read says what it waits
// for under its caption, the grid as it was and nothing of the log asked for; once the new
// meter's status (unlike the old) is reported, Read reads by it.
TEST_F(Falko350DataLogTest, ReadDecidesFromTheStatusOfTheMeterItTalksTo)
{
    const QList<uint16_t> identity = FalkoIdentity("HF", '2', "2.11");
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        Make(1, "2.11", true);
        form->LoggingInterval = QStringLiteral("15");
        page = Open<TFrameFK38_DataLog>("Data Log");
        ASSERT_TRUE(page);
        form->IdentityText = Form::IdentityOf(identity);
        form->F03Response(0x0700, Status(120, 10, 120, 1));
        Grid()->SetCell(0, 1, QStringLiteral("kept"));
        ApplyMeterMoment(*form, *connection, moment.moment,
                         [&] { form->F03Response(0xF000, FalkoIdentity("HF", '2', "2.11", "1.00", "250101")); });
        form->PageQueue.clear();
        form->LogQueue.clear();
        ASSERT_TRUE(page->ButtonRead->isEnabled());
        if (!moment.kept) {
            prompt.answer(UserPrompt::Answer::Yes, kStart);
            prompt.answer(UserPrompt::Answer::Ok, TFormDeviceLogic::NotReportedText(DataLogInformationWhat(), true));
            page->ButtonRead->click();
            EXPECT_EQ(prompt.captions().last(), DataLogReadCaption());
            EXPECT_EQ(form->PageQueue, QStringList{kStatusRead}) << "the status is read, nothing of the log";
            EXPECT_EQ(Grid()->Cell(0, 1), QStringLiteral("kept"));
            EXPECT_FALSE(page->ButtonStop->isEnabled());
            form->PageQueue.clear();
            // The new meter: 300 records, 12 a window.
            form->F03Response(0x0700, Status(300, 12, 300, 1));
        }
        prompt.answer(UserPrompt::Answer::Yes, kStart);
        page->ButtonRead->click();
        EXPECT_TRUE(form->DataLogReading);
        EXPECT_EQ(form->RecordsPerWindow, moment.kept ? 10 : 12);
        EXPECT_EQ(form->PageQueue, (QStringList{kColumnsRead, Window(moment.kept ? 71 : 251), kWindowRead}));
        EXPECT_EQ(Grid()->Cell(0, 1), QString()) << "a read that goes empties the grid";
    }
}

TEST_F(Falko350DataLogTest, NewestFiftyAreReadWindowByWindow)
{
    form->F03Response(0x0700, Status(120, 10, 120, 1));
    prompt.answer(UserPrompt::Answer::Yes, kStart);
    page->ButtonRead->click();
    EXPECT_TRUE(form->DataLogReading);
    EXPECT_EQ(form->PageQueue, (QStringList{kColumnsRead, Window(71), kWindowRead}));
    EXPECT_EQ(Window(71), QStringLiteral("01,10,06,00,00,04,08,00,00,00,00,00,47,0A,00"));
    EXPECT_FALSE(page->ButtonRead->isEnabled());
    EXPECT_TRUE(page->ButtonStop->isEnabled());
    EXPECT_FALSE(page->ButtonSaveToFile->isEnabled());
    EXPECT_FALSE(page->ComboReadRecordsCount->isEnabled());
    EXPECT_TRUE(page->ProgressRead->isVisibleTo(page));

    form->PageQueue.clear();
    form->F03Response(0x0500, TwoItems());
    EXPECT_EQ(Grid()->ColCount(), 4);
    EXPECT_EQ(Grid()->RowCount(), 2);
    EXPECT_EQ(Row(0), (QStringList{"Record Number", "Time", "Voltage (V)", "E_imp (kWh)"}));

    form->F03Response(0x0600, ::Window(71, 10, 10));
    EXPECT_EQ(Grid()->RowCount(), 11) << "the empty row left by the columns takes the first record";
    EXPECT_EQ(Row(1), RecordRow(71));
    EXPECT_EQ(Row(10), RecordRow(80));
    EXPECT_EQ(form->PageQueue, QStringList{kWindowRead});
    EXPECT_EQ(page->ProgressRead->value(), 20);
    EXPECT_EQ(page->LabelRemainingTime->text(), QStringLiteral("Remaining 00:00:01"));  // 4 windows of 300 ms
    EXPECT_EQ(page->LabelDescription->text(), QStringLiteral("(71~80)"));

    // A window that does not continue the retrieval is asked for again, nothing shown.
    form->PageQueue.clear();
    form->F03Response(0x0600, ::Window(71, 10, 10));
    form->F03Response(0x0600, ::Window(81, 12, 10));
    EXPECT_EQ(form->PageQueue, (QStringList{Window(81), kWindowRead, Window(81), kWindowRead}));
    EXPECT_EQ(Grid()->RowCount(), 11);

    // No records at 81: the retrieval goes on at 82.
    form->PageQueue.clear();
    form->F03Response(0x0600, ::Window(81, 10, 0xFF, 0));
    EXPECT_EQ(form->PageQueue, (QStringList{Window(82), kWindowRead}));
    EXPECT_EQ(form->NextRecordNumber, 82);

    for (qint32 first : {82, 92, 102})
        form->F03Response(0x0600, ::Window(first, 10, 10));
    EXPECT_TRUE(form->DataLogReading);
    form->F03Response(0x0600, ::Window(112, 10, 10));  // reaches past the last record wanted
    EXPECT_FALSE(form->DataLogReading);
    EXPECT_EQ(Grid()->RowCount(), 1 + 10 + 30 + 9);
    EXPECT_EQ(Row(Grid()->RowCount() - 1), RecordRow(120));
    EXPECT_EQ(page->LabelDescription->text(), QStringLiteral("(71~120)"));
    EXPECT_EQ(page->EditStartRecordNum->text(), QStringLiteral("121"));
    EXPECT_EQ(page->ProgressRead->value(), 100);
    EXPECT_TRUE(page->ButtonSaveToFile->isEnabled());
    EXPECT_TRUE(page->ButtonRead->isEnabled());
}

TEST_F(Falko350DataLogTest, StartRecordAndTheEndsOfARetrieval)
{
    // Last record 30: the newest fifty start at 1.
    form->F03Response(0x0700, Status(30, 10, 30, 1));
    StartReading();
    EXPECT_EQ(form->StartRecordNumber, 1);
    EXPECT_EQ(form->PageQueue.last(), kWindowRead);
    // The window that reaches the newest record asks for the status first.
    form->PageQueue.clear();
    form->F03Response(0x0600, ::Window(1, 10, 10));
    form->F03Response(0x0600, ::Window(11, 10, 10));
    form->F03Response(0x0600, ::Window(21, 10, 10));
    EXPECT_EQ(form->PageQueue.mid(2), (QStringList{kStatusRead, kWindowRead}));
    form->F03Response(0x0600, ::Window(31, 10, 0, 0));  // nothing more
    EXPECT_FALSE(form->DataLogReading);
    EXPECT_EQ(page->LabelRemainingTime->text(), QStringLiteral("Remaining 00:00:00"));
    EXPECT_EQ(Grid()->RowCount(), 31);

    // Statuses that end a retrieval with their message.
    const struct {
        int count;
        const char* caption;
        const char* message;
    } rows[] = {{0xFD, "Prompt", "Invalid start record number. Please try again!"},
                {0xFE, "Prompt", "The data log is being erased. Please try again later!"},
                {11, "Error", "Undefined status. Please try again!"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        StartReading();
        prompt.answer(UserPrompt::Answer::Ok, QLatin1String(row.message));
        form->F03Response(0x0600, ::Window(1, 10, row.count, 0));
        EXPECT_EQ(prompt.records().last().caption, QLatin1String(row.caption));
        EXPECT_FALSE(form->DataLogReading);
    }

    // No used records: Read clears the page and sends nothing.
    form->PageQueue.clear();
    form->F03Response(0x0700, Status(0, 10, 0, 0));
    prompt.answer(UserPrompt::Answer::Yes, kStart);
    page->ButtonRead->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_FALSE(form->DataLogReading);
    EXPECT_EQ(Grid()->Cell(0, 1), QString());

    // A window promising more records than the reply holds keeps those it holds and asks on.
    form->F03Response(0x0700, Status(100, 20, 100, 1));
    page->ComboReadRecordsCount->setCurrentIndex(1);
    page->EditStartRecordNum->setText(QStringLiteral("1"));
    StartReading();
    form->PageQueue.clear();
    form->F03Response(0x0600, ::Window(1, 20, 20));  // 20 records of 7 words do not fit in 120
    EXPECT_EQ(Grid()->RowCount(), 1 + 17);
    EXPECT_EQ(form->NextRecordNumber, 18);
    form->F03Response(0x0600, ::Window(21, 20, 20));
    EXPECT_EQ(form->PageQueue.last(), kWindowRead);
    EXPECT_EQ(form->PageQueue.mid(1, 1), QStringList{Window(18)});
}

TEST_F(Falko350DataLogTest, WindowsAreTakenOnlyWithThisRetrievalsColumns)
{
    const QString lost = QStringLiteral("The logged items could not be read. Please try again!");
    form->F03Response(0x0700, Status(120, 10, 120, 1));
    // Each row: whether a retrieval with two items ran before, and the replies of this one.
    const struct {
        const char* name;
        bool earlierRetrieval;
    } rows[] = {{"first retrieval of the page", false}, {"the items of an earlier retrieval", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.earlierRetrieval) {
            StartReading();
            form->F03Response(0x0600, ::Window(71, 10, 10));
            page->ButtonStopClick();
            ASSERT_EQ(Row(1), RecordRow(71));
        }
        // The column read is given up after its retries: the window comes without columns.
        prompt.answer(UserPrompt::Answer::Yes, kStart);
        page->ButtonRead->click();
        prompt.answer(UserPrompt::Answer::Ok, lost);
        form->F03Response(0x0600, ::Window(71, 10, 10));
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
        EXPECT_FALSE(form->DataLogReading);
        EXPECT_TRUE(Grid()->Cell(0, 1).isEmpty()) << "no record decoded with columns of another retrieval";
        EXPECT_TRUE(page->ButtonRead->isEnabled());
        // Late replies of the ended retrieval change nothing.
        form->F03Response(0x0500, TwoItems());
        form->F03Response(0x0600, ::Window(81, 10, 10));
        EXPECT_TRUE(Grid()->Cell(0, 1).isEmpty());
    }

    // The most items the block holds (26 registers, 29 words a record): four records fit a
    // reply whatever the count promises, and every value comes from within the reply.
    QList<uint16_t> all(37, 0);
    all[10] = 26;
    for (int i = 0; i < 26; ++i)
        all[11 + i] = uint16_t(0x0200 + i);
    page->ComboReadRecordsCount->setCurrentIndex(1);
    page->EditStartRecordNum->setText(QStringLiteral("1"));
    prompt.answer(UserPrompt::Answer::Yes, kStart);
    page->ButtonRead->click();
    form->F03Response(0x0500, all);
    ASSERT_EQ(Grid()->ColCount(), 15);
    QList<uint16_t> window = {0, 0, 1, uint16_t(10 << 8 | 10)};
    while (window.size() < 124)
        window << uint16_t(window.size());
    form->F03Response(0x0600, window);
    EXPECT_EQ(Grid()->RowCount(), 1 + 4);
    EXPECT_EQ(Grid()->Cell(14, 4), form->FormatDataLogValue(0x0218, window[4 + 3 * 29 + 3 + 24], window[4 + 3 * 29 + 3 + 25]));
    EXPECT_EQ(form->NextRecordNumber, 5);
}

TEST_F(Falko350DataLogTest, AStartTimeBecomesAStartRecord)
{
    form->F03Response(0x0700, Status(200, 10, 200, 1));
    page->ComboReadRecordsCount->setCurrentIndex(1);
    page->ComboReadRecordsCountChange();
    EXPECT_FALSE(page->EditStartRecordNum->isReadOnly());
    page->EditStartRecordNum->setText(QStringLiteral("5"));
    page->ComboReadRecordsCount->setCurrentIndex(3);
    page->ComboReadRecordsCountChange();
    EXPECT_FALSE(page->EditStartRecordNum->isVisibleTo(page));
    EXPECT_TRUE(page->DatePickerStartTime->isVisibleTo(page));
    EXPECT_EQ(QDateTime(page->DatePickerStartTime->date(), page->TimePickerStartTime->time()),
              QDateTime(QDate(2024, 1, 1), QTime(1, 0)));

    page->TimePickerStartTime->setTime(QTime(2, 7));
    StartReading();
    EXPECT_EQ(form->StartRecordNumber, 9);
    EXPECT_EQ(page->ComboReadRecordsCount->currentIndex(), 1);
    EXPECT_TRUE(page->EditStartRecordNum->isVisibleTo(page));
    EXPECT_TRUE(page->EditStartRecordNum->isReadOnly()) << "read-only while reading";
}

TEST_F(Falko350DataLogTest, StopKeepsTheRowsAndDropsOnlyTheRetrievalsReads)
{
    form->F03Response(0x0700, Status(120, 10, 120, 1));
    StartReading();
    form->F03Response(0x0600, ::Window(71, 10, 10));
    // A settings write the user confirmed on another page while the retrieval ran.
    const QString write = QStringLiteral("01,10,01,25,00,01,02,00,01");
    form->WriteQueue() << write;
    ASSERT_GT(form->QueuedReadingRequests(TFormFalko350Form::DataLogRetrieval), 0);
    page->ButtonStop->click();
    EXPECT_FALSE(form->DataLogReading);
    EXPECT_EQ(form->PageQueue, QStringList{write}) << "only the retrieval's own reads go";
    EXPECT_EQ(form->QueuedReadingRequests(TFormFalko350Form::DataLogRetrieval), 0);
    form->PageQueue.clear();
    EXPECT_TRUE(page->ButtonSaveToFile->isEnabled());
    form->F03Response(0x0600, ::Window(81, 10, 10));  // late: ignored
    EXPECT_EQ(Grid()->RowCount(), 11);

    // Clearing the log asks first.
    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to clear data log?"));
    page->ButtonClearDataLog->click();
    EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,10,01,29,00,01,02,00,AA")});
}

TEST_F(Falko350DataLogTest, TheDataLogPageKeepsTheWindowWhileReading)
{
    form->F03Response(0x0700, Status(120, 10, 120, 1));
    StartReading();
    const QString refusal =
        QStringLiteral("The data log is being read. Please stop reading first if you want to go to other page!");
    prompt.answer(UserPrompt::Answer::Ok, refusal);
    Frame()->TreeViewData->setCurrentItem(TFormDeviceUI::FindNodeByPath(Frame()->TreeViewData, "Device Information"));
    EXPECT_EQ(Frame()->CurrentPage, page);
    EXPECT_EQ(Frame()->TreeViewData->currentItem()->text(0), QStringLiteral("Data Log"));
    prompt.answer(UserPrompt::Answer::Ok, refusal);
    Frame()->PageControlIndex->setCurrentIndex(1);
    EXPECT_EQ(Frame()->PageControlIndex->currentIndex(), 0);
    EXPECT_EQ(Frame()->CurrentPage, page);
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Prompt"));

    // A connection that stops polling ends the retrieval and frees the navigation.
    connection->Started = false;
    form->NotifyCommState();
    EXPECT_FALSE(form->DataLogReading);
    EXPECT_FALSE(page->ButtonRead->isEnabled());
    Frame()->PageControlIndex->setCurrentIndex(1);
    EXPECT_EQ(Frame()->PageIndex, Form::PageGeneralSettings);
}

TEST_F(Falko350DataLogTest, SavedGridsByExtensionOrFilter)
{
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    form->F03Response(0x0700, Status(120, 10, 120, 1));
    StartReading();
    form->F03Response(0x0600, ::Window(71, 10, 10));
    page->ButtonStopClick();
    EXPECT_TRUE(Row(1)[2].contains(u','));

    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("log.TXT"));
    prompt.answerSaveFile(text, QStringLiteral("CSV file (*.csv)"));
    page->ButtonSaveToFileClick();
    EXPECT_EQ(prompt.records().last().initial, QStringLiteral("(71~80)")) << "proposed from the description";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], QStringLiteral("Record Number\tTime\tVoltage (V)\tE_imp (kWh)"));
    EXPECT_EQ(lines[1], RecordRow(71).join(u'\t'));
    EXPECT_EQ(lines[11], QString());

    // A name without a known extension takes the filter's; a decimal comma is quoted in CSV.
    const QString csv = dir.filePath(QStringLiteral("log"));
    prompt.answerSaveFile(csv, QStringLiteral("CSV file (*.csv)"));
    page->ButtonSaveToFileClick();
    QFile csvFile(csv + QStringLiteral(".csv"));
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QStringList csvLines = QString::fromUtf8(csvFile.readAll()).split(QStringLiteral("\r\n"));
    const QStringList r71 = RecordRow(71);
    EXPECT_EQ(csvLines[1], r71[0] + u',' + r71[1] + QStringLiteral(",\"") + r71[2] + QStringLiteral("\",\"") + r71[3]
                               + u'"');

    const QString book = dir.filePath(QStringLiteral("log.xlsx"));
    prompt.answerSaveFile(book, QStringLiteral("Text file (*.txt)"));
    page->ButtonSaveToFileClick();
    WorkbookFile workbook;
    workbook.open(book);
    EXPECT_EQ(workbook.sheet(1).cell(1, 3).toString(), QStringLiteral("Voltage (V)"));
    EXPECT_EQ(workbook.sheet(1).cell(2, 1).toDouble(), 71.0);
    EXPECT_EQ(workbook.sheet(1).cell(11, 1).toDouble(), 80.0);
    EXPECT_TRUE(prompt.openedUrls().isEmpty());
}

// A Falko 380 with 30 records on TCP whose record window answers as the meter does: a window
// request sets the window, and every read of it moves on to the window that follows. With
// refuseWindowRequest the meter refuses every window request instead.
class Falko350DataLogPeer : public SeriesPeerFixture<TFormFalko350Form> {
protected:
    void ServeMeter(bool refuseWindowRequest = false)
    {
        ASSERT_NO_FATAL_FAILURE(StartTcp());
        slave->setHoldingRegisters(0xF000, Words(FalkoIdentity("HF", '2', "2.11")));
        slave->setHoldingRegisters(0xF200, {1, 1, 0, 0, 0, 0, 1, 0, 0, 1});
        slave->setHoldingRegisters(0x0125, {0b01});
        slave->setHoldingRegisters(0x0100, std::vector<uint16_t>(34, 0));
        slave->setHoldingRegisters(0x0700, Words(Status(30, 10, 30, 1)));
        slave->setHoldingRegisters(0x0500, Words(TwoItems()));
        slave->setHoldingRegisters(0x0600, Words(Window(0, 0, 0)));
        ModbusSlave* meter = slave.get();
        // The slave may call a copy of the filter: the window it stands at is kept outside.
        auto next = std::make_shared<std::atomic<qint32>>(0);
        slave->setReplyFilter([meter, next, refuseWindowRequest](const QByteArray& request,
                                                                 const QByteArray&) -> std::optional<QByteArray> {
            const QByteArray pdu = request.mid(7);
            if (pdu.mid(1, 2) != QByteArray::fromHex("0600"))
                return std::nullopt;
            if (uint8_t(pdu[0]) == 0x10 && refuseWindowRequest)  // exception 2, illegal data address
                return request.left(4) + QByteArray::fromHex("0003") + request.mid(6, 1) + QByteArray::fromHex("9002");
            if (uint8_t(pdu[0]) == 0x10)
                *next = qint32((uint8_t(pdu[8]) << 24) | (uint8_t(pdu[9]) << 16) | (uint8_t(pdu[10]) << 8) | uint8_t(pdu[11]));
            else
                *next += 10;
            const qint32 first = *next;
            const QList<uint16_t> window = Window(first, 10, std::clamp(31 - first, 0, 10));
            meter->setHoldingRegisters(0x0600, std::vector<uint16_t>(window.begin(), window.end()));
            return std::nullopt;
        });
    }

    // The data-log page once the meter's log is known and Read is offered.
    TFrameFK38_DataLog* OpenDataLog()
    {
        AddForm(1, &TFormDeviceUI::Create<TFormFalko350>, 1);
        if (!connection->StartPolling())
            return nullptr;
        // The frame is built again with its data-log node once the meter reported its log; its
        // first show is taken below.
        const FirstShowTimers::LetRun rebuilt;
        if (!QTest::qWaitFor([&] { return form->HasDataLog && !form->MeterPassword.isEmpty(); }, 5000))
            return nullptr;
        auto* frame = qobject_cast<TFormFalko350*>(form->UIFrame);
        if (!frame)
            return nullptr;
        frame->TimerOnShowTimer();
        frame->TreeViewData->setCurrentItem(TFormDeviceUI::FindNodeByPath(frame->TreeViewData, "Data Log"));
        auto* page = qobject_cast<TFrameFK38_DataLog*>(frame->CurrentPage.data());
        if (!page)
            return nullptr;
        auto* used = page->findChild<QLabel*>(QStringLiteral("LabelUsedRecords"));
        if (!QTest::qWaitFor([&] { return used->text() == QLatin1String("30") && page->ButtonRead->isEnabled(); }, 5000))
            return nullptr;
        return page;
    }

    // The requests of the record window (0x0600) the slave received, without their headers.
    QList<QByteArray> WindowRequests() const
    {
        QList<QByteArray> requests;
        for (const QByteArray& request : slave->requests())
            if (request.mid(8, 2) == QByteArray::fromHex("0600"))
                requests << request.mid(7);
        return requests;
    }
};

TEST_F(Falko350DataLogPeer, NewestRecordsAreReadOverTCP)
{
    ASSERT_NO_FATAL_FAILURE(ServeMeter());
    TFrameFK38_DataLog* page = OpenDataLog();
    ASSERT_NE(page, nullptr);

    slave->clearRequests();
    prompt.answer(UserPrompt::Answer::Yes, kStart);
    page->ButtonRead->click();
    ASSERT_TRUE(form->DataLogReading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->DataLogReading; }, 10000));
    connection->StopPolling();

    TStringGrid* grid = page->StringGridDataLog;
    ASSERT_EQ(grid->RowCount(), 31);
    EXPECT_EQ(grid->Cell(2, 0), QStringLiteral("Voltage (V)"));
    for (int row = 1; row <= 30; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->Cell(0, row), QString::number(row));
        const auto v = SingleWords(float(200 + row));
        EXPECT_EQ(grid->Cell(2, row), form->FormatDataLogValue(0x0200, v[0], v[1]));
    }
    EXPECT_EQ(page->LabelDescription->text(), QStringLiteral("(1~30)"));
    // One window request at the start; the columns first; then reads only.
    QList<QByteArray> writes;
    for (const QByteArray& request : WindowRequests())
        if (uint8_t(request[0]) == 0x10)
            writes << request;
    EXPECT_EQ(writes, QList<QByteArray>{QByteArray::fromHex("1006000004080000000000010A00")});
}

TEST_F(Falko350DataLogPeer, ARefusedWindowRequestEndsTheRetrieval)
{
    ASSERT_NO_FATAL_FAILURE(ServeMeter(true));
    TFrameFK38_DataLog* page = OpenDataLog();
    ASSERT_NE(page, nullptr);

    slave->clearRequests();
    prompt.answer(UserPrompt::Answer::Yes, kStart);
    prompt.answer(UserPrompt::Answer::Ok, RetrievalGuard::RefusedText(2));
    page->ButtonRead->click();
    ASSERT_TRUE(form->DataLogReading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->DataLogReading && prompt.pendingAnswers() == 0; }, 10000));
    EXPECT_TRUE(page->ButtonRead->isEnabled()) << "Stop gave way to Read";
    EXPECT_FALSE(page->ButtonStop->isEnabled());
    // The status poll goes on, and no window read follows the refused request.
    const qsizetype before = slave->requests().size();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QByteArray> requests = slave->requests();
            return std::any_of(requests.begin() + before, requests.end(),
                               [](const QByteArray& r) { return r.mid(7) == QByteArray::fromHex("0307000010"); });
        },
        5000));
    connection->StopPolling();
    EXPECT_EQ(WindowRequests(), QList<QByteArray>{QByteArray::fromHex("1006000004080000000000010A00")});
    EXPECT_EQ(page->StringGridDataLog->Cell(0, 1), QString());
}

TEST(StringGridWriters, TextStopsAtTheFirstRowWithoutItsFirstCell)
{
    TStringGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(5);
    grid.SetCell(0, 0, QStringLiteral("No"));
    grid.SetCell(1, 0, QStringLiteral("Value"));
    grid.SetCell(0, 1, QStringLiteral("1"));
    grid.SetCell(1, 1, QStringLiteral("a\"b"));
    grid.SetCell(1, 2, QStringLiteral("lost"));  // cell 0 empty: the text ends before it
    grid.SetCell(0, 3, QStringLiteral("3"));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("grid.csv"));
    ASSERT_TRUE(SaveGridAsCsv(grid, name));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("No,Value\r\n1,\"a\"\"b\"\r\n"));

    ASSERT_TRUE(SaveGridAsExcel(grid, dir.filePath(QStringLiteral("grid.xlsx"))));
    WorkbookFile book;
    book.open(dir.filePath(QStringLiteral("grid.xlsx")));
    EXPECT_EQ(book.sheet(1).cell(4, 1).toDouble(), 3.0) << "the workbook takes every row";
    EXPECT_EQ(book.sheet(1).cell(3, 2).toString(), QStringLiteral("lost"));
}

}  // namespace
