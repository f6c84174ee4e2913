#include "logging/tests/LogTestFolder.h"

#include "foundation/FileWriteFault.h"
#include "foundation/WorkbookFile.h"
#include "foundation/glbMain.h"
#include "app/frmMain.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "logging/LoggingControl.h"
#include "logfiles/LogFlushBatch.h"
#include "logfiles/LogFlushes.h"
#include "logfiles/LogPass.h"
#include "logfiles/LogRecordWriter.h"
#include "logfiles/LogSchedule.h"
#include "logfiles/LogWorkbooks.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/PeerSupport.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>

#include <sys/stat.h>

namespace {

const QString kClockWrite = QStringLiteral("01,10,03,2A,00,06,0C");

// A device whose sample is a number of reads of one register, logging the Demand category.
class FakeLoggingDevice : public TFormDeviceLogic {
public:
    explicit FakeLoggingDevice(const QString& stem)
        : TFormDeviceLogic(nullptr, 0, {})
    {
        Description = stem;
        MonEnabled = true;
        MonUnitIsSec = true;
        MonIntervalMin = 2;
        LogTemplateBase = QStringLiteral("Mon_Fake");
        LogFileName = stem;
        DeviceLogItems.Demand = true;
        LogValues[lcDemand] = {1, 2, 3};
    }
    bool StartLogSample() override
    {
        if (Begun)
            Begun->append(Description);
        // A meter whose model is unknown begins no sample.
        if (Unsupported)
            return false;
        for (int i = 0; i < Reads; ++i)
            LogQueue << QStringLiteral("01,03,00,00,00,01");
        return TFormDeviceLogic::StartLogSample();
    }
    int LogRequestCount() override { return Reads; }
    // The program's close writes every window's settings file.
    void ExportSettings(const QString& fileName, bool) override { LogTestFolder::writeFile(fileName, "[Fake]\n"); }
    // The clock write carries the time at which it is built.
    void BuildPollRequest(QString& request) override
    {
        request.clear();
        if (ClockSyncPending) {
            ClockSyncPending = false;
            request = kClockWrite + (Clock ? Clock->now().toString(QStringLiteral(",hh:mm:ss")) : QString());
        }
    }
    QString Take()
    {
        QString request;
        TakeLogRequest(request);
        return request;
    }
    // The connection takes every read and they are answered; the next request finds the queue
    // empty and reports the sample.
    void AnswerSample(bool waitForSave = true)
    {
        LogQueue.clear();
        LogValues[lcDemand] = Values;
        LogReceived[lcDemand] = true;
        if (!Users.isEmpty()) {
            UserLogValues[lcDemand] = QList<QList<double>>(Users.size(), Values);
            UserLogReceived[lcDemand] = true;
        }
        QString request;
        TakeLogRequest(request);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The record's save in the background ends, as it does long before the next sample.
        if (waitForSave)
            LogWorkbook.WaitForSaves();
    }

    int Reads = 2;
    // What the meter answers for Demand.
    QList<double> Values{1, 2, 3};
    const PollClock* Clock = nullptr;
    // The devices in the order their samples began.
    QStringList* Begun = nullptr;
};

class LoggingControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgramFolder = folder.programFolder();
        folder.writeTemplate(QStringLiteral("Mon_Fake"), lcDemand, lffText, "Time\tP\tQ\tS\r\n");
        window = std::make_unique<TFormTivora>(QStringList{});
        control = std::make_unique<LoggingControl>(*window, &clock);
        line1 = connection(QStringLiteral("Line 1"));
    }
    void TearDown() override
    {
        control.reset();
        window.reset();
        for (TFormPModbus* c : std::as_const(connections)) {
            ConnectionList.removeOne(c);
            delete c;
        }
    }
    TFormPModbus* connection(const QString& name)
    {
        auto* c = new TFormPModbus;
        c->ConnectionName = name;
        ConnectionList.append(c);
        connections.append(c);
        return c;
    }
    FakeLoggingDevice* device(const QString& stem, TFormPModbus* on)
    {
        auto* d = new FakeLoggingDevice(stem);
        d->LogFilePath = folder.logFolder();
        d->Clock = &clock;
        if (on)
            on->AddDevice(d);
        window->AddDeviceWindow(d);
        return d;
    }
    void start(bool confirm = true)
    {
        prompt.answer(confirm ? UserPrompt::Answer::Yes : UserPrompt::Answer::No,
                      QStringLiteral("Are you sure you want to start data logging?"));
        window->OperateStartMonitorExecute();
    }
    QByteArray log(const QString& stem, const QString& stamp = QStringLiteral("20240305"), int suffix = 0) const
    {
        return LogTestFolder::readFile(
            TextLogName(folder.logFolder(), stem, stamp, suffix, lcDemand, lffText));
    }
    static QByteArray line(const QString& time, bool values = true)
    {
        return (QStringLiteral("3/5/24 ") + time + (values ? "\t1\t2\t3" : "\t\t\t") + "\r\n").toUtf8();
    }

    const PinnedLocale us;
    LogTestFolder folder;
    ScriptedPrompt prompt;
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0, 20))};
    std::unique_ptr<TFormTivora> window;
    std::unique_ptr<LoggingControl> control;
    QList<TFormPModbus*> connections;
    TFormPModbus* line1 = nullptr;
};

} // namespace

TEST_F(LoggingControlTest, StartRefusesAnOverloadedConnectionByName)
{
    device(QStringLiteral("A"), line1);
    auto* busy = device(QStringLiteral("B"), connection(QStringLiteral("Line 2")));
    busy->Reads = 100;
    prompt.answer(UserPrompt::Answer::Ok,
                  QStringLiteral("Too many monitoring devices and options in list. Please disable some devices in "
                                 "'Line 2', or change the Logging Data Interval to a greater value, or deselect "
                                 "some Logging Items."));
    window->OperateStartMonitorExecute();
    EXPECT_FALSE(window->LoggingActive());
    EXPECT_FALSE(control->MonitoringTimerActive());
    EXPECT_FALSE(QFile::exists(folder.logFolder()));
}

TEST_F(LoggingControlTest, StartAsksUnlessStartedWithAParameter)
{
    device(QStringLiteral("A"), line1);
    start(false);
    EXPECT_FALSE(window->LoggingActive());

    window->CommandLine = QStringList{QStringLiteral("/L")};
    window->OperateStartMonitorExecute(); // no question
    EXPECT_TRUE(window->LoggingActive());
    EXPECT_TRUE(control->MonitoringTimerActive());
}

TEST_F(LoggingControlTest, NoTemplateFolderNoLogging)
{
    QDir(folder.programFolder() + QStringLiteral("TMPL")).removeRecursively();
    control.reset();
    window = std::make_unique<TFormTivora>(QStringList{QStringLiteral("/L")});
    control = std::make_unique<LoggingControl>(*window, &clock);
    device(QStringLiteral("A"), line1);
    window->OperateStartMonitorExecute();
    EXPECT_FALSE(window->LoggingActive());
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(LoggingControlTest, StartRefusesTwoDevicesWritingTheSameLogs)
{
    device(QStringLiteral("Feeder"), line1);
    auto* twin = device(QStringLiteral("Other"), line1);
    twin->LogFileName = QStringLiteral("Feeder");
    twin->LogFilePath = folder.logFolder() + QStringLiteral("/../logs/");
    prompt.answer(UserPrompt::Answer::Ok,
                  QStringLiteral("The devices 'Other (Line 1,1)' and 'Feeder (Line 1,1)' would write the same log files. Please give one "
                                 "of them another log file name or folder."));
    window->OperateStartMonitorExecute();
    EXPECT_FALSE(window->LoggingActive());

    // Another format writes other files.
    twin->LogFileFormat = lffCsv;
    folder.writeTemplate(QStringLiteral("Mon_Fake"), lcDemand, lffCsv, "Time,P,Q,S\r\n");
    start();
    EXPECT_TRUE(window->LoggingActive());
}

TEST_F(LoggingControlTest, MissingTemplateStopsStart)
{
    auto* d = device(QStringLiteral("A"), line1);
    d->DeviceLogItems.Energy = true;
    prompt.answer(UserPrompt::Answer::Yes);
    prompt.answer(UserPrompt::Answer::Ok);
    window->OperateStartMonitorExecute();
    EXPECT_FALSE(window->LoggingActive());
    const auto& box = prompt.records().last();
    EXPECT_EQ(box.caption, QStringLiteral("Error"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Failed to open the template - \r\n"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("Mon_Fake.Energy.txtt")));
}

TEST_F(LoggingControlTest, TicksStartSamplesAndReportsWriteThem)
{
    auto* d = device(QStringLiteral("A"), line1);
    auto* idle = device(QStringLiteral("Idle"), line1);
    idle->MonEnabled = false;
    start();
    // The first tick starts the sample and writes nothing.
    EXPECT_TRUE(d->IsLogSamplePending());
    EXPECT_FALSE(idle->IsLogSamplePending());
    EXPECT_EQ(d->LogRows, 2);
    EXPECT_TRUE(log(QStringLiteral("A")).isEmpty());

    d->AnswerSample();
    EXPECT_EQ(log(QStringLiteral("A")), "Time\tP\tQ\tS\r\n" + line(QStringLiteral("10:00:20 AM")) + "EOF\r\n");

    // The next sample's reads all fail: at its due tick it is ended and written empty, and its
    // lost reads show as a log failure.
    clock.advance(2000);
    EXPECT_TRUE(d->IsLogSamplePending());
    clock.advance(2000);
    EXPECT_EQ(d->LastSampleFailedRequests, 2);
    EXPECT_EQ(window->LogFailureCount, 1);
    EXPECT_EQ(log(QStringLiteral("A")), "Time\tP\tQ\tS\r\n" + line(QStringLiteral("10:00:20 AM"))
                                             + line(QStringLiteral("10:00:22 AM"), false) + "EOF\r\n");
    // A late report for an earlier row writes nothing.
    control->HandleLogSampleMessage(d->DeviceId(), 3);
    d->AnswerSample();
    EXPECT_EQ(log(QStringLiteral("A")).count('\n'), 5);
    // The next sample's record came whole: the failure no longer counts.
    EXPECT_EQ(d->LastSampleFailedRequests, 0);
    EXPECT_EQ(window->LogFailureCount, 0);
}

TEST_F(LoggingControlTest, SummaryRowFollowsOnceEveryMemberWroteItsRecord)
{
    window->Settings.MonSumEnabled = true;
    LogTestFolder::writeFile(folder.programFolder() + QStringLiteral("TMPL/Mon_Device.DMD_P.txtt"), "Time\tDevice\tSum\r\n");
    auto* a = device(QStringLiteral("A"), line1);
    auto* b = device(QStringLiteral("B"), line1);
    start();
    ASSERT_TRUE(window->LoggingActive());
    ASSERT_TRUE(a->SummaryMember && b->SummaryMember);
    const QString path = folder.logFolder() + QStringLiteral("/20240305.DMD_P.txt");
    a->AnswerSample();
    EXPECT_FALSE(QFile::exists(path));
    b->AnswerSample();
    // These devices have no summary values: their fields and the sum stay empty.
    const QByteArray first = "Time\tA\tB\tSum\r\n3/5/24 10:00:20 AM\t\t\t\r\n";
    EXPECT_EQ(LogTestFolder::readFile(path), first + "EOF\r\n");
    // A sample whose reads never come is ended at its due tick, and its summary row with it.
    clock.advance(4000);
    EXPECT_EQ(LogTestFolder::readFile(path), first + "3/5/24 10:00:22 AM\t\t\t\r\nEOF\r\n");
}

// A tick of the monitoring timer begins its samples one device per turn of the event loop, so
// that the lines' queries go between them, in the order of the devices; each takes the tick's
// time, however late it begins, and the summary's row waits for every member.
TEST_F(LoggingControlTest, ASpreadTickBeginsOneSamplePerTurnAtTheTickTimeInTheDevicesOrder)
{
    window->Settings.MonSumEnabled = true;
    LogTestFolder::writeFile(folder.programFolder() + QStringLiteral("TMPL/Mon_Device.DMD_P.txtt"), "Time\tDevice\tSum\r\n");
    QStringList begun;
    QList<FakeLoggingDevice*> devices;
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        devices << device(name, name == QStringLiteral("C") ? connection(QStringLiteral("Line 2")) : line1);
    for (FakeLoggingDevice* d : devices)
        d->Begun = &begun;
    // The order of the device windows (the front one first).
    QStringList all;
    for (const TFormDeviceLogic* d : window->DeviceWindowList())
        all << d->Description;
    ASSERT_EQ(all.size(), 3);
    start();
    EXPECT_EQ(begun, all); // Start's own tick begins them all at once
    for (FakeLoggingDevice* d : devices)
        d->AnswerSample();
    const QString summary = folder.logFolder() + QStringLiteral("/20240305.DMD_P.txt");
    const QByteArray first = "Time\tA\tB\tC\tSum\r\n3/5/24 10:00:20 AM\t\t\t\t\r\n";
    ASSERT_EQ(LogTestFolder::readFile(summary), first + "EOF\r\n");

    // The tick is due at 10:00:22 (from 100 ms before the second).
    begun.clear();
    clock.advance(1950);
    const QDateTime tickTime = clock.now();
    control->MonitoringTimerTimer(true);
    // The tick itself begins the first sample only; the clock moves on before the others begin.
    EXPECT_EQ(begun, all.mid(0, 1));
    EXPECT_FALSE(devices[1]->IsLogSamplePending());
    SetLogNow([this] { return clock.now().addSecs(5); });
    clock.advance(0);
    SetLogNow([this] { return clock.now(); });
    EXPECT_EQ(begun, all);
    for (FakeLoggingDevice* d : devices)
        EXPECT_EQ(d->LogSampleTime, LogSampleTimeOf(tickTime, true)) << d->Description.toStdString();
    devices[0]->AnswerSample();
    devices[2]->AnswerSample();
    EXPECT_EQ(LogTestFolder::readFile(summary), first + "EOF\r\n"); // B's record is not in yet
    devices[1]->AnswerSample();
    EXPECT_EQ(LogTestFolder::readFile(summary), first + "3/5/24 10:00:21 AM\t\t\t\t\r\nEOF\r\n");
    EXPECT_EQ(log(QStringLiteral("B")).count("10:00:21 AM"), 1);

    // Stop while samples wait to begin: they are begun and dropped with the others, and none
    // begins after logging ended.
    begun.clear();
    clock.advance(2000 - 50);
    control->MonitoringTimerTimer(true);
    EXPECT_EQ(begun, all.mid(0, 1));
    control->StopDataLogging();
    EXPECT_EQ(begun, all);
    clock.advance(0);
    EXPECT_EQ(begun, all);
    for (FakeLoggingDevice* d : devices)
        EXPECT_FALSE(d->IsLogSamplePending());
}

// The warning about opening workbooks while logging runs comes once per Start: not per
// workbook device, not at the ticks and samples that follow, and again at the next Start.
TEST_F(LoggingControlTest, WorkbookWarningShowsOncePerStart)
{
    folder.writeWorkbookTemplate(QStringLiteral("Mon_Fake"), QStringLiteral("Demand"));
    device(QStringLiteral("T"), line1); // a text log first: it brings no warning
    auto* a = device(QStringLiteral("A"), line1);
    auto* b = device(QStringLiteral("B"), connection(QStringLiteral("Line 2")));
    a->LogFileFormat = b->LogFileFormat = lffExcel;
    const auto warnings = [&] {
        return std::count_if(prompt.records().begin(), prompt.records().end(),
                             [](const ScriptedPrompt::Record& r) { return r.caption == QStringLiteral("Warning"); });
    };

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to start data logging?"));
        prompt.answer(UserPrompt::Answer::Ok);
        window->OperateStartMonitorExecute();
        ASSERT_TRUE(window->LoggingActive());
        EXPECT_EQ(warnings(), run);
        EXPECT_TRUE(prompt.records().last().text.startsWith(QStringLiteral("Attention: Never double click any EXCEL")));
        for (int tick = 0; tick < 3; ++tick) {
            a->AnswerSample();
            b->AnswerSample();
            clock.advance(2000);
        }
        EXPECT_EQ(warnings(), run);
        WorkbookFile log;
        log.open(WorkbookLogName(folder.logFolder(), QStringLiteral("B"), QStringLiteral("20240305"), 0));
        EXPECT_EQ(log.sheet(QStringLiteral("Demand")).cell(2, 2).toDouble(), 1);
        control->StopDataLogging();
    }
}

TEST_F(LoggingControlTest, MinuteScheduleWaitsForSecondFiveWithoutBlocking)
{
    clock.advance(38'000); // 10:00:58
    auto* d = device(QStringLiteral("A"), line1);
    d->MonUnitIsSec = false;
    d->MonIntervalMin = 1;
    start();
    EXPECT_TRUE(control->WaitingForAlignment());
    EXPECT_FALSE(d->IsLogSamplePending());
    clock.advance(6'999);
    EXPECT_FALSE(d->IsLogSamplePending());
    clock.advance(1);
    EXPECT_TRUE(d->IsLogSamplePending());
    EXPECT_EQ(d->LogSampleTime, QDateTime(QDate(2024, 3, 5), QTime(10, 1)));
    EXPECT_TRUE(control->MonitoringTimerActive());
}

TEST_F(LoggingControlTest, NewFilesByRowLimitAndByPeriod)
{
    window->Settings.ExcelSheetMaxRow = 2; // row limit 2 + 2 + 1 = 5: rows 2 and 3 take records
    auto* d = device(QStringLiteral("A"), line1);
    start();
    d->AnswerSample();
    clock.advance(2000);
    d->AnswerSample();
    clock.advance(2000); // row 4 would pass the limit: new logs under a free name
    d->AnswerSample();
    EXPECT_EQ(log(QStringLiteral("A")), "Time\tP\tQ\tS\r\n" + line(QStringLiteral("10:00:20 AM"))
                                             + line(QStringLiteral("10:00:22 AM")) + "EOF\r\n");
    EXPECT_EQ(log(QStringLiteral("A"), QStringLiteral("20240305"), 1),
              "Time\tP\tQ\tS\r\n" + line(QStringLiteral("10:00:24 AM")) + "EOF\r\n");

    // A daily period: the first due tick after midnight begins logs of the new date.
    control->StopDataLogging();
    window->Settings.ExcelSheetMaxRow = 64800;
    d->LogFileDurationFlag = true;
    d->MonDays = 2;
    clock.advance(qint64(14 * 3600 - 26) * 1000); // 23:59:58
    start();
    d->AnswerSample();
    clock.advance(2000);
    d->AnswerSample();
    EXPECT_EQ(log(QStringLiteral("A"), QStringLiteral("20240306")),
              "Time\tP\tQ\tS\r\n3/6/24 12:00:00 AM\t1\t2\t3\r\nEOF\r\n");
}

// The settings a record or a row limit needs are the ones in force at Start: the rows a
// one-second log takes past the global limit come from the settings file as Start finds it, and
// a value edited there counts from the next Start.
TEST_F(LoggingControlTest, ARowLimitFromTheSettingsFileHoldsFromTheStartThatReadIt)
{
    window->Settings.ExcelSheetMaxRow = 2; // global limit 2 + 2 + 1 = 5
    SettingsFile->writeInteger(QStringLiteral("Monitoring"), QStringLiteral("ExcelSheetMaxRow"), 3);
    auto* d = device(QStringLiteral("A"), line1);
    d->MonIntervalMin = 1;
    start();
    EXPECT_EQ(d->LogRowLimit(), 5 + 3);
    // Rows 2 to 6 take records; the sixth second's sample begins new logs.
    for (int second = 0; second < 6; ++second) {
        d->AnswerSample();
        clock.advance(1000);
    }
    EXPECT_EQ(log(QStringLiteral("A")).count('\n'), 1 + 5 + 1);
    EXPECT_TRUE(QFile::exists(TextLogName(folder.logFolder(), QStringLiteral("A"), QStringLiteral("20240305"), 1,
                                          lcDemand, lffText)));
    control->StopDataLogging();

    SettingsFile->writeInteger(QStringLiteral("Monitoring"), QStringLiteral("ExcelSheetMaxRow"), 7);
    EXPECT_EQ(d->LogRowLimit(), 5 + 3); // until the next Start
    start();
    EXPECT_EQ(d->LogRowLimit(), 5 + 7);
    control->StopDataLogging();
    SettingsFile->clear();
    start();
    EXPECT_EQ(d->LogRowLimit(), 5 + 64800);
}

// Every device that begins logs from a template at Start, or at the same tick's file change, has
// the template's lines from one read of its file; the next Start or file change reads the file
// anew, so a template edited meanwhile is the one new logs begin from.
TEST_F(LoggingControlTest, DevicesSharingATemplateHaveItReadOncePerPassAndAnEditCountsFromTheNext)
{
    window->Settings.ExcelSheetMaxRow = 2; // row limit 5: rows 2 and 3 take records
    auto* a = device(QStringLiteral("A"), line1);
    auto* b = device(QStringLiteral("B"), line1);
    const int readBefore = LogTemplatePass::FilesRead();
    start();
    EXPECT_EQ(LogTemplatePass::FilesRead() - readBefore, 1);
    control->StopDataLogging(); // no record yet: no log on the disk

    const QByteArray edited = "Time\tP1\tQ1\tS1\r\n";
    folder.writeTemplate(QStringLiteral("Mon_Fake"), lcDemand, lffText, edited);
    start();
    EXPECT_EQ(LogTemplatePass::FilesRead() - readBefore, 2);
    for (FakeLoggingDevice* d : {a, b})
        d->AnswerSample();
    for (const QString& stem : {QStringLiteral("A"), QStringLiteral("B")})
        EXPECT_EQ(log(stem), edited + line(QStringLiteral("10:00:20 AM")) + "EOF\r\n") << stem.toStdString();

    // Edited again while logging runs: the file change of both devices at one tick reads it once.
    const QByteArray again = "Time\tP2\tQ2\tS2\r\n";
    folder.writeTemplate(QStringLiteral("Mon_Fake"), lcDemand, lffText, again);
    clock.advance(2000);
    for (FakeLoggingDevice* d : {a, b})
        d->AnswerSample();
    clock.advance(2000);
    EXPECT_EQ(LogTemplatePass::FilesRead() - readBefore, 3);
    for (FakeLoggingDevice* d : {a, b})
        d->AnswerSample();
    for (const QString& stem : {QStringLiteral("A"), QStringLiteral("B")}) {
        EXPECT_EQ(log(stem).count('\n'), 4) << stem.toStdString();
        EXPECT_EQ(log(stem, QStringLiteral("20240305"), 1), again + line(QStringLiteral("10:00:24 AM")) + "EOF\r\n")
            << stem.toStdString();
    }
}

// The workbooks of devices that share a template are begun from one read of it at Start and at
// one tick's file change, and each device's workbooks hold what they would if it logged alone,
// byte for byte: a device's own workbook, a users workbook made of copied template sheets, the
// template's formatting kept. The next Start or file change reads the template anew.
TEST_F(LoggingControlTest, DevicesSharingAWorkbookTemplateHaveItReadOncePerPassAndWriteWhatTheyWouldAlone)
{
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/TMPL/Mon_Dornix.xltx"),
                            folder.programFolder() + QStringLiteral("TMPL/Mon_Fake.xltx")));
    window->CommandLine = QStringList{QStringLiteral("/L")};
    QList<FakeLoggingDevice*> devices;
    for (const QString& stem : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}) {
        FakeLoggingDevice* d = device(stem, line1);
        d->Reads = 0; // the line takes them all at 2 s
        d->LogFileFormat = lffExcel;
        d->Values = {double(devices.size() + 1), 2.5, -3};
        devices << d;
    }
    // C and D are submeters: a users workbook beside their own.
    for (FakeLoggingDevice* d : {devices[2], devices[3]}) {
        d->Users = {QStringLiteral("Tenant 1"), QStringLiteral("Tenant 2")};
        d->UserLogItems.Demand = true;
    }
    // One Start with the devices given logging, a sample each; the workbooks written, by name.
    int run = 0;
    const auto logAlone = [&](const QList<FakeLoggingDevice*>& logging, int* reads) {
        const QString logFolder = folder.logFolder() + QStringLiteral("/run%1").arg(++run);
        for (FakeLoggingDevice* d : devices) {
            d->MonEnabled = logging.contains(d);
            d->LogFilePath = logFolder;
        }
        const int before = LogTemplatePass::FilesRead();
        window->OperateStartMonitorExecute();
        *reads = LogTemplatePass::FilesRead() - before;
        EXPECT_TRUE(window->LoggingActive());
        for (FakeLoggingDevice* d : logging)
            d->AnswerSample();
        control->StopDataLogging();
        QMap<QString, QStringList> books;
        for (const QString& name : QDir(logFolder).entryList(QDir::Files))
            books.insert(name, WorkbookPackageEntries(logFolder + u'/' + name));
        return books;
    };
    int reads = 0;
    const QMap<QString, QStringList> together = logAlone(devices, &reads);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(together.size(), 6) << together.keys().join(u' ').toStdString();
    for (FakeLoggingDevice* d : devices) {
        const QMap<QString, QStringList> alone = logAlone({d}, &reads);
        EXPECT_EQ(reads, 1);
        ASSERT_FALSE(alone.isEmpty());
        for (auto book = alone.cbegin(); book != alone.cend(); ++book)
            EXPECT_EQ(together.value(book.key()), book.value()) << book.key().toStdString();
    }
    // The workbooks are the template's with the records below its header.
    WorkbookFile users;
    users.open(folder.logFolder() + QStringLiteral("/run1/") + QFileInfo(WorkbookLogName({}, QStringLiteral("D"), QStringLiteral("20240305"), 0, QStringLiteral("Users"))).fileName());
    EXPECT_EQ(users.sheet(QStringLiteral("Tenant 2.Demand")).cell(2, 2).toDouble(), 4);
    EXPECT_EQ(users.sheet(QStringLiteral("Tenant 2.Demand")).cell(1, 1).toString(), QStringLiteral("Time"));

    // Edited between two Starts, and again while logging runs: the next Start reads it once, and
    // so does the file change of every device at one tick.
    window->Settings.ExcelSheetMaxRow = 2; // row limit 5: rows 2 and 3 take records
    for (FakeLoggingDevice* d : devices) {
        d->MonEnabled = true;
        d->LogFilePath = folder.logFolder();
    }
    folder.writeWorkbookTemplate(QStringLiteral("Mon_Fake"), QStringLiteral("Demand"));
    int before = LogTemplatePass::FilesRead();
    window->OperateStartMonitorExecute();
    EXPECT_EQ(LogTemplatePass::FilesRead() - before, 1);
    const auto header = [&](const QString& stem, int suffix) {
        WorkbookFile book;
        book.open(WorkbookLogName(folder.logFolder(), stem, QStringLiteral("20240305"), suffix));
        return book.sheet(QStringLiteral("Demand")).cell(1, 2).toString();
    };
    for (FakeLoggingDevice* d : devices)
        EXPECT_EQ(header(d->LogFileName, 0), QString()) << d->LogFileName.toStdString();
    WorkbookFile edited;
    edited.createNew();
    edited.sheet(1).rename(QStringLiteral("Demand"));
    edited.sheet(1).setCell(1, 2, QStringLiteral("P edited"));
    QFile::remove(folder.programFolder() + QStringLiteral("TMPL/Mon_Fake.xltx"));
    edited.saveAs(folder.programFolder() + QStringLiteral("TMPL/Mon_Fake.xltx"));
    for (int tick = 0; tick < 2; ++tick) {
        for (FakeLoggingDevice* d : devices)
            d->AnswerSample();
        before = LogTemplatePass::FilesRead();
        clock.advance(2000);
    }
    EXPECT_EQ(LogTemplatePass::FilesRead() - before, 1);
    for (FakeLoggingDevice* d : devices)
        EXPECT_EQ(header(d->LogFileName, 1), QStringLiteral("P edited")) << d->LogFileName.toStdString();
    control->StopDataLogging();
}

// The records written between two ticks reach the flushing threads together: the threads are
// woken once when every sample begun has its record written, or at the next tick while one is
// still open, never once per record. Every record lands in its log in its order with its
// sample's time: over several ticks, a record a tick writes for a sample still open, and a log
// written twice before the threads were woken.
TEST_F(LoggingControlTest, TheRecordsOfATickGoToTheFlushingThreadsTogetherInTheirOrder)
{
    QList<FakeLoggingDevice*> devices;
    for (const QString& stem : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        devices << device(stem, line1);
        devices.last()->Reads = 0; // the line takes them all at 2 s
    }
    FakeLoggingDevice* c = devices.last();
    start();
    const int wakes = LogFlushes::Wakes();
    devices[0]->AnswerSample();
    devices[1]->AnswerSample();
    EXPECT_EQ(LogFlushes::Wakes(), wakes);
    EXPECT_TRUE(LogFlushes::Gathering());
    c->AnswerSample(); // the last record of the tick
    EXPECT_EQ(LogFlushes::Wakes(), wakes + 1);
    EXPECT_FALSE(LogFlushes::Gathering());
    // The disk takes them before the next records (a log's next write would otherwise wait for
    // its last, handing over what was gathered meanwhile).
    LogFlushes::WaitForAll();

    // 10:00:22: C does not answer; the next tick hands over what A and B wrote.
    clock.advance(2000);
    devices[0]->AnswerSample();
    devices[1]->AnswerSample();
    EXPECT_EQ(LogFlushes::Wakes(), wakes + 1);
    clock.advance(1000);
    EXPECT_EQ(LogFlushes::Wakes(), wakes + 2);
    LogFlushes::WaitForAll();
    EXPECT_EQ(LogFlushes::Wakes(), wakes + 2);

    // 10:00:24: the tick writes C's open sample of 10:00:22; C's next record waits for that
    // write (the threads are woken for it), then the tick's records go together.
    clock.advance(1000);
    for (FakeLoggingDevice* d : devices)
        d->AnswerSample();
    EXPECT_EQ(LogFlushes::Wakes(), wakes + 4);
    EXPECT_FALSE(LogFlushes::Gathering());
    const QByteArray header = "Time\tP\tQ\tS\r\n";
    for (const QString& stem : {QStringLiteral("A"), QStringLiteral("B")})
        EXPECT_EQ(log(stem), header + line(QStringLiteral("10:00:20 AM")) + line(QStringLiteral("10:00:22 AM"))
                                 + line(QStringLiteral("10:00:24 AM")) + "EOF\r\n")
            << stem.toStdString();
    EXPECT_EQ(log(QStringLiteral("C")), header + line(QStringLiteral("10:00:20 AM"))
                                           + line(QStringLiteral("10:00:22 AM"), false)
                                           + line(QStringLiteral("10:00:24 AM")) + "EOF\r\n");
}

// The workbook saves of a tick's records wake their saving threads when the tick's records are
// handed over, each thread once, never one by one as the records are written: the devices'
// workbooks, a users workbook and the summary workbook, over two ticks. Every workbook holds
// what it holds when each record's save is waited for on its own.
TEST_F(LoggingControlTest, TheWorkbookSavesOfATickWakeTheirSavingThreadsOnceAtTheHandOver)
{
    window->CommandLine = QStringList{QStringLiteral("/L")};
    window->Settings.MonSumEnabled = true;
    folder.writeWorkbookTemplate(QStringLiteral("Mon_Fake"), QStringLiteral("Demand"));
    folder.writeWorkbookTemplate(QStringLiteral("Mon_Device"), QStringLiteral("Sheet1"));
    QList<FakeLoggingDevice*> devices;
    for (const QString& stem : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        FakeLoggingDevice* d = device(stem, line1);
        d->Reads = 0; // the line takes them all at 2 s
        d->LogFileFormat = lffExcel;
        d->Values = {double(devices.size() + 1), 2.5, -3};
        devices << d;
    }
    devices[2]->Users = {QStringLiteral("Tenant 1")};
    devices[2]->UserLogItems.Demand = true;
    const int workbooks = 5; // A, B, C, C's users, the summary
    int run = 0;
    // Two ticks; every workbook's cells by sheet and row, the ticks' time stamps named.
    const auto logTwoTicks = [&](bool gathered) {
        const QString logFolder = folder.logFolder() + QStringLiteral("/run%1").arg(++run);
        for (FakeLoggingDevice* d : devices)
            d->LogFilePath = logFolder;
        window->OperateStartMonitorExecute();
        EXPECT_TRUE(window->LoggingActive());
        QMap<QString, QString> ticks;
        for (int tick = 1; tick <= 2; ++tick) {
            if (tick > 1)
                clock.advance(2000);
            const int wakes = WorkbookFile::saverWakes();
            for (FakeLoggingDevice* d : devices) {
                if (gathered) {
                    EXPECT_EQ(WorkbookFile::saverWakes(), wakes) << d->Description.toStdString();
                }
                d->AnswerSample(!gathered);
            }
            // The last record handed the tick's over.
            EXPECT_FALSE(LogFlushes::Gathering());
            if (gathered) {
                EXPECT_EQ(WorkbookFile::saverWakes(), wakes + workbooks);
            }
            ticks.insert(LogTimeStampText(devices[0]->LogSampleTime), QStringLiteral("tick %1").arg(tick));
        }
        control->StopDataLogging();
        QMap<QString, QStringList> books;
        for (const QString& name : QDir(logFolder).entryList({QStringLiteral("*.xlsx")}, QDir::Files)) {
            WorkbookFile book;
            book.open(logFolder + u'/' + name);
            QStringList& cells = books[name];
            for (int s = 1; s <= book.sheetCount(); ++s)
                for (int r = 1; r <= book.sheet(s).usedRowCount(); ++r) {
                    QStringList row{book.sheet(s).name()};
                    for (int c = 1; c <= 4; ++c)
                        row << ticks.value(book.sheet(s).cell(r, c).toString(), book.sheet(s).cell(r, c).toString());
                    cells << row.join(u' ');
                }
        }
        return books;
    };
    const QMap<QString, QStringList> alone = logTwoTicks(false);
    ASSERT_EQ(alone.size(), workbooks) << alone.keys().join(u' ').toStdString();
    EXPECT_EQ(alone.value(QStringLiteral("B.20240305.xlsx")),
              QStringList({QStringLiteral("Demand Time   "), QStringLiteral("Demand tick 1 2 2.5 -3"),
                           QStringLiteral("Demand tick 2 2 2.5 -3"), QStringLiteral("Demand EOF   ")}));
    EXPECT_EQ(logTwoTicks(true), alone);
}

// The nightly clock correction reaches every window once. Nothing is built at the tick: the
// clock write goes out on the logging pass ahead of the logging reads, with the time at which
// it is taken, once the meter has answered; a repeated one carries the time of the repetition.
// A device whose connection does not poll gets nothing queued and sends it when it polls again.
TEST_F(LoggingControlTest, NightlyClockCorrectionSendsTheTimeOfSendingToEveryWindowOnce)
{
    clock.advance(qint64(17 * 3600 + 29 * 60 + 37) * 1000); // 03:29:57 the next day
    auto* d = device(QStringLiteral("A"), line1);
    auto* idle = device(QStringLiteral("Idle"), line1);
    idle->MonEnabled = false;
    TFormPModbus* line2 = connection(QStringLiteral("Line 2"));
    auto* off = device(QStringLiteral("Off"), line2);
    off->MonEnabled = false;
    line1->Started = true;
    d->LinkState = idle->LinkState = off->LinkState = lsNormal;
    start();
    const auto clockWrites = [](const FakeLoggingDevice* device) {
        return device->LogQueue.filter(kClockWrite).size();
    };
    clock.advance(3000); // 03:30:00
    EXPECT_TRUE(control->AutoTimeDone);
    for (const FakeLoggingDevice* device : {d, idle, off}) {
        EXPECT_TRUE(device->ClockSyncPending);
        EXPECT_EQ(clockWrites(device), 0);
    }

    clock.advance(4000); // 03:30:04, sent a moment later
    ASSERT_FALSE(d->LogQueue.isEmpty());
    EXPECT_EQ(d->Take(), kClockWrite + ",03:30:04");
    EXPECT_EQ(d->Take(), QStringLiteral("01,03,00,00,00,01"));
    EXPECT_EQ(idle->Take(), kClockWrite + ",03:30:04");
    clock.advance(1000);
    idle->ResponseFailed(true);
    idle->AfterResponse();
    EXPECT_EQ(idle->Take(), kClockWrite + ",03:30:05");
    idle->AfterResponse();
    EXPECT_EQ(idle->Take(), QString());
    EXPECT_FALSE(idle->ClockSyncPending);

    clock.advance(60'000); // once per night
    EXPECT_FALSE(idle->ClockSyncPending);
    EXPECT_EQ(idle->Take(), QString());
    clock.advance(30 * 60'000); // past 04:00
    EXPECT_FALSE(control->AutoTimeDone);

    // The connection that did not poll starts: the meter answers its identification first.
    EXPECT_TRUE(off->LogQueue.isEmpty());
    EXPECT_TRUE(off->ClockSyncPending);
    line2->Started = true;
    off->LinkState = lsIdle;
    EXPECT_EQ(off->Take(), QString());
    off->LinkState = lsNormal;
    EXPECT_EQ(off->Take(), kClockWrite + ",04:01:05");
    // Stopping the polling drops a clock write not yet sent.
    off->QueueClockSync();
    off->PollingStopped();
    EXPECT_FALSE(off->ClockSyncPending);
    line2->Started = false;
}

// While the log folder cannot be written, every device logs on: the error is shown once in the
// status bar, each record not written counts as a log failure and stays with its logs, and the
// kept records arrive, in order and once, with the first write that succeeds.
TEST_F(LoggingControlTest, AnUnwritableFolderKeepsTheRecordsAndLoggingGoesOn)
{
    auto* a = device(QStringLiteral("A"), line1);
    auto* b = device(QStringLiteral("B"), connection(QStringLiteral("Line 2")));
    LogTestFolder::writeFile(folder.logFolder(), "a file where the folder should be");
    start();
    const qsizetype boxes = prompt.records().size();
    for (int sample = 0; sample < 2; ++sample) {
        a->AnswerSample();
        b->AnswerSample();
        clock.advance(2000);
    }
    EXPECT_TRUE(window->LoggingActive());
    EXPECT_TRUE(control->MonitoringTimerActive());
    EXPECT_EQ(prompt.records().size(), boxes); // no box waits for anyone
    EXPECT_TRUE(window->NoticeText().startsWith(QStringLiteral("Failed to write the log file - ")));
    EXPECT_EQ(a->LogRecordsNotWritten(), 2);
    EXPECT_EQ(b->LogRecordsNotWritten(), 2);
    EXPECT_EQ(window->LogFailureCount, 2);
    EXPECT_EQ(LogTestFolder::readFile(folder.logFolder()), QByteArray("a file where the folder should be"));

    const QStringList shown = window->Notices();
    a->AnswerSample(); // still unwritable: the notice stays as it is, once per device
    EXPECT_EQ(window->Notices(), shown);
    EXPECT_EQ(shown.size(), 2);

    ASSERT_TRUE(QFile::remove(folder.logFolder()));
    b->AnswerSample();
    clock.advance(2000);
    a->AnswerSample();
    EXPECT_EQ(a->LogRecordsNotWritten(), 0);
    EXPECT_EQ(b->LogRecordsNotWritten(), 0);
    EXPECT_EQ(window->LogFailureCount, 0);
    EXPECT_TRUE(window->Notices().isEmpty()); // the condition ended
    const QByteArray kept = "Time\tP\tQ\tS\r\n" + line(QStringLiteral("10:00:20 AM")) + line(QStringLiteral("10:00:22 AM"))
                            + line(QStringLiteral("10:00:24 AM"));
    EXPECT_EQ(log(QStringLiteral("B")), kept + "EOF\r\n");
    EXPECT_EQ(log(QStringLiteral("A")), kept + line(QStringLiteral("10:00:26 AM")) + "EOF\r\n");

    // A sample that failed again after the error cleared shows it again.
    QDir(folder.logFolder()).removeRecursively();
    LogTestFolder::writeFile(folder.logFolder(), "blocked");
    b->AnswerSample();
    clock.advance(2000);
    EXPECT_TRUE(window->NoticeText().startsWith(QStringLiteral("Failed to write the log file - ")));
}

// Started with "/L", nobody is there to close the warning about workbooks: it goes to the
// status bar and the workbook logs from the first sample on.
TEST_F(LoggingControlTest, UnattendedStartShowsTheWorkbookWarningWithoutWaiting)
{
    folder.writeWorkbookTemplate(QStringLiteral("Mon_Fake"), QStringLiteral("Demand"));
    window->CommandLine = QStringList{QStringLiteral("/L")};
    auto* d = device(QStringLiteral("A"), line1);
    d->LogFileFormat = lffExcel;
    window->OperateStartMonitorExecute();
    ASSERT_TRUE(window->LoggingActive());
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_TRUE(window->NoticeText().startsWith(QStringLiteral("Attention: Never double click any EXCEL")));
    d->AnswerSample();
    WorkbookFile book;
    book.open(WorkbookLogName(folder.logFolder(), QStringLiteral("A"), QStringLiteral("20240305"), 0));
    EXPECT_EQ(book.sheet(QStringLiteral("Demand")).cell(2, 2).toDouble(), 1);
}

TEST_F(LoggingControlTest, StopAsksAndDropsTheCollectingSample)
{
    auto* d = device(QStringLiteral("A"), line1);
    start();
    d->LastSampleFailedRequests = 4;
    prompt.answer(UserPrompt::Answer::No, QStringLiteral("Are you sure you want to stop data logging?"));
    window->OperateStopMonitorExecute();
    EXPECT_TRUE(window->LoggingActive());
    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to stop data logging?"));
    window->OperateStopMonitorExecute();
    EXPECT_FALSE(window->LoggingActive());
    EXPECT_FALSE(d->IsLogSamplePending());
    EXPECT_EQ(d->LastSampleFailedRequests, 0);
    control->HandleLogSampleMessage(d->DeviceId(), d->LogRows);
    clock.advance(5000);
    EXPECT_FALSE(QFile::exists(folder.logName(lcDemand)));
}

// The time stamps of a device's records in its Demand log, in the order they stand; "EOF" ends them.
QStringList RecordStamps(const QString& logFolder, const QString& stem, TLogFileFormat format, int suffix)
{
    QStringList stamps;
    if (format == lffExcel) {
        const QString name = WorkbookLogName(logFolder, stem, QStringLiteral("20240305"), suffix);
        if (!QFile::exists(name))
            return stamps;
        WorkbookFile book;
        book.open(name);
        const WorkbookSheet& sheet = book.sheet(QStringLiteral("Demand"));
        for (int row = 2; row <= sheet.usedRowCount(); ++row)
            stamps << sheet.cell(row, 1).toString();
        return stamps;
    }
    const QByteArray text =
        LogTestFolder::readFile(TextLogName(logFolder, stem, QStringLiteral("20240305"), suffix, lcDemand, format));
    const QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(1))
        stamps << line.section(u'\t', 0, 0);
    return stamps;
}

// A full disk never turns logging off and loses no record: what it refused stays with the log
// it belongs to, through a change to new logs, and arrives once and in order as soon as there is
// room; only a close with the disk still full loses records, and says how many.
TEST_F(LoggingControlTest, AFullDiskAtAFileChangeAndAtStopLosesNoRecord)
{
    folder.writeWorkbookTemplate(QStringLiteral("Mon_Fake"), QStringLiteral("Demand"));
    bool full = false;
    SetFileWriteFault([&](const QString& path) { return full && path.startsWith(folder.logFolder()); });
    const auto noFault = qScopeGuard([] { SetFileWriteFault(nullptr); });
    window->Settings.ExcelSheetMaxRow = 2; // rows 2 and 3 take records, then new logs begin
    window->CommandLine = QStringList{QStringLiteral("/L")};
    const auto writeFailures = [&] {
        const QStringList notices = window->Notices();
        return std::count_if(notices.cbegin(), notices.cend(), [](const QString& n) {
            return n.startsWith(QStringLiteral("Failed to write the log file - "));
        });
    };
    const struct {
        TLogFileFormat format;
        const char* stem;
    } rows[] = {{lffText, "T"}, {lffExcel, "W"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stem);
        const QString stem = QString::fromUtf8(row.stem);
        full = false;
        auto* d = device(stem, line1);
        d->LogFileFormat = row.format;
        const QDateTime start = clock.now();
        const auto at = [&](int seconds) { return LogTimeStampText(start.addSecs(seconds)); };
        const auto stamps = [&](int suffix) { return RecordStamps(folder.logFolder(), stem, row.format, suffix); };
        window->OperateStartMonitorExecute();
        ASSERT_TRUE(window->LoggingActive());
        d->AnswerSample(); // +0
        full = true;
        clock.advance(2000);
        d->AnswerSample(); // +2: refused
        EXPECT_EQ(d->LogRecordsNotWritten(), 1);
        EXPECT_EQ(writeFailures(), 1);
        EXPECT_TRUE(window->NoticeText().contains(QStringLiteral("No space left on device")));
        clock.advance(2000); // a change to new logs while the disk is full
        d->AnswerSample(); // +4: refused
        EXPECT_TRUE(window->LoggingActive());
        EXPECT_TRUE(control->MonitoringTimerActive());
        EXPECT_TRUE(prompt.records().isEmpty());
        EXPECT_EQ(writeFailures(), 1); // told once
        full = false;
        clock.advance(2000);
        d->AnswerSample(); // +6: room again, every kept record first
        EXPECT_EQ(stamps(0), (QStringList{at(0), at(2), "EOF"}));
        EXPECT_EQ(stamps(1), (QStringList{at(4), at(6), "EOF"}));
        EXPECT_EQ(d->LogRecordsNotWritten(), 0);
        EXPECT_EQ(writeFailures(), 0);

        // Refused again, then room before Stop: the record is written at the close.
        full = true;
        clock.advance(2000);
        d->AnswerSample(); // +8
        full = false;
        control->StopDataLogging();
        EXPECT_EQ(stamps(2), (QStringList{at(8), "EOF"})); // the third log, two records each

        // Still full at Stop: the error output counts what is lost.
        window->OperateStartMonitorExecute();
        d->AnswerSample();
        full = true;
        clock.advance(2000);
        d->AnswerSample();
        testing::internal::CaptureStderr();
        control->StopDataLogging();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("1 log record(s) could not be written"), std::string::npos) << said;
        EXPECT_TRUE(window->Notices().isEmpty());
        d->MonEnabled = false;
    }
}

// Stop, and a signal through the program's one clean close, end logging only after the save of
// the last record: a save the disk refused has one more try at the close, and what that try
// cannot write either is counted in the error output.
TEST_F(LoggingControlTest, EndingLoggingWaitsForTheWorkbookSaveRunning)
{
    folder.writeWorkbookTemplate(QStringLiteral("Mon_Fake"), QStringLiteral("Demand"));
    window->CommandLine = QStringList{QStringLiteral("/L")};
    const struct {
        const char* stem;
        bool signal;
        int refusals;
        bool written;
    } rows[] = {{"StopRefusedOnce", false, 1, true}, {"StopStillFull", false, 1000, false},
                {"SignalRefusedOnce", true, 1, true}}; // a signal ends the window: the last row
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stem);
        const QString stem = QString::fromUtf8(row.stem);
        auto* d = device(stem, line1);
        d->LogFileFormat = lffExcel;
        RefusedWrites disk(WorkbookLogName(folder.logFolder(), stem, QStringLiteral("20240305"), 0));
        const QDateTime start = clock.now();
        window->OperateStartMonitorExecute();
        ASSERT_TRUE(window->LoggingActive());
        d->AnswerSample(); // +0
        clock.advance(2000);
        disk.Refuse(row.refusals);
        d->AnswerSample(false); // +2: its save runs while logging ends
        testing::internal::CaptureStderr();
        if (row.signal) {
            window->InstallTerminationSignals();
            ASSERT_EQ(::raise(SIGTERM), 0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->Terminated(); }, 5000));
        } else {
            control->StopDataLogging();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(window->LoggingActive());
        disk.Refuse(0);
        QStringList expected{LogTimeStampText(start)};
        if (row.written)
            expected << LogTimeStampText(start.addSecs(2));
        expected << QStringLiteral("EOF");
        EXPECT_EQ(RecordStamps(folder.logFolder(), stem, lffExcel, 0), expected);
        EXPECT_EQ(said.find("1 log record(s) could not be written") != std::string::npos, !row.written) << said;
        d->MonEnabled = false;
    }
}

// No record without a sample of this run: a meter of an unknown model begins none and logs
// nothing, and a sample that Stop dropped is not written by a report that comes after a new start.
TEST_F(LoggingControlTest, NoRecordWithoutASampleOfThisRun)
{
    auto* unknown = device(QStringLiteral("U"), line1);
    unknown->Unsupported = true;
    start();
    for (int tick = 0; tick < 4; ++tick)
        clock.advance(2000);
    EXPECT_FALSE(QFile::exists(TextLogName(folder.logFolder(), QStringLiteral("U"), QStringLiteral("20240305"), 0,
                                           lcDemand, lffText)));
    control->StopDataLogging();
    delete unknown;

    auto* d = device(QStringLiteral("A"), line1);
    start();
    ASSERT_TRUE(d->IsLogSamplePending());
    control->StopDataLogging(); // the collecting sample is dropped
    // A minute-based start waits for second 5 of the next minute; a late report of the dropped
    // sample comes meanwhile.
    d->MonUnitIsSec = false;
    d->MonIntervalMin = 1;
    clock.advance(30000); // 10:00:58
    start();
    ASSERT_TRUE(control->WaitingForAlignment());
    control->HandleLogSampleMessage(d->DeviceId(), d->LogRows);
    EXPECT_FALSE(QFile::exists(folder.logName(lcDemand)));
    EXPECT_FALSE(QFile::exists(TextLogName(folder.logFolder(), QStringLiteral("A"), QStringLiteral("20240305"), 0,
                                           lcDemand, lffText)));
}

// Started with "/L" nobody answers a box: a connection that cannot serve every logging read in
// time is told in the notice row and the error output, and the devices log what they can.
TEST_F(LoggingControlTest, UnattendedStartLogsAnOverloadedConnectionAndSaysSo)
{
    window->CommandLine = QStringList{QStringLiteral("/L")};
    auto* busy = device(QStringLiteral("B"), line1);
    busy->Reads = 100;
    // The connection is open and polls, as Connect left it.
    const auto slave = ModbusSlave::startTcp();
    ASSERT_TRUE(slave);
    ASSERT_TRUE(OpenOnSlave(*line1, *slave, {}, QStringLiteral("Line 1")));
    line1->Started = true;
    window->TimerShowDialog->setInterval(30000);
    testing::internal::CaptureStderr();
    window->TimerShowDialogTimer();
    const std::string said = testing::internal::GetCapturedStderr();
    line1->Started = false;
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_TRUE(window->LoggingActive());
    EXPECT_TRUE(window->NoticeText().startsWith(QStringLiteral("Too many monitoring devices")));
    EXPECT_NE(said.find("Too many monitoring devices"), std::string::npos);
    // Outside the unattended start the question stays a box.
    control->StopDataLogging();
    window->CommandLine.clear();
    prompt.answer(UserPrompt::Answer::Ok);
    window->OperateStartMonitorExecute();
    EXPECT_FALSE(window->LoggingActive());
}

namespace {

// Another program changes a text log's file while the log's write waits for its flushing thread.
struct FileChangeRow {
    const char* name;
    // The change comes while the write that creates the log's file waits; else while its second
    // record's write waits.
    bool newLog;
    void (*change)(const QString& path);
    // The new file is made in the place of the one removed: on a file system that gives it the
    // removed file's inode the row holds, on another it proves nothing new and is skipped.
    bool madeAnew = false;
};

const QByteArray kTheirs = "a file of another program, longer than the log's own lines are so far: "
                           "its bytes stay as they are\r\n";

void Rewrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

const FileChangeRow kFileChanges[] = {
    {"Emptied", false, [](const QString& p) { Rewrite(p, {}); }},
    {"RewrittenInPlaceShorter", false, [](const QString& p) { Rewrite(p, "theirs\r\n"); }},
    {"RewrittenInPlaceLonger", false, [](const QString& p) { Rewrite(p, kTheirs); }},
    // As long as the log's file was: only its bytes tell it from the log's.
    {"RewrittenInPlaceAsLong", false,
     [](const QString& p) { Rewrite(p, QByteArray(LogTestFolder::readFile(p).size() - 8, 't') + "theirs\r\n"); }},
    {"RemovedAndMadeAnew", false, [](const QString& p) { QFile::remove(p); LogTestFolder::writeFile(p, kTheirs); }, true},
    // What the log wrote stays, with another program's lines after it.
    {"AppendedTo", false,
     [](const QString& p) {
         QFile file(p);
         ASSERT_TRUE(file.open(QIODevice::Append));
         file.write(kTheirs);
     }},
    // A copy of what the log wrote takes its name; the log's own file went elsewhere.
    {"ReplacedByACopy", false,
     [](const QString& p) {
         ASSERT_TRUE(QFile::rename(p, p + QStringLiteral(".away")));
         ASSERT_TRUE(QFile::copy(p + QStringLiteral(".away"), p));
     }},
    {"NewLogRewrittenInPlace", true, [](const QString& p) { Rewrite(p, kTheirs); }},
    {"NewLogRemovedAndMadeAnew", true, [](const QString& p) { QFile::remove(p); LogTestFolder::writeFile(p, kTheirs); }, true},
};

class LogFileChangedWhileItsWriteWaits : public LoggingControlTest, public ::testing::WithParamInterface<FileChangeRow> {};

quint64 InodeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? quint64(status.st_ino) : 0;
}

} // namespace

// The flushing thread opens the log's file again by its name when it runs the write: a file
// that is no longer the log's as the log left it (another one under the name, even with the
// removed file's inode or the log's bytes, or the log's own emptied, rewritten in place or
// written after by another program) is left whole, and the record goes whole, with the next
// one, to the log's next file; meanwhile the log keeps it.
TEST_P(LogFileChangedWhileItsWriteWaits, TheOtherFileStaysWholeAndTheRecordGoesToTheLogsNextFile)
{
    const FileChangeRow& row = GetParam();
    auto* a = device(QStringLiteral("A"), line1);
    const QString path = TextLogName(folder.logFolder(), QStringLiteral("A"), QStringLiteral("20240305"), 0, lcDemand, lffText);
    const auto letGo = qScopeGuard([] { LogFlushes::Hold(false); });
    start();
    const QByteArray header = "Time\tP\tQ\tS\r\n";
    QByteArray records;
    if (!row.newLog) {
        a->AnswerSample();
        LogFlushes::WaitForAll();
        ASSERT_EQ(log(QStringLiteral("A")), header + line(QStringLiteral("10:00:20 AM")) + "EOF\r\n");
        clock.advance(2000);
    }
    // The disk is slow: the write waits for its thread, the file made or found by the log.
    LogFlushes::Hold(true);
    a->AnswerSample();
    const QString waiting = row.newLog ? QStringLiteral("10:00:20 AM") : QStringLiteral("10:00:22 AM");
    ASSERT_TRUE(QFile::exists(path));
    const quint64 inode = InodeOf(path);
    row.change(path);
    if (row.madeAnew && InodeOf(path) != inode)
        GTEST_SKIP() << "the file system gave the file made under the log's name a new inode, not the removed one's";
    const QByteArray theirs = LogTestFolder::readFile(path);
    LogFlushes::Hold(false);
    LogFlushes::WaitForAll();
    QCoreApplication::processEvents(); // the refusal is told
    EXPECT_EQ(LogTestFolder::readFile(path), theirs);
    EXPECT_EQ(a->LogRecordsNotWritten(), 1);
    EXPECT_TRUE(window->NoticeText().contains(path)) << window->NoticeText().toStdString();

    clock.advance(2000);
    a->AnswerSample();
    LogFlushes::WaitForAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(LogTestFolder::readFile(path), theirs);
    const QString next = row.newLog ? QStringLiteral("10:00:22 AM") : QStringLiteral("10:00:24 AM");
    EXPECT_EQ(log(QStringLiteral("A"), QStringLiteral("20240305"), 1), header + line(waiting) + line(next) + "EOF\r\n");
    EXPECT_EQ(a->LogRecordsNotWritten(), 0);
    EXPECT_TRUE(window->Notices().isEmpty());
    control->StopDataLogging();
    EXPECT_EQ(LogTestFolder::readFile(path), theirs);
}

INSTANTIATE_TEST_SUITE_P(EveryChange, LogFileChangedWhileItsWriteWaits, ::testing::ValuesIn(kFileChanges),
                         [](const ::testing::TestParamInfo<FileChangeRow>& info) { return std::string(info.param.name); });

// A flush the disk refuses takes back what the write put in the log's file (a new log's file is
// removed again) only while the file is the log's own: another file put under the name, or the
// log's file rewritten in place, by then stays whole; the record goes to the log's next file.
TEST_F(LoggingControlTest, ARefusedFlushTakesBackOnlyTheLogsOwnFile)
{
    const struct {
        const char* name;
        bool newLog;
        bool inPlace; // rewritten in place, else removed and another file made under the name
    } rows[] = {
        {"new log, another file under its name", true, false},
        {"new log, rewritten in place", true, true},
        {"continued log, another file under its name", false, false},
        {"continued log, rewritten in place", false, true},
    };
    const auto noFault = qScopeGuard([] { LogFlushes::SetFault(nullptr); });
    const QByteArray header = "Time\tP\tQ\tS\r\n";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString stem = QStringLiteral("R%1").arg(&row - rows);
        auto* d = device(stem, line1);
        const QString path = TextLogName(folder.logFolder(), stem, QStringLiteral("20240305"), 0, lcDemand, lffText);
        const QDateTime begin = clock.now();
        const auto at = [&](int seconds) { return line(begin.addSecs(seconds).time().toString(QStringLiteral("h:mm:ss AP"))); };
        start();
        if (!row.newLog) {
            d->AnswerSample();
            LogFlushes::WaitForAll();
            ASSERT_EQ(LogTestFolder::readFile(path), header + at(0) + "EOF\r\n");
            clock.advance(2000);
        }
        // Once the thread wrote the record, another program changes the file, and the flush fails.
        std::atomic<bool> armed{true};
        LogFlushes::SetFault([&](const QString& flushed) {
            if (flushed != path || !armed.exchange(false))
                return false;
            if (row.inPlace) {
                Rewrite(flushed, kTheirs);
            } else {
                QFile::remove(flushed);
                LogTestFolder::writeFile(flushed, kTheirs);
            }
            return true;
        });
        d->AnswerSample();
        LogFlushes::WaitForAll();
        QCoreApplication::processEvents();
        LogFlushes::SetFault(nullptr);
        EXPECT_FALSE(armed);
        EXPECT_EQ(LogTestFolder::readFile(path), kTheirs);
        EXPECT_EQ(d->LogRecordsNotWritten(), 1);

        clock.advance(2000);
        d->AnswerSample();
        LogFlushes::WaitForAll();
        EXPECT_EQ(LogTestFolder::readFile(path), kTheirs);
        const int first = row.newLog ? 0 : 2;
        EXPECT_EQ(log(stem, QStringLiteral("20240305"), 1), header + at(first) + at(first + 2) + "EOF\r\n");
        EXPECT_EQ(d->LogRecordsNotWritten(), 0);
        control->StopDataLogging();
        d->MonEnabled = false;
    }
}
