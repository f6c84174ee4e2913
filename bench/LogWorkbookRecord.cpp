#include "logging/LogWorkbooks.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// One record of a device's workbook log (Real-Time, 32 values, with its "EOF" row) put into a
// log begun from a template and saved, once the sheet holds the given rows.
namespace {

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
    log.WriteRows(row, options, &error); // the first save compresses what is there
    for (auto _ : state)
        log.WriteRows(row, options, &error);
    state.counters["rows"] = sheet.usedRowCount();
}

} // namespace

BENCHMARK(WriteOneRecord)->Arg(100)->Arg(60000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
