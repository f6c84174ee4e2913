/*
 * Checks the frame of a Dornix VI device window: which tree nodes a model and firmware leave,
 * which page a node opens and which reads it queues, which controls are enabled or shown, and how
 * prompts gate writing. Each test calls Make for a window of a given model and firmware, acts
 * through Frame() or form, and compares trees, widgets and form->PageQueue with expected values.
 * Where particular controls matter, Show puts a recording page in place and Add gives it bare
 * widgets under the names the frame looks up. Prompt answers are scripted before the action that
 * asks for them, so that order must be kept.
 */
#include "DornixVIFrameFixture.h"

#include "device/PageTextSize.h"
#include "tests/support/QtPrinters.h"

#include "device/ListExport.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace {

using F = TFormDornixVIForm;

// Walks the tree depth first, a parent before its children, so comparing two of these lists checks
// the order of the nodes as well as their presence.
QStringList Paths(QTreeWidget* tree)
{
    QStringList paths;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        paths << TFormDeviceUI::NodePath(*it);
    return paths;
}

class DornixVIFrameTest : public DornixVIFrameFixture {};

// Each row starts from the full lists and takes away the paths it names, so a node missing by
// mistake fails the comparison just as a node left over does.
TEST_F(DornixVIFrameTest, TreesArePrunedByModel)
{
    // Written in tree order. A group is an entry of its own and stays when some of its children
    // go: model 0 loses both TOU nodes but keeps "Energy" and "Energy > Real-Time".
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
    // These two are top-level nodes beside "Power Meter", which matters further down, where only
    // paths under "Power Meter" are expected as groups to send.
    allSettings << "Pulse Input" << "Analog Input";

    // Models 0 and 1 lose both the TOU and the waveform nodes, and model 0 its data logs too;
    // model 2 loses only the waveform and event nodes, and model 3 only the TOU ones.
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
        // Firmware 3.53 takes no settings page away, as the last row of the firmware table below
        // shows, so whatever is missing here is missing because of the model.
        Make(row.model, "3.53");
        QStringList readings = allReadings, settings = allSettings;
        for (const QString& gone : row.readingsGone)
            readings.removeAll(gone);
        for (const QString& gone : row.settingsGone)
            settings.removeAll(gone);
        EXPECT_EQ(Paths(Frame()->TreeViewData), readings);
        EXPECT_EQ(Paths(Frame()->TreeViewSettings), settings);
    }
    // The module and custom-read groups a firmware lacks have no page, as Send All leaves them out;
    // before the meter named its firmware they are offered, and Send All says it leaves them out.
    const QStringList firmwareGroups = {"Power Meter > Net Module 2", "Power Meter > BACnet Module",
                                        "Power Meter > Custom Read"};
    // settingsGone holds the paths absent from the tree and notSent those absent from Send All.
    // The two differ in the empty-firmware row alone, where the tree still offers all three groups
    // but Send All skips them.
    const struct {
        const char* firmware;
        QStringList settingsGone;
        QStringList notSent;
    } firmwares[] = {
        {"", {}, firmwareGroups},
        {"2.00", firmwareGroups, firmwareGroups},
        {"3.00", {"Power Meter > BACnet Module", "Power Meter > Custom Read"},
         {"Power Meter > BACnet Module", "Power Meter > Custom Read"}},
        {"3.52", {"Power Meter > Custom Read"}, {"Power Meter > Custom Read"}},
        {"3.53", {}, {}},
    };
    for (const auto& row : firmwares) {
        SCOPED_TRACE(row.firmware);
        Make(2, row.firmware);
        QStringList settings = allSettings;
        // The rows are about firmware only; the waveform page is removed in each of them because
        // model 2 has none.
        for (const QString& gone : row.settingsGone + QStringList{"Power Meter > Waveform"})
            settings.removeAll(gone);
        EXPECT_EQ(Paths(Frame()->TreeViewSettings), settings);
        QStringList groups;
        // Keeps the children of "Power Meter" that the firmware can take, without their parent:
        // "Power Meter > Alarm" becomes "Alarm". "Pulse Input" and "Analog Input" fail the prefix
        // test, so they are not expected among the groups.
        for (const QString& path : settings)
            if (path.startsWith(QLatin1String("Power Meter > ")) && !row.notSent.contains(path))
                groups << path.section(QStringLiteral(" > "), 1);
        EXPECT_EQ(form->SendAllGroups(), groups);
    }
}

// An offline window, or one whose meter has not answered the identity yet, offers every page a
// firmware may have (a file imported then shows and keeps their groups); the identity reply of
// each firmware then leaves the pages that firmware has, through the tree the reply adjusts and the
// frame rebuilt for the identity alike.
TEST_F(DornixVIFrameTest, FirmwarePagesStayUntilTheIdentityNamesTheFirmware)
{
    const QStringList all = {"Net Module 2", "BACnet Module", "Custom Read"};
    // Picks the three firmware-dependent pages out of the settings tree by the last part of their
    // path, in tree order. It asks for Frame() on each call, so after a rebuild it reads the new
    // tree and not the freed one.
    const auto offered = [&] {
        QStringList pages;
        for (const QString& path : Paths(Frame()->TreeViewSettings))
            if (all.contains(path.section(QStringLiteral(" > "), -1)))
                pages << path.section(QStringLiteral(" > "), -1);
        return pages;
    };
    // An empty firmware stands for a meter that has not named itself, and polling is off; dropping
    // the connection on the next line makes the window fully offline.
    Make(2, "", false);
    form->Connection = nullptr;
    EXPECT_EQ(offered(), all);
    form->FreeDeviceUI();
    form->ShowDeviceUI();
    StopFirstShow(form.get());
    EXPECT_EQ(offered(), all) << "a frame built again before the identity";

    // The rows sit on both sides of each change: Net Module 2 comes between 2.00 and 2.01, BACnet
    // Module between 3.00 and 3.01, and Custom Read between 3.52 and 3.53.
    const struct {
        const char* firmware;
        QStringList pages;
    } rows[] = {
        {"1.00", {}},
        {"2.00", {}},
        {"2.01", {"Net Module 2"}},
        {"3.00", {"Net Module 2"}},
        {"3.01", {"Net Module 2", "BACnet Module"}},
        {"3.52", {"Net Module 2", "BACnet Module"}},
        {"3.53", all},
        {"5.01", all},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.firmware);
        Make(2, "");
        // Proves that the row starts with all three pages, so a page missing afterwards was taken
        // away by the identity reply.
        ASSERT_EQ(offered(), all);
        // The window learns its firmware from this reply alone, since Make was given an empty one.
        form->F03Response(0xF000, ViIdentityBlock("CG", '1', row.firmware));
        StopFirstShow(form.get());
        ASSERT_NE(Frame(), nullptr);
        EXPECT_EQ(form->FirmwareVersion, QLatin1String(row.firmware));
        EXPECT_EQ(offered(), row.pages);
        // The tree of a frame built again keeps to the firmware read.
        form->FreeDeviceUI();
        // Builds the frame a second time without another reply, so the right pages can come only
        // from the firmware the form has kept.
        form->ShowDeviceUI();
        StopFirstShow(form.get());
        EXPECT_EQ(offered(), row.pages);
    }
}

// Selects each node of both trees in turn and collects the page indexes. Two models are needed to
// meet them all: model 2 has no waveform or event log pages, and model 3 has no TOU pages.
TEST_F(DornixVIFrameTest, EveryNodeOpensItsPageAndQueuesItsReads)
{
    QList<int> seen;
    // A firmware of every settings group.
    for (int model : {2, 3}) {
        Make(model, "3.53");
        for (QTreeWidget* tree : {Frame()->TreeViewData, Frame()->TreeViewSettings}) {
            const QString tab = tree == Frame()->TreeViewData ? QStringLiteral("Readings") : QStringLiteral("Settings");
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                QTreeWidgetItem* node = *it;
                // Taken before the selection changes, so that a group node can be shown to leave
                // the page as it was.
                const int before = Frame()->PageIndex;
                // Emptied for each node, so the comparison at the end of the loop sees the reads
                // of this node and none left from the one before.
                form->PageQueue.clear();
                // Changing the current item is the whole trigger: the tree's signal makes the
                // frame switch page and queue reads before the call returns.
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
                ASSERT_TRUE(Frame()->CurrentPage);
                // A page not built yet stands in with the node's caption.
                if (Frame()->CurrentPage->objectName() == QLatin1String("PlaceholderPage")) {
                    auto* label = Frame()->CurrentPage->findChild<QLabel*>();
                    ASSERT_NE(label, nullptr);
                    EXPECT_EQ(label->text(), node->text(0));
                }
                EXPECT_EQ(Frame()->Page()->PageClass(), Frame()->PageClassOf(page));
                // The sheet path puts the tab's name before the node's path, for example "Readings
                // > Energy > Real-Time".
                EXPECT_EQ(Frame()->LabelSheetPath->text(), tab + QStringLiteral(" > ") + TFormDeviceUI::NodePath(node));
                // Compares the whole queue, so the reads must be those of the page, in its order,
                // with nothing added.
                EXPECT_EQ(form->PageQueue, form->PageReads(page));
            }
        }
    }
    // Sorted first because std::unique drops only neighbouring duplicates; a page met under both
    // models then counts once.
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.size(), F::PageCount) << "every page index has its node";
    // PageCount is one past the last index, so the factory has no page for it and gives null.
    EXPECT_EQ(Frame()->CreatePage(F::PageCount), nullptr);
}

// Selecting by path switches the page without queueing its reads, unlike selecting a node in the
// tree. Make leaves polling on by default, so the empty queue is not merely the result of a
// stopped link.
TEST_F(DornixVIFrameTest, SettingsPathOfSendAllQueuesNoReads)
{
    Make(1);
    Frame()->SelectSettingsPath(QStringLiteral("Power Meter > Alarm"));
    EXPECT_EQ(Frame()->PageIndex, F::PageAlarmSettings);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// The first pages queue their reads while polling; a new frame is no new polling, so it owes the
// meter no probe.
TEST_F(DornixVIFrameTest, FirstPagesQueueTheirReadsAndOweNoProbe)
{
    for (bool polling : {true, false}) {
        SCOPED_TRACE(polling);
        Make(0, "3.01", polling);
        // Runs the first-show step directly, so the test need not wait for a timer.
        Frame()->TimerOnShowTimer();
        EXPECT_EQ(Frame()->PageIndex, F::PageRealTime);
        EXPECT_EQ(Frame()->TreeViewSettings->currentItem()->text(0), QStringLiteral("General"));
        EXPECT_FALSE(form->ProbeOwed());
        if (polling) {
            // The reads of the page shown end the queue in its order; a read the settings page
            // shown first queued waits for it too, no more often than the two pages read it.
            const QStringList reads = form->PageReads(F::PageRealTime);
            // The next line takes the last reads.size() entries, so the queue must be at least
            // that long.
            ASSERT_GE(form->PageQueue.size(), reads.size());
            // Only the tail is compared, because reads of the settings page may stand before those
            // of the page shown.
            EXPECT_EQ(form->PageQueue.mid(form->PageQueue.size() - reads.size()), reads);
            // The bound allows one read for the page shown plus those of the General page: a read
            // that both pages make once may be queued twice, but not three times.
            for (const QString& read : reads)
                EXPECT_LE(form->PageQueue.count(read), 1 + form->PageReads(F::PageGeneralSettings).count(read))
                    << read.toStdString();
        } else {
            EXPECT_TRUE(form->PageQueue.isEmpty());
        }
    }
}


namespace Pg = DornixVIPages;

// A firmware that compares as text at or after "3.01" gets the QMB page whatever the model. Below
// that, model 0 gets the QM page and models 1 to 3 the QMG page. "3.1" counts as later than
// "3.01", because '1' follows '0' at the third character.
TEST_F(DornixVIFrameTest, GeneralSettingsPageFollowsFirmwareAsTextThenModel)
{
    const struct {
        int model;
        const char* firmware;
        const char* pageClass;
    } rows[] = {
        {0, "3.01", Pg::QMB_BaseSettings},  {3, "3.01", Pg::QMB_BaseSettings}, {0, "3.1", Pg::QMB_BaseSettings},
        {1, "3.00", Pg::QMG_BaseSettings},  {2, "2.99", Pg::QMG_BaseSettings}, {3, "1.00", Pg::QMG_BaseSettings},
        // "10.0" comes before "3.01" character by character; "3" is a prefix and comes first.
        {1, "10.0", Pg::QMG_BaseSettings},  {0, "3.00", Pg::QM_BaseSettings},  {0, "10.0", Pg::QM_BaseSettings},
        {0, "3", Pg::QM_BaseSettings},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + " " + row.firmware);
        Make(row.model, row.firmware);
        Frame()->SelectSettingsPath(QStringLiteral("Power Meter > General"));
        ASSERT_NE(Frame()->Page(), nullptr);
        EXPECT_EQ(Frame()->Page()->PageClass(), QLatin1String(row.pageClass));
        // Asks for the class by index as well, since it must name the same page as the one
        // actually built.
        EXPECT_EQ(Frame()->PageClassOf(F::PageGeneralSettings), QLatin1String(row.pageClass));
    }
}

// Checks the class lists first and then builds each page by index. ShowPage does not depend on the
// trees: model 3 has no TOU nodes, yet the loop expects a page for those indexes too.
TEST_F(DornixVIFrameTest, FactoryNamesEveryPageClassOnce)
{
    Make(3, "2.00");
    const QStringList classes = TFormDornixVI::PageClasses();
    EXPECT_EQ(classes.size(), 37);
    // A set drops repeated names, so equal sizes mean that no class is listed twice.
    EXPECT_EQ(QSet<QString>(classes.begin(), classes.end()).size(), classes.size());
    for (const QString& settings : TFormDornixVI::SettingsPageClasses())
        EXPECT_TRUE(classes.contains(settings)) << settings.toStdString();
    EXPECT_EQ(TFormDornixVI::SettingsPageClasses().size(), 18);
    for (int index = 0; index < F::PageCount; ++index) {
        SCOPED_TRACE(index);
        Frame()->ShowPage(index);
        ASSERT_NE(Frame()->Page(), nullptr);
        EXPECT_EQ(Frame()->Page()->PageClass(), Frame()->PageClassOf(index));
        EXPECT_EQ(Frame()->Page()->parentWidget(), Frame()->PageHost);
    }
    // One past the last index: the old page goes and none replaces it, while PageIndex stays at
    // the last value the loop showed.
    Frame()->ShowPage(F::PageCount);
    EXPECT_EQ(Frame()->Page(), nullptr);
    EXPECT_EQ(Frame()->PageIndex, F::PageCount - 1) << "a page index of no page keeps the old index";
}

// Each row names controls that write to the meter or start a read from it, and they must be
// enabled exactly while the connection polls.
TEST_F(DornixVIFrameTest, WritingControlsFollowThePollingState)
{
    const struct {
        const char* pageClass;
        QStringList controls;
    } rows[] = {
        {Pg::QM_Base, {"ButtonResetDemand"}},
        {Pg::QM_Energy, {"LabelEp_pos", "LabelEs", "ButtonClearEnergy", "LabelEpa_imp", "LabelEsc_en"}},
        {Pg::QM_MaxMin, {"ButtonClearMaxMin"}},
        {Pg::QM_SystemStatus, {"ButtonCaliClock", "ButtonRestartNetModule"}},
        {Pg::QMB_BaseSettings, {"ButtonSetBaseSettings", "ButtonChangePassword"}},
        {Pg::QM_IOModules1Settings, {"ButtonSetIOModules1Settings", "ButtonModuleType"}},
        {Pg::QM_NetModuleSettings, {"ButtonSetNetModuleSettings", "ButtonResetInitiallization"}},
        {Pg::QM_NetModuleSettings2, {"ButtonSetNetModuleSettings"}},
        {Pg::QMG_DataLog2Settings, {"ButtonUpdate"}},
        {Pg::QMT_SumTimeEnergy, {"LabelEp_pos_sharp", "LabelEs_total", "ButtonClearValley"}},
        {Pg::QMT_UltimoTimeEnergy, {"Eq_C_trough"}},
        {Pg::QMP_EventLog, {"ButtonRead", "ButtonClearLog"}},
    };
    Make(3, "3.50");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pageClass);
        ViRecordingPage* page = Show(row.pageClass);
        for (const QString& name : row.controls)
            page->Add(name);
        // On, off, then on again. A new Qt widget is enabled by default, so the first pass alone
        // would prove little; the third shows that a disabled control comes back.
        for (bool polling : {true, false, true}) {
            SetPolling(polling);
            // SetPolling changes just the Started flag of the connection; this call makes the
            // window carry the new state to the controls.
            form->NotifyCommState();
            for (const QString& name : row.controls)
                EXPECT_EQ(page->findChild<QWidget*>(name)->isEnabled(), polling) << name.toStdString() << polling;
        }
    }
}

// Covers controls for which a running link is not enough: the wiring, the state of a read in
// progress, or the firmware layout together with the kind of link also decides.
TEST_F(DornixVIFrameTest, WritingControlsThatPollingAloneDoesNotEnable)
{
    // The last argument makes this a network connection, which the final part of the test depends
    // on.
    Make(3, "2.05", true, true);
    // A line-to-line meter has no per-phase energies; the totals follow the link.
    form->Meter.LineToLineWiring = true;
    ViRecordingPage* energy = Show(Pg::QM_Energy);
    QWidget* perPhase = energy->Add(QStringLiteral("LabelEqb_L"));
    QWidget* total = energy->Add(QStringLiteral("LabelEq_net"));
    // Needed after Add: the widgets did not exist when Show put the page in place, so their state
    // has to be worked out again.
    Frame()->UpdateCommState();
    EXPECT_FALSE(perPhase->isEnabled());
    EXPECT_TRUE(total->isEnabled());

    // A stop button starts disabled: nothing is being read on a page just shown.
    ViRecordingPage* waveform = Show(Pg::QMP_Waveform);
    QWidget* stop = waveform->Add(QStringLiteral("ButtonStop"));
    QWidget* read = waveform->Add(QStringLiteral("ButtonReadWave"));
    Frame()->UpdateCommState();
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(read->isEnabled());

    // The second network-module group of an old firmware cannot be written over the network.
    ViRecordingPage* net2 = Show(Pg::QM_NetModuleSettings2);
    QWidget* send = net2->Add(QStringLiteral("ButtonSetNetModuleSettings"));
    // With the old layout set and the link still a network one, both the button and the form's
    // NetModule2Writable flag must say no.
    form->OldFirmwareLayout = true;
    Frame()->UpdateCommState();
    EXPECT_FALSE(send->isEnabled());
    EXPECT_FALSE(form->NetModule2Writable);
    // The layout stays old and only the kind of link changes, so it is the network that forbids
    // the write. The flag has to turn back along with the button.
    connection->IsNetwork = false;
    Frame()->UpdateCommState();
    EXPECT_TRUE(send->isEnabled());
    EXPECT_TRUE(form->NetModule2Writable);
    form->Connection = nullptr;
    Frame()->UpdateCommState();
    EXPECT_FALSE(send->isEnabled());
}

// The address needs both a network link and a firmware at or after "2.01", compared as text:
// "10.0" is hidden because '1' comes before '2'.
TEST_F(DornixVIFrameTest, NetModuleMacShownFromFirmware201OverTheNetwork)
{
    const struct {
        const char* firmware;
        bool network;
        bool shown;
    } rows[] = {
        {"2.01", true, true}, {"3.50", true, true}, {"2.00", true, false}, {"10.0", true, false}, {"3.50", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.firmware) + (row.network ? " network" : " serial"));
        Make(0, row.firmware, true, row.network);
        // Both flags start as the opposite of what the row expects, so the test passes only if
        // PageCreated really sets them.
        form->Meter.NetModuleMacVisible = {!row.shown, !row.shown};
        ViRecordingPage* page = Show(Pg::QM_NetModuleSettings);
        QWidget* caption = page->Add<QLabel>(QStringLiteral("LabelMACAddr"));
        QWidget* value = page->Add<QLabel>(QStringLiteral("LabelMACAddrCaption"));
        Frame()->PageCreated();
        EXPECT_EQ(form->Meter.NetModuleMacVisible[0], row.shown);
        EXPECT_EQ(form->Meter.NetModuleMacVisible[1], row.shown);
        // Uses isHidden because isVisible is also false for a widget whose parent is not on
        // screen.
        EXPECT_EQ(!caption->isHidden(), row.shown);
        EXPECT_EQ(!value->isHidden(), row.shown);
    }
    // Without a connection the flags stay as they were.
    Make(0, "3.50", true, true);
    form->Connection = nullptr;
    // Two different values, so that setting both flags alike, to true or to false, would be
    // noticed.
    form->Meter.NetModuleMacVisible = {false, true};
    Show(Pg::QM_NetModuleSettings);
    Frame()->PageCreated();
    EXPECT_EQ(form->Meter.NetModuleMacVisible, (std::array<bool, 2>{false, true}));
}

// Over the network the button shows and the password label and field are hidden; over a serial
// line it is the other way round. This holds for each of the three General page classes.
TEST_F(DornixVIFrameTest, PasswordIsChangedOnlyThroughTheDialogOverTheNetwork)
{
    for (bool network : {true, false}) {
        for (const char* general : {Pg::QM_BaseSettings, Pg::QMG_BaseSettings, Pg::QMB_BaseSettings}) {
            SCOPED_TRACE(std::string(general) + (network ? " network" : " serial"));
            Make(1, "3.50", true, network);
            ViRecordingPage* page = Show(general);
            QWidget* button = page->Add(QStringLiteral("ButtonChangePassword"));
            QWidget* label = page->Add<QLabel>(QStringLiteral("LabelPassword"));
            QWidget* edit = page->Add<QLabel>(QStringLiteral("EditPassword"));
            Frame()->PageCreated();
            EXPECT_EQ(!button->isHidden(), network);
            EXPECT_EQ(!label->isHidden(), !network);
            EXPECT_EQ(!edit->isHidden(), !network);
        }
    }
}

TEST_F(DornixVIFrameTest, ModuleControlsFollowTheModulesFitted)
{
    Make(1, "3.50");
    // The flags come in pairs, one module for each of the two pages. The first page shows M11, M21
    // and M31, at indexes 0, 2 and 4, so the flag at index 5, for M32, must not enable the M31
    // controls.
    form->Meter.IOModulePresent = {true, false, false, false, false, true};  // M11, M12, M21, M22, M31, M32
    ViRecordingPage* page = Show(Pg::QM_IOModules1);
    const QStringList names = {"LabelM11_RO1", "SpeedM11_RO2", "LabelM11_DI6", "LabelM21_DI1", "LabelM21_AO2",
                               "LabelM31_RO1", "SpeedM31_RO1", "LabelM31_AI2"};
    for (const QString& name : names)
        page->Add(name);
    const auto enabled = [&](const char* name) { return page->findChild<QWidget*>(name)->isEnabled(); };
    Frame()->PageCreated();
    EXPECT_TRUE(enabled("LabelM11_RO1"));
    EXPECT_TRUE(enabled("SpeedM11_RO2"));
    EXPECT_TRUE(enabled("LabelM11_DI6"));
    EXPECT_FALSE(enabled("LabelM21_DI1"));
    EXPECT_FALSE(enabled("LabelM21_AO2"));
    EXPECT_FALSE(enabled("LabelM31_RO1")) << "an absent module's relays stay disabled while polling";
    EXPECT_FALSE(enabled("SpeedM31_RO1"));
    EXPECT_FALSE(enabled("LabelM31_AI2"));
    // A relay switch is a write: without polling its button stays disabled even with the module.
    SetPolling(false);
    Frame()->PageCreated();
    // The relay's state label depends on the module alone; its Speed button needs polling as well.
    EXPECT_TRUE(enabled("LabelM11_RO1"));
    EXPECT_FALSE(enabled("SpeedM11_RO2"));

    ViRecordingPage* settings = Show(Pg::QM_IOModules1Settings);
    QWidget* type1 = settings->Add(QStringLiteral("ComboIOM1_Type"));
    QWidget* type3 = settings->Add(QStringLiteral("ComboIOM3_Type"));
    // The type box of a group covers both modules of its pair: M31 is absent here and M32 fitted,
    // which is enough for the third.
    Frame()->EnableModuleSettingsGroups();
    EXPECT_TRUE(type1->isEnabled());
    EXPECT_TRUE(type3->isEnabled()) << "ZRQ-IO32 alone enables the third group's type";
    // Only the second pair, M21 and M22, is fitted now, so the type boxes of the first and third
    // groups must be disabled.
    form->Meter.IOModulePresent = {false, false, true, true, false, false};
    Frame()->EnableModuleSettingsGroups();
    EXPECT_FALSE(type1->isEnabled());
    EXPECT_FALSE(type3->isEnabled());
}

TEST_F(DornixVIFrameTest, RelayAndInputStatesGoToTheirGroupsPage)
{
    Make(1, "3.50");
    QList<uint16_t> modules(40, 0);
    // Bit 1 is set and bit 0 clear, so DI 2 shows a count while DI 1 goes on showing ON or OFF.
    modules[0] = 0x0002;  // DI 2 of ZRQ-IO11 counts
    // Has to come before the input states: the page must know which inputs count in order to leave
    // their text alone.
    form->BeforeDecoding(0x109E, modules);
    ViRecordingPage* page = Show(Pg::QM_IOModules1);
    auto* ro = page->Add<QLabel>(QStringLiteral("LabelM31_RO2"));
    auto* di1 = page->Add<QLabel>(QStringLiteral("LabelM11_DI1"));
    auto* di2 = page->Add<QLabel>(QStringLiteral("LabelM11_DI2"));
    auto* di31 = page->Add<QLabel>(QStringLiteral("LabelM31_DI4"));
    di2->setText(QStringLiteral("123"));

    QList<bool> coils(8, false);
    // The relays come two to a module in the order M11, M31, M12, M32, so M31 starts at coil 2 and
    // its second relay is coil 3.
    coils[3] = true;  // relay 2 of ZRQ-IO31
    Frame()->CoilsResponse(0, coils);
    EXPECT_EQ(ro->text(), QStringLiteral("ON"));
    EXPECT_EQ(TFrameQM_Page::TextColor(ro), QColor(255, 0, 0));

    // The first page owns states 0 to 13: DI 1 of M11 is the first of them and DI 4 of M31 the
    // last.
    QList<bool> inputs(28, false);
    inputs[0] = true;
    inputs[13] = false;
    Frame()->InputsResponse(0, inputs);
    EXPECT_EQ(di1->text(), QStringLiteral("ON"));
    EXPECT_EQ(TFrameQM_Page::TextColor(di1), QColor(255, 0, 0));
    EXPECT_EQ(di2->text(), QStringLiteral("123")) << "a counting input keeps its count";
    EXPECT_EQ(di31->text(), QStringLiteral("OFF"));
    EXPECT_EQ(TFrameQM_Page::TextColor(di31), QColor(0, 255, 0));

    // A short reply updates only the states it carries.
    di31->setText(QString());
    // Carries states 0 to 9, so index 13 is absent. The label was emptied just before, so any text
    // written to it would show.
    Frame()->InputsResponse(0, inputs.mid(0, 10));
    EXPECT_EQ(di31->text(), QString());

    // The second group's page takes states 4..7 and 14..27.
    ViRecordingPage* second = Show(Pg::QM_IOModules2);
    auto* ro12 = second->Add<QLabel>(QStringLiteral("LabelM12_RO1"));
    auto* di32 = second->Add<QLabel>(QStringLiteral("LabelM32_DI4"));
    coils = QList<bool>(8, false);
    // Coil 4 and input 27 are the first relay state and the last input state of the second page,
    // the two ends of its ranges.
    coils[4] = true;
    inputs = QList<bool>(28, false);
    inputs[27] = true;
    Frame()->CoilsResponse(0, coils);
    Frame()->InputsResponse(0, inputs);
    EXPECT_EQ(ro12->text(), QStringLiteral("ON"));
    EXPECT_EQ(di32->text(), QStringLiteral("ON"));

    // Another page takes none.
    Show(Pg::QM_Base);
    // No expectation follows: the call just has to return on a page that has no relay labels.
    Frame()->CoilsResponse(0, coils);
}

// The question offers the opposite of the state last reported, and a relay with no reported state
// counts as off. The relay's number is its module followed by its place in it: relay 2 of module
// 31 is 312.
TEST_F(DornixVIFrameTest, RelaySwitchAsksByTheReportedStateAndQueuesTheCoilWrite)
{
    const struct {
        int module;
        int coil;
        bool second;
        QList<bool> coils;
        const char* question;
        // A Modbus "write single coil" request in hexadecimal bytes: device 01, function 05, the
        // coil's address, then FF,00 for on or 00,00 for off. Coil 3 switched on gives
        // 01,05,00,03,FF,00.
        const char* write;
    } rows[] = {
        {31, 3, true, {}, "Are you sure you want to switch Relay 312 on?", "01,05,00,03,FF,00"},
        {11, 0, false, {false, true}, "Are you sure you want to switch Relay 111 on?", "01,05,00,00,FF,00"},
        {32, 6, false, {false, false, false, false, false, false, true, false},
         "Are you sure you want to switch Relay 321 off?", "01,05,00,06,00,00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.question);
        Make(1, "3.50");
        Show(Pg::QM_IOModules1);
        // Supplies the reported states. The first row's list is empty; in the second, coil 1 is
        // on, which must not affect the question about coil 0.
        form->F01Response(0, row.coils);
        // No comes first, on the same window: refusing must change nothing, so the second round
        // expects the very same question.
        for (auto answer : {UserPrompt::Answer::No, UserPrompt::Answer::Yes}) {
            form->PageQueue.clear();
            prompt.answer(answer, QString::fromLatin1(row.question));
            if (row.second)
                Frame()->SwitchRelay2(row.module, row.coil);
            else
                Frame()->SwitchRelay1(row.module, row.coil);
            EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));
            // After Yes the write is followed by a read of all eight coils from address 0, which
            // brings back the state the relay really took.
            EXPECT_EQ(form->PageQueue, answer == UserPrompt::Answer::Yes
                                           ? QStringList({row.write, "01,01,00,00,00,08"})
                                           : QStringList());
        }
    }
    // A refused password asks nothing further and queues nothing.
    Make(1, "3.50", true, true);
    // On a network link the password is asked before the switch question. No answer to that
    // question is scripted, because a wrong password must end the sequence first.
    form->MeterPassword = QStringLiteral("1234");
    prompt.answerPassword(QStringLiteral("9999"));
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Password is wrong. Can't send the parameters to the device!"));
    Show(Pg::QM_IOModules1);
    Frame()->SwitchRelay1(11, 0);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// Exception 4 on function 0x10 is reported as a value out of limits, other refused writes by their
// reason, and a refused read (0x03) not at all.
TEST_F(DornixVIFrameTest, EveryRefusedWriteIsReportedOnce)
{
    Make(1, "3.50");
    const struct {
        // May carry the Modbus error bit: 0x90 is 0x10 with 0x80 added, and both rows expect the
        // same message.
        uint8_t function;
        int exception;
        const char* shown;
    } rows[] = {{0x10, 4, "Parameters are over limit. Writing failed."},
                {0x90, 4, "Parameters are over limit. Writing failed."},
                {0x06, 4, "The write: the device refused the write (device failure). Writing failed."},
                {0x03, 4, nullptr},
                {0x10, 2, "The write: the device refused the write (illegal data address). Writing failed."}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.function) + " " + std::to_string(row.exception));
        // One window serves all rows, so the prompts are counted from here and not from zero.
        const qsizetype before = prompt.records().size();
        if (row.shown)
            prompt.answer(UserPrompt::Answer::Ok, QString::fromLatin1(row.shown));
        form->ExceptionReceived(row.function, row.exception);
        EXPECT_EQ(prompt.records().size(), before) << "shown only after the reply handler returns";
        // The message waits in the event queue until the handler has returned; processing events
        // lets it appear.
        QCoreApplication::processEvents();
        ASSERT_EQ(prompt.records().size(), before + (row.shown ? 1 : 0));
        if (row.shown) {
            EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));
            EXPECT_EQ(prompt.records().last().icon, UserPrompt::Icon::None);
        }
    }
}

// Goes through each page class and moves values both ways. A settings page must record one update
// and one store, in that order, and any other page neither.
TEST_F(DornixVIFrameTest, SettingsTransferReachesOnlySettingsPages)
{
    Make(2, "3.50");
    for (const QString& pageClass : TFormDornixVI::PageClasses()) {
        SCOPED_TRACE(pageClass.toStdString());
        const QByteArray name = pageClass.toLatin1();
        ViRecordingPage* page = Show(name.constData());
        Frame()->ModelToPage();
        Frame()->PageToModel();
        const bool settings = TFormDornixVI::SettingsPageClasses().contains(pageClass);
        EXPECT_EQ(page->calls, settings ? QStringList({"UpdateFromModel", "StoreToModel"}) : QStringList());
    }
}

TEST_F(DornixVIFrameTest, RunningDataLogReadKeepsItsPage)
{
    Make(1, "3.50");
    Frame()->TimerOnShowTimer();
    QTreeWidget* data = Frame()->TreeViewData;
    QTreeWidgetItem* dataLog = data->findItems(QStringLiteral("Data Log"), Qt::MatchExactly | Qt::MatchRecursive).first();
    data->setCurrentItem(dataLog);
    ASSERT_TRUE(Frame()->PageIs(Pg::QMG_DataLog));
    QWidget* page = Frame()->CurrentPage;
    auto* stop = page->findChild<QPushButton*>(QStringLiteral("ButtonStopReading"));
    ASSERT_NE(stop, nullptr);
    // An enabled stop button is what marks a read as running; the test sets it by hand and needs
    // no real read.
    stop->setEnabled(true);

    const QString refusal =
        QStringLiteral("The data log is being read. Please stop reading first if you want to go to other page!");
    // Each refused attempt uses up one answer, so it is scripted again before the tab is changed
    // below.
    prompt.answer(UserPrompt::Answer::Ok, refusal);
    data->setCurrentItem(data->topLevelItem(0));
    EXPECT_EQ(Frame()->CurrentPage, page);
    // The tree has already moved its selection when the refusal comes, so the frame must put it
    // back on the node of the page still shown.
    EXPECT_EQ(data->currentItem(), dataLog);
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Prompt"));
    EXPECT_EQ(prompt.records().last().icon, UserPrompt::Icon::Information);

    prompt.answer(UserPrompt::Answer::Ok, refusal);
    // Leaving by the other tab is refused in the same way, and the tab index has to return to 0.
    Frame()->PageControlIndex->setCurrentIndex(1);
    EXPECT_EQ(Frame()->CurrentPage, page);
    EXPECT_EQ(Frame()->PageControlIndex->currentIndex(), 0);

    // Once stopped, the page may be left.
    stop->setEnabled(false);
    data->setCurrentItem(data->topLevelItem(0));
    EXPECT_EQ(Frame()->PageIndex, F::PageRealTime);
}

// A settings page that writes through a builder given by name, as a page's "Update Device" does.
class ViWritingPage : public ViRecordingPage {
public:
    using ViRecordingPage::ViRecordingPage;
    // What the check reports; set to false, it should end the write before any prompt.
    bool checksPass = true;

protected:
    // Adds to the same list in which the page records StoreToModel, so a single comparison shows
    // both that the check ran and that it ran first.
    bool CheckBeforeWrite() override
    {
        calls << QStringLiteral("Check");
        return checksPass;
    }
};

// A page names its group's writer as its builder.
static_assert(std::is_constructible_v<TFrameQM_Page::WriteBuilder, decltype(&TFormDornixVIForm::SendGeneralSettings)>);

// The steps are the check, the password on a network link, the question, storing the page into the
// model, and the builder. A failure at any step must leave the model and the queue untouched.
TEST_F(DornixVIFrameTest, WriteSequenceStopsOnRefusalsAndStoresOnlyAfterYes)
{
    const QString question = QStringLiteral("Are you sure you want to send these parameters to the device?");
    const QString wrong = QStringLiteral("Password is wrong. Can't send the parameters to the device!");
    // Leaves a mark in the queue, so the queue tells whether the builder was run.
    const TFrameQM_Page::WriteBuilder builder = [](TFormDornixVIForm& f) {
        f.PageQueue << QStringLiteral("write");
        return true;
    };

    const struct {
        const char* name;
        bool network;
        bool checksPass;
        // An empty optional means a cancelled password dialog in a network row; in a serial row no
        // password is asked for.
        std::optional<QString> password;
        UserPrompt::Answer answer;  // to the question (Cancel: not asked)
        QStringList calls;
        bool queued;
    } rows[] = {
        {"yes", false, true, std::nullopt, UserPrompt::Answer::Yes, {"Check", "StoreToModel"}, true},
        {"no", false, true, std::nullopt, UserPrompt::Answer::No, {"Check"}, false},
        {"checks fail", false, false, std::nullopt, UserPrompt::Answer::Cancel, {"Check"}, false},
        {"password right", true, true, QStringLiteral("0042"), UserPrompt::Answer::Yes, {"Check", "StoreToModel"}, true},
        {"password wrong", true, true, QStringLiteral("42"), UserPrompt::Answer::Cancel, {"Check"}, false},
        {"password cancelled", true, true, std::nullopt, UserPrompt::Answer::Cancel, {"Check"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Make(1, "3.50", true, row.network);
        // The leading zeros count: the row that enters "42" must be refused, so the password is
        // compared as text and not as a number.
        form->MeterPassword = QStringLiteral("0042");
        auto* page = new ViWritingPage(Frame(), Pg::QM_AlarmSettings);
        // Set directly, because Show creates a ViRecordingPage, which lacks the check override
        // this test needs.
        Frame()->CurrentPage = page;
        page->checksPass = row.checksPass;
        // Scripts just the prompts this row should reach; failed checks end the sequence before
        // the password is asked.
        if (row.network && row.checksPass)
            prompt.answerPassword(row.password);
        // The "wrong" notice needs a password that was entered and differs; cancelling the dialog
        // shows no notice.
        if (row.password && *row.password != form->MeterPassword)
            prompt.answer(UserPrompt::Answer::Ok, wrong);
        if (row.answer != UserPrompt::Answer::Cancel)
            prompt.answer(row.answer, question);
        EXPECT_EQ(page->WriteSettings(builder), row.queued);
        EXPECT_EQ(page->calls, row.calls);
        EXPECT_EQ(form->PageQueue, row.queued ? QStringList{"write"} : QStringList());
        // Rows marked Cancel do not reach the question, so there is no question record to examine
        // for them.
        if (row.answer != UserPrompt::Answer::Cancel) {
            EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));
            EXPECT_EQ(prompt.records().last().icon, UserPrompt::Icon::None);
            EXPECT_EQ(prompt.records().last().buttons, UserPrompt::Buttons::YesNo);
        }
    }
}

TEST_F(DornixVIFrameTest, PagesScaleWithTheTextSizeUpToTheScaledReferenceWidth)
{
    for (int points : {8, 12}) {
        SCOPED_TRACE(points);
        // Set before Make, so that the window and its pages are built at this size.
        SetPageTextSize(points);
        Make(1, "3.50");
        Frame()->ShowPage(F::PageMaxMin);
        QWidget* content = Frame()->CurrentPage->findChild<QWidget*>(QStringLiteral("PanelContent"));
        ASSERT_NE(content, nullptr);
        // 8 points is the reference size: at 12 the limit is ReferenceWidth * 12 / 8, one and a
        // half times as wide. Multiplying first keeps integer division from cutting 12 / 8 down to
        // 1.
        EXPECT_EQ(content->maximumWidth(), TFrameQM_Page::ReferenceWidth * points / 8);
        EXPECT_EQ(Frame()->CurrentPage->font().pointSize(), points);
    }
    // The size is set outside any window and would carry over into later tests, so it goes back to
    // the reference value.
    SetPageTextSize(8);
}

TEST_F(DornixVIFrameTest, ListSaveTakesTheExtensionElseTheFilter)
{
    QTemporaryDir dir;
    Make(1, "3.50");
    ViRecordingPage* page = Show(Pg::QM_MaxMin);
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
    // The item belongs to the list given as its parent, which deletes it when the test ends.
    new QTreeWidgetItem(&list, {QStringLiteral("Ia"), QStringLiteral("5.000 A")});
    const QStringList filters = ListSaveFilter().split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 3);

    // The name has an extension, so that decides the format, in capitals too: the file is plain
    // text with a tab between columns, whichever filter is chosen.
    prompt.answerSaveFile(dir.filePath(QStringLiteral("max.TXT")), filters[2]);
    ASSERT_TRUE(page->SaveList(list));
    QFile text(dir.filePath(QStringLiteral("max.TXT")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().contains("Ia\t5.000 A"));

    // With no extension in the name the chosen filter decides, and its extension is added: "max"
    // is saved as "max.csv".
    prompt.answerSaveFile(dir.filePath(QStringLiteral("max")), filters[1]);
    ASSERT_TRUE(page->SaveList(list));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("max.csv"))));

    // Stands for a cancelled dialog: nothing is saved and SaveList returns false.
    prompt.answerSaveFile(std::nullopt);
    EXPECT_FALSE(page->SaveList(list));
}

}  // namespace
