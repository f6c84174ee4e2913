#include "LogTestFolder.h"

#include "foundation/glbMain.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "logfiles/LogSchedule.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <memory>

namespace {

// A logging device of a connection whose logs go to a test folder, on a pinned clock.
class DeviceLoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLogNow([this] { return now; });
        savedProgramFolder = ProgramFolder;
        ProgramFolder = folder.programFolder();
        folder.writeTemplate(QStringLiteral("Mon_Test"), lcDemand, lffText, "Time\tP\tQ\tS\r\n");
        connection.ConnectionName = QStringLiteral("COM4");
        device = std::make_unique<TFormDeviceLogic>(nullptr, 0, TFormDeviceLogic::UIFrameFactory{});
        device->Connection = &connection;
        device->MonEnabled = true;
        device->LogTemplateBase = QStringLiteral("Mon_Test");
        device->LogFileName = QStringLiteral("Feeder1");
        device->LogFilePath = folder.logFolder();
        device->DeviceLogItems.Demand = true;
        device->LogValues[lcDemand] = {1, 2, 3};
    }
    void TearDown() override
    {
        device.reset();
        ProgramFolder = savedProgramFolder;
        SetLogNow(nullptr);
    }
    QByteArray demandLog() const { return LogTestFolder::readFile(folder.logName(lcDemand)); }

    const PinnedLocale us;
    QDateTime now{QDate(2024, 3, 5), QTime(14, 5, 9, 700)};
    QString savedProgramFolder;
    LogTestFolder folder;
    TFormPModbus connection;
    std::unique_ptr<TFormDeviceLogic> device;
};

} // namespace

TEST_F(DeviceLoggingTest, SampleBeginsAndEnds)
{
    device->LogReceived.fill(true);
    device->LogRecordWritten = true;
    device->UserLogValues[lcDemand] = {{4, 5, 6}, {7}};
    EXPECT_TRUE(device->StartLogSample());
    EXPECT_TRUE(device->IsLogSamplePending());
    EXPECT_FALSE(device->LogRecordWritten);
    EXPECT_FALSE(device->LogReceived[lcDemand]);
    // Nothing of the last sample is taken for this one: every value, the users' too, is "no
    // value" until a block of this sample sets it; the arrays keep their lengths.
    const auto noValues = [](const QList<double>& values) {
        return std::all_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
    };
    EXPECT_EQ(device->LogValues[lcDemand].size(), 3);
    EXPECT_TRUE(noValues(device->LogValues[lcDemand]));
    EXPECT_EQ(device->UserLogValues[lcDemand].value(0).size(), 3);
    EXPECT_TRUE(noValues(device->UserLogValues[lcDemand].value(0)) && noValues(device->UserLogValues[lcDemand].value(1)));
    EXPECT_EQ(device->LogSampleTime, QDateTime(QDate(2024, 3, 5), QTime(14, 5)));
    device->MonUnitIsSec = true;
    device->StartLogSample();
    EXPECT_EQ(device->LogSampleTime, QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9)));

    // Forcing the end counts what is still queued as lost, in the sample and in the Device
    // Manager's lost data.
    device->LogFailedRequests = 1;
    device->LostCount = 1;
    device->LogQueue = QStringList{"01,03,01,30,00,24", "01,03,01,56,00,10"};
    device->FinishLogSample();
    EXPECT_FALSE(device->IsLogSamplePending());
    EXPECT_TRUE(device->LogQueue.isEmpty());
    EXPECT_EQ(device->LastSampleFailedRequests, 3);
    EXPECT_EQ(device->LostCount, 3);
}

TEST_F(DeviceLoggingTest, RowLimitFollowsTheInterval)
{
    const int global = LogOptions().GlobalLogRowLimit;
    struct Row {
        int interval;
        bool seconds;
        int limit;
    } rows[] = {{1, true, global + 64800}, {0, true, global + 64800}, {2, true, global}, {1, false, global}};
    for (const auto& row : rows) {
        device->MonIntervalMin = row.interval;
        device->MonUnitIsSec = row.seconds;
        EXPECT_EQ(device->LogRowLimit(), row.limit) << row.interval;
    }
}

TEST_F(DeviceLoggingTest, RecordIsWrittenOnceForItsOwnRow)
{
    QString error;
    ASSERT_TRUE(device->OpenLogFiles(true, &error)) << error.toStdString();
    EXPECT_EQ(device->LogDateStamp, QStringLiteral("20240305"));
    EXPECT_EQ(device->LogRows, 1);
    device->LogRows = 2; // the tick's row counter
    device->StartLogSample();
    device->LogValues[lcDemand] = {1, 2, 3};
    device->LogReceived[lcDemand] = true;
    EXPECT_TRUE(device->WriteLogRecord(2));
    EXPECT_TRUE(device->WriteLogRecord(2));
    EXPECT_EQ(demandLog(), QByteArray("Time\tP\tQ\tS\r\n3/5/24 2:05:00 PM\t1\t2\t3\r\nEOF\r\n"));

    // A late report for a row that is no longer the current one writes nothing.
    device->StartLogSample();
    device->LogRows = 3;
    EXPECT_TRUE(device->WriteLogRecord(2));
    EXPECT_FALSE(device->LogRecordWritten);
    EXPECT_EQ(device->TextLogFileName(lcDemand), folder.logName(lcDemand));
}

// A record goes under the headers of the layout its values are laid out in: when the window
// holds another one than its logs opened with (another identity's template and values, another
// set of categories), the logs go on in a new set headed for it, the record on its first row; the
// logs of the old layout keep what they had. The same layout again writes on in the same set.
TEST_F(DeviceLoggingTest, ARecordOfAnotherLayoutGoesOnInANewSet)
{
    folder.writeTemplate(QStringLiteral("Mon_Other"), lcDemand, lffText, "Time\tP\tQ\tS\tPF\r\n");
    folder.writeTemplate(QStringLiteral("Mon_Test"), lcEnergy, lffText, "Time\tEp\r\n");
    struct Row {
        const char* name;
        std::function<void()> change;
        QByteArray demandHeader;
        int demandValues;
    } const rows[] = {
        {"the template and values of another identity",
         [&] { device->LogTemplateBase = QStringLiteral("Mon_Other"); }, "Time\tP\tQ\tS\tPF", 4},
        {"another category", [&] { device->DeviceLogItems.Energy = true; }, "Time\tP\tQ\tS", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogTestFolder fresh;
        device->LogFilePath = fresh.logFolder();
        device->LogTemplateBase = QStringLiteral("Mon_Test");
        device->DeviceLogItems.Energy = false;
        QString error;
        ASSERT_TRUE(device->OpenLogFiles(true, &error)) << error.toStdString();
        const auto write = [&](int values) {
            device->LogRows++;
            device->StartLogSample();
            device->LogValues[lcDemand] = QList<double>(values, 7);
            device->LogValues[lcEnergy] = {5};
            device->LogReceived.fill(true);
            EXPECT_TRUE(device->WriteLogRecord(device->LogRows));
            EXPECT_TRUE(device->LogRecordWritten);
        };
        write(3);
        row.change();
        write(row.demandValues);
        write(row.demandValues);
        const QString first = TextLogName(fresh.logFolder(), QStringLiteral("Feeder1"), QStringLiteral("20240305"), 0,
                                          lcDemand, lffText);
        const QString next = TextLogName(fresh.logFolder(), QStringLiteral("Feeder1"), QStringLiteral("20240305"), 1,
                                         lcDemand, lffText);
        EXPECT_EQ(LogTestFolder::readFile(first), QByteArray("Time\tP\tQ\tS\r\n3/5/24 2:05:00 PM\t7\t7\t7\r\nEOF\r\n"));
        const QByteArray cells = QByteArray("\t7").repeated(row.demandValues);
        EXPECT_EQ(LogTestFolder::readFile(next), row.demandHeader + "\r\n3/5/24 2:05:00 PM" + cells + "\r\n3/5/24 2:05:00 PM"
                                                     + cells + "\r\nEOF\r\n");
        device->CloseLogs();
    }
}

TEST_F(DeviceLoggingTest, MissingTemplateStopsTheOpening)
{
    device->DeviceLogItems.Energy = true;
    QString error;
    EXPECT_FALSE(device->OpenLogFiles(true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Mon_Test.Energy.txtt")));
}

TEST_F(DeviceLoggingTest, LogFolderDefaultsToMonData)
{
    device->LogFilePath.clear();
    EXPECT_EQ(device->LogFolder(), folder.programFolder() + QStringLiteral("MonData"));
}
