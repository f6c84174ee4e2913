// What one polled reply costs the main thread on a reading page, in view and out of view: a
// device window of the type on a polling connection, the page of the path shown in the shown
// window; the page's own cyclic reads are taken from the window's query loop once, and each
// iteration answers the next of them (the logic form decodes the block, the frame shows it), then
// runs the events the reply posted (the repaint of what changed). The words alternate between two
// seeded sets, so every reply changes the values. Out of view the page is hidden (as on another
// tab of the device window).
//   Reply/<type>/<view>   view 1 in view, 0 out of view; type 17 Selvar 687 "Real-Time Metering",
//                         type 5 Dornix-N "Real-Time Metering"
// The CPU time is the figure to read: the wall time includes waits for a loaded machine.
// Build and run (from the source folder):
//   cmake --build build/bench --target bench_ReadingPageReply
//   QT_QPA_PLATFORM=offscreen taskset -c 0 build/bench/bench/bench_ReadingPageReply
#include "foundation/DeviceTypes.h"
#include "foundation/glbMain.h"
#include "app/frmDevice.h"
#include "bench/WidgetBenchMain.h"
#include "comm/ModbusFrame.h"
#include "device/DevicePage.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QApplication>
#include <QPointer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Read {
    uint16_t start;
    int count;
};

void Reply(benchmark::State& state)
{
    const int type = int(state.range(0));
    const bool inView = state.range(1) != 0;
    ScriptedPrompt prompt;
    TFormPModbus connection;
    connection.ConnectionName = QStringLiteral("COM9");
    connection.Started = true;
    ConnectionList.append(&connection);
    const DeviceTypeRow* row = DeviceTypeOf(type);
    QString error;
    QPointer<TFormDeviceLogic> device = TFormDevice::CreateDeviceOfType(
        TFormDevice::NewDeviceSettings(connection.ConnectionName, type, row->Text, 1, row->Text), false, &error);
    if (!device || !device->UIFrame) {
        state.SkipWithError("no device window");
        return;
    }
    device->resize(1100, 700);
    device->show();
    TFormDeviceUI* frame = device->UIFrame;
    frame->TimerOnShow->stop();
    frame->PageControlIndex->setCurrentWidget(frame->TabSheetDataView);
    frame->TreeViewData->setCurrentItem(TFormDeviceUI::FindNodeByPath(frame->TreeViewData, QStringLiteral("Real-Time Metering")));
    QCoreApplication::processEvents();

    // The page's cyclic reads: the requests its query loop takes once its own reads are done.
    QList<Read> reads;
    device->PageQueue.clear();
    device->LogQueue.clear();
    for (int i = 0; i < 8; ++i) {
        QString request;
        connection.ModbusRtuQueryData(request);
        const auto parsed = ParseRequestText(request.toLatin1(), RequestRows::Standard);
        if (parsed && parsed->function() == 0x03)
            reads << Read{uint16_t(parsed->word(3)), parsed->word(5)};
        connection.ModbusRtuAfterResponse();
    }
    if (reads.isEmpty()) {
        state.SkipWithError("the page reads no registers");
        return;
    }
    auto* page = qobject_cast<TDevicePage*>(frame->CurrentPage.data());
    if (!inView && page)
        page->hide();
    QCoreApplication::processEvents();

    uint32_t seed = 0x9E3779B9u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return uint16_t(seed >> 7);
    };
    // Two sets of words for each read, in turn.
    QList<QList<uint16_t>> words[2];
    for (auto& set : words)
        for (const Read& read : reads) {
            QList<uint16_t> block;
            for (int k = 0; k < read.count; ++k)
                block << uint16_t(0x4300 | (next() & 0xFF));  // singles of a meter's usual size
            set << block;
        }
    qsizetype n = 0;
    for (auto _ : state) {
        const qsizetype r = n % reads.size();
        device->F03Response(reads[r].start, words[(n / reads.size()) % 2][r]);
        QCoreApplication::processEvents();
        ++n;
    }
    state.counters["reads"] = double(reads.size());
    delete device.data();
    ConnectionList.removeAll(&connection);
}

} // namespace

BENCHMARK(Reply)->Args({17, 1})->Args({17, 0})->Args({5, 1})->Args({5, 0})->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
