// The logging side of the scan-period case without its polling: N device windows on N / 4
// connections, every one logging Real-Time (32 values) and Energy (8 values) into text logs
// begun from the shipped classic templates every 10 s. What holds the main thread:
//   LogStart        Start Data Logging: every device's logs opened (new logs in an empty
//                   folder); template_reads the template files read per Start. Second
//                   argument: 0 text logs, 1 workbooks (each begun from the series' template
//                   and saved at once under its name), 2 workbooks each begun from a template
//                   of its own (copies of the series' one: a template read per device)
//   LoggingTick     one tick of the monitoring timer at which every device is due: schedules,
//                   the samples of the last tick ended, row counters, new samples begun
//   LogRecord       the record of one device's sample as its report comes in (the text lines
//                   built, the logs written and handed to the flushing threads), per record
//   LoggingDevices  the tick's list of the devices that log, in the windows' order
// Build and run (from the source folder):
//   cmake --build build/bench --target bench_LoggingTick
//   QT_QPA_PLATFORM=offscreen taskset -c 0,1 build/bench/bench/bench_LoggingTick
#include "foundation/glbMain.h"
#include "app/frmMain.h"
#include "bench/WidgetBenchMain.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "logging/LoggingControl.h"
#include "logfiles/LogFiles.h"
#include "logfiles/LogFlushes.h"
#include "logfiles/LogPass.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A classic meter's logging arrays; its sample has no reads of its own (the benchmark reports
// each sample as come in).
class BenchLoggingDevice : public TFormDeviceLogic {
public:
    BenchLoggingDevice(int index, const QString& folder, TLogFileFormat format)
        : TFormDeviceLogic(nullptr, 0, {})
    {
        Description = QStringLiteral("Feeder %1").arg(index);
        MonEnabled = true;
        MonUnitIsSec = true;
        MonIntervalMin = 10;
        LogFileFormat = format;
        LogTemplateBase = QStringLiteral("Mon_Dornix");
        LogFileName = QStringLiteral("Feeder%1").arg(index);
        LogFilePath = folder;
        DeviceLogItems.RealTime = true;
        DeviceLogItems.Energy = true;
        LogValues[lcRealTime] = QList<double>(32, 0.0);
        LogValues[lcEnergy] = QList<double>(8, 0.0);
    }
    int LogRequestCount() override { return 0; }
    void ExportSettings(const QString&, bool) override {}
    // The sample's values arrive.
    void Answer()
    {
        for (int i = 0; i < 32; ++i)
            LogValues[lcRealTime][i] = 230.0 + i * 0.125;
        for (int i = 0; i < 8; ++i)
            LogValues[lcEnergy][i] = 123456.7 + i;
        LogReceived[lcRealTime] = LogReceived[lcEnergy] = true;
        LogSamplePending = false;
    }
};

bool CopyTemplates(const QString& programFolder)
{
    const QDir shipped(QStringLiteral(NORVEXA_TEMPLATE_DIR));
    QDir().mkpath(programFolder + QStringLiteral("TMPL"));
    for (const QString& name : shipped.entryList(QDir::Files))
        if (!QFile::copy(shipped.filePath(name), programFolder + QStringLiteral("TMPL/") + name))
            return false;
    return !shipped.entryList(QDir::Files).isEmpty();
}

// The main window with its logging devices, started as "/L" starts it (no question).
struct LoggingSetUp {
    explicit LoggingSetUp(int devices, TLogFileFormat format = lffText)
    {
        ProgramFolder = dir.path() + QStringLiteral("/");
        ok = CopyTemplates(ProgramFolder);
        window = std::make_unique<TFormTivora>(QStringList{QStringLiteral("/L")});
        control = std::make_unique<LoggingControl>(*window, &clock);
        for (int d = 0; d < devices; ++d) {
            if (d % 4 == 0) {
                connections.push_back(new TFormPModbus);
                connections.back()->ConnectionName = QStringLiteral("Plant %1").arg(d / 4 + 1);
                ConnectionList.append(connections.back());
            }
            auto* device = new BenchLoggingDevice(d + 1, logFolder(0), format);
            connections.back()->AddDevice(device);
            window->AddDeviceWindow(device);
            this->devices.push_back(device);
        }
    }
    ~LoggingSetUp()
    {
        control->StopDataLogging();
        LogFlushes::WaitForAll();
        control.reset();
        window.reset();
        for (TFormPModbus* connection : connections) {
            ConnectionList.removeOne(connection);
            delete connection;
        }
    }
    QString logFolder(int run) const { return dir.path() + QStringLiteral("/logs%1").arg(run); }
    // The ticks of the seconds in between, which begin and end nothing.
    void TicksBetween() { clock.advance(9000); }
    // The tick at which every device is due.
    void Tick() { clock.advance(1000); }
    void ReportSamples()
    {
        for (BenchLoggingDevice* device : devices) {
            device->Answer();
            control->HandleLogSampleMessage(device->DeviceId(), device->LogRows);
        }
    }

    PinnedLocale locale;
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0, 20))};
    std::unique_ptr<TFormTivora> window;
    std::unique_ptr<LoggingControl> control;
    std::vector<TFormPModbus*> connections;
    std::vector<BenchLoggingDevice*> devices;
    bool ok = false;
};

void LogStart(benchmark::State& state)
{
    LoggingSetUp setUp(int(state.range(0)), state.range(1) ? lffExcel : lffText);
    if (state.range(1) == 2) {
        for (BenchLoggingDevice* device : setUp.devices) {
            device->LogTemplateBase = QStringLiteral("Mon_Dornix_") + device->LogFileName;
            QFile::copy(ProgramFolder + QStringLiteral("TMPL/Mon_Dornix.xltx"),
                        ProgramFolder + QStringLiteral("TMPL/") + device->LogTemplateBase + QStringLiteral(".xltx"));
        }
    }
    if (!setUp.ok) {
        state.SkipWithError("cannot copy the log templates");
        return;
    }
    int run = 0;
    int reads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++run;
        for (BenchLoggingDevice* device : setUp.devices)
            device->LogFilePath = setUp.logFolder(run);
        const int readBefore = LogTemplatePass::FilesRead();
        state.ResumeTiming();
        setUp.control->OperateStartMonitorExecute();
        state.PauseTiming();
        reads += LogTemplatePass::FilesRead() - readBefore;
        if (!setUp.window->LoggingActive()) {
            state.SkipWithError("data logging did not start");
            return;
        }
        setUp.control->StopDataLogging();
        state.ResumeTiming();
    }
    state.counters["template_reads"] = benchmark::Counter(reads, benchmark::Counter::kAvgIterations);
}

// Logging runs; each iteration is one interval: the due tick, then every device's report.
void RunSeconds(benchmark::State& state, bool timeTick)
{
    LoggingSetUp setUp(int(state.range(0)));
    if (!setUp.ok) {
        state.SkipWithError("cannot copy the log templates");
        return;
    }
    setUp.control->OperateStartMonitorExecute();
    if (!setUp.window->LoggingActive()) {
        state.SkipWithError("data logging did not start");
        return;
    }
    setUp.ReportSamples();
    LogFlushes::WaitForAll();
    for (auto _ : state) {
        state.PauseTiming();
        setUp.TicksBetween();
        if (timeTick)
            state.ResumeTiming();
        setUp.Tick();
        if (timeTick)
            state.PauseTiming();
        else
            state.ResumeTiming();
        setUp.ReportSamples();
        if (!timeTick)
            state.PauseTiming();
        // The disk takes the records before the next interval, as it does between samples.
        LogFlushes::WaitForAll();
        state.ResumeTiming();
    }
    if (!timeTick)
        state.SetItemsProcessed(state.iterations() * int64_t(setUp.devices.size()));
}

void LoggingTick(benchmark::State& state) { RunSeconds(state, true); }
void LogRecords(benchmark::State& state) { RunSeconds(state, false); }

void LoggingDevices(benchmark::State& state)
{
    LoggingSetUp setUp(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(setUp.control->LoggingDevices());
}

} // namespace

BENCHMARK(LogStart)->Args({128, 0})->Args({128, 1})->Args({128, 2})->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(LoggingTick)->Arg(128)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(LogRecords)->Arg(128)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(LoggingDevices)->Arg(128)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
