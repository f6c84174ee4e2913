#include "foundation/DeviceTypes.h"
#include "device/SeriesRegistration.h"

#include "device/frmDeviceLogic.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DeviceTypeTable, EighteenRowsBySeries)
{
    const struct {
        int index;
        const char* text;
        int base;
        int count;
        int model;
    } rows[] = {
        {0, "Dornix-PZ", 0, 4, 1},    {1, "Dornix-MZ", 0, 4, 2},    {2, "Dornix-RZ", 0, 4, 3},
        {3, "Dornix-SZ", 0, 4, 4},    {4, "Dornix-RN", 4, 4, 0},    {5, "Dornix-SN", 4, 4, 1},
        {6, "Dornix-TN", 4, 4, 2},    {7, "Dornix-WN", 4, 4, 3},    {8, "Dornix VI", 8, 4, 0},
        {9, "Dornix VIG", 8, 4, 1},   {10, "Dornix VIT", 8, 4, 2},  {11, "Dornix VIP", 8, 4, 3},
        {12, "Dornix", 12, 2, 0},     {13, "Dornix+", 12, 2, 1},    {14, "Falko 360", 14, 2, 0},
        {15, "Falko 380", 14, 2, 1},  {16, "Selvar 683", 16, 2, 0}, {17, "Selvar 687", 16, 2, 1},
    };
    ASSERT_EQ(DeviceTypeTable().size(), DeviceTypeCount);
    for (const auto& r : rows) {
        const DeviceTypeRow* row = DeviceTypeOf(r.index);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Index, r.index);
        EXPECT_EQ(row->Text, r.text);
        EXPECT_EQ(row->SeriesBase, r.base) << r.text;
        EXPECT_EQ(row->SeriesCount, r.count) << r.text;
        EXPECT_EQ(row->ModelIndex, r.model) << r.text;
        if (r.base != 0) {
            EXPECT_EQ(row->SeriesBase + row->ModelIndex, row->Index) << r.text;
        }
    }
    EXPECT_EQ(DeviceTypeOf(-1), nullptr);
    EXPECT_EQ(DeviceTypeOf(18), nullptr);
    EXPECT_EQ(DeviceTypeOf(DefaultDeviceType)->Text, "Dornix VI");
}

TEST(DeviceTypeTable, UnregisteredSeriesAreNotAvailable)
{
    // Every series is built in.
    for (int t = 0; t < DeviceTypeCount; ++t)
        EXPECT_TRUE(DeviceTypeAvailable(t)) << t;
    {
        DeviceSeries n;
        n.Base = 4;
        n.CreateDevice = [](int) -> TFormDeviceLogic* { return nullptr; };
        ScopedDeviceSeries scoped(n);
        for (int t = 4; t <= 7; ++t)
            EXPECT_TRUE(DeviceTypeAvailable(t)) << t;
        EXPECT_FALSE(DeviceTypeAvailable(12 + 6));
        EXPECT_EQ(DeviceSeriesOf(6)->Base, 4);
    }
    EXPECT_TRUE(DeviceTypeAvailable(5));  // the scope put back what was there

    DeviceSeries noCreator;
    noCreator.Base = 14;
    ScopedDeviceSeries scoped(noCreator);
    EXPECT_FALSE(DeviceTypeAvailable(14));  // a registration without a creator offers nothing
}

// What the settings file keeps of a window's logging flags is what the factory hands back to a
// restored window of the same type, in each series' own order, and it follows the flags as they
// are now (the data-log settings dialog sets DeviceLogItems directly).
TEST(DeviceTypeTable, EverySeriesKeepsItsLoggingFlagsInItsMonItemsOrder)
{
    for (int t = 0; t < DeviceTypeCount; ++t) {
        const DeviceSeries* series = DeviceSeriesOf(t);
        ASSERT_NE(series, nullptr) << t;
        ASSERT_EQ(series->LogItemOrder.size(), series->LogItemCount) << t;
        std::unique_ptr<TFormDeviceLogic> device(series->CreateDevice(t - series->Base));
        ASSERT_NE(device, nullptr) << t;
        device->DeviceTypeIndex = t;

        QList<bool> flags;
        QStringList tokens;
        for (int i = 0; i < series->LogItemCount; ++i) {
            flags << (i % 3 != 1);
            tokens << (flags.last() ? QStringLiteral("1") : QStringLiteral("0"));
        }
        series->SetLogItems(device.get(), flags);
        EXPECT_EQ(MonItemsText(*device), tokens.join(u',')) << t;

        device->DeviceLogItems.*series->LogItemOrder.first() = false;
        device->DeviceLogItems.*series->LogItemOrder.last() = true;
        tokens.first() = QStringLiteral("0");
        tokens.last() = QStringLiteral("1");
        EXPECT_EQ(MonItemsText(*device), tokens.join(u',')) << t;
    }
}

} // namespace
