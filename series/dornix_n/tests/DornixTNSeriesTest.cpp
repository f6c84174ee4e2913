#include "DornixTNTestSupport.h"

#include "app/DeviceTypes.h"
#include "series/dornix_n/frmDornixTN.h"
#include "tests/support/QtPrinters.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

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
        std::unique_ptr<TFormDeviceLogic> device(series->CreateDevice(type - 4));
        auto* form = qobject_cast<F*>(device.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ModelIndex, type - 4);
        EXPECT_NE(qobject_cast<TFormDornixTN*>(form->UIFrame), nullptr);
        EXPECT_TRUE(series->IsSeriesDevice(form));
        EXPECT_EQ(form->windowTitle(), "(Dornix-N Series)");

        // The settings file's MonItems in the series' order.
        ASSERT_EQ(series->LogItemCount, 9);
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

QStringList Paths(QTreeWidget* tree)
{
    QStringList paths;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        paths << TFormDeviceUI::NodePath(*it);
    return paths;
}

// The trees hold the pages of the model and firmware generation the frame was built for; each
// node shows its page and the page shows its caption.
TEST(DornixTNSeries, TreesByModelAndGenerationMapNodesToPages)
{
    const struct {
        int model;
        const char* firmware;
        QStringList readings;
        QStringList settings;
    } rows[] = {
        {0, "1.00",
         {"Real-Time Metering", "Digital I/O", "Energy", "Energy > Real-Time", "Energy and Harmonics", "Harmonics",
          "Harmonics > Voltage Spectrum", "Harmonics > Current Spectrum", "Max and Min", "SOE Log",
          "Device Information"},
         {"General", "Pulse Input"}},
        {2, "2.50",
         {"Real-Time Metering", "Digital I/O", "Energy", "Energy > Real-Time", "Energy > Current Month TOU",
          "Energy > Prior Month TOU", "Harmonics", "Harmonics > Voltage Spectrum", "Harmonics > Current Spectrum",
          "Max and Min", "SOE Log", "Device Information"},
         {"General", "Digital I/O", "TOU", "TOU Holiday", "Pulse Input", "Net Module", "Net Module 2"}},
        {3, "3.01",
         {"Real-Time Metering", "Digital I/O", "Energy", "Energy > Real-Time", "Harmonics", "Harmonics > THD",
          "Harmonics > Voltage Spectrum", "Harmonics > Current Spectrum", "Maximum Demand", "Sequence Component",
          "Phase Angles", "Max and Min", "SOE Log", "Alarm Log", "PQ Event Log", "Device Information"},
         {"General", "Pulse Input", "Net Module", "Net Module 2"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("model %1, firmware %2").arg(row.model).arg(row.firmware).toStdString());
        F form(nullptr, row.model, &TFormDeviceUI::Create<TFormDornixTN>);
        form.FirmwareVersion = QString::fromLatin1(row.firmware);
        form.FormCreate();
        auto* frame = qobject_cast<TFormDornixTN*>(form.UIFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Paths(frame->TreeViewData), row.readings);
        EXPECT_EQ(Paths(frame->TreeViewSettings), row.settings);
        for (QTreeWidget* tree : {frame->TreeViewData, frame->TreeViewSettings}) {
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const int page = frame->PageOfNode(*it);
                if ((*it)->text(0) == "Harmonics") {
                    EXPECT_EQ(page, -1);
                    continue;
                }
                ASSERT_GE(page, 0) << (*it)->text(0).toStdString();
                tree->setCurrentItem(*it);
                EXPECT_EQ(frame->PageIndex, page);
                const QString caption = page == F::PageEnergy ? "Real-Time" : (*it)->text(0);
                EXPECT_EQ(frame->PageCaption(page), caption);
            }
        }
        // Send-all's group captions find their settings nodes.
        for (const QString& group : form.SendAllGroups()) {
            frame->SelectSettingsPath(group);
            EXPECT_EQ(frame->TreeViewSettings->currentItem()->text(0), group);
        }
    }
}

}  // namespace
