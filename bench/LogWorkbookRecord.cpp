#include "logfiles/LogWorkbooks.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

// One record of a device's workbook log (Real-Time, 32 values, with its "EOF" row) put into a
// log begun from a template, once the sheet holds the given rows: the time the main thread
// spends on it (putting the row and handing the workbook to its save), and the time its save
// takes on the saving thread. The goal: the main thread's time at 64 800 rows at most 1.5
// times that at 100 rows, as a text record's is about the same at any length.
namespace {

struct Figures {
    double saveMs = 0; // saving thread's time per save
    double recordsPerSave = 0;
};
std::map<int, Figures> figures;

void WriteOneRecord(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("TMPL"));
    {
        WorkbookFile tmpl;
        tmpl.createNew();
        tmpl.sheet(1).rename(QStringLiteral("Real-Time"));
        tmpl.sheet(1).setCell(1, 1, QStringLiteral("Time"));
        tmpl.saveAs(dir.filePath(QStringLiteral("TMPL/Bench.xltx")));
    }
    TextLogSpec spec;
    spec.Folder = dir.filePath(QStringLiteral("logs"));
    spec.Stem = QStringLiteral("Feeder1");
    spec.DateStamp = QStringLiteral("20240305");
    spec.ProgramFolder = dir.path() + u'/';
    spec.TemplateBase = QStringLiteral("Bench");
    spec.Items.RealTime = true;
    WorkbookLog log;
    QString error;
    if (!log.Open(spec, false, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    qint64 saveNs = 0;
    int saves = 0, records = 0, failed = 0;
    log.SaveEnded = [&](const WorkbookSaveOutcome& outcome) {
        saveNs += outcome.Nanoseconds;
        ++saves;
        records += outcome.Requests;
        failed += outcome.Saved ? 0 : 1;
    };
    TLogValueArrays values;
    values[lcRealTime] = QList<double>(32, 230.125);
    TLogReceivedFlags received{};
    received[lcRealTime] = true;
    const QList<bool> none;
    LogSampleData sample{QDateTime(QDate(2024, 3, 5), QTime(10, 0)), &values, &received, &none, &none};
    const LoggingOptions options;
    const QList<SheetRow> row = SampleSheetRows(sample, spec.Items, options);
    WorkbookSheet& sheet = log.Book().sheet(QStringLiteral("Real-Time"));
    for (int r = 2; r <= rows; ++r)
        PutWorkbookRecord(sheet, r, row.first().Cells, false);
    // The first save compresses what is there; the benchmark measures the steady state.
    log.WriteRows(row, options, &error);
    log.WaitForSaves();
    saveNs = 0;
    saves = records = 0;
    for (auto _ : state) {
        log.WriteRows(row, options, &error);
        // As at a logging interval: the record's save ends before the next record comes, so
        // every save carries one record.
        state.PauseTiming();
        log.WaitForSaves();
        state.ResumeTiming();
    }
    if (failed > 0)
        state.SkipWithError("a save failed");
    state.counters["rows"] = sheet.usedRowCount();
    state.counters["save_ms"] = saves > 0 ? saveNs / 1e6 / saves : 0;
    state.counters["records_per_save"] = saves > 0 ? double(records) / saves : 0;
    figures[rows].saveMs = saves > 0 ? saveNs / 1e6 / saves : 0;
    figures[rows].recordsPerSave = saves > 0 ? double(records) / saves : 0;
}

// Keeps the main thread's CPU time per record of each run, for the figures at the end.
class FiguresReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_mainMs.push_back(run.GetAdjustedCPUTime());
    }
    std::vector<double> m_mainMs;
};

constexpr int RowCounts[] = {100, 10000, 64800, 86400};

} // namespace

BENCHMARK(WriteOneRecord)
    ->Arg(RowCounts[0])
    ->Arg(RowCounts[1])
    ->Arg(RowCounts[2])
    ->Arg(RowCounts[3])
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    FiguresReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.m_mainMs.size() != std::size(RowCounts))
        return 0; // a filter chose some of them
    std::printf("\nrows      main thread per record   saving thread per save   records per save\n");
    for (size_t i = 0; i < std::size(RowCounts); ++i) {
        const Figures& f = figures[RowCounts[i]];
        std::printf("%-8d  %10.3f ms            %10.3f ms            %6.1f\n", RowCounts[i], reporter.m_mainMs[i],
                    f.saveMs, f.recordsPerSave);
    }
    const double ratio = reporter.m_mainMs[2] / reporter.m_mainMs[0];
    std::printf("main thread 64800 / 100 rows: %.2f (goal at most 1.5): %s\n", ratio,
                ratio <= 1.5 ? "met" : "NOT met");
    return 0;
}
