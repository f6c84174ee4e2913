// Logging under the open-file limit a desktop login gives: however many text, CSV or workbook
// logs a tick writes (devices, their users, the summary), logging holds a few files open at once,
// so every record reaches its file at the tick that took it and no write is refused for want of
// a file.
#include "logging/tests/LogTestFolder.h"
#include "logging/tests/ModelLoggingDevice.h"

#include "foundation/WorkbookFile.h"
#include "foundation/glbMain.h"
#include "app/frmMain.h"
#include "device/frmPModbus.h"
#include "logging/LoggingControl.h"
#include "logfiles/LogFlushes.h"
#include "logfiles/LogRecordWriter.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

using ModelDevice = keptmodel::TFormDornixForm;

const QStringList kQuantities{QStringLiteral("EP_IMP"), QStringLiteral("EP_EXP"), QStringLiteral("EP_TOTAL"),
                              QStringLiteral("DMD_P")};

int OpenDescriptors()
{
    // The listing's own descriptor is not counted.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size()) - 1;
}

// The soft open-file limit of the test process, lowered for the scope.
class LoweredOpenFileLimit {
public:
    explicit LoweredOpenFileLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        m_lowered = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~LoweredOpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool Lowered() const { return m_lowered; }

private:
    rlimit m_saved{};
    bool m_lowered = false;
};

class OpenFileLimitTest : public ::testing::TestWithParam<TLogFileFormat> {
protected:
    void SetUp() override
    {
        ProgramFolder = folder.programFolder();
        WriteWorkbookTemplate(ProgramFolder, QStringLiteral("Mon_Fake"), {QStringLiteral("Demand"), QStringLiteral("Energy")});
        WriteWorkbookTemplate(ProgramFolder, QStringLiteral("Mon_Device"), {QStringLiteral("Sheet1")});
        if (GetParam() == lffExcel)
            return;
        const QByteArray s = GetParam() == lffCsv ? "," : "\t";
        folder.writeTemplate(QStringLiteral("Mon_Fake"), lcDemand, GetParam(), "Time" + s + "P" + s + "Q" + s + "S\r\n");
        folder.writeTemplate(QStringLiteral("Mon_Fake"), lcEnergy, GetParam(),
                             "Time" + s + "E1" + s + "E2" + s + "E3" + s + "E4" + s + "E5\r\n");
        for (const QString& quantity : kQuantities)
            LogTestFolder::writeFile(ProgramFolder + QStringLiteral("TMPL/Mon_Device.") + quantity
                                         + (GetParam() == lffCsv ? QStringLiteral(".csvt") : QStringLiteral(".txtt")),
                                     "Time\r\n");
    }
    void TearDown() override
    {
        if (window && window->LoggingActive())
            control->StopDataLogging();
        control.reset();
        window.reset();
        for (const auto& line : lines)
            ConnectionList.removeOne(line.get());
        lines.clear();
    }

    // The device's log a file name places it in ("B/U1/Demand", "B/Energy", "S/DMD_P") and its
    // place among the log's files; empty for a name of no log.
    static std::pair<QString, std::tuple<QString, int, int>> LogOf(const QString& name)
    {
        static const QRegularExpression device(
            QStringLiteral(R"(^([A-Z])\.(\d{8})(?:-(\d+))?\.(?:(U\d)(?:-(\d+))?\.)?(Demand|Energy)\.(txt|csv)$)"));
        static const QRegularExpression summary(QStringLiteral(R"(^(\d{8})(?:-(\d+))?\.(EP_IMP|EP_EXP|EP_TOTAL|DMD_P)\.(txt|csv)$)"));
        // A workbook holds the logs of its device ("B/"), of the device's users ("B/U/") or the
        // summary ("S/").
        static const QRegularExpression book(QStringLiteral(R"(^(?:([A-Z])\.)?(\d{8})(?:-(\d+))?(\.Users)?\.xlsx$)"));
        if (const auto m = book.match(name); m.hasMatch())
            return {m.captured(1).isEmpty() ? QStringLiteral("S/") : m.captured(1) + (m.captured(4).isEmpty() ? QStringLiteral("/") : QStringLiteral("/U/")),
                    {m.captured(2), m.captured(3).toInt(), 0}};
        if (const auto m = device.match(name); m.hasMatch())
            return {m.captured(1) + u'/' + (m.captured(4).isEmpty() ? QString() : m.captured(4) + u'/') + m.captured(6),
                    {m.captured(2), m.captured(3).toInt(), m.captured(5).toInt()}};
        if (const auto m = summary.match(name); m.hasMatch())
            return {QStringLiteral("S/") + m.captured(3), {m.captured(1), m.captured(2).toInt(), 0}};
        return {};
    }

    // Every record of every log as its fields, the log's files in the order of their names.
    QHash<QString, QList<QStringList>> Records() const
    {
        QList<std::pair<std::tuple<QString, int, int>, QString>> files;
        for (const QString& name : QDir(folder.logFolder()).entryList(QDir::Files)) {
            const auto [log, key] = LogOf(name);
            if (log.isEmpty()) {
                ADD_FAILURE() << "a file of no log: " << name.toStdString();
                continue;
            }
            files.append({key, name});
        }
        std::sort(files.begin(), files.end());
        QHash<QString, QList<QStringList>> records;
        for (const auto& [key, name] : files) {
            if (GetParam() == lffExcel) {
                ReadWorkbook(LogOf(name).first, folder.logFolder() + u'/' + name, records);
                continue;
            }
            const QStringList lines = QString::fromUtf8(LogTestFolder::readFile(folder.logFolder() + u'/' + name))
                                          .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            for (const QString& line : lines.mid(1))
                if (line != QStringLiteral("EOF"))
                    records[LogOf(name).first] << line.split(LogSeparator(GetParam()));
        }
        return records;
    }

    // The records of a workbook's sheets, by log.
    static void ReadWorkbook(const QString& logs, const QString& path, QHash<QString, QList<QStringList>>& records)
    {
        WorkbookFile workbook;
        workbook.open(path);
        QList<std::pair<QString, const WorkbookSheet*>> sheets;
        if (logs == QStringLiteral("S/")) {
            for (qsizetype q = 0; q < kQuantities.size(); ++q)
                sheets.append({logs + kQuantities[q], &workbook.sheet(int(q) + 1)});
        } else {
            const QString stem = logs.left(1);
            for (const QString& user : logs.endsWith(QStringLiteral("/U/")) ? QStringList{QStringLiteral("U1"), QStringLiteral("U2")} : QStringList{QString()})
                for (const TLogCategory category : {lcDemand, lcEnergy})
                    sheets.append({stem + u'/' + (user.isEmpty() ? QString() : user + u'/') + LogCategoryName(category),
                                   &workbook.sheet((user.isEmpty() ? QString() : user + u'.') + LogCategoryName(category))});
        }
        for (const auto& [log, sheet] : sheets) {
            const int width = log.startsWith(u'S') ? 1 : log.endsWith(QStringLiteral("Demand")) ? 4 : 6;
            for (int row = 2; row <= sheet->usedRowCount(); ++row) {
                const QString time = sheet->cell(row, 1).toString();
                if (time.isEmpty() || time == QStringLiteral("EOF"))
                    continue;
                QStringList fields;
                for (int column = 1; column <= width; ++column)
                    fields << sheet->cell(row, column).toString();
                records[log] << fields;
            }
        }
    }

    // After every tick: each record taken is in its log's files, once and in order, with its
    // values; nothing is kept back and no write failed.
    void Check(const QString& step)
    {
        SCOPED_TRACE(step.toStdString());
        LogFlushes::WaitForAll();
        for (ModelDevice* device : std::as_const(devices)) {
            device->LogWorkbook.WaitForSaves();
            device->UserLogWorkbook.WaitForSaves();
        }
        control->Summary.SummaryWorkbook->waitForSaves();
        QCoreApplication::processEvents();
        const QHash<QString, QList<QStringList>> records = Records();
        QStringList stamps; // of the records taken, as every member takes them at the same ticks
        for (ModelDevice* device : std::as_const(devices)) {
            const QString stem = device->LogFileName;
            QList<qsizetype> taken;
            for (qsizetype i = 0; i < device->Started.size(); ++i)
                if (!dropped[stem].contains(i) && (device->LogRecordWritten || i + 1 < device->Started.size()))
                    taken << i;
            if (device == devices.first())
                for (const qsizetype i : std::as_const(taken))
                    stamps << device->Started[i];
            for (const QString& user : {QString(), QStringLiteral("U1"), QStringLiteral("U2")}) {
                for (const TLogCategory category : {lcDemand, lcEnergy}) {
                    const QString log = stem + u'/' + (user.isEmpty() ? QString() : user + u'/') + LogCategoryName(category);
                    QList<QStringList> expected;
                    const int owner = user.isEmpty() ? -1 : user.mid(1).toInt() - 1;
                    for (const qsizetype i : std::as_const(taken)) {
                        QStringList fields{device->Started[i]};
                        for (const double value : category == lcDemand ? ModelDevice::DemandOf(owner, i) : ModelDevice::EnergyOf(owner, i))
                            fields << LogNumberText(value);
                        expected << fields;
                    }
                    EXPECT_EQ(records.value(log), expected) << log.toStdString();
                }
            }
            EXPECT_TRUE(device->LogRecordsKept().isEmpty()) << stem.toStdString();
        }
        for (const QString& quantity : kQuantities) {
            QStringList summaryStamps;
            for (const QStringList& fields : records.value(QStringLiteral("S/") + quantity))
                summaryStamps << fields.value(0);
            EXPECT_EQ(summaryStamps, stamps) << quantity.toStdString();
        }
        for (const QString& notice : window->Notices())
            EXPECT_FALSE(notice.startsWith(QStringLiteral("Failed to write the log file - "))) << notice.toStdString();
    }

    const PinnedLocale us;
    LogTestFolder folder;
    ScriptedPrompt prompt;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<TFormTivora> window;
    std::unique_ptr<LoggingControl> control;
    std::vector<std::unique_ptr<TFormPModbus>> lines; // a meter on each
    QList<ModelDevice*> devices; // windows of the main window
    QHash<QString, QSet<qsizetype>> dropped; // by device: samples a Stop dropped
};

// Twelve meters with two users each and the summary write 76 text or CSV logs a tick (25
// workbooks), against a soft limit that leaves sixteen files to open: ticks through file changes
// by row limit and by day, Stop and a restart that goes on with today's logs.
TEST_P(OpenFileLimitTest, EveryLogOfATickIsWrittenUnderASoftLimitBelowTheLogsOfOneTick)
{
    // Shortly before midnight: the logs change by day as well.
    clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 50)));
    // The program's start raises the limit; the test lowers it after.
    window = std::make_unique<TFormTivora>(QStringList{QStringLiteral("/L")});
    control = std::make_unique<LoggingControl>(*window, clock.get());
    window->Settings.ExcelSheetMaxRow = 3;
    window->Settings.MonSumEnabled = true;
    for (const char stem : QByteArrayLiteral("ABCDEFGHIJKL")) {
        auto& line = lines.emplace_back(std::make_unique<TFormPModbus>());
        line->ConnectionName = QStringLiteral("Line ") + QLatin1Char(stem);
        ConnectionList.append(line.get());
        auto* device = new ModelDevice;
        device->Description = device->LogFileName = QString(QLatin1Char(stem));
        device->LogFilePath = folder.logFolder();
        device->LogFileFormat = GetParam();
        device->LogFileDurationFlag = true;
        device->MonDays = 2; // one day
        device->AddUsers();
        line->AddDevice(device);
        window->AddDeviceWindow(device);
        devices << device;
    }
    constexpr int kLogsOfATick = 12 * 2 + 1; // workbooks: the fewest
    constexpr int kFilesLeft = 16;
    static_assert(kFilesLeft < kLogsOfATick);

    window->OperateStartMonitorExecute();
    ASSERT_TRUE(window->LoggingActive());
    const LoweredOpenFileLimit limit(rlim_t(OpenDescriptors() + kFilesLeft));
    ASSERT_TRUE(limit.Lowered());

    for (int tick = 0; tick < 24; ++tick) {
        for (ModelDevice* device : std::as_const(devices))
            if (device->IsLogSamplePending())
                device->Answer();
        Check(QStringLiteral("tick %1").arg(tick));
        if (testing::Test::HasFailure())
            return;
        if (tick == 15) {
            for (ModelDevice* device : std::as_const(devices))
                if (!device->LogRecordWritten && !device->Started.isEmpty())
                    dropped[device->LogFileName].insert(device->Started.size() - 1);
            testing::internal::CaptureStderr();
            control->StopDataLogging();
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(said.find("could not be written"), std::string::npos) << said;
            Check(QStringLiteral("stopped"));
            clock->advance(LoggingControl::MonitoringIntervalMs);
            window->OperateStartMonitorExecute();
            ASSERT_TRUE(window->LoggingActive());
        }
        clock->advance(LoggingControl::MonitoringIntervalMs);
    }
    // The logs went on past midnight, in new files.
    EXPECT_TRUE(Records().contains(QStringLiteral("L/U2/Energy")));
    EXPECT_TRUE(QDir(folder.logFolder()).entryList({QStringLiteral("L.20240306*")}).size() > 0);
}

std::string Kind(const ::testing::TestParamInfo<TLogFileFormat>& info)
{
    static const char* const kinds[] = {"Text", "Csv", "Workbook"};
    return kinds[info.param];
}

INSTANTIATE_TEST_SUITE_P(EveryKind, OpenFileLimitTest, ::testing::Values(lffText, lffCsv, lffExcel), Kind);

} // namespace
