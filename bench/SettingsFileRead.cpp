#include "foundation/IniFile.h"
#include "foundation/ProgramSettings.h"

#include <QString>

#include <benchmark/benchmark.h>

// Reading a settings file with many sections, as start-up does: the time should grow in step
// with the sections, never with their square.
namespace {

QString ManySections(int sections)
{
    QString text = QStringLiteral("[Comm]\r\nComCount=2\r\n\r\n[Monitoring]\r\nMonCount=2\r\n\r\n");
    for (int i = 0; i < sections; ++i)
        text += QStringLiteral("[Extra_%1]\r\nKey=%1\r\nOther=value\r\n\r\n").arg(i);
    return text;
}

void ReadSettingsFile(benchmark::State& state)
{
    const QString text = ManySections(int(state.range(0)));
    for (auto _ : state) {
        IniFile file;
        file.setText(text);
        ProgramSettings settings;
        settings.read(file);
        benchmark::DoNotOptimize(settings.Connections.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ReadSettingsFile)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();

} // namespace

BENCHMARK_MAIN();
