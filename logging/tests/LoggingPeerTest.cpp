/*
 * Runs data logging from end to end: a simulated Modbus slave answers over TCP, a polled device
 * window decodes its registers, and the log files that result are read back as text. The fixture
 * brings the parts up in order of dependency and lets no test start before the meter's settings
 * are decoded. The test then moves a manual clock forward to make samples due and waits in the
 * event loop until a file has the expected number of lines. Each stage goes on from the files and
 * the clock time left by the one before, so the stages cannot be reordered.
 */
#include "app/frmMain.h"
#include "app/frmPModbus.h"
#include "app/glbMain.h"
#include "comm/ZyModbusTcp.h"
#include "logging/LogFiles.h"
#include "logging/LoggingControl.h"
#include "series/dornix/frmDornixForm.h"
#include "series/dornix/tests/DornixTestSupport.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint8_t kAddress = 5;

std::vector<uint16_t> Words(const QList<uint16_t>& list) { return {list.begin(), list.end()}; }

// A classic meter served by the libmodbus slave over TCP, logged by a "Dornix+" window of the main window
// on a test clock, from a program folder with the shipped templates.
class LoggingPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ProgramFolder = dir.path() + QStringLiteral("/prog/");
        QDir().mkpath(ProgramFolder + QStringLiteral("TMPL"));
        const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/TMPL"));
        for (const QString& name : shipped.entryList({QStringLiteral("Mon_Dornix.*")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), ProgramFolder + QStringLiteral("TMPL/") + name));

        slave = ModbusSlave::startTcp();
        ASSERT_TRUE(slave);
        slave->setHoldingRegisters(0x0510, Words(IdentityBlock("1.05", "AC", '2')));
        // The ratio awaited at the end of SetUp comes from the first two arguments: 120000 / 120 =
        // 1000.
        slave->setHoldingRegisters(0x0100, Words(GeneralSettingsBlock(120000, 120, 100, 42, kAddress)));
        std::vector<uint16_t> realTime(36, 0);
        realTime[1] = 100; // Va: 10000 V through the PT ratio of 1000
        slave->setHoldingRegisters(0x0130, realTime);
        // The first two words, high word first, make 0x000186A0 = 100000; the test expects a tenth
        // of it, 10000, in the energy log.
        slave->setHoldingRegisters(0x0156, {0x0001, 0x86A0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

        window = std::make_unique<TFormTivora>(QStringList{QStringLiteral("/L")});
        control = std::make_unique<LoggingControl>(*window, &clock);
        connection = new TFormPModbus;
        connection->ConnectionName = QStringLiteral("Plant");
        connection->IsNetwork = true;
        // The list is not part of the fixture and outlives it, so TearDown has to take this entry
        // out before it deletes the connection.
        ConnectionList.append(connection);
        auto& master = *connection->ModbusTcp;
        master.setPort(slave->port());
        master.setQueryInterval(20);
        master.setQueryTimeout(250);
        ASSERT_TRUE(master.Open());

        form = new TFormDornixForm(nullptr, 1);
        form->FormCreate();
        form->DeviceTypeIndex = 13;
        form->DeviceAddress = kAddress;
        form->Description = QStringLiteral("Feeder");
        form->MonEnabled = true;
        form->MonUnitIsSec = true;
        // With MonUnitIsSec set this counts seconds: a sample at 10:00:20 is followed by one at
        // 10:00:22.
        form->MonIntervalMin = 2;
        form->LogFileName = QStringLiteral("Feeder1");
        form->LogFilePath = logFolder();
        form->DeviceLogItems.RealTime = true;
        form->DeviceLogItems.Demand = true;
        form->DeviceLogItems.Energy = true;
        connection->AddDevice(form);
        window->AddDeviceWindow(form);
        ASSERT_TRUE(connection->StartPolling());
        // Logging must not start before polling has brought in the general settings, or the first
        // sample would not be scaled by the ratio of 1000 that the expected values rest on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PtRatio == 1000.0; }, 5000));
    }
    void TearDown() override
    {
        // A failed ASSERT ends SetUp early and TearDown still runs, so the pointers may be null
        // here.
        if (window && window->LoggingActive())
            control->StopDataLogging();
        if (connection)
            connection->StopPolling();
        // The control refers to the window and therefore goes first. The window takes the form
        // with it as its child, which is why the form is not deleted here.
        control.reset();
        window.reset();
        ConnectionList.removeOne(connection);
        delete connection;
    }

    QString logFolder() const { return dir.path() + QStringLiteral("/logs"); }
    QString logName(TLogCategory category, const QString& stamp = QStringLiteral("20240305"), int suffix = 0) const
    {
        return TextLogName(logFolder(), QStringLiteral("Feeder1"), stamp, suffix, category, lffText);
    }
    // Gives the lines without their breaks: "a\r\nb\r\n" becomes a and b. A file that cannot be
    // opened gives no lines, and one that is empty or ends in the middle of a line gives a single
    // marker line, so a half-written log does not pass for a complete one.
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
        return Lines(TextTemplateName(ProgramFolder, QStringLiteral("Mon_Dornix"), category, lffText)).value(0);
    }
    // The wait keeps the event loop running, which the polling and logging need to go on. The
    // count must match exactly: a file that grows past it runs into the timeout.
    bool WaitForLines(const QString& path, int count)
    {
        return QTest::qWaitFor([&] { return Lines(path).size() == count; }, 10000);
    }
    void StartLogging()
    {
        window->OperateStartMonitorExecute(); // started with "/L": no question
        ASSERT_TRUE(window->LoggingActive());
    }

    const PinnedLocale us;
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0, 20))};
    std::unique_ptr<ModbusSlave> slave;
    std::unique_ptr<TFormTivora> window;
    std::unique_ptr<LoggingControl> control;
    TFormPModbus* connection = nullptr;
    TFormDornixForm* form = nullptr; // an MDI child of the window
};

} // namespace

TEST_F(LoggingPeer, ClassicMeterIsLoggedToDailyTextLogs)
{
    StartLogging();

    // One line per sample, with the decoded values, under the template's header, "EOF" last.
    const QString realTime = logName(lcRealTime);
    // Three lines are the header, one sample and the end mark.
    ASSERT_TRUE(WaitForLines(realTime, 3)) << Lines(realTime).join(u'|').toStdString();
    QStringList lines = Lines(realTime);
    EXPECT_EQ(lines[0], TemplateHeader(lcRealTime));
    const QStringList fields = lines[1].split(u'\t');
    // The time stamp and 32 values, which is why a sample without answers is a stamp followed by
    // 32 tabs.
    ASSERT_EQ(fields.size(), 33);
    EXPECT_EQ(fields[0], QStringLiteral("3/5/24 10:00:20 AM"));
    EXPECT_EQ(fields[1], QStringLiteral("10000"));
    EXPECT_EQ(lines[2], QStringLiteral("EOF"));
    ASSERT_TRUE(WaitForLines(logName(lcEnergy), 3));
    EXPECT_EQ(Lines(logName(lcEnergy))[0], TemplateHeader(lcEnergy));
    EXPECT_EQ(Lines(logName(lcEnergy))[1].split(u'\t').value(1), QStringLiteral("10000"));
    EXPECT_EQ(Lines(logName(lcDemand)).size(), 3);
    // SetUp switches on RealTime, Demand and Energy only, so no file may appear for this category.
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

    // A restart the same day goes on in the same files, without a second header.
    control->StopDataLogging();
    clock.advance(1000);
    StartLogging();
    // Header, the samples of 10:00:20, 10:00:22 and 10:00:23, and one end mark; the new sample is
    // therefore at index 3.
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
    // The full log keeps its five lines: the sample went to the new file alone.
    EXPECT_EQ(Lines(realTime).size(), 5);

    // A daily period: the first sample after midnight goes to logs of the new date.
    control->StopDataLogging();
    window->Settings.ExcelSheetMaxRow = 64800;
    form->LogFileDurationFlag = true;
    form->MonDays = 2;
    clock.advance(qint64(13 * 3600 + 59 * 60 + 34) * 1000); // 23:59:58
    StartLogging();
    // The restart goes on in the log with suffix 1, not in the first one: header, the samples of
    // 10:00:24 and 23:59:58, end mark.
    ASSERT_TRUE(WaitForLines(next, 4));
    clock.advance(2000);
    const QString tomorrow = logName(lcRealTime, QStringLiteral("20240306"));
    ASSERT_TRUE(WaitForLines(tomorrow, 3));
    EXPECT_EQ(Lines(tomorrow)[0], TemplateHeader(lcRealTime));
    EXPECT_TRUE(Lines(tomorrow)[1].startsWith(QStringLiteral("3/6/24 12:00:00 AM\t10000\t")));
    EXPECT_TRUE(QFile::exists(logName(lcEnergy, QStringLiteral("20240306"))));
}
