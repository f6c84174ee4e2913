#include "DornixVITestSupport.h"

#include "app/frmPModbus.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPrompt.h"

#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using F = TFormDornixVIForm;

QStringList Paths(QTreeWidget* tree)
{
    QStringList paths;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        paths << TFormDeviceUI::NodePath(*it);
    return paths;
}

// A Dornix VI window with its own frame on a connection that polls.
class DornixVIFrameTest : public ::testing::Test {
protected:
    void Make(int model, const char* firmware = "3.50", bool polling = true)
    {
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->Started = polling;
        form = std::make_unique<F>(nullptr, model, &TFormDeviceUI::Create<TFormDornixVI>);
        form->Connection = connection.get();
        form->FirmwareVersion = QString::fromLatin1(firmware);
        form->FormCreate();
    }

    TFormDornixVI* Frame() const { return static_cast<TFormDornixVI*>(form->UIFrame); }

    ViShell shell;
    ScriptedPrompt prompt;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<F> form;
};

TEST_F(DornixVIFrameTest, TreesArePrunedByModel)
{
    const QStringList allReadings = {
        "Real-Time Metering", "Energy", "Energy > Real-Time", "Energy > Current Month TOU",
        "Energy > Prior Month TOU", "Harmonics", "Harmonics > THD", "Harmonics > Voltage Spectrum",
        "Harmonics > Current Spectrum", "Sequence Component", "Phase Angles", "I/O Modules *1", "I/O Modules *2",
        "Max and Min", "SOE Log", "Alarm Log", "Waveform Log", "Event Log", "Data Log", "System Status",
        "Device Information"};
    QStringList allSettings = {"Power Meter"};
    for (const char* child : {"General", "I/O Modules *1", "I/O Modules *2", "Alarm", "Waveform", "Net Module",
                              "Net Module 2", "BACnet Module", "Custom Read", "Data Log 1", "Data Log 2",
                              "Data Log 3", "TOU", "Ten Years Holiday"})
        allSettings << QStringLiteral("Power Meter > ") + QLatin1String(child);
    allSettings << "Pulse Input" << "Analog Input";

    const struct {
        int model;
        QStringList readingsGone;
        QStringList settingsGone;
    } rows[] = {
        {0,
         {"Energy > Current Month TOU", "Energy > Prior Month TOU", "Waveform Log", "Event Log", "Data Log"},
         {"Power Meter > Waveform", "Power Meter > Data Log 1", "Power Meter > Data Log 2", "Power Meter > Data Log 3",
          "Power Meter > TOU", "Power Meter > Ten Years Holiday"}},
        {1,
         {"Energy > Current Month TOU", "Energy > Prior Month TOU", "Waveform Log", "Event Log"},
         {"Power Meter > Waveform", "Power Meter > TOU", "Power Meter > Ten Years Holiday"}},
        {2, {"Waveform Log", "Event Log"}, {"Power Meter > Waveform"}},
        {3,
         {"Energy > Current Month TOU", "Energy > Prior Month TOU"},
         {"Power Meter > TOU", "Power Meter > Ten Years Holiday"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        Make(row.model);
        QStringList readings = allReadings, settings = allSettings;
        for (const QString& gone : row.readingsGone)
            readings.removeAll(gone);
        for (const QString& gone : row.settingsGone)
            settings.removeAll(gone);
        EXPECT_EQ(Paths(Frame()->TreeViewData), readings);
        EXPECT_EQ(Paths(Frame()->TreeViewSettings), settings);
    }
}

TEST_F(DornixVIFrameTest, EveryNodeOpensItsPageAndQueuesItsReads)
{
    QList<int> seen;
    for (int model : {2, 3}) {
        Make(model);
        for (QTreeWidget* tree : {Frame()->TreeViewData, Frame()->TreeViewSettings}) {
            const QString tab = tree == Frame()->TreeViewData ? QStringLiteral("Readings") : QStringLiteral("Settings");
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                QTreeWidgetItem* node = *it;
                const int before = Frame()->PageIndex;
                form->PageQueue.clear();
                tree->setCurrentItem(node);
                const int page = Frame()->PageOfNode(node);
                SCOPED_TRACE(TFormDeviceUI::NodePath(node).toStdString());
                if (node->childCount() > 0) {  // a group: the page shown stays, nothing is read
                    EXPECT_EQ(page, -1);
                    EXPECT_EQ(Frame()->PageIndex, before);
                    EXPECT_TRUE(form->PageQueue.isEmpty());
                    continue;
                }
                ASSERT_GE(page, 0);
                seen << page;
                EXPECT_EQ(Frame()->PageIndex, page);
                EXPECT_EQ(TFormDornixVI::PageCaption(page), node->text(0));
                auto* label = Frame()->CurrentPage ? Frame()->CurrentPage->findChild<QLabel*>() : nullptr;
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text(), node->text(0));
                EXPECT_EQ(Frame()->LabelSheetPath->text(), tab + QStringLiteral(" > ") + TFormDeviceUI::NodePath(node));
                EXPECT_EQ(form->PageQueue, form->PageReads(page));
            }
        }
    }
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.size(), F::PageCount) << "every page index has its node";
    EXPECT_EQ(Frame()->CreatePage(F::PageCount), nullptr);
}

TEST_F(DornixVIFrameTest, SettingsPathOfSendAllQueuesNoReads)
{
    Make(1);
    Frame()->SelectSettingsPath(QStringLiteral("Power Meter > Alarm"));
    EXPECT_EQ(Frame()->PageIndex, F::PageAlarmSettings);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixVIFrameTest, FirstPagesStartPollingOfAPollingConnection)
{
    for (bool polling : {true, false}) {
        SCOPED_TRACE(polling);
        Make(0, "3.01", polling);
        Frame()->TimerOnShowTimer();
        EXPECT_EQ(Frame()->PageIndex, F::PageRealTime);
        EXPECT_EQ(Frame()->TreeViewSettings->currentItem()->text(0), QStringLiteral("General"));
        EXPECT_EQ(form->LogQueue, polling ? QStringList{F::IdentityProbe} : QStringList());
        if (polling) {
            EXPECT_EQ(form->PageQueue.mid(form->PageQueue.size() - 2), form->PageReads(F::PageRealTime));
        } else {
            EXPECT_TRUE(form->PageQueue.isEmpty());
        }
    }
}

}  // namespace
