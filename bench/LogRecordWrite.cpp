#include "logfiles/LogFiles.h"
#include "logfiles/LogRecordWriter.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// A text log written after every sample: the time to build one Real-Time record (time stamp and
// 32 values), put it in place of the final "EOF" line and flush it to the disk, once the log
// holds the given lines. The cost should not grow with the log.
namespace {

struct RealTimeSample {
    TLogValueArrays values;
    TLogReceivedFlags received{};
    QList<bool> none;

    RealTimeSample()
    {
        values[lcRealTime] = QList<double>(32, 0.0);
        for (int i = 0; i < 32; ++i)
            values[lcRealTime][i] = 230.0 + i * 0.125;
        received[lcRealTime] = true;
    }
    LogSampleData data(const QDateTime& time) const { return {time, &values, &received, &none, &none}; }
};

void WriteRecord(benchmark::State& state)
{
    const int lines = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Feeder1.20240305.Real-Time.txt"));
    const RealTimeSample sample;
    QDateTime time(QDate(2024, 3, 5), QTime(0, 0));
    {
        QByteArray content = "Time";
        for (int i = 0; i < 32; ++i)
            content += "\tV" + QByteArray::number(i);
        content += "\r\n";
        for (int n = 1; n < lines - 1; ++n)
            content += BuildLogRecordLine(sample.data(time.addSecs(n)), lcRealTime, u'\t', true).toUtf8() + "\r\n";
        content += "EOF\r\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            state.SkipWithError("cannot prepare the log");
            return;
        }
    }
    TextLogFile log;
    if (!log.Continue(path, nullptr)) {
        state.SkipWithError("cannot continue the log");
        return;
    }
    int n = lines;
    for (auto _ : state) {
        log.AppendRecord(BuildLogRecordLine(sample.data(time.addSecs(++n)), lcRealTime, u'\t', true), true);
        if (!log.Write(nullptr)) {
            state.SkipWithError("write failed");
            return;
        }
    }
    state.counters["lines"] = log.LineCount();
}

} // namespace

BENCHMARK(WriteRecord)->Arg(100)->Arg(60000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
