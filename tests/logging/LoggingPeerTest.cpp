#include "foundation/WorkbookFile.h"
#include "logfiles/LogWorkbooks.h"
#include "series/dornix/frmDornixForm.h"
#include "series/dornix/tests/DornixTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/OpenpyxlReader.h"
#include "tests/support/shell/LogLayoutChecks.h"
#include "tests/support/shell/LoggingPeerFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint8_t kAddress = 5;

// The registers of a served classic meter that the logs read.
struct MeterValues {
    uint16_t voltageA = 100;                 // 10000 V through the PT ratio of 1000
    uint16_t demandP = 0;                    // Watt Demand, in steps of 100 kW through the PT and CT ratios
    std::vector<uint16_t> energy = {0x0001, 0x86A0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // tenths of kWh
};

// A classic meter served by its own libmodbus slave over TCP on a connection of its own.
struct ServedMeter {
    std::unique_ptr<ModbusSlave> slave;
    TFormPModbus* connection = nullptr;
    TFormDornixForm* form = nullptr; // an MDI child of the window
};

void Serve(ModbusSlave& slave, const MeterValues& values)
{
    slave.setHoldingRegisters(0x0510, Words(IdentityBlock("1.05", "AC", '2')));
    slave.setHoldingRegisters(0x0100, Words(GeneralSettingsBlock(120000, 120, 100, 42, kAddress)));
    std::vector<uint16_t> realTime(36, 0);
    realTime[1] = values.voltageA;
    realTime[33] = values.demandP;
    slave.setHoldingRegisters(0x0130, realTime);
    slave.setHoldingRegisters(0x0156, values.energy);
}

// Classic meters served by the libmodbus slave over TCP, logged by "Dornix+" windows of the main
// window on a test clock, from a program folder with the shipped templates. The first meter
// ("Feeder1") is there from the start.
class LoggingPeer : public LoggingPeerFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(AddMeter(QStringLiteral("Feeder1"), {}));
        slave = meters.front().slave.get();
        connection = meters.front().connection;
        form = meters.front().form;
    }
    void AddMeter(const QString& stem, const MeterValues& values)
    {
        ServedMeter& meter = meters.emplace_back();
        meter.slave = ModbusSlave::startTcp();
        ASSERT_TRUE(meter.slave);
        Serve(*meter.slave, values);
        meter.connection = AddConnection(*meter.slave, QStringLiteral("Plant %1").arg(meters.size()));
        ASSERT_TRUE(opened);

        TFormDornixForm* f = meter.form = new TFormDornixForm(nullptr, 1);
        f->FormCreate();
        f->DeviceTypeIndex = 13;
        AddLoggingDevice(f, meter.connection, kAddress, stem, 2, {.RealTime = true, .Demand = true, .Energy = true});
        ASSERT_TRUE(meter.connection->StartPolling());
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->PtRatio == 1000.0; }, 5000));
    }

    QString logFolder() const { return LogFolder(); }
    QString logName(TLogCategory category, const QString& stamp = QStringLiteral("20240305"), int suffix = 0) const
    {
        return TextLogName(logFolder(), QStringLiteral("Feeder1"), stamp, suffix, category, lffText);
    }
    static QStringList Lines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray content = file.readAll();
        if (!content.endsWith("\r\n"))
            return {QStringLiteral("(no final line break)")};
        return QString::fromUtf8(content.chopped(2)).split(QStringLiteral("\r\n"));
    }
    static QString TemplateHeader(TLogCategory category)
    {
        return LoggingPeerFixture::TemplateHeader(QStringLiteral("Mon_Dornix"), category);
    }
    bool WaitForLines(const QString& path, int count)
    {
        return QTest::qWaitFor([&] { return Lines(path).size() == count; }, 10000);
    }
    // Cell A of a row of a workbook's sheet as read in process ("" when empty or unreadable).
    static QString CellA(const QString& path, const QString& sheet, int row)
    {
        try {
            WorkbookFile book;
            book.open(path);
            return book.sheet(sheet).cell(row, 1).toString();
        } catch (const WorkbookError&) {
            return {};
        }
    }
    // A row of cells as openpyxl reads it: numbers in the general format, empty cells "".
    static QStringList ReadRow(const QJsonObject& book, const QString& sheet, int row, int columns)
    {
        const QJsonObject cells = book[QStringLiteral("cells")].toObject()[sheet].toObject();
        QStringList fields;
        for (int c = 1; c <= columns; ++c) {
            const QJsonValue v = cells[WorkbookFile::columnName(c) + QString::number(row)];
            fields << (v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString());
        }
        return fields;
    }
    void StartLogging()
    {
        window->OperateStartMonitorExecute(); // started with "/L": no question
        ASSERT_TRUE(window->LoggingActive());
    }

    std::vector<ServedMeter> meters;
    // The first meter.
    ModbusSlave* slave = nullptr;
    TFormPModbus* connection = nullptr;
    TFormDornixForm* form = nullptr;
};

} // namespace

TEST_F(LoggingPeer, ClassicMeterIsLoggedToDailyTextLogs)
{
    StartLogging();

    // One line per sample, with the decoded values, under the template's header, "EOF" last.
    const QString realTime = logName(lcRealTime);
    ASSERT_TRUE(WaitForLines(realTime, 3)) << Lines(realTime).join(u'|').toStdString();
    QStringList lines = Lines(realTime);
    EXPECT_EQ(lines[0], TemplateHeader(lcRealTime));
    const QStringList fields = lines[1].split(u'\t');
    ASSERT_EQ(fields.size(), 33);
    EXPECT_EQ(fields[0], QStringLiteral("3/5/24 10:00:20 AM"));
    EXPECT_EQ(fields[1], QStringLiteral("10000"));
    EXPECT_EQ(lines[2], QStringLiteral("EOF"));
    ASSERT_TRUE(WaitForLines(logName(lcEnergy), 3));
    EXPECT_EQ(Lines(logName(lcEnergy))[0], TemplateHeader(lcEnergy));
    EXPECT_EQ(Lines(logName(lcEnergy))[1].split(u'\t').value(1), QStringLiteral("10000"));
    EXPECT_EQ(Lines(logName(lcDemand)).size(), 3);
    EXPECT_FALSE(QFile::exists(logName(lcTHD)));

    // The meter stops answering for one sample: its line is the time stamp and 32 tabs, and
    // its lost reads show as a log failure.
    slave->setSilent(true);
    clock.advance(2000);
    ASSERT_TRUE(WaitForLines(realTime, 4));
    EXPECT_EQ(Lines(realTime)[2], QStringLiteral("3/5/24 10:00:22 AM") + QString(32, u'\t'));
    EXPECT_EQ(Lines(realTime)[3], QStringLiteral("EOF"));
    EXPECT_EQ(form->LastSampleFailedRequests, 2);
    EXPECT_EQ(window->LogFailureCount, 1);
    slave->setSilent(false);
    // The silent meter rests; its next probe finds it answering again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Resting(); }, 5000));

    // A restart the same day goes on in the same files, without a second header.
    control->StopDataLogging();
    clock.advance(1000);
    StartLogging();
    ASSERT_TRUE(WaitForLines(realTime, 5));
    lines = Lines(realTime);
    EXPECT_EQ(lines.filter(QStringLiteral("Time")).size(), 1);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("3/5/24 10:00:23 AM\t10000\t")));
    EXPECT_EQ(lines.count(QStringLiteral("EOF")), 1);

    // A small row limit moves the next sample into new logs beside the full ones.
    control->StopDataLogging();
    window->Settings.ExcelSheetMaxRow = 3;
    clock.advance(1000);
    StartLogging();
    const QString next = logName(lcRealTime, QStringLiteral("20240305"), 1);
    ASSERT_TRUE(WaitForLines(next, 3));
    EXPECT_EQ(Lines(next)[0], TemplateHeader(lcRealTime));
    EXPECT_TRUE(Lines(next)[1].startsWith(QStringLiteral("3/5/24 10:00:24 AM\t10000\t")));
    EXPECT_EQ(Lines(realTime).size(), 5);

    // A daily period: the first sample after midnight goes to logs of the new date.
    control->StopDataLogging();
    window->Settings.ExcelSheetMaxRow = 64800;
    form->LogFileDurationFlag = true;
    form->MonDays = 2;
    clock.advance(qint64(13 * 3600 + 59 * 60 + 34) * 1000); // 23:59:58
    StartLogging();
    ASSERT_TRUE(WaitForLines(next, 4));
    clock.advance(2000);
    const QString tomorrow = logName(lcRealTime, QStringLiteral("20240306"));
    ASSERT_TRUE(WaitForLines(tomorrow, 3));
    EXPECT_EQ(Lines(tomorrow)[0], TemplateHeader(lcRealTime));
    EXPECT_TRUE(Lines(tomorrow)[1].startsWith(QStringLiteral("3/6/24 12:00:00 AM\t10000\t")));
    EXPECT_TRUE(QFile::exists(logName(lcEnergy, QStringLiteral("20240306"))));
}

// The log folder cannot be written for three samples (a file stands where it was): both meters
// are logged on, the error shows once in the status bar and as log failures, no box waits for
// anyone, and the kept records arrive in order, once, with the first sample that finds the
// folder again.
TEST_F(LoggingPeer, AnUnwritableLogFolderKeepsEveryMeterLogging)
{
    ASSERT_NO_FATAL_FAILURE(AddMeter(QStringLiteral("Feeder2"), {}));
    TFormDornixForm* second = meters[1].form;
    StartLogging();
    const QStringList logs = {logName(lcRealTime),
                              TextLogName(logFolder(), QStringLiteral("Feeder2"), QStringLiteral("20240305"), 0,
                                          lcRealTime, lffText)};
    for (const QString& log : logs)
        ASSERT_TRUE(WaitForLines(log, 3)) << log.toStdString();
    // Every log of the sample written before the folder goes: a write still on its way when it
    // goes is refused and kept, one record more than the test counts.
    for (const QString& meter : {QStringLiteral("Feeder1"), QStringLiteral("Feeder2")})
        for (TLogCategory category : {lcDemand, lcEnergy}) {
            const QString log = TextLogName(logFolder(), meter, QStringLiteral("20240305"), 0, category, lffText);
            ASSERT_TRUE(WaitForLines(log, 3)) << log.toStdString();
        }

    const QString away = dir.path() + QStringLiteral("/logs.away");
    ASSERT_TRUE(QDir().rename(logFolder(), away));
    QFile blocker(logFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (int sample = 1; sample <= 3; ++sample) {
        clock.advance(2000);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form->LogRecordsNotWritten() == sample && second->LogRecordsNotWritten() == sample; }, 10000))
            << sample;
    }
    EXPECT_TRUE(window->LoggingActive());
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_TRUE(window->NoticeText().startsWith(QStringLiteral("Failed to write the log file - ")));
    EXPECT_EQ(window->LogFailureCount, 2);

    ASSERT_TRUE(QFile::remove(logFolder()));
    ASSERT_TRUE(QDir().rename(away, logFolder()));
    clock.advance(2000);
    for (const QString& log : logs) {
        ASSERT_TRUE(WaitForLines(log, 7)) << Lines(log).join(u'|').toStdString();
        const QStringList lines = Lines(log);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(lines[1 + i].startsWith(QStringLiteral("3/5/24 10:00:%1 AM\t10000\t").arg(20 + 2 * i)))
                << lines[1 + i].toStdString();
        EXPECT_EQ(lines.count(QStringLiteral("EOF")), 1);
    }
    EXPECT_EQ(form->LogRecordsNotWritten(), 0);
    EXPECT_EQ(second->LogRecordsNotWritten(), 0);
    window->UpdateFailureStatus();
    EXPECT_EQ(window->LogFailureCount, 0);
}

// The meter logged to a workbook begun from the shipped template: each record in place of the
// "EOF" row from MonDataStartRow on, the values read from the wire in their cells, the
// template's formatted header kept.
TEST_F(LoggingPeer, ClassicMeterIsLoggedToAWorkbook)
{
    if (!Openpyxl::unavailableReason().isEmpty())
        GTEST_SKIP() << Openpyxl::unavailableReason().toStdString();
    form->LogFileFormat = lffExcel;
    window->Settings.MonDataStartRow = 3;
    StartLogging();
    // Started with "/L": the warning about opening workbooks while logging waits for nobody.
    EXPECT_TRUE(window->NoticeText().startsWith(QStringLiteral("Attention: Never double click")));
    const QString path = WorkbookLogName(logFolder(), QStringLiteral("Feeder1"), QStringLiteral("20240305"), 0);
    const QString realTime = QStringLiteral("Real-Time");
    ASSERT_TRUE(QTest::qWaitFor([&] { return CellA(path, realTime, 4) == QStringLiteral("EOF"); }, 10000));

    // The second sample reads a new voltage; its record takes the "EOF" row.
    Serve(*slave, {.voltageA = 230, .demandP = 0, .energy = {0x0001, 0x86A1, 0, 0x0005, 0, 0, 0, 0, 0, 0x0007}});
    clock.advance(2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CellA(path, realTime, 5) == QStringLiteral("EOF"); }, 10000));
    control->StopDataLogging();

    const QJsonObject book = Openpyxl::read(path);
    EXPECT_EQ(ReadRow(book, realTime, 2, 3), (QStringList{"", "", ""}));
    EXPECT_EQ(ReadRow(book, realTime, 3, 2), (QStringList{"3/5/24 10:00:20 AM", "10000"}));
    EXPECT_EQ(ReadRow(book, realTime, 4, 2), (QStringList{"3/5/24 10:00:22 AM", "23000"}));
    EXPECT_EQ(ReadRow(book, realTime, 5, 2), (QStringList{"EOF", ""}));
    EXPECT_EQ(ReadRow(book, QStringLiteral("Energy"), 3, 3), (QStringList{"3/5/24 10:00:20 AM", "10000", "0"}));
    EXPECT_EQ(ReadRow(book, QStringLiteral("Energy"), 4, 6),
              (QStringList{"3/5/24 10:00:22 AM", "10000.1", "0.5", "0", "0", "0.7"}));
    EXPECT_EQ(ReadRow(book, QStringLiteral("Demand"), 5, 1), (QStringList{"EOF"}));
    // Not logged: the THD sheet is the template's alone.
    EXPECT_EQ(ReadRow(book, QStringLiteral("THD"), 2, 1), (QStringList{""}));

    EXPECT_EQ(ReadRow(book, realTime, 1, 2), (QStringList{"Time", "Va"}));
    EXPECT_EQ(ReadRow(book, QStringLiteral("Energy"), 1, 2), (QStringList{"Time", "Ep_imp(kWh)"}));
    const QString bold = Openpyxl::run(QStringLiteral("import sys, openpyxl\n"
                                                      "s = openpyxl.load_workbook(sys.argv[1])['Energy']\n"
                                                      "print(s['B1'].font.bold, s['B3'].font.bold)\n"),
                                       {path});
    EXPECT_EQ(bold.trimmed(), QStringLiteral("True False"));
}

// Two meters with the same logging settings make a summary: per sample one row per quantity
// with each meter's value as read from the wire and their sum, in text, CSV and workbook form.
TEST_F(LoggingPeer, TwoClassicMetersMakeSummaryRows)
{
    if (!Openpyxl::unavailableReason().isEmpty())
        GTEST_SKIP() << Openpyxl::unavailableReason().toStdString();
    // Feeder1: Ep_imp 10000, Ep_exp 100, Ep_total 10100 kWh, demand 500 kW.
    Serve(*slave, {.voltageA = 100, .demandP = 5,
                   .energy = {0x0001, 0x86A0, 0, 1000, 0, 0, 0, 0, 0x0001, 0x8A88, 0, 0, 0, 0, 0, 0}});
    // Feeder2: Ep_imp 1000, Ep_exp 10, Ep_total 1010 kWh, demand 200 kW.
    ASSERT_NO_FATAL_FAILURE(AddMeter(QStringLiteral("Feeder2"),
                                     {.voltageA = 100, .demandP = 2,
                                      .energy = {0, 10000, 0, 100, 0, 0, 0, 0, 0, 10100, 0, 0, 0, 0, 0, 0}}));
    window->Settings.MonSumEnabled = true;
    const QStringList header{"Time", "Feeder1", "Feeder2", "Sum"};
    const struct {
        TLogFileFormat format;
        QString extension;
        QChar separator;
    } formats[] = {{lffText, ".txt", u'\t'}, {lffCsv, ".csv", u','}, {lffExcel, ".xlsx", {}}};
    int run = 0;
    for (const auto& f : formats) {
        SCOPED_TRACE(f.extension.toStdString());
        for (ServedMeter& meter : meters)
            meter.form->LogFileFormat = f.format;
        StartLogging();
        ASSERT_TRUE(form->SummaryMember && meters[1].form->SummaryMember);
        const QString stem = logFolder() + QStringLiteral("/20240305");
        const QString time = QStringLiteral("3/5/24 10:00:%1 AM").arg(20 + run);
        // The quantity's header and first data row.
        std::function<QList<QStringList>(const char*)> rows;
        if (f.format == lffExcel) {
            const QString path = stem + f.extension;
            ASSERT_TRUE(QTest::qWaitFor([&] { return CellA(path, QStringLiteral("DMD_P"), 3) == QStringLiteral("EOF"); },
                                        10000));
            const QJsonObject book = Openpyxl::read(path);
            rows = [book](const char* quantity) {
                const QString sheet = QString::fromLatin1(quantity);
                return QList<QStringList>{ReadRow(book, sheet, 1, 4), ReadRow(book, sheet, 2, 4),
                                          ReadRow(book, sheet, 3, 1)};
            };
        } else {
            const auto path = [&](const char* quantity) { return stem + u'.' + quantity + f.extension; };
            ASSERT_TRUE(WaitForLines(path("DMD_P"), 3));
            rows = [path, separator = f.separator](const char* quantity) {
                QList<QStringList> lines;
                for (const QString& line : Lines(path(quantity)))
                    lines << line.split(separator);
                return lines;
            };
        }
        const struct {
            const char* quantity;
            QStringList values;
        } expected[] = {
            {"EP_IMP", {"10000", "1000", "11000"}},
            {"EP_EXP", {"100", "10", "110"}},
            {"EP_TOTAL", {"10100", "1010", "11110"}},
            {"DMD_P", {"500", "200", "700"}},
        };
        for (const auto& e : expected) {
            SCOPED_TRACE(e.quantity);
            const QList<QStringList> r = rows(e.quantity);
            ASSERT_EQ(r.size(), 3);
            EXPECT_EQ(r[0], header);
            EXPECT_EQ(r[1], QStringList{time} + e.values);
            EXPECT_EQ(r[2], QStringList{QStringLiteral("EOF")});
        }
        control->StopDataLogging();
        clock.advance(1000);
        ++run;
    }
}

namespace {

class UnattendedStartPeer : public LoggingPeerFixture {};

} // namespace

// Started with "/L" from its own settings: a damaged "Tivora.ini" (garbage lines, a damaged
// device count, a device of no known type) and a damaged device-settings file stop nothing.
// What went wrong is in the notice row and the error output, no box waits, and the meter on the
// slave is connected and logged by the program's own start-up chain.
TEST_F(UnattendedStartPeer, DamagedFilesStopNeitherTheConnectionNorTheLogging)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const auto slave = ModbusSlave::startTcp();
    ASSERT_TRUE(slave);
    Serve(*slave, {});
    const QString settings =
        QStringLiteral("\x01\x02 not a line of settings\r\n[Comm]\r\nComCount=1\r\n"
                       "[Port_0]\r\nName=Plant\r\nType=1\r\nHost=127.0.0.1\r\nPort=%1\r\nQueryInterval=20\r\n"
                       "[Monitoring]\r\nMonCount=two\r\n"
                       "[Meter_0]\r\nPortID=Plant\r\nDevTypeIndex=13\r\nDevTypeName=Dornix+\r\nDevAddr=5\r\n"
                       "DevMemo=Feeder1\r\nMonEnabled=1\r\nMonItems=1,0,0,0,0\r\nMonIntervalMin=2\r\nMonUnitIsSec=1\r\n"
                       "LogFileName=Feeder1\r\nLogFilePath=%2\r\n"
                       "[Meter_1]\r\nPortID=Plant\r\nDevTypeIndex=99\r\nDevAddr=6\r\nDevMemo=Unknown\r\n")
            .arg(slave->port())
            .arg(LogFolder());
    {
        QFile file(ProgramFolder + QStringLiteral("Tivora.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings.toUtf8());
        QDir().mkpath(ProgramFolder + QStringLiteral("PMT"));
        QFile pmt(ProgramFolder + QStringLiteral("PMT/Feeder1 (Plant,5).pmt"));
        ASSERT_TRUE(pmt.open(QIODevice::WriteOnly));
        pmt.write("damaged");
    }
    const QList<TFormPModbus*> before = ConnectionList;
    control.reset();
    window.reset();
    window = std::make_unique<TFormTivora>(QStringList{QStringLiteral("/L")});
    control = std::make_unique<LoggingControl>(*window, &clock);
    testing::internal::CaptureStderr();
    window->show();
    StopFirstShow(*window);
    window->TimerShowDialogTimer(); // the first step: Connect follows after 2 s
    window->TimerShowDialogTimer(); // Connect
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_NE(said.find("keep their settings from the settings file"), std::string::npos) << said;
    ASSERT_EQ(window->DeviceWindowCount(), 1);
    TFormDeviceLogic* form = window->DeviceWindowList().first();
    EXPECT_TRUE(window->AnyConnectionPolling());
    auto* meter = dynamic_cast<TFormDornixForm*>(form);
    ASSERT_TRUE(meter);
    {
        // The frame is built again for the identified meter while the peer answers.
        const FirstShowTimers::LetRun identified;
        ASSERT_TRUE(QTest::qWaitFor([&] { return meter->PtRatio == 1000.0 && form->LogQueue.isEmpty(); }, 5000));
    }
    StopFirstShow(*window);
    window->TimerShowDialogTimer(); // Start Data Logging, 30 s later
    ASSERT_TRUE(window->LoggingActive());
    const QString realTime = DayTextLog(form, lcRealTime);
    ASSERT_TRUE(WaitForLines(realTime, 3)) << Lines(realTime).join(u'|').toStdString();
    EXPECT_TRUE(Lines(realTime)[1].startsWith(QStringLiteral("3/5/24 10:00:20 AM\t10000\t")));

    control->StopDataLogging();
    for (TFormPModbus* connection : std::as_const(ConnectionList))
        if (!before.contains(connection))
            connection->StopPolling();
}

namespace {

class SharedLinePeer : public LoggingPeerFixture {};

} // namespace

// A live classic meter and a silent one (address 9) on one network connection, both logging their
// energy every two seconds, with a time-out as long as the interval. Every third sample the silent meter's rest probe
// falls due just as the sample's reads are queued: it goes right after them, not ahead of them, so
// every record of the live meter is whole, and the silent meter is probed each time.
TEST_F(SharedLinePeer, ADueProbeOfASilentMeterWaitsForTheSampleInProgress)
{
    constexpr int kSamples = 6;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    std::unique_ptr<ModbusSlave> slave = ModbusSlave::startTcp();
    ASSERT_TRUE(slave);
    Serve(*slave, {});
    slave->setSilentAddresses({9});
    TFormPModbus* line = AddConnection(*slave);
    ASSERT_TRUE(opened);
    line->ModbusTcp->setQueryTimeout(2000);
    window->Settings.NoWindowRefresh = true;
    const TLogItems items{.Energy = true};
    auto* live = new TFormDornixForm(nullptr, 1);
    live->FormCreate();
    live->DeviceTypeIndex = 13;
    AddLoggingDevice(live, line, kAddress, QStringLiteral("Live"), 2, items);
    auto* silent = new TFormDornixForm(nullptr, 1);
    silent->FormCreate();
    silent->DeviceTypeIndex = 13;
    AddLoggingDevice(silent, line, 9, QStringLiteral("Silent"), 2, items);
    ASSERT_TRUE(line->StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return live->PtRatio == 1000.0 && silent->Resting(); }, 20000));

    window->OperateStartMonitorExecute();
    ASSERT_TRUE(window->LoggingActive());
    const qsizetype before = slave->requests().size();
    for (int sample = 0; sample < kSamples; ++sample) {
        if (sample % 3 == 0)
            silent->ProbeWithoutRest();
        // The line works in real time between two ticks of the logging clock.
        QTest::qWait(2000);
        clock.advance(2000);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !live->IsLogSamplePending(); }, 5000));
    clock.advance(2000);

    for (const TLogCategory category : {lcEnergy}) {
        SCOPED_TRACE(int(category));
        const QStringList lines = Lines(DayTextLog(live, category));
        ASSERT_GE(lines.size(), kSamples + 2);
        for (const QString& record : lines.mid(1, lines.size() - 2))
            EXPECT_FALSE(record.split(u'\t').value(1).isEmpty()) << record.toStdString();
    }
    int probes = 0;
    for (const QString& request : SlaveRequestLog(*slave, 6, int(before)))
        probes += request.startsWith(QLatin1String("9:")) ? 1 : 0;
    EXPECT_GE(probes, kSamples / 3) << "the silent meter is still probed";
}

namespace {

// A classic window logging from before its meter named itself, beside the same meter alone.
class ClassicLayoutPeer : public LogLayoutPeer {
protected:
    ClassicLayoutPeer()
    {
        Items = {.RealTime = true, .Demand = true, .Energy = true};
        IdentityStart = 0x0510;
    }
    TFormDeviceLogic* NewWindow() override { return MadeWindow<TFormDornixForm>(1, 13); }
    void Serve(ModbusSlave& meter, const char*) override { ::Serve(meter, {}); }
    bool Reports(TFormDeviceLogic* form, const char*) override
    {
        return static_cast<TFormDornixForm*>(form)->PtRatio == 1000.0;
    }
};

}  // namespace

// Logging starts at Connect before the meter named itself (silent first, refusing its identity
// read first, behind a silent address probed first): every row of every file under its header.
TEST_P(ClassicLayoutPeer, AMeterLateToNameItselfIsLoggedUnderItsOwnHeaders)
{
    LogLateMeter("1.05");
}

INSTANTIATE_TEST_SUITE_P(Late, ClassicLayoutPeer, ::testing::ValuesIn(LateMeters), LateMeterName);
