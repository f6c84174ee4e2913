/*
 * Checks the frame inside a Dornix-N window: which tree nodes a model and firmware leave, which
 * page class a node or index leads to, and how the controls of a page react to polling, wiring,
 * the kind of connection, replies and refused writes. The tests build a window with Make and fetch
 * trees, pages and controls again after it. Those about particular controls put up a recording
 * page with Show, add the widgets they need by object name and call the frame's method directly,
 * so the widgets must be in place before that call.
 */
#include "DornixTNFrameFixture.h"

#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <string>

namespace {

using F = TFormDornixTNForm;
namespace Pg = DornixTNPages;

// The tree as "caption (child, child); caption" in tree order.
QString Outline(QTreeWidget* tree)
{
    // A top node without children gives its bare caption, so a leaf and a heading can be told
    // apart in the expected text. Two levels are read; a deeper node would not appear in the
    // result.
    QStringList tops;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        QStringList children;
        for (int c = 0; c < top->childCount(); ++c)
            children << top->child(c)->text(0);
        // A heading with two children becomes, for example, "Harmonics (Voltage Spectrum, Current
        // Spectrum)". The comma parts the children and the semicolon parts the top nodes, so a
        // child moved to the top level changes the text.
        tops << (children.isEmpty() ? top->text(0) : top->text(0) + " (" + children.join(", ") + ")");
    }
    return tops.join("; ");
}

// Paths are captions joined by " > ", as in "Energy > Real-Time"; a top node is found by its
// caption alone.
QTreeWidgetItem* Find(QTreeWidget* tree, const QString& path)
{
    return TFormDeviceUI::FindNodeByPath(tree, path);
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class DornixTNFrameTest : public DornixTNFrameFixture {};

// The longest settings tree in the table. The other rows expect subsets of it in the same order,
// so pruning takes nodes away without moving the rest.
const QString kAllSettings = "General; Digital I/O; TOU; TOU Holiday; Net Module; Net Module 2; Pulse Input";
// Model 1 at 3.01 expects the same readings with "PQ Event Log" added before "Device Information".
const QString kModel0From301 =
    "Real-Time Metering; Digital I/O; Energy; Harmonics (THD, Voltage Spectrum, Current Spectrum); Sequence Component; "
    "Phase Angles; Max and Min; SOE Log; Alarm Log; Device Information";

// Builds one window per row and compares both trees as text, which checks captions, nesting and
// order at once. The rows lie on both sides of a change: between 2.00 and 2.01 model 0 swaps
// "Energy and Harmonics" for "Energy", and at 3.01 it gains the digital inputs, the logs and the
// "THD" child.
TEST_F(DornixTNFrameTest, TreesArePrunedByModelAndFirmware)
{
    const struct {
        int model;
        const char* firmware;
        QString readings;
        QString settings;
    } rows[] = {
        {0, "2.00",
         "Real-Time Metering; Energy and Harmonics; Harmonics (Voltage Spectrum, Current Spectrum); Max and Min; "
         "Device Information",
         "General"},
        {0, "2.01",
         "Real-Time Metering; Energy; Harmonics (Voltage Spectrum, Current Spectrum); Max and Min; Device Information",
         "General"},
        {0, "3.01", kModel0From301, "General; Digital I/O; Net Module; Net Module 2; Pulse Input"},
        {1, "1.05",
         "Real-Time Metering; Energy and Harmonics; Harmonics (Voltage Spectrum, Current Spectrum); Max and Min; "
         "Device Information",
         "General; Digital I/O"},
        {1, "2.50",
         "Real-Time Metering; Digital I/O; Energy; Harmonics (Voltage Spectrum, Current Spectrum); Max and Min; SOE Log; "
         "Device Information",
         "General; Digital I/O; Net Module; Net Module 2; Pulse Input"},
        {1, "3.01",
         "Real-Time Metering; Digital I/O; Energy; Harmonics (THD, Voltage Spectrum, Current Spectrum); Sequence Component; "
         "Phase Angles; Max and Min; SOE Log; Alarm Log; PQ Event Log; Device Information",
         "General; Digital I/O; Net Module; Net Module 2; Pulse Input"},
        {2, "1.00",
         "Real-Time Metering; Digital I/O; Energy (Real-Time, Current Month TOU, Prior Month TOU); Max and Min; SOE Log; "
         "Device Information",
         "General; Digital I/O; TOU; TOU Holiday; Pulse Input"},
        {2, "2.50",
         "Real-Time Metering; Digital I/O; Energy (Real-Time, Current Month TOU, Prior Month TOU); Harmonics (Voltage "
         "Spectrum, Current Spectrum); Max and Min; SOE Log; Device Information",
         kAllSettings},
        {2, "3.01",
         "Real-Time Metering; Digital I/O; Energy (Real-Time, Current Month TOU, Prior Month TOU, Maximum Demand); "
         "Harmonics (THD, Voltage Spectrum, Current Spectrum); Sequence Component; Phase Angles; Max and Min; SOE Log; "
         "Alarm Log; PQ Event Log; Device Information",
         kAllSettings},
        {3, "3.01", "Real-Time Metering; Energy; Device Information", "General"},
        {3, "1.00", "Real-Time Metering; Energy; Device Information", "General"},
        // Any other index is pruned as a Dornix-WN.
        {5, "2.50", "Real-Time Metering; Energy; Device Information", "General"},
        // Versions compare as text: "2.1" is not below "2.01"; no version is below both literals.
        {0, "2.1",
         "Real-Time Metering; Energy; Harmonics (Voltage Spectrum, Current Spectrum); Max and Min; Device Information",
         "General"},
        {2, "",
         "Real-Time Metering; Digital I/O; Energy (Real-Time, Current Month TOU, Prior Month TOU); Max and Min; SOE Log; "
         "Device Information",
         "General; Digital I/O; TOU; TOU Holiday; Pulse Input"},
    };
    for (const auto& row : rows) {
        // The rows share the same checks below, so the model and firmware in the trace tell which
        // one failed.
        SCOPED_TRACE(std::to_string(row.model) + " " + row.firmware);
        Make(row.model, row.firmware);
        EXPECT_EQ(Outline(Frame()->TreeViewData), row.readings);
        EXPECT_EQ(Outline(Frame()->TreeViewSettings), row.settings);
        // Send-all's group captions find their settings nodes.
        for (const QString& group : form->SendAllGroups()) {
            // Runs against the tree just pruned for this row, so a group offered for sending must
            // have survived the pruning for the same model and firmware.
            Frame()->SelectSettingsPath(group);
            // Stops the test before the next line uses the pointer.
            ASSERT_NE(Frame()->TreeViewSettings->currentItem(), nullptr);
            // Comparing the caption also catches a selection left over from the group before,
            // which a check for null would let through.
            EXPECT_EQ(Frame()->TreeViewSettings->currentItem()->text(0), group);
        }
    }
}

// A page is found from the caption together with its parent, and -1 stands for no page. Model 2
// has "Energy" as a heading, while model 0 has a leaf of the same caption that does lead to a
// page.
TEST_F(DornixTNFrameTest, NodesGivePagesByCaptionAndParent)
{
    Make(2, "2.50");
    QTreeWidget* data = Frame()->TreeViewData;
    // For the Dornix-TN "Energy" is a heading of no page; its child shows the real-time energy.
    EXPECT_EQ(Frame()->PageOfNode(Find(data, "Energy")), -1);
    // The child leads to the same page index that the leaf "Energy" gives for model 0 below.
    EXPECT_EQ(Frame()->PageOfNode(Find(data, "Energy > Real-Time")), F::PageEnergy);
    EXPECT_EQ(Frame()->PageOfNode(Find(data, "Energy > Prior Month TOU")), F::PagePriorMonthTOU);
    EXPECT_EQ(Frame()->PageOfNode(Find(data, "Harmonics")), -1);
    EXPECT_EQ(Frame()->PageOfNode(Find(data, "Harmonics > Current Spectrum")), F::PageCurrentSpectrum);

    // One step in firmware changes both caption and page: "Energy" at 2.01 leads to PageEnergy,
    // "Energy and Harmonics" at 2.00 to PageEnergyTHD.
    Make(0, "2.01");
    EXPECT_EQ(Frame()->PageOfNode(Find(Frame()->TreeViewData, "Energy")), F::PageEnergy);
    Make(0, "2.00");
    EXPECT_EQ(Frame()->PageOfNode(Find(Frame()->TreeViewData, "Energy and Harmonics")), F::PageEnergyTHD);

    // A child caption under another parent is no page.
    auto* stray = new QTreeWidgetItem(Find(Frame()->TreeViewData, "Max and Min"), QStringList{"THD"});
    // "THD" is a page caption under "Harmonics", but this item hangs under "Max and Min". The
    // parent given to its constructor owns it, so the test does not delete it.
    EXPECT_EQ(Frame()->PageOfNode(stray), -1);
    // A null node is a valid argument and gives -1, just as a heading does.
    EXPECT_EQ(Frame()->PageOfNode(nullptr), -1);

    Make(2, "3.01");
    // Written as plain numbers instead of the enum names, so a shift in the page indices fails
    // here. The indices do not follow the order of the tree: "Net Module" is 16, while "Pulse
    // Input" after it is 12.
    const struct {
        const char* caption;
        int page;
    } settings[] = {{"General", 8}, {"Digital I/O", 9}, {"TOU", 10}, {"TOU Holiday", 11},
                    {"Net Module", 16}, {"Net Module 2", 17}, {"Pulse Input", 12}};
    for (const auto& row : settings)
        EXPECT_EQ(Frame()->PageOfNode(Find(Frame()->TreeViewSettings, row.caption)), row.page) << row.caption;
}

// Follows one selection through index, path label and read queue, then shows two selections that
// must leave the queue alone: a heading and a group chosen for sending.
TEST_F(DornixTNFrameTest, SelectingANodeShowsItsPageAndQueuesItsReads)
{
    Make(2, "3.01");
    QTreeWidget* data = Frame()->TreeViewData;
    // Setting the current item takes the place of a click. No events are processed before the
    // checks, so page, path and queue must have changed by the time this call returns.
    data->setCurrentItem(Find(data, "Energy > Maximum Demand"));
    EXPECT_EQ(Frame()->PageIndex, F::PageMaximumDemand);
    EXPECT_EQ(Frame()->LabelSheetPath->text(), "Readings > Energy > Maximum Demand");
    // Compared with PageReads itself, so the test ties the queue to the page without repeating the
    // requests.
    EXPECT_EQ(form->PageQueue, form->PageReads(F::PageMaximumDemand));

    // A heading leaves page, path and queues as they were.
    form->PageQueue.clear();
    // The queue was emptied just before, so a read queued for the heading would show, and the
    // index and path must still name "Maximum Demand".
    data->setCurrentItem(Find(data, "Harmonics"));
    EXPECT_EQ(Frame()->PageIndex, F::PageMaximumDemand);
    EXPECT_EQ(Frame()->LabelSheetPath->text(), "Readings > Energy > Maximum Demand");
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // Send-all selects a group without reading it.
    Frame()->SelectSettingsPath("Net Module");
    // The page does change here, unlike with the heading, yet the queue cleared above stays empty.
    // Sending needs the page on show, but reads queued along the way would mix with the writes.
    EXPECT_EQ(Frame()->PageIndex, F::PageNetModule);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// The first pages queue their reads; a new frame is no new polling, so it owes the meter no probe.
TEST_F(DornixTNFrameTest, FirstPagesOweNoProbe)
{
    for (bool polling : {true, false}) {
        SCOPED_TRACE(polling);
        Make(2, "3.01", polling);
        // The timer's handler is called directly, so the test does not wait for the timer to run
        // out.
        Frame()->TimerOnShowTimer();
        EXPECT_EQ(Frame()->PageIndex, F::PageRealTime);
        // Both trees start with a selection, but the index belongs to the real-time page: the
        // selected "General" node does not take over the display.
        EXPECT_EQ(Frame()->TreeViewSettings->currentItem()->text(0), "General");
        EXPECT_FALSE(form->ProbeOwed());
    }
}

// The class depends on the index, the model and the firmware together. For index 8, model 3 goes
// from QNW_BaseSettings at 2.00 to QNT_BaseSettings at 2.50, while for index 0 it keeps QNW_Base
// at both 3.00 and 3.01.
TEST_F(DornixTNFrameTest, PageClassesByIndexModelAndFirmware)
{
    const struct {
        int index;
        int model;
        const char* firmware;
        const char* pageClass;
    } rows[] = {
        {0, 0, "3.00", Pg::QN_Base},           {0, 1, "2.00", Pg::QN_Base},
        {0, 2, "3.00", Pg::QNT_Base},          {0, 3, "3.00", Pg::QNW_Base},
        {0, 1, "3.01", Pg::QNT_Base},          {0, 3, "3.01", Pg::QNW_Base},
        {0, 5, "3.01", Pg::QNW_Base},          {0, 5, "1.00", Pg::QNW_Base},
        {1, 2, "3.01", Pg::QNT_DIDO},          {2, 0, "2.01", Pg::QNT_RTEnergy},
        {3, 2, "3.00", Pg::QNT_SumTimeEnergy}, {3, 2, "3.01", Pg::QN9_SumTimeEnergy},
        {4, 2, "3.00", Pg::QNT_UltimoTimeEnergy}, {4, 2, "3.01", Pg::QN9_UltimoTimeEnergy},
        {5, 0, "1.00", Pg::QNT_MaxMin},        {6, 2, "1.00", Pg::QNT_SOE},
        {7, 3, "3.01", Pg::QN9_MeterInfo},     {7, 1, "3.00", Pg::QN_MeterInfo},
        {7, 2, "3.00", Pg::QNT_MeterInfo},     {7, 3, "2.00", Pg::QNT_MeterInfo},
        {8, 0, "3.01", Pg::QN9_BaseSettings},  {8, 0, "2.01", Pg::QNT_BaseSettings},
        {8, 3, "2.50", Pg::QNT_BaseSettings},  {8, 1, "2.00", Pg::QN_BaseSettings},
        {8, 2, "2.00", Pg::QNT_BaseSettings},  {8, 3, "2.00", Pg::QNW_BaseSettings},
        {8, 4, "2.00", Pg::QNW_BaseSettings},  {9, 1, "3.01", Pg::QN9_OutputSettings},
        {9, 1, "2.01", Pg::QNT_OutputSettings}, {9, 2, "1.00", Pg::QNT_OutputSettings},
        {9, 1, "1.00", Pg::QN_OutputSettings}, {10, 2, "3.01", Pg::QNT_TOUSettings},
        {11, 2, "3.01", Pg::QNT_TOUHolidaySettings}, {12, 2, "3.01", Pg::QNT_PulseInputSettings},
        {13, 0, "2.00", Pg::QN_EnergyTHD},     {14, 0, "2.00", Pg::QN_THD_V},
        {14, 0, "2.01", Pg::QNB_THD_V},        {14, 0, "3.01", Pg::QN9_THD_V},
        {15, 1, "2.00", Pg::QN_THD_I},         {15, 1, "2.99", Pg::QNB_THD_I},
        {15, 1, "3.01", Pg::QN9_THD_I},        {16, 1, "2.01", Pg::QNB_NetModuleSettings},
        {17, 1, "2.01", Pg::QNB_NetModuleSettings2}, {18, 2, "3.01", Pg::QN9_TouDemand},
        {19, 2, "3.01", Pg::QN9_THD_total},    {20, 2, "3.01", Pg::QN9_Alarm},
        {21, 2, "3.01", Pg::QN9_PQEvent},      {22, 2, "3.01", Pg::QN9_PhaseSequence},
        {23, 2, "3.01", Pg::QN9_PhaseAngle},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.index) + " " + std::to_string(row.model) + " " + row.firmware);
        Make(row.model, row.firmware);
        // PageClassOf just names the class. ShowPage must then create a page that reports the same
        // name and sits inside PageHost, so the choice and the creation cannot drift apart
        // unnoticed.
        EXPECT_EQ(Frame()->PageClassOf(row.index), QLatin1String(row.pageClass));
        Frame()->ShowPage(row.index);
        // The page is used on the next lines, so a row that creates none ends the test here.
        ASSERT_NE(Frame()->Page(), nullptr);
        EXPECT_EQ(Frame()->Page()->PageClass(), QLatin1String(row.pageClass));
        EXPECT_EQ(Frame()->Page()->parentWidget(), Frame()->PageHost);
    }
    // An index of no page empties the host and keeps the index.
    Frame()->ShowPage(F::PageCount);
    // 23 is the index of the table's last row, shown just before. PageCount removes that page but
    // does not replace the index, so code that needs a page must test Page() for null and cannot
    // go by PageIndex.
    EXPECT_EQ(Frame()->Page(), nullptr);
    EXPECT_EQ(Frame()->PageIndex, 23);
}

// The frame looks up controls by object name for the page class on show and enables them only
// while the connection polls.
TEST_F(DornixTNFrameTest, WritingControlsFollowThePollingState)
{
    // The names starting with Label are added as push buttons too, because object name and enabled
    // state are what count here.
    const struct {
        const char* pageClass;
        QStringList controls;
    } rows[] = {
        {Pg::QNT_Base, {"ButtonResetDemand"}},
        {Pg::QNT_RTEnergy, {"LabelEp_imp", "LabelEq_q4", "LabelEs_net", "LabelEs", "ButtonClearEnergy", "LabelEpa_imp", "LabelEsc"}},
        {Pg::QNT_SumTimeEnergy, {"LabelEp_pos_sharp", "Eq_C_total", "LabelEs_trough", "ButtonClearValley"}},
        {Pg::QNT_UltimoTimeEnergy, {"LabelEp_neg_even_last", "Eq_L_peak_last"}},
        {Pg::QN9_SumTimeEnergy, {"Label_Ep_imp2", "LabelEs_q42_t4", "LabelEq_net2_total"}},
        {Pg::QN9_TouDemand, {"ButtonClearSharp", "ButtonClearTotal"}},
        {Pg::QN_EnergyTHD, {"LabelEq_C", "ButtonClearEnergy"}},
        {Pg::QNT_MaxMin, {"ButtonClearMaxandMin"}},
        {Pg::QN9_Alarm, {"ButtonClearLog"}},
        {Pg::QNT_DIDO, {"ButtonClearDICounters"}},
        {Pg::QN_MeterInfo, {"ButtonClearRunTime", "ButtonClearLoadRunTime", "ButtonCaliClock"}},
        {Pg::QN9_MeterInfo, {"ButtonClearTotalRunTime", "ButtonResetLoadTime"}},
        {Pg::QN_BaseSettings, {"ButtonSetBaseSettings", "ButtonChangePassword"}},
        {Pg::QN9_BaseSettings, {"ButtonSetBaseSetting", "ButtonChangePassword"}},
        {Pg::QNT_OutputSettings, {"ButtonSetOutputSettings"}},
        {Pg::QNT_TOUHolidaySettings, {"ButtonSetTOUHolidaySetting"}},
        {Pg::QNB_NetModuleSettings, {"ButtonSetNetModuleSettings", "ButtonResetInitiallization"}},
        {Pg::QNB_NetModuleSettings2, {"ButtonSetNetModuleSettings"}},
    };
    // One window serves all rows. Show takes the class name directly, so a page can be tested that
    // this model and firmware would not choose, such as QN_BaseSettings.
    Make(2, "3.01");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pageClass);
        TNRecordingPage* page = Show(row.pageClass);
        QList<QWidget*> controls;
        for (const QString& name : row.controls)
            controls << page->Add<QPushButton>(name);
        // A name outside the list must stay enabled in both states, which rules out disabling the
        // page as a whole.
        QWidget* other = page->Add<QPushButton>("ButtonSomethingElse");
        // New widgets are enabled, so the false pass comes first to prove that they are switched
        // off, and the true pass then proves that they are switched on again.
        for (bool polling : {false, true}) {
            // The flag is set directly, and UpdateCommState is called afterwards to carry the new
            // state over to the controls.
            connection->Started = polling;
            Frame()->UpdateCommState();
            for (QWidget* control : controls)
                EXPECT_EQ(control->isEnabled(), polling) << control->objectName().toStdString();
            EXPECT_TRUE(other->isEnabled());
        }
    }
    // Without a connection nothing is writable.
    TNRecordingPage* page = Show(Pg::QNT_DIDO);
    QWidget* clear = page->Add<QPushButton>("ButtonClearDICounters");
    // A new button is enabled, so finding it off shows that UpdateCommState accepts a null
    // Connection and treats it like one that is not polling.
    form->Connection = nullptr;
    Frame()->UpdateCommState();
    EXPECT_FALSE(clear->isEnabled());
}

// Runs the same steps with both wirings, so the values must be switched off by a line-to-line
// wiring and stay on without it.
TEST_F(DornixTNFrameTest, PerPhaseEnergiesAndWiringDependentValues)
{
    Make(2, "3.01");
    const QStringList lineToNeutral = {"LabelVa", "LabelVnavg", "LabelPb", "LabelSc", "LabelPFc", "LabelIn",
                                       "LabelDmd_I4", "LabelPredDmd_I4"};
    // Stay enabled with both wirings, so a frame that switched off the whole page would fail.
    const QStringList kept = {"LabelVab", "LabelPsum", "LabelIa"};
    for (bool wiring : {true, false}) {
        SCOPED_TRACE(wiring);
        form->LineToLineWiring = wiring;
        TNRecordingPage* page = Show(Pg::QNT_Base);
        for (const QString& name : lineToNeutral + kept)
            page->Add(name);
        // Must come after the labels are added, since it acts on the controls it finds on the
        // current page at that moment.
        Frame()->ApplyLineToLineWiring();
        for (const QString& name : lineToNeutral)
            EXPECT_EQ(Frame()->Control(name)->isEnabled(), !wiring) << name.toStdString();
        for (const QString& name : kept)
            EXPECT_TRUE(Frame()->Control(name)->isEnabled()) << name.toStdString();

        // The energy page keeps its per-phase presets off with a line-to-line wiring.
        page = Show(Pg::QNT_RTEnergy);
        QWidget* total = page->Add("LabelEp_imp");
        QWidget* phase = page->Add("LabelEpb_exp");
        Frame()->ApplyLineToLineWiring();
        EXPECT_TRUE(total->isEnabled());
        EXPECT_EQ(phase->isEnabled(), !wiring);

        page = Show(Pg::QN9_PhaseAngle);
        QWidget* ln = page->Add<QWidget>("PanelPhaseAngleLN");
        QWidget* ll = page->Add<QWidget>("PanelPhaseAngleLL");
        Frame()->ApplyLineToLineWiring();
        // isVisibleTo asks whether the panel would show if the page did, so the window need not be
        // on screen. One of the two panels is shown and the other hidden, whichever the wiring.
        EXPECT_EQ(ln->isVisibleTo(page), !wiring);
        EXPECT_EQ(ll->isVisibleTo(page), wiring);
    }
    // The Dornix-WN page has no line-to-neutral voltages; its phase powers follow the wiring.
    form->LineToLineWiring = true;
    // The loop ended with the wiring false, so it was set to true again before this page is shown.
    // The power must go off while the current beside it stays on.
    TNRecordingPage* page = Show(Pg::QNW_Base);
    QWidget* power = page->Add("LabelQb");
    QWidget* current = page->Add("LabelIb");
    Frame()->ApplyLineToLineWiring();
    EXPECT_FALSE(power->isEnabled());
    EXPECT_TRUE(current->isEnabled());
}

TEST_F(DornixTNFrameTest, ModuleLabelsOfOlderDeviceInformationReadDashesWhilePolling)
{
    Make(2, "3.00");
    for (const char* pageClass : {Pg::QN_MeterInfo, Pg::QNT_MeterInfo, Pg::QN9_MeterInfo}) {
        for (bool polling : {false, true}) {
            SCOPED_TRACE(std::string(pageClass) + (polling ? " polling" : ""));
            // Set before the page is shown and before UpdateCommState, so both work from the same
            // state.
            connection->Started = polling;
            TNRecordingPage* page = Show(pageClass);
            // The "x" marks a label nobody has written to, which tells "left alone" from "set to
            // dashes".
            for (const char* name : {"LabelModuleType", "LabelMoHardVersion", "LabelMoSoftVersion", "LabelProfibusAddr"})
                page->Add(name)->setText("x");
            Frame()->UpdateCommState();
            // Dashes need both conditions: polling, and a page other than QN9_MeterInfo.
            // QLatin1String makes this a comparison of the text instead of two pointers.
            const bool dashes = polling && pageClass != QLatin1String(Pg::QN9_MeterInfo);
            EXPECT_EQ(Text("LabelModuleType"), dashes ? "--" : "x");
            EXPECT_EQ(Text("LabelProfibusAddr"), dashes ? "--" : "x");
        }
    }
}

// Over the network the button for changing the password takes the place of the password field and
// its caption; otherwise it is the other way round. The network module page shows its MAC labels
// over the network only.
TEST_F(DornixTNFrameTest, PasswordAndMacControlsFollowTheConnection)
{
    for (bool network : {false, true}) {
        SCOPED_TRACE(network);
        Make(1, "3.01", true, network);
        for (const char* pageClass : {Pg::QN_BaseSettings, Pg::QNT_BaseSettings, Pg::QN9_BaseSettings, Pg::QNW_BaseSettings}) {
            TNRecordingPage* page = Show(pageClass);
            QWidget* button = page->Add<QPushButton>("ButtonChangePassword");
            QWidget* caption = page->Add("Label388");
            QWidget* edit = page->Add<QLineEdit>("EditPassword");
            // Called by hand because the controls were added after Show, and the layout is settled
            // for the controls present at this call.
            Frame()->PageCreated();
            EXPECT_EQ(button->isVisibleTo(page), network) << pageClass;
            EXPECT_EQ(caption->isVisibleTo(page), !network);
            EXPECT_EQ(edit->isVisibleTo(page), !network);
        }
        TNRecordingPage* page = Show(Pg::QNB_NetModuleSettings);
        QWidget* caption = page->Add("LabelMACAddr");
        QWidget* value = page->Add("LabelMACAddrCaption");
        // Hidden first, so the network pass proves that the frame shows them and the other pass
        // that it leaves them hidden.
        caption->hide();
        value->hide();
        Frame()->PageCreated();
        EXPECT_EQ(caption->isVisibleTo(page), network);
        EXPECT_EQ(value->isVisibleTo(page), network);
        // The model keeps the two visibilities as flags, which must agree with what the page
        // shows.
        EXPECT_EQ(form->Settings.Flag("MNetMACCaptionShown"), network);
        EXPECT_EQ(form->Settings.Flag("MNetMACValueShown"), network);
    }
    // Without a connection the layout stays as it is.
    Make(1, "3.01");
    // A null connection is not the same as one without a network: there the button is hidden, here
    // it keeps the visibility it was created with.
    form->Connection = nullptr;
    TNRecordingPage* page = Show(Pg::QN9_BaseSettings);
    QWidget* button = page->Add<QPushButton>("ButtonChangePassword");
    Frame()->PageCreated();
    EXPECT_TRUE(button->isVisibleTo(page));
}

// Feeds exceptions to the form and counts the prompts. In Modbus 0x10 and 0x06 write registers and
// 0x03 reads them, so the first three rows each give one message and the last gives none.
TEST_F(DornixTNFrameTest, EveryRefusedWriteIsReportedOnce)
{
    Make(2);
    // Code 4 has a text of its own for function 0x10, while for 0x06 it gets the general text with
    // the reason in brackets.
    const struct {
        uint8_t function;
        int code;
        const char* shown;
    } rows[] = {{0x10, 4, "Parameters are over limit. Writing failed."},
                {0x06, 4, "The write: the device refused the write (device failure). Writing failed."},
                {0x10, 3, "The write: the device refused the write (illegal data value). Writing failed."},
                {0x03, 2, nullptr}};
    for (const auto& row : rows) {
        // Joins function and code into one number for the trace: 0x10 with code 4 gives 16 * 100 +
        // 4 = 1604.
        SCOPED_TRACE(row.function * 100 + row.code);
        if (row.shown)
            prompt.answer(UserPrompt::Answer::Ok, row.shown);
        // Taken before the exception, so the check below counts what this row adds and not the
        // prompts of earlier rows.
        const qsizetype before = prompt.records().size();
        form->ExceptionReceived(row.function, row.code);
        // Runs pending events, so a message posted to the event loop is counted as well as one
        // shown directly.
        QCoreApplication::processEvents();
        ASSERT_EQ(prompt.records().size(), before + (row.shown ? 1 : 0));
        if (row.shown) {
            EXPECT_EQ(prompt.records().last().caption, "Confirm");
            EXPECT_EQ(prompt.records().last().buttons, UserPrompt::Buttons::Ok);
            EXPECT_EQ(prompt.records().last().icon, UserPrompt::Icon::None);
        }
    }
}

// The position in a reply picks the label: {true, false} sets LabelDO1 to "ON" and LabelDO2 to
// "OFF".
TEST_F(DornixTNFrameTest, RelayAndInputStatesInTheirColours)
{
    Make(2);
    TNRecordingPage* page = Show(Pg::QNT_DIDO);
    for (const char* name : {"LabelDO1", "LabelDO2", "LabelDI1", "LabelDI2", "LabelDI3", "LabelDI4"})
        page->Add(name);
    Frame()->CoilsResponse(0, {true, false});
    Frame()->InputsResponse(0, {false, true, true, false});
    EXPECT_EQ(Text("LabelDO1"), "ON");
    // "ON" is red and "OFF" is green, so the colours must not be swapped on the assumption that
    // green means on.
    EXPECT_EQ(TFrameQN_Page::TextColor(Frame()->Control("LabelDO1")), QColor(255, 0, 0));
    EXPECT_EQ(Text("LabelDO2"), "OFF");
    EXPECT_EQ(TFrameQN_Page::TextColor(Frame()->Control("LabelDO2")), QColor(0, 255, 0));
    EXPECT_EQ(QStringList({Text("LabelDI1"), Text("LabelDI2"), Text("LabelDI3"), Text("LabelDI4")}),
              QStringList({"OFF", "ON", "ON", "OFF"}));

    // A short reply shows what it carries.
    Frame()->InputsResponse(0, {true});
    // LabelDI1 goes from "OFF" to "ON", while LabelDI2 keeps the "ON" of the earlier reply: values
    // missing from a reply do not reset their labels.
    EXPECT_EQ(Text("LabelDI1"), "ON");
    EXPECT_EQ(Text("LabelDI2"), "ON");

    // The older real-time page shows the inputs, not the relays; other pages neither.
    for (const char* pageClass : {Pg::QN_Base, Pg::QNT_Base}) {
        page = Show(pageClass);
        page->Add("LabelDO1");
        page->Add("LabelDI1");
        Frame()->CoilsResponse(0, {true, true});
        Frame()->InputsResponse(0, {true, true, true, true});
        EXPECT_EQ(Text("LabelDO1"), "");
        EXPECT_EQ(Text("LabelDI1"), pageClass == QLatin1String(Pg::QN_Base) ? "ON" : "");
    }
}

// The recording page notes the calls it receives, so the test sees whether the frame passed a
// transfer on to the page.
TEST_F(DornixTNFrameTest, ModelMovesOnlyToAndFromSettingsPages)
{
    Make(2);
    // Pins the size of the list, so adding or removing a settings page class has to be matched
    // here.
    EXPECT_EQ(TFormDornixTN::SettingsPageClasses().size(), 12);
    for (const QString& pageClass : TFormDornixTN::SettingsPageClasses()) {
        // Kept in a variable because constData points into it and is used until the end of the
        // pass.
        const QByteArray name = pageClass.toLatin1();
        TNRecordingPage* page = Show(name.constData());
        // One call in each direction; the list below also checks that neither is passed on twice
        // and that they arrive in this order.
        Frame()->ModelToPage();
        Frame()->PageToModel();
        EXPECT_EQ(page->calls, QStringList({"UpdateFromModel", "StoreToModel"})) << name.constData();
    }
    for (const char* reading : {Pg::QNT_Base, Pg::QNT_MaxMin, Pg::QN9_MeterInfo}) {
        TNRecordingPage* page = Show(reading);
        // On a page of readings both calls must be harmless and do nothing, so callers need not
        // ask first which kind of page is on show.
        Frame()->ModelToPage();
        Frame()->PageToModel();
        EXPECT_TRUE(page->calls.isEmpty()) << reading;
    }
}

}  // namespace
