// Round trips per second reading 10 registers from the libmodbus slave on a pseudo-terminal:
// the serial master (QueryInterval 0, FrameInterval 0, 19200 baud, so its character times still
// pace each query) against libmodbus's own RTU master on the same slave.
// The master polls cyclically. Beside its rate stand the engine's bound and measured/bound: the
// engine waits the request's send time, evaluates the reply after one 1 ms step and keeps the
// line silent for the frame gap from the end of the reply wait, so a query takes
// send time + max(gap, 1 ms) at least (the pseudo-terminal delivers the reply at once).
#include "comm/ZyModbus.h"
#include "tests/support/ModbusSlave.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <algorithm>
#include <chrono>

namespace {

ModbusSlave& slave()
{
    static std::unique_ptr<ModbusSlave> s = [] {
        auto p = ModbusSlave::startRtu();
        p->setHoldingRegisters(0x100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        return p;
    }();
    return *s;
}

void ZyModbusRtu(benchmark::State& state)
{
    TZyModbus master(SerialLine::create([](int) { return slave().devicePath(); }));
    master.setBaudrate(19200);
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
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    master.Start(true);
    for (auto _ : state)
        loop.exec();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    master.Close();
    state.counters["round_trips_per_s"] = benchmark::Counter(answered, benchmark::Counter::kIsRate);
    const int sendTime = SendTimeMs(master.Query(), master.Baudrate());
    const int gap = std::max(FrameGapMs(master.Query(), master.Baudrate()), master.FrameInterval());
    const double bound = 1000.0 / (sendTime + std::max(gap, 1));
    state.counters["send_time_ms"] = sendTime;
    state.counters["gap_ms"] = gap;
    state.counters["engine_bound_per_s"] = bound;
    state.counters["of_bound"] = answered / elapsed.count() / bound;
}

void LibmodbusRtu(benchmark::State& state)
{
    modbus_t* ctx = modbus_new_rtu(slave().devicePath().toLocal8Bit().constData(), 19200, 'N', 8, 1);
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

BENCHMARK(ZyModbusRtu)->UseRealTime()->MinTime(3.0);
BENCHMARK(LibmodbusRtu)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
