#include "series/selvar680/tests/Selvar680FrameFixture.h"

#include "device/DataLogPage.h"
#include "device/StringGrid.h"
#include "series/selvar680/frmSv680_DataLog.h"
#include "tests/support/kit/MeterMoments.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <algorithm>

namespace {

using F = TFormSelvar680Form;
using A = UserPrompt::Answer;

const QString kReadQuestion = QStringLiteral("Are you sure you want to read the data log?");

class Selvar680DataLogPageTest : public Selvar680FrameFixture {
protected:
    void SetUp() override
    {
        Make(1);
        page = Show<TFrameSv680_DataLog>(F::PageDataLog);
        ASSERT_NE(page, nullptr);
        // Data log 1 logs the frequency: records of 2 + 3 + 2 + 1 registers, 16 bytes.
        form->DataLogRegisterLists[0] = {QStringLiteral("2000: ") + form->DataLogRegisterLabel(0x2000)};
        form->DataLogSettings[0].Interval = QStringLiteral("15");
    }
    // The status block of a log: maximum, used records, record size, first and last time stamps.
    static QList<uint16_t> Status(qint32 used, int recordSize = 16)
    {
        QList<uint16_t> w = Int32Words(4096) + Int32Words(used);
        w << uint16_t(recordSize) << 0;
        w << uint16_t((26 << 8) | 1) << uint16_t((1 << 8) | 0) << 0;  // 2026-01-01 00:00:00
        w << uint16_t((26 << 8) | 1) << uint16_t((2 << 8) | 3) << uint16_t((4 << 8) | 5);
        return w;
    }
    // A window reply of data log 1 with count records from first on; record k holds the
    // frequency 50 + k / 100.
    static QList<uint16_t> Window(qint32 first, int count, int status = 0)
    {
        QList<uint16_t> w{0x0000, uint16_t((count << 8) | status)};
        w += Int32Words(first);
        for (int k = 0; k < count; ++k) {
            w += Int32Words(first + k);
            w << uint16_t((26 << 8) | 1) << uint16_t((2 << 8) | 3) << uint16_t((4 << 8) | (k % 60));
            w += SingleWords(50.0f + float(first + k) / 100.0f);
            w << 0;
        }
        while (w.size() < 124)
            w << 0;
        return w;
    }
    // The meter reported the three logs' headers and register lists: the frequency (0x2000)
    // unless it records other registers.
    void ReportLists(const QList<uint16_t>& registers = {0x2000, 0x2001})
    {
        for (uint16_t header : {uint16_t(0x1300), uint16_t(0x13C0), uint16_t(0x1480)}) {
            form->F03Response(header, {uint16_t(registers.size() << 8 | 1), 15});
            QList<uint16_t> list(117, 0);
            std::copy(registers.begin(), registers.end(), list.begin());
            form->F03Response(uint16_t(header + 2), list);
        }
    }
    QList<uint16_t> ColumnRegisters() const
    {
        QList<uint16_t> registers;
        for (const DataLogColumn& column : form->DataLogColumnsOf(0))
            registers << column.Register;
        return registers;
    }
    void ReadyToRead(qint32 used)
    {
        form->F03Response(0x3C00, Status(used));
        ReportLists();
        form->F03Response(0x3B00, QList<uint16_t>{0, 0, 0, 0});
        ASSERT_TRUE(page->ButtonReadAll->isEnabled());
    }
    QString Cell(int column, int row) const { return page->StringGridDataLog->Cell(column, row); }
    TFrameSv680_DataLog* page = nullptr;
};

TEST_F(Selvar680DataLogPageTest, ReadsTheNewestRecordsWindowByWindow)
{
    EXPECT_FALSE(page->ButtonReadAll->isEnabled());
    EXPECT_FALSE(page->ButtonStopReading->isEnabled());
    ReadyToRead(30);
    EXPECT_EQ(Text("LabelUsedRecord1"), QStringLiteral("30"));
    EXPECT_EQ(Text("LabelFirstRecord1"), QStringLiteral("2026-01-01 00:00:00"));
    EXPECT_EQ(Text("LabelWindowStatus2"), QStringLiteral("Normal"));

    prompt.answer(A::Yes, kReadQuestion);
    page->ButtonReadAll->click();
    EXPECT_TRUE(page->ButtonStopReading->isEnabled());
    EXPECT_FALSE(page->ComboDataLog->isEnabled());
    EXPECT_EQ(page->StringGridDataLog->RowCount(), 31);
    EXPECT_EQ(Cell(2, 0), QStringLiteral("R1> Frequency (Incoming)"));
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,3B,00,00,04,08,00,00,0F,00,00,00,00,00", "01,03,3B,00,00,7C"}));

    // The page cannot be left while it reads.
    prompt.answer(A::Ok, QStringLiteral("The data log is being read. Please stop reading first if you want to go to other page!"));
    EXPECT_FALSE(Frame()->PageControlIndexChanging());

    form->PageQueue.clear();
    form->F03Response(0x3B00, Window(0, 15));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("0"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("2026-01-02 03:04:00"));
    EXPECT_EQ(Cell(2, 15), QStringLiteral("50.14 Hz"));
    EXPECT_EQ(Text("LabelDescription"), QStringLiteral("Data Log 1  (0~14)"));
    EXPECT_EQ(page->ProgressRead->value(), 50);
    EXPECT_EQ(form->PageQueue, QStringList({"01,03,3C,00,00,0C"}));

    // The status read leads to the next window, which ends the read.
    form->PageQueue.clear();
    form->F03Response(0x3C00, Status(30));
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,3B,00,00,04,08,00,00,0F,00,00,00,00,0F", "01,03,3B,00,00,7C"}));
    form->PageQueue.clear();
    form->F03Response(0x3B00, Window(15, 15));
    EXPECT_EQ(Cell(0, 30), QStringLiteral("29"));
    EXPECT_EQ(Cell(2, 30), QStringLiteral("50.29 Hz"));
    EXPECT_EQ(Text("LabelDescription"), QStringLiteral("Data Log 1  (0~29)"));
    EXPECT_EQ(page->ProgressRead->value(), 100);
    form->F03Response(0x3C00, Status(30));
    EXPECT_EQ(form->PageQueue, QStringList({"01,03,3C,00,00,0C"}));
    EXPECT_FALSE(page->ButtonStopReading->isEnabled());
    EXPECT_TRUE(page->ButtonReadAll->isEnabled());
    EXPECT_FALSE(page->ProgressRead->isVisibleTo(page));
    EXPECT_TRUE(Frame()->PageControlIndexChanging());
}

// Read decides from the information of the meter the window talks to. After a Disconnect and
// Connect to the same meter it reads by what that meter reported before. Where another meter may
// answer (another address, connection or identity, the line edited), the frame is made anew: the
// page the user opens again shows nothing of the meter before (its records gone) and Read waits,
// as in a window made for the new meter, until the new meter's lists and status (unlike the old)
// are reported; then it reads by them.
TEST_F(Selvar680DataLogPageTest, ReadDecidesFromTheInformationOfTheMeterItTalksTo)
{
    const QList<uint16_t> identity = SvIdentityBlock("HC", '2', "2.60");
    QList<uint16_t> otherMeter = identity;
    otherMeter[8] ^= 0x0101;  // another serial number
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        SetUp();
        form->IdentityText = TFormDeviceLogic::IdentityTextOf(identity);
        ReadyToRead(30);
        page->StringGridDataLog->SetCell(0, 1, QStringLiteral("kept"));
        const QPointer<TFrameSv680_DataLog> before = page;
        ApplyMeterMoment(*form, *connection, moment.moment, [&] { form->F03Response(0xF000, otherMeter); });
        ASSERT_EQ(before.isNull(), !moment.kept) << "the page that showed the meter before";
        if (!moment.kept) {
            page = Show<TFrameSv680_DataLog>(F::PageDataLog);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(Cell(0, 1), QString()) << "a record of the meter before";
            EXPECT_FALSE(page->ButtonReadAll->isEnabled()) << "Read by what the meter before reported";
            // The new meter: 100 records of 20 bytes, twelve a window.
            form->F03Response(0x3C00, Status(100, 20));
            ReportLists({0x2002, 0x2003, 0x2000, 0x2001});
            form->F03Response(0x3B00, QList<uint16_t>{0, 0, 0, 0});
        }
        form->PageQueue.clear();
        form->LogQueue.clear();
        ASSERT_TRUE(page->ButtonReadAll->isEnabled());
        prompt.answer(A::Yes, kReadQuestion);
        page->ButtonReadAll->click();
        EXPECT_TRUE(page->ButtonStopReading->isEnabled());
        EXPECT_EQ(form->PageQueue.value(0), moment.kept ? QStringLiteral("01,10,3B,00,00,04,08,00,00,0F,00,00,00,00,00")
                                                        : QStringLiteral("01,10,3B,00,00,04,08,00,00,0C,00,00,00,00,32"));
        EXPECT_EQ(page->StringGridDataLog->RowCount(), moment.kept ? 31 : 51);
        const QList<uint16_t> columns = moment.kept ? QList<uint16_t>{0x2000} : QList<uint16_t>{0x2002, 0x2000};
        EXPECT_EQ(ColumnRegisters(), columns);
        prompt.answer(A::Yes);
        page->ButtonStopReading->click();
    }
}

// A log that records a DI's count reads it by the DI's kind: before the meter reported the
// kinds, Read waits (the DI block is read and the user told), as for the register lists; once
// they came, it reads.
TEST_F(Selvar680DataLogPageTest, ReadOfAnInputsCountWaitsForTheInputsKinds)
{
    form->F03Response(0x3C00, Status(30, 14));
    ReportLists({0x3A00, 0x3A01});
    form->F03Response(0x3B00, QList<uint16_t>{0, 0, 0, 0});
    ASSERT_TRUE(page->ButtonReadAll->isEnabled());
    form->PageQueue.clear();
    prompt.answer(A::Ok, TFormDeviceLogic::NotReportedText(QStringLiteral("DI types"), true));
    page->ButtonReadAll->click();
    EXPECT_EQ(form->PageQueue, QStringList({"01,03,08,0F,00,1C"}));
    EXPECT_FALSE(page->ButtonStopReading->isEnabled());

    QList<uint16_t> inputs(28, 0);
    inputs[0] = 0x0001;  // DI 1 counts
    form->F03Response(0x080F, inputs);
    form->PageQueue.clear();
    prompt.answer(A::Yes, kReadQuestion);
    page->ButtonReadAll->click();
    EXPECT_TRUE(page->ButtonStopReading->isEnabled());
    EXPECT_EQ(form->PageQueue.value(1), QStringLiteral("01,03,3B,00,00,7C"));
    EXPECT_EQ(ColumnRegisters(), QList<uint16_t>{0x3A00});
    prompt.answer(A::Yes);
    page->ButtonStopReading->click();
}

// A read decides from the record size the meter reported last, never from the page's label: a
// page made again after the log's status came (its labels empty until the next status) reads
// windows of as many records as the reported size lets 240 bytes hold.
TEST_F(Selvar680DataLogPageTest, ReadDecidesFromTheNewestReportedRecordSize)
{
    form->F03Response(0x3C00, Status(30, 20));
    page = Show<TFrameSv680_DataLog>(F::PageDataLog);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Text("LabelRecordSize1"), QString());
    ReportLists();
    form->F03Response(0x3B00, QList<uint16_t>{0, 0, 0, 0});
    ASSERT_TRUE(page->ButtonReadAll->isEnabled());
    form->PageQueue.clear();
    prompt.answer(A::Yes, kReadQuestion);
    page->ButtonReadAll->click();
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,3B,00,00,04,08,00,00,0C,00,00,00,00,00", "01,03,3B,00,00,7C"}));
}

TEST_F(Selvar680DataLogPageTest, StopEndsTheReadAfterTheWindowOnItsWay)
{
    ReadyToRead(100);
    prompt.answer(A::Yes, kReadQuestion);
    page->ButtonReadAll->click();
    // The newest 50: records 50..99 in rows 1..50.
    EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,3B,00,00,04,08,00,00,0F,00,00,00,00,32"));
    prompt.answer(A::Yes, QStringLiteral("Are you sure you want to stop reading the data log?"));
    page->ButtonStopReading->click();
    EXPECT_FALSE(page->ButtonStopReading->isEnabled());
    form->PageQueue.clear();
    form->F03Response(0x3B00, Window(50, 15));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("50"));
    form->F03Response(0x3C00, Status(100));
    EXPECT_EQ(form->PageQueue, QStringList({"01,03,3C,00,00,0C"}));
}

TEST_F(Selvar680DataLogPageTest, WindowStatesEndTheReadAndErasingRefusesIt)
{
    ReadyToRead(10);
    const struct {
        int status;
        const char* text;
    } cases[] = {{0xFF, "Fault"}, {0xBB, "Memory is ready"}, {0xAA, "Memory is being erased"}};
    for (const auto& c : cases) {
        page->ButtonReadAll->setEnabled(false);
        form->F03Response(0x3B00, Window(0, 1, c.status));
        for (int log = 1; log <= 3; ++log)
            EXPECT_EQ(Text(QStringLiteral("LabelWindowStatus%1").arg(log)), QLatin1String(c.text));
        EXPECT_TRUE(page->ButtonReadAll->isEnabled());
        EXPECT_EQ(Cell(0, 1), QString());
    }
    prompt.answer(A::Ok, QStringLiteral("Memory is being erased, please wait and try later."));
    page->ButtonReadAll->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // An empty log reads nothing and leaves the page idle.
    form->F03Response(0x3B00, QList<uint16_t>{0, 0, 0, 0});
    form->F03Response(0x3C00, Status(0));
    prompt.answer(A::Yes, kReadQuestion);
    page->ButtonReadAll->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_FALSE(page->ButtonStopReading->isEnabled());
}

TEST_F(Selvar680DataLogPageTest, ReplySequencesEndOrContinueTheRead)
{
    // 30 records of 16 bytes: the first window asked for is 15 records from 0.
    const QList<uint16_t> wrong = Window(7, 3);
    const QStringList first = {"01,10,3B,00,00,04,08,00,00,0F,00,00,00,00,00", "01,03,3B,00,00,7C"};
    const QString mismatch = QStringLiteral("The meter did not send the records asked for. Please try again!");
    const struct {
        const char* name;
        QList<QPair<uint16_t, QList<uint16_t>>> replies;
        bool reading;
        QStringList queue;  // asked for after the last reply (the ones before it answered)
        QString message;
    } rows[] = {
        {"a window of another first record is asked for again", {{0x3B00, wrong}}, true, first, {}},
        {"three times, then the read ends", {{0x3B00, wrong}, {0x3B00, wrong}, {0x3B00, wrong}, {0x3B00, wrong}}, false, {}, mismatch},
        {"fault", {{0x3B00, Window(0, 15, 0xFF)}}, false, {}, QStringLiteral("Reading the data log stopped: Fault.")},
        {"erasing", {{0x3B00, {0, 0xAA, 0, 0}}}, false, {}, QStringLiteral("Reading the data log stopped: Memory is being erased.")},
        {"ready", {{0x3B00, Window(0, 15, 0xBB)}}, false, {}, QStringLiteral("Reading the data log stopped: Memory is ready.")},
        {"an empty window moves on by one record",
         {{0x3B00, Window(0, 0)}, {0x3C00, Status(30)}},
         true,
         {"01,10,3B,00,00,04,08,00,00,0F,00,00,00,00,01", "01,03,3B,00,00,7C"},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ReadyToRead(30);
        prompt.answer(A::Yes, kReadQuestion);
        page->ButtonReadAll->click();
        ASSERT_EQ(form->PageQueue, first);
        for (qsizetype i = 0; i < row.replies.size(); ++i) {
            form->PageQueue.clear();
            form->F03Response(row.replies[i].first, row.replies[i].second);
        }
        EXPECT_EQ(form->PageQueue, row.queue);
        EXPECT_EQ(page->ButtonStopReading->isEnabled(), row.reading);
        if (!row.message.isEmpty())
            prompt.answer(A::Ok, row.message);
        const qsizetype before = prompt.records().size();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(prompt.records().size() - before, row.message.isEmpty() ? 0 : 1);
        if (row.reading)
            prompt.answer(A::Ok);  // the page cannot be left while it reads
        EXPECT_EQ(Frame()->PageControlIndexChanging(), !row.reading);
        if (row.reading) {
            prompt.answer(A::Yes);
            page->ButtonStopReading->click();
        }
        form->PageQueue.clear();
    }
}

TEST_F(Selvar680DataLogPageTest, RecordWindowByCountChoice)
{
    const struct {
        qint32 used;
        int kind;
        const char* start;
        qint32 first;
        qint32 last;
    } cases[] = {
        {30, 0, "1", 0, 29},          {100, 0, "1", 50, 99},      {1200, 1, "201", 200, 1199},
        {5000, 1, "201", 200, 1199},  {70000, 2, "1", 0, 63999},  {1200, 1, "5000", 1199, 1199},
    };
    for (const auto& c : cases) {
        form->ReadRecordCount = c.used;
        page->EditStartRecord->setText(QLatin1String(c.start));
        page->SetRecordWindow(c.kind);
        EXPECT_EQ(form->ReadFirstRecord, c.first) << c.used << " " << c.start;
        EXPECT_EQ(form->ReadLastRecord, c.last) << c.used << " " << c.start;
    }
}

TEST_F(Selvar680DataLogPageTest, StartTimeAndStartRecordConvert)
{
    form->F03Response(0x3C00, Status(100));
    page->EditStartRecord->setText(QStringLiteral("5"));
    page->ComboDataCount->setCurrentIndex(3);
    page->ComboDataCountChange();
    EXPECT_FALSE(page->EditStartRecord->isVisibleTo(page));
    EXPECT_TRUE(page->DatePickerStartTime->isVisibleTo(page));
    EXPECT_EQ(page->TimePickerStartTime->time(), QTime(1, 0));

    page->TimePickerStartTime->setTime(QTime(2, 0));
    page->ComboDataCount->setCurrentIndex(0);
    page->ComboDataCountChange();
    EXPECT_EQ(page->EditStartRecord->text(), QStringLiteral("9"));
    EXPECT_TRUE(page->EditStartRecord->isReadOnly());

    // Before the first record's time is known the start shows as the earliest time.
    form->F03Response(0x3C00, QList<uint16_t>(12, 0));
    page->ComboDataCount->setCurrentIndex(4);
    page->ComboDataCountChange();
    EXPECT_EQ(page->DatePickerStartTime->date(), QDate(2000, 1, 1));
}

TEST_F(Selvar680DataLogPageTest, SavesTheGridByExtensionOrFilter)
{
    ReadyToRead(15);
    prompt.answer(A::Yes, kReadQuestion);
    page->ButtonReadAll->click();
    form->F03Response(0x3B00, Window(0, 15));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("log"));
    prompt.answerSaveFile(name, QStringLiteral("CSV file (*.csv)"));
    page->ButtonSave->click();
    QFile file(name + QStringLiteral(".csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0], QStringLiteral("No.,Time,R1> Frequency (Incoming)"));
    EXPECT_EQ(lines[1], QStringLiteral("0,2026-01-02 03:04:00,50.00"));
}

}  // namespace
