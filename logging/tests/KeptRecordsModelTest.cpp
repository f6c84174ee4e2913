// A model of the logging engine through a disk that fills and empties: seeded random runs (and
// the scripted runs of the faults once found) of records, file changes by row limit and by day,
// a full disk and room again, flushes the disk refuses, Stop and restart, and a close with the disk still full, for every
// kind of log (text, CSV, workbook) and owner (device, users, summary). After every step every
// record is in exactly one file of each log, the files of a log in the order of their names
// hold it in time order, or the logs keep it while the disk refuses it, and the notice shows
// exactly while records are kept; a close with the disk still full counts the records it loses
// one by one in the error output.
#include "LogTestFolder.h"

#include "app/FileWriteFault.h"
#include "app/WorkbookFile.h"
#include "app/frmMain.h"
#include "app/frmPModbus.h"
#include "app/glbMain.h"
#include "device/frmDeviceLogic.h"
#include "logging/LogFlushes.h"
#include "logging/LogRecordWriter.h"
#include "logging/LoggingControl.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <tuple>

namespace {

enum class Owner { Device, Users, Summary };

// A meter whose sample is one read, logging Demand for itself and, with users, for each user.
class ModelDevice : public TFormDeviceLogic {
public:
    ModelDevice() : TFormDeviceLogic(nullptr, 0, {})
    {
        Description = QStringLiteral("A");
        MonEnabled = true;
        MonUnitIsSec = true;
        MonIntervalMin = 2;
        LogTemplateBase = QStringLiteral("Mon_Fake");
        LogFileName = QStringLiteral("A");
        DeviceLogItems.Demand = true;
        LogValues[lcDemand] = {1, 2, 3};
    }
    bool StartLogSample() override
    {
        LogQueue << QStringLiteral("01,03,00,00,00,01");
        const bool started = TFormDeviceLogic::StartLogSample();
        Started << LogTimeStampText(LogSampleTime);
        return started;
    }
    int LogRequestCount() override { return 1; }
    void ExportSettings(const QString& fileName, bool) override { LogTestFolder::writeFile(fileName, "[Fake]\n"); }
    // The read is answered; the next request finds the queue empty and reports the sample.
    void Answer()
    {
        LogQueue.clear();
        LogValues[lcDemand] = {1, 2, 3};
        LogReceived[lcDemand] = true;
        if (!Users.isEmpty()) {
            UserLogValues[lcDemand] = {{4, 5, 6}, {7, 8, 9}};
            UserLogReceived[lcDemand] = true;
        }
        QString request;
        TakeLogRequest(request);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The time stamps of the samples begun, in order.
    QStringList Started;
};

// One log's file as its name places it: the date, then the suffixes a name takes.
struct LogFileName {
    QString Log;
    QString Path;
    QString Date;
    int Suffix = 0;
    int UserSuffix = 0;
};

struct RunCase {
    const char* name;
    unsigned seed;    // 0: the script below
    const char* script; // F full, R room, X flushes refused, Y taken, a answer the sample, t tick (1 s),
                        // S stop and start
    int sheetMaxRow;  // rows of records a log takes before new logs begin
};

const RunCase kCases[] = {
    // Full from an unattended start, two records per file, one file change, then room.
    {"kept set never on disk", 0, "F a tt a tt a tt a tt R a tt a tt S a tt", 2},
    // Records kept through a file change; the next good record and Stop must not drop them.
    {"kept set written before the new one", 0, "a tt F a tt a tt a tt R a tt S a tt F a tt", 2},
    // Workbook records kept at a file change, room again, then a same-day restart.
    {"kept workbook before the new one", 0, "a tt F a tt a tt a tt R a tt a tt S a tt a tt", 2},
    // Text and CSV lines in the files whose flushes the disk refuses, through a file change and a
    // restart: they are kept until a flush takes them.
    {"flushes refused", 0, "a tt X a tt a tt a tt Y a tt X S a tt a tt Y a tt", 2},
    {"seed 1", 1, nullptr, 2},
    {"seed 2", 2, nullptr, 3},
    {"seed 3", 3, nullptr, 2},
    {"seed 4", 4, nullptr, 4},
};

// A run of ops from a seed: the disk fills and empties, samples come in or not, Stop comes.
QString RandomScript(unsigned seed)
{
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    // The flushes' faults come from a stream of their own.
    std::mt19937 flushRandom(seed + 1000);
    QString script;
    bool full = false;
    bool flushRefused = false;
    for (int step = 0; step < 90; ++step) {
        if (int(flushRandom() % 100) < 8) {
            flushRefused = !flushRefused;
            script += flushRefused ? u'X' : u'Y';
        }
        if (chance(12)) {
            full = !full;
            script += full ? u'F' : u'R';
        }
        if (chance(75))
            script += u'a';
        if (chance(4))
            script += u'S';
        script += u't';
    }
    return script;
}

class KeptRecordsModel : public ::testing::TestWithParam<std::tuple<TLogFileFormat, Owner>> {
protected:
    void SetUp() override
    {
        ProgramFolder = folder.programFolder();
        folder.writeTemplate(QStringLiteral("Mon_Fake"), lcDemand, lffText, "Time\tP\tQ\tS\r\n");
        folder.writeTemplate(QStringLiteral("Mon_Fake"), lcDemand, lffCsv, "Time,P,Q,S\r\n");
        folder.writeWorkbookTemplate(QStringLiteral("Mon_Fake"), QStringLiteral("Demand"));
        LogTestFolder::writeFile(ProgramFolder + QStringLiteral("TMPL/Mon_Device.DMD_P.txtt"), "Time\r\n");
        LogTestFolder::writeFile(ProgramFolder + QStringLiteral("TMPL/Mon_Device.DMD_P.csvt"), "Time\r\n");
        folder.writeWorkbookTemplate(QStringLiteral("Mon_Device"), QStringLiteral("Sheet1"));
        SetFileWriteFault([this](const QString& path) { return full && path.startsWith(folder.logFolder()); });
        LogFlushes::SetFault([this, logs = folder.logFolder()](const QString& path) {
            return flushRefused && path.startsWith(logs);
        });
    }
    void TearDown() override
    {
        SetFileWriteFault(nullptr);
        LogFlushes::WaitForAll();
        LogFlushes::SetFault(nullptr);
    }

    TLogFileFormat Format() const { return std::get<0>(GetParam()); }
    Owner Of() const { return std::get<1>(GetParam()); }

    // The logs the run writes, and the owner whose notice and count each belongs to.
    QHash<QString, QString> Logs() const
    {
        QHash<QString, QString> logs{{QStringLiteral("A"), QStringLiteral("device")}};
        if (Of() == Owner::Users) {
            logs.insert(QStringLiteral("A/U1"), QStringLiteral("device"));
            logs.insert(QStringLiteral("A/U2"), QStringLiteral("device"));
        }
        if (Of() == Owner::Summary)
            logs.insert(QStringLiteral("summary"), QStringLiteral("summary"));
        return logs;
    }

    // Every log file in the folder, by the log it belongs to; a file of no log fails.
    QList<LogFileName> Files() const
    {
        static const QRegularExpression text(
            QStringLiteral(R"(^(?:A\.)?(\d{8})(?:-(\d+))?\.(?:(U\d)(?:-(\d+))?\.)?(Demand|DMD_P)\.(txt|csv)$)"));
        static const QRegularExpression book(QStringLiteral(R"(^(A\.)?(\d{8})(?:-(\d+))?(\.Users)?\.xlsx$)"));
        QList<LogFileName> files;
        for (const QString& name : QDir(folder.logFolder()).entryList(QDir::Files)) {
            LogFileName file;
            file.Path = folder.logFolder() + u'/' + name;
            if (const auto m = text.match(name); m.hasMatch()) {
                file.Date = m.captured(1);
                file.Suffix = m.captured(2).toInt();
                file.UserSuffix = m.captured(4).toInt();
                file.Log = m.captured(5) == QStringLiteral("DMD_P")
                               ? QStringLiteral("summary")
                               : (m.captured(3).isEmpty() ? QStringLiteral("A") : QStringLiteral("A/") + m.captured(3));
            } else if (const auto b = book.match(name); b.hasMatch()) {
                file.Date = b.captured(2);
                file.Suffix = b.captured(3).toInt();
                file.Log = b.captured(1).isEmpty() ? QStringLiteral("summary")
                                                   : (b.captured(4).isEmpty() ? QStringLiteral("A") : QStringLiteral("users"));
            } else {
                ADD_FAILURE() << "a file of no log: " << name.toStdString();
                continue;
            }
            files.append(file);
        }
        std::sort(files.begin(), files.end(), [](const LogFileName& a, const LogFileName& b) {
            return std::tie(a.Date, a.Suffix, a.UserSuffix) < std::tie(b.Date, b.Suffix, b.UserSuffix);
        });
        return files;
    }

    // The time stamps of every log's records, its files in the order of their names.
    QHash<QString, QStringList> ReadLogs() const
    {
        QHash<QString, QStringList> logs;
        const QChar separator = LogSeparator(Format());
        for (const LogFileName& file : Files()) {
            if (Format() != lffExcel) {
                const QStringList lines = QString::fromUtf8(LogTestFolder::readFile(file.Path))
                                              .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
                for (const QString& line : lines.mid(1))
                    if (line != QStringLiteral("EOF"))
                        logs[file.Log] << line.section(separator, 0, 0);
                continue;
            }
            WorkbookFile workbook;
            workbook.open(file.Path);
            QList<std::pair<QString, const WorkbookSheet*>> sheets;
            if (file.Log == QStringLiteral("users")) {
                for (const char* user : {"U1", "U2"})
                    sheets.append({QStringLiteral("A/") + QLatin1String(user),
                                   &workbook.sheet(QLatin1String(user) + QStringLiteral(".Demand"))});
            } else {
                sheets.append({file.Log, file.Log == QStringLiteral("summary") ? &workbook.sheet(4)
                                                                              : &workbook.sheet(QStringLiteral("Demand"))});
            }
            for (const auto& [log, sheet] : sheets)
                for (int row = 2; row <= sheet->usedRowCount(); ++row)
                    if (const QString time = sheet->cell(row, 1).toString(); !time.isEmpty() && time != QStringLiteral("EOF"))
                        logs[log] << time;
        }
        return logs;
    }

    // Checks every log against the records written so far: on disk once and in order, lost at
    // a close, or kept; returns what each owner keeps. The notices show exactly those owners.
    QHash<QString, QSet<QString>> Check(const QString& step, bool closed = false)
    {
        SCOPED_TRACE(step.toStdString());
        // The flushes end, and a refused one is told.
        LogFlushes::WaitForAll();
        QCoreApplication::processEvents();
        device->LogWorkbook.WaitForSaves();
        device->UserLogWorkbook.WaitForSaves();
        control->Summary.SummaryWorkbook->waitForSaves();
        // Every sample begun is written, but the one still collecting and those Stop dropped.
        QStringList written;
        const qsizetype collecting = device->LogRecordWritten ? -1 : device->Started.size() - 1;
        for (qsizetype i = 0; i < device->Started.size(); ++i)
            if (!dropped.contains(i) && i != collecting)
                written << device->Started[i];
        const QHash<QString, QStringList> onDisk = ReadLogs();
        QHash<QString, QSet<QString>> kept;
        const QHash<QString, QString> logs = Logs();
        for (auto it = logs.cbegin(); it != logs.cend(); ++it) {
            const QStringList& times = onDisk.value(it.key());
            qsizetype last = -1;
            for (const QString& time : times) {
                const qsizetype at = written.indexOf(time);
                EXPECT_GT(at, last) << it.key().toStdString() << ": " << time.toStdString()
                                    << (at < 0 ? " is no record written" : " is out of order or twice");
                EXPECT_FALSE(lost[it.value()].contains(time)) << time.toStdString() << " was counted as lost";
                last = std::max(last, at);
            }
            QSet<QString>& owner = kept[it.value()];
            for (const QString& time : std::as_const(written))
                if (!times.contains(time) && !lost[it.value()].contains(time))
                    owner.insert(time);
        }
        // After a close what is kept is lost and counted (below); no notice stays.
        const QHash<QString, int> notices = WriteNotices();
        for (const QString& owner : {QStringLiteral("device"), QStringLiteral("summary")})
            EXPECT_EQ(notices.value(owner), kept.value(owner).isEmpty() || closed ? 0 : 1)
                << owner.toStdString() << " keeps " << kept.value(owner).size() << " record(s)";
        return kept;
    }

    // The write-failure notices shown, by owner (each names the file that failed).
    QHash<QString, int> WriteNotices() const
    {
        QHash<QString, int> owners;
        for (const QString& notice : window->Notices())
            if (notice.startsWith(QStringLiteral("Failed to write the log file - ")))
                owners[notice.contains(folder.logFolder() + QStringLiteral("/A.")) ? QStringLiteral("device")
                                                                                   : QStringLiteral("summary")]++;
        return owners;
    }

    void Start()
    {
        window->OperateStartMonitorExecute();
        ASSERT_TRUE(window->LoggingActive());
    }

    // Stop: a close with the disk still full counts every record it loses, once per owner.
    void Stop(const QString& step)
    {
        if (!device->LogRecordWritten && !device->Started.isEmpty())
            dropped.insert(device->Started.size() - 1); // the sample collecting is dropped
        testing::internal::CaptureStderr();
        control->StopDataLogging();
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        QHash<QString, int> counted;
        static const QRegularExpression report(QStringLiteral(R"(Norvexa: (\d+) log record\(s\) could not be written to (.*) when)"));
        for (auto it = report.globalMatch(said); it.hasNext();) {
            const auto m = it.next();
            counted[m.captured(2).startsWith(QStringLiteral("the summary log")) ? QStringLiteral("summary")
                                                                                : QStringLiteral("device")] +=
                m.captured(1).toInt();
        }
        const auto kept = Check(step + QStringLiteral(" (stopped)"), true);
        for (const QString& owner : {QStringLiteral("device"), QStringLiteral("summary")}) {
            EXPECT_EQ(counted.value(owner), kept.value(owner).size()) << owner.toStdString() << ": " << said.toStdString();
            lost[owner] += kept.value(owner);
        }
        EXPECT_TRUE(WriteNotices().isEmpty());
    }

    void Run(const RunCase& run)
    {
        const QString script = run.script ? QString::fromLatin1(run.script) : RandomScript(run.seed);
        SCOPED_TRACE(std::string(run.name) + ": " + script.toStdString());
        // Seeded runs begin shortly before midnight and change logs by day as well.
        QDateTime begin(QDate(2024, 3, 5), QTime(10, 0, 20));
        if (run.seed != 0)
            begin = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 0)).addSecs(run.seed * 7 % 60);
        clock = std::make_unique<ManualClock>(begin);
        window = std::make_unique<TFormTivora>(QStringList{});
        control = std::make_unique<LoggingControl>(*window, clock.get());
        const auto cleanup = qScopeGuard([this] {
            if (window->LoggingActive())
                control->StopDataLogging();
            control.reset();
            window.reset();
            ConnectionList.removeOne(line.get());
            line.reset();
        });
        window->CommandLine = QStringList{QStringLiteral("/L")};
        window->Settings.ExcelSheetMaxRow = run.sheetMaxRow;
        window->Settings.MonSumEnabled = Of() == Owner::Summary;
        line = std::make_unique<TFormPModbus>();
        line->ConnectionName = QStringLiteral("Line 1");
        ConnectionList.append(line.get());
        device = new ModelDevice;
        device->LogFilePath = folder.logFolder();
        device->LogFileFormat = Format();
        device->LogFileDurationFlag = run.seed != 0;
        device->MonDays = 2; // one day
        if (Of() == Owner::Users) {
            device->Users = {QStringLiteral("U1"), QStringLiteral("U2")};
            device->UserLogItems.Demand = true;
            device->UserLogValues[lcDemand] = {{4, 5, 6}, {7, 8, 9}};
            device->UserLogCounterIsCounter = {{}, {}};
            device->UserLogCounterState = {{}, {}};
        }
        line->AddDevice(device);
        window->AddDeviceWindow(device);
        full = false;
        flushRefused = false;
        dropped.clear();
        lost.clear();
        QDir(folder.logFolder()).removeRecursively();

        Start();
        int step = 0;
        for (const QChar op : script) {
            const QString at = QStringLiteral("step %1 '%2'").arg(step++).arg(op);
            switch (op.toLatin1()) {
            case 'F':
                full = true;
                break;
            case 'R':
                full = false;
                break;
            case 'X':
                flushRefused = true;
                break;
            case 'Y':
                flushRefused = false;
                break;
            case 'a':
                if (device->IsLogSamplePending())
                    device->Answer();
                break;
            case 't':
                clock->advance(LoggingControl::MonitoringIntervalMs);
                break;
            case 'S':
                Stop(at);
                // A restart takes its time: no sample of it stands for the second of the last.
                clock->advance(LoggingControl::MonitoringIntervalMs);
                Start();
                break;
            default:
                continue;
            }
            Check(at);
            if (testing::Test::HasFailure())
                return;
        }
        // The close with the disk still full.
        full = true;
        Stop(QStringLiteral("the last close"));
    }

    const PinnedLocale us;
    LogTestFolder folder;
    ScriptedPrompt prompt;
    bool full = false;
    std::atomic<bool> flushRefused = false; // asked on the flushing threads
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<TFormTivora> window;
    std::unique_ptr<LoggingControl> control;
    std::unique_ptr<TFormPModbus> line;
    ModelDevice* device = nullptr; // a window of the main window
    QSet<qsizetype> dropped; // samples begun that Stop dropped, by their place in Started
    QHash<QString, QSet<QString>> lost;
};

TEST_P(KeptRecordsModel, EveryRecordIsInOneFileInOrderOrCountedAtTheClose)
{
    for (const RunCase& run : kCases) {
        Run(run);
        if (HasFailure())
            return;
    }
}

std::string KindAndOwner(const ::testing::TestParamInfo<KeptRecordsModel::ParamType>& info)
{
    static const char* const kinds[] = {"Text", "Csv", "Workbook"};
    static const char* const owners[] = {"Device", "Users", "Summary"};
    return std::string(kinds[std::get<0>(info.param)]) + owners[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndOwner, KeptRecordsModel,
                         ::testing::Combine(::testing::Values(lffText, lffCsv, lffExcel),
                                            ::testing::Values(Owner::Device, Owner::Users, Owner::Summary)),
                         KindAndOwner);

} // namespace
