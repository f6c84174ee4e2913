// The alarm log of every series that keeps one, shown in a device window identified as its meter:
// a record whose parameter code no catalogue names shows the number the meter recorded (the
// submeter's signed), a named code its value as the series formats it.

#include "foundation/DeviceTypes.h"
#include "app/frmDevice.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "tests/smoke/DeviceWindowWalk.h"
#include "tests/smoke/SmokeDeviceTypes.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace smoke;

// One record of a log: its parameter code and the word of its value.
struct Record {
    uint16_t code;
    uint16_t value;
};

// A reply block of the log: its start and words.
struct Block {
    uint16_t start;
    QList<uint16_t> words;
};

// The blocks that put records into the list's rows 1, 2, ... of each series' log: one block of
// `size` words at `start`, a record every `stride` words, its code at `codeAt` and its value after.
QList<Block> StridedBlock(uint16_t start, int size, int stride, int codeAt, const QList<Record>& records)
{
    QList<uint16_t> w(size, 0);
    for (int i = 0; i < records.size(); ++i) {
        w[stride * i + codeAt] = records[i].code;
        w[stride * i + codeAt + 1] = records[i].value;
    }
    return {{start, w}};
}

QList<Block> ClassicBlocks(const QList<Record>& records) { return StridedBlock(0x0354, 73, 8, 1, records); }
QList<Block> DornixVIBlocks(const QList<Record>& records) { return StridedBlock(0x42A9, 81, 10, 1, records); }
QList<Block> DornixNBlocks(const QList<Record>& records) { return StridedBlock(0x3300, 112, 7, 5, records); }
QList<Block> DornixZBlocks(const QList<Record>& records) { return StridedBlock(0x1540, 80, 10, 1, records); }

// The submeter answers one entry a read, its number in the last word.
QList<Block> SelvarBlocks(const QList<Record>& records)
{
    QList<Block> blocks;
    for (int i = 0; i < records.size(); ++i) {
        QList<uint16_t> w(12, 0);
        w[1] = records[i].code;
        w[2] = records[i].value;
        w[11] = uint16_t(i + 1);
        blocks.append({0x3700, w});
    }
    return blocks;
}

struct AlarmLogCase {
    int type;
    const char* firmware;
    QList<Block> (*blocks)(const QList<Record>&);
    Record named;
    const char* namedText;
    Record unnamed;
    const char* unnamedText;
    // What the meter reported before the records came besides zeros: the ratios a named value
    // needs (a secondary of 0, as zeros give, leaves a ratio not known and its value empty).
    QList<Block> reported = {};
};

// The classic general block with a PT of 400 V / 400 V and a CT primary of 5 A.
const Block kClassicUnitRatios{0x0100, {0, 1, 9600, 0, 0, 0, 400, 400, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

void PrintTo(const AlarmLogCase& c, std::ostream* os)
{
    *os << DeviceTypeOf(c.type)->Text.toStdString() << " firmware " << c.firmware << " code " << c.unnamed.code;
}

// 0x99C1 is 39361 as a word, -26175 as a signed one.
const AlarmLogCase kCases[] = {
    {13, "3.01", ClassicBlocks, {0, 4998}, "49.98 Hz", {35, 0x99C1}, "39361"},
    {13, "3.01", ClassicBlocks, {1, 2300}, "230.0 V", {0x7FFF, 0x99C1}, "39361", {kClassicUnitRatios}},
    {8, "5.01", DornixVIBlocks, {0, 4998}, "49.98 Hz", {80, 0x99C1}, "39361"},
    // Codes the firmware does not know yet: Dmd I B before 1.40, DI 213 before 3.01.
    {8, "1.00", DornixVIBlocks, {0, 4998}, "49.98 Hz", {49, 0x99C1}, "39361"},
    {8, "1.00", DornixVIBlocks, {0, 4998}, "49.98 Hz", {60, 1}, "1"},
    {4, "5.01", DornixNBlocks, {1, 4998}, "49.98 Hz", {52, 0x99C1}, "39361"},
    {4, "5.01", DornixNBlocks, {1, 4998}, "49.98 Hz", {0, 7}, "7"},
    {2, "", DornixZBlocks, {0, 4998}, "49.98 Hz", {247, 0x99C1}, "39361"},
    {2, "", DornixZBlocks, {32, 76}, "L", {0xFFFF, 0}, "0"},
    {16, "2.35", SelvarBlocks, {0, 0x99C1}, "-26175", {0x7FFF, 0x99C1}, "-26175"},
};

// A device window of the type identified as its meter of firmware on a serial line that polls,
// every read but the identification answered with zeros.
class AlarmLogWindow final : public SettingsWindow {
public:
    AlarmLogWindow(int type, const char* firmware)
        : SettingsWindow(type)
        , m_firmware(firmware)
    {
        for (const TypeRow& row : Rows)
            if (row.type == type)
                m_row = row;
        Start();
    }
    ~AlarmLogWindow() override = default;

    // Shows the readings page captioned "Alarm Log" and answers what it asks; its list.
    QTreeWidget* ShowAlarmLog()
    {
        if (!Frame())
            return nullptr;
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(Frame()->TreeViewData); *it && !node; ++it)
            if ((*it)->text(0) == QLatin1String("Alarm Log"))
                node = *it;
        if (!node)
            return nullptr;
        Frame()->PageControlIndex->setCurrentWidget(Frame()->TabSheetDataView);
        Frame()->TreeViewData->setCurrentItem(node);
        Drain();
        return Frame() && Frame()->CurrentPage ? Frame()->CurrentPage->findChild<QTreeWidget*>() : nullptr;
    }

    void Reply(const Block& block)
    {
        m_device->F03Response(block.start, block.words);
        m_device->AfterResponse();
        QCoreApplication::sendPostedEvents();
    }

private:
    void Drain() override
    {
        DrainQueries(
            m_connection, m_device, 150, 3,
            [this](const QString& request, bool identity) {
                const WalkReplies replies{[](uint16_t, int count) { return QList<bool>(count, false); },
                                          [&](uint16_t, int count) {
                                              return identity ? m_row.Identity(count, m_firmware)
                                                              : QList<uint16_t>(count, 0);
                                          }};
                AnswerRequest(m_connection, request, false, replies);
            },
            [](const QString&, const std::function<void()>& action) { action(); });
    }

    const char* m_firmware;
    TypeRow m_row{};
};

int ColumnOf(const QTreeWidget* list, const QString& heading)
{
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->headerItem()->text(c) == heading)
            return c;
    return -1;
}

class AlarmLogValues : public ::testing::TestWithParam<AlarmLogCase> {};

TEST_P(AlarmLogValues, AnUnnamedCodeShowsTheNumberRecordedANamedOneItsValue)
{
    const AlarmLogCase& c = GetParam();
    DeclinePrompt prompt;
    AlarmLogWindow window(c.type, c.firmware);
    QTreeWidget* list = window.ShowAlarmLog();
    ASSERT_NE(list, nullptr);
    const int value = ColumnOf(list, QStringLiteral("Value"));
    ASSERT_GE(value, 0);
    for (const Block& block : c.reported + c.blocks({c.named, c.unnamed}))
        window.Reply(block);
    EXPECT_EQ(list->topLevelItem(0)->text(value), QString::fromLatin1(c.namedText));
    EXPECT_EQ(list->topLevelItem(1)->text(value), QString::fromLatin1(c.unnamedText));
}

INSTANTIATE_TEST_SUITE_P(Series, AlarmLogValues, ::testing::ValuesIn(kCases));

}  // namespace
