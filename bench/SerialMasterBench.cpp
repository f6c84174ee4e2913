// Round trips per second reading 10 registers from the libmodbus slave on a pseudo-terminal:
// the serial master (QueryInterval 0, FrameInterval 0, 19200 baud, so its character times still
// pace each query) against libmodbus's own RTU master on the same slave.
#include "comm/ZyModbus.h"
#include "tests/support/ModbusSlave.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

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
    QEventLoop loop;
    master.OnQueryFinish = [&] { loop.quit(); };
    if (!master.Open()) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    for (auto _ : state) {
        master.Start(false);
        loop.exec();
    }
    master.Close();
    state.counters["round_trips_per_s"] = benchmark::Counter(answered, benchmark::Counter::kIsRate);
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
