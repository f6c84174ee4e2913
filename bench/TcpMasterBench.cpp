// Round trips per second reading 10 registers from the libmodbus slave on 127.0.0.1: the network
// master (QueryInterval 0, FrameInterval 0) against libmodbus's own TCP client on the same slave.
// The master polls cyclically. Beside its rate stand the engine's bound and measured/bound: at
// QueryInterval 0 the engine spends one step per query (no send time, no gap), which ends at the
// clock's next whole millisecond, so 1000 queries/s at most.
#include "comm/ZyModbusTcp.h"
#include "tests/support/ModbusSlave.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <chrono>

namespace {

ModbusSlave& slave()
{
    static std::unique_ptr<ModbusSlave> s = [] {
        auto p = ModbusSlave::startTcp();
        p->setHoldingRegisters(0x100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        return p;
    }();
    return *s;
}

void ZyModbusTcp(benchmark::State& state)
{
    TZyModbusTcp master;
    master.setHost(QStringLiteral("127.0.0.1"));
    master.setPort(slave().port());
    master.setQueryInterval(0);
    master.setFrameInterval(0);
    master.setQueryTimeout(1000);
    master.OnQueryData = [](QString& text) { text = QStringLiteral("01,03,01,00,00,0A"); };
    int answered = 0;
    master.OnF03Response = [&](quint8, quint16, const QVector<quint16>&) { ++answered; };
    // Cyclic polling, as a connection polls: one iteration per reply, the gap included.
    QEventLoop loop;
    master.OnAfterResponse = [&] { loop.quit(); };
    if (!master.Open()) {
        state.SkipWithError("cannot connect");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    master.Start(true);
    for (auto _ : state)
        loop.exec();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    master.Close();
    state.counters["round_trips_per_s"] = benchmark::Counter(answered, benchmark::Counter::kIsRate);
    constexpr double stepMs = 1;
    const double bound = 1000 / stepMs;
    state.counters["engine_bound_per_s"] = bound;
    state.counters["of_bound"] = answered / elapsed.count() / bound;
}

void LibmodbusTcp(benchmark::State& state)
{
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", slave().port());
    modbus_set_slave(ctx, 1);
    if (modbus_connect(ctx) != 0) {
        state.SkipWithError("cannot connect");
        modbus_free(ctx);
        return;
    }
    uint16_t regs[10];
    int answered = 0;
    for (auto _ : state)
        answered += modbus_read_registers(ctx, 0x100, 10, regs) == 10;
    modbus_close(ctx);
    modbus_free(ctx);
    state.counters["round_trips_per_s"] = benchmark::Counter(answered, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(ZyModbusTcp)->UseRealTime()->MinTime(3.0);
BENCHMARK(LibmodbusTcp)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
