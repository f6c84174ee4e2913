#include "DornixVIFrameFixture.h"
#include "DornixVIPeerSupport.h"

#include "foundation/DeviceTypes.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "device/DataLogPage.h"
#include "device/ListExport.h"
#include "device/StringGrid.h"
#include "series/dornix_vi/frmQMG_DataLog.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/OpenpyxlReader.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include <vector>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;
namespace Pg = DornixVIPages;
using Words = QList<uint16_t>;

const QStringList kList = {QStringLiteral("4000: Frequency"), QStringLiteral("4062: Harmonic V A 2nd")};
// 50.0 as an IEEE single, high word first.
constexpr uint16_t kFiftyHigh = 0x4248;

// Information block: maximum and used records, record size, first and last time stamps.
Words Information(qint64 max, qint64 used, int recordSize)
{
    return {uint16_t(max >> 16), uint16_t(max), uint16_t(used >> 16), uint16_t(used), uint16_t(recordSize), 0,
            0x1801, 0x0100, 0x0000, 0x1801, 0x0200, 0x0000};
}

Words Status(int status, int log = 0) { return {uint16_t(log << 8), uint16_t(status), 0, 0}; }

// A window of log with count records of the two-entry list from first on: number, time stamp
// (minute = number mod 60), frequency 50 Hz, harmonic word = number, closing word.
Words Window(int log, qint64 first, int count, int status = 0)
{
    Words w = {uint16_t(log << 8), uint16_t((count << 8) | status), uint16_t(first >> 16), uint16_t(first)};
    for (int k = 0; k < count; ++k) {
        const qint64 n = first + k;
        w << uint16_t(n >> 16) << uint16_t(n) << 0x1801 << 0x0100 << uint16_t((n % 60) << 8) << kFiftyHigh << 0
          << uint16_t(n) << 0xFFFF;
    }
    while (w.size() < 124)
        w << 0;
    return w;
}

// The window request of log for count records from first.
QString WindowRequest(int log, int count, qint64 first)
{
    return QString::asprintf("01,10,60,00,00,04,08,%02X,00,%02X,00,%02X,%02X,%02X,%02X", log, count,
                             int((first >> 24) & 0xFF), int((first >> 16) & 0xFF), int((first >> 8) & 0xFF),
                             int(first & 0xFF));
}

const QString kWindowRead = QStringLiteral("01,03,60,00,00,7C");

// --- the reader's arithmetic -------------------------------------------------------------------------

class DornixVIDataLogWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<F>(nullptr, 1, ViRecordingFrameClass());
        form->FormCreate();
        form->PageQueue.clear();
    }
    PinnedLocale locale;
    std::unique_ptr<F> form;
};

TEST_F(DornixVIDataLogWindows, RecordRangeByTheCountChoice)
{
    const struct {
        qint64 used;
        int kind;
        qint64 start;  // typed, counted from 1
        qint64 first;
        qint64 last;
    } cases[] = {
        {30, 0, 1, 0, 29},        {1000, 0, 1, 950, 999},      {5000, 1, 1, 0, 999},     {5000, 1, 4500, 4499, 4999},
        {100000, 2, 1, 0, 63999}, {100000, 2, 50001, 50000, 99999},
        // a start beyond the used records, or before the first, is bounded to them
        {5000, 1, 9000, 4999, 4999}, {5000, 1, 0, 0, 999}, {5000, 2, -7, 0, 4999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << " " << c.kind << " " << c.start);
        form->ReadUsedRecords = c.used;
        form->SetDataLogRecordWindow(c.kind, c.start);
        EXPECT_EQ(form->ReadStartRecord, c.first);
        EXPECT_EQ(form->WindowFirstRecord, c.first);
        EXPECT_EQ(form->ReadLastRecord, c.last);
    }
}

TEST_F(DornixVIDataLogWindows, WindowsFollowTheRecordSizeAndNeverCrossASector)
{
    ASSERT_TRUE(form->StartDataLogRead(2, 10000, 14));
    EXPECT_EQ(form->DataLogWindowRecords[2], 17);
    form->SetDataLogRecordWindow(2, 4673);
    form->RequestDataLogWindow(2, 0);
    // 65536 div 14 = 4681 records per sector: the window from 4672 holds 4672..4680.
    EXPECT_EQ(form->PageQueue, (QStringList{WindowRequest(2, 9, 4672), kWindowRead}));
    EXPECT_EQ(form->DataLogRequestedFirst[2], 4672);
    form->PageQueue.clear();
    form->RequestDataLogWindow(2, 1);
    EXPECT_EQ(form->PageQueue, (QStringList{WindowRequest(2, 17, 4681), kWindowRead}));
    EXPECT_EQ(form->WindowFirstRecord, 4681);
    EXPECT_EQ(form->WindowRecordCount, 17);

    // The last window ends with the last record of the read; past it nothing goes out.
    form->PageQueue.clear();
    form->WindowFirstRecord = 9990;
    form->DataLogWindowRecords[2] = 17;
    form->RequestDataLogWindow(2, 0);
    EXPECT_EQ(form->PageQueue, (QStringList{WindowRequest(2, 10, 9990), kWindowRead}));
    form->PageQueue.clear();
    form->RequestDataLogWindow(2, 1);
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // One record of 240 bytes per window; a stopped read asks for nothing.
    ASSERT_TRUE(form->StartDataLogRead(0, 10000, 240));
    form->SetDataLogRecordWindow(0, 1);
    form->RequestDataLogWindow(0, 0);
    EXPECT_EQ(form->PageQueue, (QStringList{WindowRequest(0, 1, 9950), kWindowRead}));
    form->PageQueue.clear();
    form->DataLogReaderStopped[0] = true;
    form->ContinueDataLog1Reading(0);
    form->RequestDataLogWindow(0, 0);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixVIDataLogWindows, ReadsWithoutRecordsOrRecordSizeAreRefused)
{
    EXPECT_FALSE(form->StartDataLogRead(0, 0, 18));
    EXPECT_FALSE(form->StartDataLogRead(1, 40, 0));
    ASSERT_TRUE(form->StartDataLogRead(2, 40, 18));
    // Fewer records than a window holds: the window is the used records.
    ASSERT_TRUE(form->StartDataLogRead(2, 5, 18));
    EXPECT_EQ(form->WindowRecordCount, 5);
    EXPECT_EQ(form->ReadRegisterList, &form->DataLogRegisterLists[2]);
    EXPECT_FALSE(form->DataLogListsReported());
}

TEST_F(DornixVIDataLogWindows, ValuesByTheirRegister)
{
    const struct {
        uint16_t reg;
        Words words;
        const char* text;
    } cases[] = {
        {0x4294, {0xFC18}, "-1.0"},
        {0x4381, {0xFC18}, "64536"},
        {0x4349, {0x0001, 0x0000}, "65536"},
        {0x5000, {0x1234, 0x5678}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(form->FormatDataLogValue(c.reg, c.words, 0), QLatin1String(c.text)) << c.reg;
    // Energies go by kind and by the meter's reading type.
    ReportEnergyReadingType(*form, 0);
    EXPECT_EQ(form->FormatDataLogValue(0x404C, {0, 12345}, 0), form->Format().FormatEnergyKvarh(0, 12345));
    EXPECT_EQ(form->FormatDataLogValue(0x4638, {0, 12345}, 0), form->Format().FormatEnergyKVAh(0, 12345));
    EXPECT_EQ(form->FormatDataLogValue(0x4620, {0, 7}, 0), form->Format().FormatEnergyKWh(0, 7));
    ReportEnergyReadingType(*form, 1);
    EXPECT_EQ(form->FormatDataLogValue(0x404C, {0, 12345}, 0), form->Format().FormatFineEnergyKvarh(0, 12345));
    EXPECT_EQ(form->FormatDataLogValue(0x4082, {1234}, 0), form->Format().FormatThousandths(1234));
    EXPECT_EQ(form->FormatDataLogValue(0x4064, {1234}, 0), form->Format().FormatPercent2(1234));
    EXPECT_EQ(form->FormatDataLogValue(0x42A0, {0xFF9C}, 0), form->Format().FormatAngle(-100));
    EXPECT_EQ(form->FormatDataLogValue(0x4000, {kFiftyHigh, 0}, 0), form->Format().FormatFloatFrequency(kFiftyHigh, 0));
}

TEST_F(DornixVIDataLogWindows, UnitsStrippedFromValueTexts)
{
    const struct {
        const char* text;
        const char* stripped;
    } cases[] = {
        {"230.15 V", "230.15"}, {"12.5 %", "12.5"}, {"-1.0", "-1.0"}, {"C", "C"},
        {" 50.00 Hz ", "50.00"}, {"kWh", ""},     {"", ""},         {"\t7 A\r", "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(F::StripTrailingUnit(QLatin1String(c.text)), QLatin1String(c.stripped)) << c.text;
}

// --- the reader page ------------------------------------------------------------------------------

class DornixVIDataLogPage : public DornixVIFrameFixture {
protected:
    void SetUp() override
    {
        Make(1, "3.50");
        Frame()->ShowPage(F::PageDataLog);
        page = qobject_cast<TFrameQMG_DataLog*>(Frame()->CurrentPage.data());
        ASSERT_NE(page, nullptr);
        form->PageQueue.clear();
        for (QStringList& list : form->DataLogRegisterLists)
            list = kList;
    }

    void Reply(uint16_t start, const Words& words) { form->F03Response(start, words); }
    // The meter reported the three logs' headers and register lists: kList's registers unless it
    // records others.
    void ReportLists(const Words& registers = {0x4000, 0x4001, 0x4062})
    {
        for (uint16_t head : {uint16_t(0x1100), uint16_t(0x11C0), uint16_t(0x1280)}) {
            Reply(head, {uint16_t(registers.size() << 8 | 1), 1});
            Words list(117, 0);
            std::copy(registers.begin(), registers.end(), list.begin());
            Reply(uint16_t(head + 2), list);
        }
    }
    // The information blocks of the three logs and a normal status, with the heads read.
    void Ready(qint64 used1, int size1 = 18)
    {
        if (!form->DataLogListsReported())
            ReportLists();
        Reply(0x6100, Information(1000, used1, size1));
        Reply(0x6200, Information(1000, 40, 18));
        Reply(0x6300, Information(1000, 0, 0));
        Reply(0x6000, Status(0));
    }
    QList<uint16_t> ColumnRegisters() const
    {
        QList<uint16_t> registers;
        for (const DataLogColumn& column : form->DataLogColumnsOf(0))
            registers << column.Register;
        return registers;
    }
    QStringList TakeQueue()
    {
        QStringList queue = form->PageQueue;
        form->PageQueue.clear();
        return queue;
    }
    bool Reading() const { return page->ButtonStopReading->isEnabled(); }

    PinnedLocale locale;
    TFrameQMG_DataLog* page = nullptr;
};

TEST_F(DornixVIDataLogPage, ReadsTheNewestRecordsWindowByWindowIntoTheGrid)
{
    EXPECT_FALSE(page->ButtonReadAll->isEnabled());
    Ready(30);
    EXPECT_TRUE(page->ButtonReadAll->isEnabled());
    EXPECT_EQ(page->LabelUsedRecord[0]->text(), QStringLiteral("30"));
    EXPECT_EQ(page->LabelRecordSize[0]->text(), QStringLiteral("18"));
    EXPECT_EQ(page->LabelFirstRecord[0]->text(), QStringLiteral("2024-01-01 00:00:00"));
    EXPECT_EQ(page->LabelWindowStatus[1]->text(), QStringLiteral("Normal"));

    prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to read the data log?"));
    page->ButtonReadAll->click();
    ASSERT_TRUE(Reading());
    EXPECT_FALSE(page->ButtonReadAll->isEnabled());
    EXPECT_FALSE(page->ComboDataLog->isEnabled());
    EXPECT_FALSE(page->ProgressRead->isHidden());
    EXPECT_TRUE(Frame()->DataLogReading());
    TStringGrid* grid = page->StringGridDataLog;
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->RowCount(), 31);
    EXPECT_EQ(grid->Cell(3, 0), QStringLiteral("Harmonic V A 2nd"));

    // 240 div 18 = 13 records a window: 0..12, 13..25, 26..29; each window asks for its log's
    // information, whose reply decides on the next.
    const struct {
        qint64 first;
        int count;
    } windows[] = {{0, 13}, {13, 13}, {26, 4}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.first);
        ASSERT_EQ(TakeQueue(), (QStringList{WindowRequest(0, w.count, w.first), kWindowRead}));
        Reply(0x6000, Window(0, w.first, w.count));
        EXPECT_EQ(TakeQueue(), QStringList{QStringLiteral("01,03,61,00,00,0C")});
        // Another log's information carries no decision.
        Reply(0x6200, Information(1000, 40, 18));
        EXPECT_TRUE(form->PageQueue.isEmpty());
        Reply(0x6100, Information(1000, 30, 18));
    }
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_FALSE(Reading());
    EXPECT_TRUE(page->ButtonReadAll->isEnabled());
    EXPECT_TRUE(page->EditStartRecord->isEnabled());
    EXPECT_TRUE(page->ProgressRead->isHidden());
    EXPECT_EQ(page->ProgressRead->value(), 100);
    EXPECT_EQ(page->LabelRemainingTime->text(), QStringLiteral("Remaining 00:00:00"));
    EXPECT_EQ(page->LabelDescription->text(), QStringLiteral("Data Log 1  (0~29)"));
    for (int row = 1; row <= 30; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->Cell(0, row), QString::number(row - 1));
        EXPECT_EQ(grid->Cell(1, row), QStringLiteral("2024-01-01 00:%1:00").arg(row - 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(grid->Cell(2, row), form->Format().FormatFloatFrequency(kFiftyHigh, 0));
        EXPECT_EQ(grid->Cell(3, row), form->Format().FormatPercent2(row - 1));
    }
    EXPECT_FALSE(Frame()->DataLogReading());
}

// Read decides from the information of the meter the window talks to. After a Disconnect and
// Connect to the same meter it reads by what that meter reported before. Where another meter may
// answer (another address, connection or identity, the line edited), the frame is made anew: the
// page the user opens again shows nothing of the meter before (its records gone) and Read waits,
// as in a window made for the new meter, until the new meter's lists and information (unlike the
// old) are reported; then it reads by them.
TEST_F(DornixVIDataLogPage, ReadDecidesFromTheInformationOfTheMeterItTalksTo)
{
    const Words identity = ViIdentityBlock("CB", '1', "3.50");
    Words otherMeter = identity;
    otherMeter[8] ^= 0x0101;  // another serial number
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        SetUp();
        JoinConnection();
        form->IdentityText = TFormDeviceLogic::IdentityTextOf(identity);
        Ready(30);
        page->StringGridDataLog->SetCell(0, 1, QStringLiteral("kept"));
        const QPointer<TFrameQMG_DataLog> before = page;
        ApplyMeterMoment(*form, *connection, moment.moment, [&] { Reply(0xF000, otherMeter); });
        ASSERT_EQ(before.isNull(), !moment.kept) << "the page that showed the meter before";
        if (!moment.kept) {
            Frame()->ShowPage(F::PageDataLog);
            page = qobject_cast<TFrameQMG_DataLog*>(Frame()->CurrentPage.data());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->StringGridDataLog->Cell(0, 1), QString()) << "a record of the meter before";
            EXPECT_EQ(page->LabelUsedRecord[0]->text(), QString());
            EXPECT_FALSE(page->ButtonReadAll->isEnabled()) << "Read by what the meter before reported";
            // The new meter: its own register list, 100 records of 20 bytes, twelve a window.
            ReportLists({0x4062, 0x4000, 0x4001});
            Ready(100, 20);
            EXPECT_EQ(page->LabelUsedRecord[0]->text(), QStringLiteral("100"));
        }
        form->PageQueue.clear();
        form->LogQueue.clear();
        ASSERT_TRUE(page->ButtonReadAll->isEnabled());
        prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to read the data log?"));
        page->ButtonReadAll->click();
        EXPECT_TRUE(Reading());
        EXPECT_EQ(TakeQueue(), (QStringList{moment.kept ? WindowRequest(0, 13, 0) : WindowRequest(0, 12, 50), kWindowRead}));
        EXPECT_EQ(page->StringGridDataLog->RowCount(), moment.kept ? 31 : 51);
        const QList<uint16_t> columns = moment.kept ? QList<uint16_t>{0x4000, 0x4062} : QList<uint16_t>{0x4062, 0x4000};
        EXPECT_EQ(ColumnRegisters(), columns);
        prompt.answer(Answer::Yes);
        page->ButtonStopReading->click();
    }
}

// A read decides from what the meter reported last of its logs, never from the page's labels: a
// page made again after the logs' information came (its labels empty until the next information)
// reads by the record size reported, and counts a chosen start time from the first record's time
// reported.
TEST_F(DornixVIDataLogPage, ReadDecidesFromTheNewestReportedStateOfTheLogs)
{
    Ready(30, 20);
    form->Settings.SetText(QStringLiteral("Log1_Interval"), QStringLiteral("1"));
    Frame()->ShowPage(F::PageDataLog);
    page = qobject_cast<TFrameQMG_DataLog*>(Frame()->CurrentPage.data());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->LabelRecordSize[0]->text(), QString());
    ASSERT_EQ(page->LabelFirstRecord[0]->text(), QString());
    Reply(0x6000, Status(0));
    ASSERT_TRUE(page->ButtonReadAll->isEnabled());
    // From 00:05 on, a record a minute from 2024-01-01 00:00: record 5 on (the sixth).
    page->ComboDataCount->setCurrentIndex(3);
    page->ComboDataCountChange();
    page->DatePickerStartTime->setDate(QDate(2024, 1, 1));
    page->TimePickerStartTime->setTime(QTime(0, 5));
    TakeQueue();
    prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to read the data log?"));
    page->ButtonReadAll->click();
    ASSERT_TRUE(Reading());
    // 240 div 20 = 12 records a window.
    EXPECT_EQ(TakeQueue(), (QStringList{WindowRequest(0, 12, 5), kWindowRead}));
}

TEST_F(DornixVIDataLogPage, ProgressAndRemainingTimeAfterAWindow)
{
    connection->ModbusRtu->setQueryInterval(1000);
    Ready(1000, 18);
    page->ComboDataCount->setCurrentIndex(1);
    page->ComboDataCountChange();
    page->EditStartRecord->setText(QStringLiteral("1"));
    prompt.answer(Answer::Yes);
    page->ButtonReadAll->click();
    ASSERT_EQ(TakeQueue(), (QStringList{WindowRequest(0, 13, 0), kWindowRead}));
    Reply(0x6000, Window(0, 0, 13));
    // 13 of 1000 records: 1 %; 987 / 13 windows of 2.5 s each.
    EXPECT_EQ(page->ProgressRead->value(), 1);
    EXPECT_EQ(page->LabelRemainingTime->text(), QStringLiteral("Remaining 00:03:10"));
    EXPECT_EQ(page->LabelDescription->text(), QStringLiteral("Data Log 1  (0~12)"));
}

TEST_F(DornixVIDataLogPage, WindowStatusesOnTheLabels)
{
    const struct {
        int status;
        const char* labels[3];
        bool decoded;
    } cases[] = {
        {0xFF, {"Fault", "Fault", "Fault"}, false},
        {0xAA, {"Memory is being erased", "Memory is being erased", "Memory is being erased"}, false},
        {0xBB, {"Memory is ready", "Memory is ready", "Memory is ready"}, false},
        {0xC3, {"Setting Error", "Setting Error", "Normal"}, false},
        {0xC4, {"Normal", "Normal", "Setting Error"}, false},
        {0x01, {"Normal", "Normal", "Normal"}, true},
    };
    ReportLists();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        form->DataLogRequestedFirst[0] = 0;
        page->StringGridDataLog->SetRowCount(5);
        page->StringGridDataLog->ClearCells();
        form->ReadStartRecord = 0;
        Reply(0x6000, Window(0, 0, 2, c.status));
        for (int log = 0; log < 3; ++log)
            EXPECT_EQ(page->LabelWindowStatus[log]->text(), QLatin1String(c.labels[log])) << log;
        EXPECT_EQ(form->DataLogWindowStatus[2], c.status);
        EXPECT_EQ(page->StringGridDataLog->Cell(0, 2) == QLatin1String("1"), c.decoded);
        EXPECT_EQ(TakeQueue().size(), c.decoded ? 1 : 0);
        // Any other state gives the choices back.
        EXPECT_TRUE(page->ButtonReadAll->isEnabled() || c.decoded);
    }
}

TEST_F(DornixVIDataLogPage, ReadRefusedWhileErasingOrWithASettingError)
{
    Ready(30);
    Reply(0x6000, Status(0xC2));
    page->ComboDataLog->setCurrentIndex(1);
    prompt.answer(Answer::Ok, QStringLiteral("The value of Record Size is wrong. Please set Data Log 2 Settings again."));
    page->ButtonReadAll->click();
    EXPECT_EQ(prompt.captions().last(), QStringLiteral("Prompt"));

    Reply(0x6000, Status(0xAA));
    page->ComboDataLog->setCurrentIndex(0);
    prompt.answer(Answer::Ok, QStringLiteral("Memory is being erased, please wait and try later."));
    page->ButtonReadAll->click();

    // No to the question reads nothing either.
    Reply(0x6000, Status(0));
    prompt.answer(Answer::No, QStringLiteral("Are you sure you want to read the data log?"));
    page->ButtonReadAll->click();
    EXPECT_FALSE(Reading());
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixVIDataLogPage, ALogWithoutRecordsEmptiesTheGridAndReadsNothing)
{
    Ready(30);
    page->StringGridDataLog->SetCell(0, 1, QStringLiteral("7"));
    page->ComboDataLog->setCurrentIndex(2);
    prompt.answer(Answer::Yes);
    page->ButtonReadAll->click();
    EXPECT_FALSE(Reading());
    EXPECT_TRUE(page->ButtonReadAll->isEnabled());
    EXPECT_TRUE(page->ProgressRead->isHidden());
    EXPECT_TRUE(page->StringGridDataLog->Cell(0, 1).isEmpty());
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixVIDataLogPage, AStartRecordThatIsNoNumberEndsTheReadAtOnce)
{
    Ready(30);
    page->ComboDataCount->setCurrentIndex(1);
    page->ComboDataCountChange();
    page->EditStartRecord->setText(QStringLiteral("abc"));
    prompt.answer(Answer::Yes).answer(Answer::Ok);
    page->ButtonReadAll->click();
    EXPECT_EQ(prompt.captions().last(), QStringLiteral("Error"));
    EXPECT_FALSE(Reading());
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixVIDataLogPage, StopWhileAWindowIsOnItsWay)
{
    Ready(30);
    prompt.answer(Answer::Yes);
    page->ButtonReadAll->click();
    TakeQueue();
    prompt.answer(Answer::No, QStringLiteral("Are you sure you want to stop reading the data log?"));
    page->ButtonStopReading->click();
    EXPECT_TRUE(Reading());
    prompt.answer(Answer::Yes);
    page->ButtonStopReading->click();
    EXPECT_FALSE(Reading());
    EXPECT_TRUE(page->ProgressRead->isHidden());
    // The window asked for before Stop is drawn; nothing more is asked for.
    Reply(0x6000, Window(0, 0, 13));
    EXPECT_EQ(page->StringGridDataLog->Cell(0, 13), QStringLiteral("12"));
    TakeQueue();
    Reply(0x6100, Information(1000, 30, 18));
    EXPECT_TRUE(form->PageQueue.isEmpty());
    // A window of another first record after Stop asks for nothing either.
    Reply(0x6000, Window(0, 5, 3));
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// The reader driven by sequences of replies after Read (30 records of 18 bytes, the first
// window asked for is 13 records from 0): none leaves the read hanging.
TEST_F(DornixVIDataLogPage, ReplySequencesEndOrContinueTheRead)
{
    struct Reply6 {
        uint16_t start;
        Words words;
    };
    const QString mismatch = QStringLiteral("The meter did not send the records asked for. Please try again!");
    const Reply6 wrong = {0x6000, Window(0, 5, 3)};
    const QStringList askAgain = {WindowRequest(0, 13, 0), kWindowRead};
    const struct {
        const char* name;
        QList<Reply6> replies;
        bool reading;         // the read still runs after them
        QStringList queue;    // asked for after the last reply (the one before it answered)
        QString message;      // shown when the read ended
    } rows[] = {
        {"a window of another first record is asked for again", {wrong}, true, askAgain, {}},
        {"three times, then the read ends", {wrong, wrong, wrong, wrong}, false, {}, mismatch},
        {"the window asked for after wrong ones goes on",
         {wrong, wrong, wrong, {0x6000, Window(0, 0, 13)}},
         true,
         {QStringLiteral("01,03,61,00,00,0C")},
         {}},
        {"fault", {{0x6000, Window(0, 0, 13, 0xFF)}}, false, {}, QStringLiteral("Reading the data log stopped: Fault.")},
        {"erasing",
         {{0x6000, Window(0, 0, 13, 0xAA)}},
         false,
         {},
         QStringLiteral("Reading the data log stopped: Memory is being erased.")},
        {"ready", {{0x6000, Status(0xBB)}}, false, {}, QStringLiteral("Reading the data log stopped: Memory is ready.")},
        {"setting error", {{0x6000, Window(0, 0, 13, 0xC1)}}, false, {}, QStringLiteral("Reading the data log stopped: Setting Error.")},
        {"an empty window moves on by one record",
         {{0x6000, Window(0, 0, 0)}, {0x6100, Information(1000, 30, 18)}},
         true,
         {WindowRequest(0, 13, 1), kWindowRead},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Ready(30);
        prompt.answer(Answer::Yes);
        page->ButtonReadAll->click();
        ASSERT_EQ(TakeQueue(), askAgain);
        for (qsizetype i = 0; i < row.replies.size(); ++i) {
            if (i > 0)
                TakeQueue();
            Reply(row.replies[i].start, row.replies[i].words);
        }
        EXPECT_EQ(TakeQueue(), row.queue);
        EXPECT_EQ(Reading(), row.reading);
        if (!row.message.isEmpty())
            prompt.answer(Answer::Ok, row.message);
        const qsizetype before = prompt.records().size();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(prompt.records().size() - before, row.message.isEmpty() ? 0 : 1);
        if (!row.reading) {
            EXPECT_TRUE(page->ButtonReadAll->isEnabled());
            EXPECT_TRUE(page->ProgressRead->isHidden());
            EXPECT_FALSE(Frame()->DataLogReading()) << "the page can be left";
        } else {
            prompt.answer(Answer::Yes);
            page->ButtonStopReading->click();
        }
    }
}

TEST_F(DornixVIDataLogPage, RecordsDecodeByPositionFromTheMetersRegisterList)
{
    // The meter records the frequency (two words), a register the catalogue does not name and
    // a harmonic: 20-byte records; the entries on the page were renamed by a settings file.
    ReportLists({0x4000, 0x4001, 0x5000, 0x4062});
    form->DataLogRegisterLists[0] = {QStringLiteral("4000: Freq (edited)"), QStringLiteral("4062: Harmonic V A 2nd")};
    Ready(30, 20);
    prompt.answer(Answer::Yes);
    page->ButtonReadAll->click();
    ASSERT_EQ(TakeQueue(), (QStringList{WindowRequest(0, 12, 0), kWindowRead}));
    TStringGrid* grid = page->StringGridDataLog;
    ASSERT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->Cell(2, 0), QStringLiteral("Frequency"));
    EXPECT_EQ(grid->Cell(3, 0), QStringLiteral("5000"));
    EXPECT_EQ(grid->Cell(4, 0), QStringLiteral("Harmonic V A 2nd"));
    Words w = {0, uint16_t(12 << 8), 0, 0};
    for (int n = 0; n < 12; ++n)
        w << 0 << uint16_t(n) << 0x1801 << 0x0100 << uint16_t(n << 8) << kFiftyHigh << 0 << uint16_t(7000 + n)
          << uint16_t(n) << 0xFFFF;
    while (w.size() < 124)
        w << 0;
    Reply(0x6000, w);
    for (int row = 1; row <= 12; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->Cell(0, row), QString::number(row - 1));
        EXPECT_EQ(grid->Cell(2, row), form->Format().FormatFloatFrequency(kFiftyHigh, 0));
        EXPECT_EQ(grid->Cell(3, row), QString::number(7000 + row - 1));
        EXPECT_EQ(grid->Cell(4, row), form->Format().FormatPercent2(row - 1));
    }

    // Until the meter's list is read the entries stand for it, by position whatever their names.
    prompt.answer(Answer::Yes);
    page->ButtonStopReading->click();
    form->ForgetReportedWords(0x1102, 117);
    Ready(30);
    prompt.answer(Answer::Yes);
    page->ButtonReadAll->click();
    TakeQueue();
    Reply(0x6000, Window(0, 0, 13));
    EXPECT_EQ(grid->Cell(2, 0), QStringLiteral("Frequency"));
    EXPECT_EQ(grid->Cell(2, 13), form->Format().FormatFloatFrequency(kFiftyHigh, 0));
    EXPECT_EQ(grid->Cell(3, 13), form->Format().FormatPercent2(12));
}

TEST_F(DornixVIDataLogPage, TheGridHoldsTheRecordsReadWhateverTheMeterCounts)
{
    const struct {
        qint64 used;
        int count;     // the count choice
        int rows;      // grid rows with the header
        qint64 first;  // the first record asked for
    } rows[] = {
        {1000, 0, 51, 950},
        {0x7FFFFFFF, 0, 51, DataLogMostRecords - 50},  // bounded before it sizes anything
        {100000, 1, 1001, 0},
        {30, 0, 31, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.used);
        Ready(row.used);
        page->ComboDataCount->setCurrentIndex(row.count);
        page->ComboDataCountChange();
        page->EditStartRecord->setText(QStringLiteral("1"));
        prompt.answer(Answer::Yes);
        page->ButtonReadAll->click();
        EXPECT_EQ(page->StringGridDataLog->RowCount(), row.rows);
        EXPECT_EQ(form->ReadStartRecord, row.first);
        TakeQueue();
        prompt.answer(Answer::Yes);
        page->ButtonStopReading->click();
    }
}

TEST_F(DornixVIDataLogPage, RecordSizeMessageOnceAfterASettingsWrite)
{
    const struct {
        int page;
        int log;
        int status;
        bool shown;
    } cases[] = {
        {F::PageDataLog, 1, 0xC2, true},   {F::PageDataLog2Settings, 1, 0xC2, true},
        {F::PageDataLog3Settings, 1, 0xC2, false}, {F::PageDataLog, 1, 0xC1, false},
        {F::PageDataLog3Settings, 2, 0xC4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Frame()->PageIndex = c.page;
        form->DataLogSettingsWritten[c.log] = true;
        if (c.shown)
            prompt.answer(Answer::Ok, QStringLiteral("The value of Record Size is wrong. Please set Data Log %1 Settings again.")
                                          .arg(c.log + 1));
        const qsizetype before = prompt.records().size();
        form->F03Response(0x6000, Status(c.status));
        form->F03Response(0x6000, Status(c.status));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(prompt.records().size() - before, c.shown ? 1 : 0);
        EXPECT_FALSE(form->DataLogSettingsWritten[c.log]);
    }
}

TEST_F(DornixVIDataLogPage, StartRecordAndStartTimeConvertByTheInterval)
{
    form->Settings.SetText(QStringLiteral("Log1_Interval"), QStringLiteral("15"));
    Reply(0x6100, Information(1000, 30, 18));  // the first record at 2024-01-01 00:00:00
    page->ComboDataCount->setCurrentIndex(1);
    page->ComboDataCountChange();
    EXPECT_FALSE(page->EditStartRecord->isReadOnly());
    page->EditStartRecord->setText(QStringLiteral("11"));
    page->ComboDataCount->setCurrentIndex(3);
    page->ComboDataCountChange();
    EXPECT_TRUE(page->EditStartRecord->isHidden());
    EXPECT_EQ(QDateTime(page->DatePickerStartTime->date(), page->TimePickerStartTime->time()),
              QDateTime(QDate(2024, 1, 1), QTime(2, 30)));
    page->ComboDataCount->setCurrentIndex(1);
    page->ComboDataCountChange();
    EXPECT_EQ(page->EditStartRecord->text(), QStringLiteral("11"));

    // A time before the first record gives record 1; item 0 cannot be edited.
    page->ComboDataCount->setCurrentIndex(4);
    page->ComboDataCountChange();
    page->DatePickerStartTime->setDate(QDate(2023, 12, 31));
    page->ComboDataCount->setCurrentIndex(0);
    page->ComboDataCountChange();
    EXPECT_EQ(page->EditStartRecord->text(), QStringLiteral("1"));
    EXPECT_TRUE(page->EditStartRecord->isReadOnly());
}

TEST_F(DornixVIDataLogPage, GridSavedAsTextCsvAndWorkbookWithoutUnits)
{
    Ready(1000, 18);
    prompt.answer(Answer::Yes);
    page->ButtonReadAll->click();
    TakeQueue();
    // Each window as asked for: its log's information asks for the next.
    for (qint64 first = 950; first < 1000; first += 13) {
        Reply(0x6000, Window(0, first, int(std::min<qint64>(13, 1000 - first))));
        Reply(0x6100, Information(1000, 1000, 18));
    }
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("log"));
    prompt.answerSaveFile(base + QStringLiteral(".TXT"));
    page->ButtonSaveClick();
    EXPECT_EQ(prompt.records().last().initial, QStringLiteral("Data Log 1  (950~999)"));
    QFile text(base + QStringLiteral(".TXT"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(text.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 52);  // the header, 50 records and the end of the last line
    EXPECT_EQ(lines[0], QStringLiteral("No.\tTime Stamp\tFrequency\tHarmonic V A 2nd"));
    EXPECT_EQ(lines[1], QStringLiteral("950\t2024-01-01 00:50:00\t") + F::StripTrailingUnit(form->Format().FormatFloatFrequency(kFiftyHigh, 0))
                            + u'\t' + F::StripTrailingUnit(form->Format().FormatPercent2(950)));
    EXPECT_FALSE(lines[1].contains(QLatin1String("Hz")));

    // Another extension takes the filter's.
    prompt.answerSaveFile(dir.filePath(QStringLiteral("log.dat")), ListSaveFilter().section(QStringLiteral(";;"), 1, 1));
    page->ButtonSaveClick();
    QFile csv(dir.filePath(QStringLiteral("log.dat.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readLine().startsWith("No.,Time Stamp,Frequency"));

    if (!Openpyxl::unavailableReason().isEmpty())
        GTEST_SKIP() << Openpyxl::unavailableReason().toStdString();
    prompt.answerSaveFile(dir.filePath(QStringLiteral("log.xlsx")));
    page->ButtonSaveClick();
    const QJsonObject sheet = Openpyxl::read(dir.filePath(QStringLiteral("log.xlsx")))
                                  .value(QStringLiteral("cells")).toObject().begin()->toObject();
    EXPECT_EQ(sheet.value(QStringLiteral("A1")).toString(), QStringLiteral("No."));
    EXPECT_EQ(sheet.value(QStringLiteral("A51")).toVariant().toInt(), 999);
    EXPECT_EQ(sheet.value(QStringLiteral("D51")).toVariant().toDouble(), 9.99);
    EXPECT_FALSE(sheet.contains(QStringLiteral("A52")));
}

TEST(DornixVIGridExport, AGridNeverReadGivesOneLineOfSeparators)
{
    PinnedLocale locale;
    TStringGrid grid;
    grid.SetColCount(18);
    grid.SetRowCount(101);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("empty.txt"));
    ASSERT_TRUE(F::SaveGridAsText(grid, name));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(17, '\t') + "\r\n");
}

// --- against the libmodbus slave ------------------------------------------------------------------

// A window of the meter below: per record its number, time stamp, the frequency, the word of a
// register the catalogue does not name (7000 + number), the harmonic word and the closing word.
Words MeterWindow(int log, qint64 first, int count)
{
    Words w = {uint16_t(log << 8), uint16_t(count << 8), uint16_t(first >> 16), uint16_t(first)};
    for (int k = 0; k < count; ++k) {
        const qint64 n = first + k;
        w << uint16_t(n >> 16) << uint16_t(n) << 0x1801 << 0x0100 << uint16_t((n % 60) << 8) << kFiftyHigh << 0
          << uint16_t(7000 + n) << uint16_t(n) << 0xFFFF;
    }
    while (w.size() < 124)
        w << 0;
    return w;
}

// A Dornix VIG on TCP whose window block answers the window last asked for, as the meter does.
class DornixVIDataLogPeer : public DornixVIPeerFixture {};

TEST_F(DornixVIDataLogPeer, ReaderPageReadsALogOverTCP)
{
    slave->setHoldingRegisters(0xF000, ::Words(ViIdentityBlock("CB", '1', "3.50")));
    // Log 1 logs the frequency (two registers), a register the catalogue does not name and a
    // harmonic: 20-byte records, 30 of them.
    slave->setHoldingRegisters(0x1100, {0x0405, 15});
    slave->setHoldingRegisters(0x1102, {0x4000, 0x4001, 0x5000, 0x4062});
    slave->setHoldingRegisters(0x11C0, {0x0000, 15});
    slave->setHoldingRegisters(0x1280, {0x0000, 15});
    slave->setHoldingRegisters(0x6000, ::Words(MeterWindow(0, 0, 0)));
    slave->setHoldingRegisters(0x6100, ::Words(Information(1000, 30, 20)));
    slave->setHoldingRegisters(0x6200, ::Words(Information(1000, 0, 12)));
    slave->setHoldingRegisters(0x6300, ::Words(Information(1000, 0, 12)));
    ModbusSlave* meter = slave.get();
    slave->setReplyFilter([meter](const QByteArray& request, const QByteArray&) -> std::optional<QByteArray> {
        const QByteArray pdu = request.mid(7);
        if (uint8_t(pdu[0]) == 0x10 && pdu.mid(1, 2) == QByteArray::fromHex("6000")) {
            const int log = uint8_t(pdu[6]);
            const int count = uint8_t(pdu[8]);
            const qint64 first = (qint64(uint8_t(pdu[10])) << 24) | (uint8_t(pdu[11]) << 16) | (uint8_t(pdu[12]) << 8)
                                 | uint8_t(pdu[13]);
            meter->setHoldingRegisters(0x6000, ::Words(MeterWindow(log, first, count)));
        }
        return std::nullopt;
    });

    AddForm(1, &TFormDeviceUI::Create<TFormDornixVI>, 4);
    ASSERT_TRUE(PollUntilFirmware("3.50"));
    // The frame as the identified model has it.
    auto* frame = static_cast<TFormDornixVI*>(form->UIFrame);
    ASSERT_NE(frame, nullptr);
    frame->TimerOnShowTimer();
    QTreeWidgetItem* node =
        frame->TreeViewData->findItems(QStringLiteral("Data Log"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(node, nullptr);
    frame->TreeViewData->setCurrentItem(node);
    auto* page = qobject_cast<TFrameQMG_DataLog*>(frame->CurrentPage.data());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page->ButtonReadAll->isEnabled() && page->LabelRecordSize[0]->text() == QLatin1String("20"); }, 5000));
    // The register no entry names is listed under its number, so the list holds all four words.
    EXPECT_EQ(form->DataLogRegisterLists[0],
              (QStringList{QStringLiteral("4000: Frequency"), QStringLiteral("5000: "), QStringLiteral("4062: Harmonic V A 2nd")}));

    slave->clearRequests();
    prompt.answer(Answer::Yes);
    page->ButtonReadAll->click();
    ASSERT_TRUE(page->ButtonStopReading->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->ButtonStopReading->isEnabled(); }, 10000));
    for (int row = 1; row <= 30; ++row)
        EXPECT_EQ(page->StringGridDataLog->Cell(0, row), QString::number(row - 1)) << row;
    // By position: the unnamed register's word under its number, the harmonic after it.
    EXPECT_EQ(page->StringGridDataLog->Cell(3, 0), QStringLiteral("5000"));
    EXPECT_EQ(page->StringGridDataLog->Cell(2, 30), form->Format().FormatFloatFrequency(kFiftyHigh, 0));
    EXPECT_EQ(page->StringGridDataLog->Cell(3, 30), QStringLiteral("7029"));
    EXPECT_EQ(page->StringGridDataLog->Cell(4, 30), form->Format().FormatPercent2(29));

    // The window writes went out as asked: log 1, 12, 12 and 6 records from 0, 12 and 24.
    QList<QByteArray> windows;
    for (const QByteArray& request : slave->requests())
        if (request.mid(7, 3) == QByteArray::fromHex("106000"))
            windows << request.mid(6);
    EXPECT_EQ(windows, (QList<QByteArray>{QByteArray::fromHex("0410600000040800000C0000000000"),
                                          QByteArray::fromHex("0410600000040800000C000000000C"),
                                          QByteArray::fromHex("041060000004080000060000000018")}));
}

}  // namespace
