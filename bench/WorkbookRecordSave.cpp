#include "foundation/WorkbookFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// A workbook log saved after every record: the time to put one row of 33 cells (time stamp and
// 32 values) with the end mark below it and save, once the sheet holds the given rows.
namespace {

QVariantList record(int n)
{
    QVariantList row{QStringLiteral("05/03/2024 10:%1:%2").arg(n / 60 % 60, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'))};
    for (int i = 0; i < 32; ++i)
        row.append(230.0 + i * 0.125 + n * 0.001);
    return row;
}

void PutRowAndSave(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    WorkbookFile book;
    book.createNew();
    WorkbookSheet& sheet = book.sheet(1);
    for (int r = 1; r <= rows; ++r)
        sheet.setRange(QStringLiteral("A%1").arg(r), QStringLiteral("AG%1").arg(r), record(r));
    sheet.setCell(rows + 1, 1, QStringLiteral("EOF"));
    book.saveAs(dir.filePath(QStringLiteral("log.xlsx")));
    book.save(); // the first saves compress what is there; the benchmark measures the steady state
    int n = rows;
    for (auto _ : state) {
        ++n;
        sheet.setRange(QStringLiteral("A%1").arg(n), QStringLiteral("AG%1").arg(n), record(n));
        sheet.setCell(n + 1, 1, QStringLiteral("EOF"));
        book.save();
    }
    state.counters["rows"] = n;
}

} // namespace

BENCHMARK(PutRowAndSave)->Arg(100)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
