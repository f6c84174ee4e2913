#include "foundation/WorkbookFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

// A workbook log of 60 000 rows saved in the background after every record, killed (SIGKILL)
// at a random moment again and again: after every kill the file on disk must open in openpyxl
// whole (every record row complete, the end mark last) and hold no fewer records than before.
// Run by hand: bench_WorkbookKillLoop [--benchmark_...]; the writer is this program run with
// --writer <file> <rows>.
namespace {

constexpr int Columns = 33;
constexpr int StartRows = 60000;
constexpr int Kills = 25;

QVariantList record(int n)
{
    QVariantList row{QStringLiteral("3/5/24 10:%1:%2").arg(n / 60 % 60).arg(n % 60, 2, 10, QLatin1Char('0'))};
    for (int i = 1; i < Columns; ++i)
        row.append(230.0 + i * 0.125 + n * 0.001);
    return row;
}

// Writes records without end: a new workbook of `rows` records first, or the file as it is.
int writer(const QString& file, int rows)
{
    WorkbookFile book;
    const QString last = WorkbookFile::columnName(Columns);
    if (QFile::exists(file)) {
        book.open(file);
    } else {
        book.createNew();
        WorkbookSheet& sheet = book.sheet(1);
        for (int r = 1; r <= rows; ++r)
            sheet.setRange(QStringLiteral("A%1").arg(r), last + QString::number(r), record(r));
        sheet.setCell(rows + 1, 1, QStringLiteral("EOF"));
        book.saveAs(file);
    }
    WorkbookSheet& sheet = book.sheet(1);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        const int row = sheet.usedRowCount(); // the end mark's row
        sheet.setRange(QStringLiteral("A%1").arg(row), last + QString::number(row), record(row));
        sheet.setCell(row + 1, 1, QStringLiteral("EOF"));
        book.saveInBackground();
        QThread::msleep(5);
    }
}

// The records of the file as openpyxl reads it, or -1 when it is damaged.
int recordsOf(const QString& file, QString* why)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, zipfile, openpyxl
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    if bad: sys.exit("damaged part " + bad)
ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
rows = 0
last = None
for r in ws.iter_rows(values_only=True):
    if r[0] == "EOF": last = "EOF"; break
    if len(r) != int(sys.argv[2]) or any(v is None for v in r): sys.exit("incomplete row %d" % (rows + 1))
    rows += 1
if last != "EOF": sys.exit("no end mark")
print(rows)
)"), file, QString::number(Columns)});
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        *why = QString::fromUtf8(python.readAllStandardError()).trimmed();
        return -1;
    }
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().toInt();
}

void KillDuringSaves(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.xlsx"));
    int damaged = 0, kills = 0, leftovers = 0, before = 0;
    for (auto _ : state) {
        for (int i = 0; i < Kills; ++i) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--writer"), file, QString::number(StartRows)});
            if (!child.waitForReadyRead(600000)) {
                state.SkipWithError("the writer did not start");
                return;
            }
            // Now during the first save of the opened file, now after some saves have ended.
            QThread::msleep(200 + QRandomGenerator::global()->bounded(8000));
            child.kill();
            child.waitForFinished();
            ++kills;
            QString why;
            const int records = recordsOf(file, &why);
            if (records < 0 || records < before) {
                ++damaged;
                std::printf("kill %d: damaged workbook (%s)\n", kills,
                            qPrintable(records < 0 ? why : QStringLiteral("fewer records than before")));
                return;
            }
            std::printf("kill %d: whole workbook of %d records\n", kills, records);
            std::fflush(stdout);
            before = records;
            // What an interrupted save leaves beside the file is a temporary file, never the log.
            for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
                if (name != QLatin1String("log.xlsx") && QFile::remove(dir.filePath(name)))
                    ++leftovers;
        }
    }
    state.counters["kills"] = kills;
    state.counters["damaged"] = damaged;
    state.counters["temporary_files_left"] = leftovers;
}

} // namespace

BENCHMARK(KillDuringSaves)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--writer") == 0)
        return writer(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
