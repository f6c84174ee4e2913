/*
 * Takes device types 4 to 7 through their series entry: it makes the window, checks its class,
 * frame and title, then passes log item flags and an address through the series and reads them
 * back from the window.
 */
#include "DornixTNTestSupport.h"

#include "foundation/DeviceTypes.h"
#include "series/dornix_n/frmDornixTN.h"
#include "tests/support/QtPrinters.h"


#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormDornixTNForm;

// Types 4-7 make N series windows of models 0-3 with the series' frame.
TEST(DornixTNSeries, TypesFourToSevenMakeTheSeriesWindows)
{
    for (int type = 4; type <= 7; ++type) {
        const DeviceSeries* series = DeviceSeriesOf(type);
        ASSERT_NE(series, nullptr);
        // CreateDevice wants the model inside the series, so type 4 gives model 0 and type 7 model
        // 3; the pointer deletes the window when the pass ends.
        std::unique_ptr<TFormDeviceLogic> device(series->CreateDevice(type - 4));
        auto* form = qobject_cast<F*>(device.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ModelIndex, type - 4);
        EXPECT_NE(qobject_cast<TFormDornixTN*>(form->UIFrame), nullptr);
        EXPECT_TRUE(series->IsSeriesDevice(form));
        EXPECT_EQ(form->windowTitle(), "(Dornix-N Series)");

        // The settings file's MonItems in the series' order.
        ASSERT_EQ(series->LogItemCount, 9);
        // Flags 1, 3, 5 and 7, counted from 0, are set; the second call inverts them, which also
        // shows the first four cleared again.
        series->SetLogItems(form, {false, true, false, true, false, true, false, true, false});
        const TLogItems expected{.Demand = true, .EnergyTOU = true, .PulseInput = true, .Harmonics = true};
        EXPECT_EQ(form->DeviceLogItems, expected);
        series->SetLogItems(form, {true, false, true, false, true, false, true, false, true});
        EXPECT_EQ(form->DeviceLogItems,
                  (TLogItems{.RealTime = true, .Energy = true, .Counter = true, .THD = true, .PhaseAngle = true}));
        series->SetSettingsAddress(form, QStringLiteral("17"));
        EXPECT_EQ(form->Settings.Text(QStringLiteral("Address")), "17");
    }
}

}  // namespace
