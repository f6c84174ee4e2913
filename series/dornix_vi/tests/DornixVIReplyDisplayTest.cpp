/*
 * Feeds register replies to the device frame and checks what reaches the page on show, the
 * settings tree and the message prompt. A test normally calls Make for a model index and firmware,
 * then Show for a recording page, then adds the widgets it wants watched, and last hands
 * RegistersResponse a start address with its words. The outcome is read from the page's list of
 * calls, from widget states or from the tree captions. The order matters: the model state and the
 * widgets must be in place before the reply, because the reply is what applies one to the other.
 */
#include "DornixVIFrameFixture.h"

#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Pg = DornixVIPages;
using Answer = UserPrompt::Answer;

// Adds nothing of its own; it gives these tests their own suite name on top of the shared frame
// fixture.
class DornixVIReplyDisplayTest : public DornixVIFrameFixture {};

// Builds the text a recorded block call is compared with: the start as four lower-case hex digits
// padded with zeros, the count in decimal. ShowBlock(0x0FFD, 3) gives "ShowBlock 0ffd 3", so the
// page's recording must use the same form.
QString ShowBlock(uint16_t start, int count)
{
    return QStringLiteral("ShowBlock %1 %2").arg(start, 4, 16, QLatin1Char('0')).arg(count);
}

// Returns the captions in tree order, so comparing the list checks the position of a node as well
// as its presence. The first top-level item is used without a check and must exist.
QStringList PowerMeterChildren(QTreeWidget* tree)
{
    // Just the direct children are taken; nodes deeper down do not appear in the list.
    QStringList children;
    QTreeWidgetItem* meter = tree->topLevelItem(0);
    for (int i = 0; i < meter->childCount(); ++i)
        children << meter->child(i)->text(0);
    return children;
}

// A block is passed on when its start and its register count both fit the class of the page shown,
// and the fitting count can change with the firmware.
TEST_F(DornixVIReplyDisplayTest, BlockReachesAPageOnlyWhenStartCountAndClassMatch)
{
    // Refused rows sit beside accepted ones and mostly differ in one property: 72 registers at
    // 0x4000 reach QM_Base, while 71 registers, a start of 0x4001 or the QM_Energy class do not.
    // At 0x101D the count is 3 on firmware 3.01 but 1 on 2.50, and each is refused on the other.
    // The waveform starts run up to 0x8C2E, and 0x8C2F is already outside.
    const struct {
        const char* pageClass;
        uint16_t start;
        int count;
        const char* firmware;
        bool shown;
    } rows[] = {
        {Pg::QM_Base, 0x4000, 72, "3.50", true},
        {Pg::QM_Base, 0x4000, 71, "3.50", false},
        {Pg::QM_Energy, 0x4000, 72, "3.50", false},
        {Pg::QM_Base, 0x4001, 72, "3.50", false},
        {Pg::QM_THD_total, 0x4062, 102, "3.50", true},
        {Pg::QM_THD_V, 0x4062, 102, "3.50", true},
        {Pg::QM_THD_I, 0x4062, 102, "3.50", false},
        {Pg::QM_THD_I, 0x4560, 96, "3.50", true},
        {Pg::QM_THD_I, 0x4560, 60, "3.50", false},
        {Pg::QM_Energy, 0x4349, 56, "3.50", true},
        {Pg::QMG_DataLog, 0x6000, 4, "3.50", true},
        {Pg::QMG_DataLog, 0x6000, 124, "3.50", true},
        {Pg::QMG_DataLog, 0x6000, 5, "3.50", false},
        {Pg::QMG_DataLog2Settings, 0x6000, 124, "3.50", true},
        {Pg::QM_SystemStatus, 0x101D, 3, "3.01", true},
        {Pg::QM_SystemStatus, 0x101D, 1, "3.01", false},
        {Pg::QM_SystemStatus, 0x101D, 1, "2.50", true},
        {Pg::QM_SystemStatus, 0x101D, 3, "2.50", false},
        {Pg::QMP_Waveform, 0x8021, 64, "3.50", true},
        {Pg::QMP_Waveform, 0x8C2E, 64, "3.50", true},
        {Pg::QMP_Waveform, 0x8C2F, 64, "3.50", false},
        {Pg::QMP_Waveform, 0x8021, 63, "3.50", false},
        {Pg::QMP_EventLog, 0x8021, 64, "3.50", false},
        {Pg::QMP_EventLog, 0x8CFD, 83, "3.50", true},
        {Pg::QMT_TOUSettings, 0x7A3C, 43, "3.50", true},
        {Pg::QMT_TOUSettings, 0x7A66, 42, "3.50", true},
        {Pg::QMT_TOUSettings, 0x7A66, 43, "3.50", false},
        {Pg::QMT_TOUHolidaySettings, 0x7E3C, 92, "3.50", true},
        {Pg::QMG_DataLog3Settings, 0x1332, 8, "3.50", true},
        {Pg::QMG_DataLog1Settings, 0x1332, 8, "3.50", false},
        {Pg::QM_MeterInfo, 0xF000, 9, "3.50", true},
        {Pg::QM_MeterInfo, 0x1234, 5, "3.50", false},
    };
    for (const auto& row : rows) {
        // The start is printed in decimal here, so a failure at 0x4000 reads 16384.
        SCOPED_TRACE(std::string(row.pageClass) + " " + std::to_string(row.start) + " x" + std::to_string(row.count)
                     + " " + row.firmware);
        Make(3, row.firmware);
        ViRecordingPage* page = Show(row.pageClass);
        // The words are all zero because the choice rests on the start and the size of the reply,
        // not on its contents.
        Frame()->RegistersResponse(row.start, QList<uint16_t>(row.count, 0));
        // Looks for the one call instead of comparing the whole list, since a settings page may
        // record an UpdateFromModel beside it. All recorded calls are printed on a failure.
        EXPECT_EQ(page->calls.contains(ShowBlock(row.start, row.count)), row.shown) << page->calls.join(u'|').toStdString();
    }
}

// A settings page is redrawn from the model when its own block arrives. Which class counts as the
// block's page depends on model and firmware as well as on start and size.
TEST_F(DornixVIReplyDisplayTest, SettingsBlockRefreshesItsPageFromTheModel)
{
    // The 29 registers at 0x1000 refresh QM_BaseSettings on model 0 and QMG_BaseSettings on model
    // 1, but not QMB_BaseSettings at 3.50. At 0x102F one register is right for model 0 on 2.50 and
    // four for model 1 on 3.50, where three are refused. The last row is a data page: the block is
    // one it displays, yet it has no settings to refresh.
    const struct {
        int model;
        const char* firmware;
        const char* pageClass;
        uint16_t start;
        int count;
        bool refreshed;
    } rows[] = {
        {1, "2.50", Pg::QMG_BaseSettings, 0x1000, 29, true},
        {0, "2.50", Pg::QM_BaseSettings, 0x1000, 29, true},
        {0, "2.50", Pg::QMG_BaseSettings, 0x1000, 29, false},
        {2, "3.50", Pg::QMB_BaseSettings, 0x1000, 29, false},
        {2, "3.50", Pg::QMB_BaseSettings, 0x101D, 3, true},
        {2, "2.50", Pg::QMG_BaseSettings, 0x101D, 1, true},
        {0, "2.50", Pg::QM_BaseSettings, 0x102F, 1, true},
        {1, "3.50", Pg::QMB_BaseSettings, 0x102F, 4, true},
        {1, "3.50", Pg::QMB_BaseSettings, 0x102F, 3, false},
        {1, "3.50", Pg::QMB_BaseSettings, 0x0FFD, 3, true},
        {1, "3.50", Pg::QMB_BaseSettings, 0x1038, 1, true},
        {1, "3.50", Pg::QM_AlarmSettings, 0x1046, 88, true},
        {1, "3.50", Pg::QM_IOModules2Settings, 0x10D0, 36, true},
        {1, "3.50", Pg::QM_IOModules1Settings, 0x109E, 40, true},
        {1, "3.50", Pg::QM_PulseInputSettings, 0x109E, 40, false},
        {1, "3.50", Pg::QM_NetModuleSettings, 0xF060, 3, true},
        {1, "3.50", Pg::QM_NetModuleSettings, 0x0102, 13, true},
        {1, "3.50", Pg::QM_NetModuleSettings2, 0x0261, 73, true},
        {1, "3.50", Pg::QMB_BACnetModuleSettings, 0x0400, 20, true},
        {1, "3.50", Pg::QMB_CustomReadSettings, 0x6B00, 33, true},
        {1, "3.50", Pg::QMG_DataLog2Settings, 0x11C2, 117, true},
        {1, "3.50", Pg::QMG_DataLog2Settings, 0x1102, 117, false},
        {2, "3.50", Pg::QMT_TOUSettings, 0x7994, 43, true},
        {2, "3.50", Pg::QMT_TOUHolidaySettings, 0xF764, 50, true},
        {2, "3.50", Pg::QMT_TOUHolidaySettings, 0x7DE0, 93, true},
        {3, "3.50", Pg::QMP_WaveSettings, 0x8001, 13, true},
        {3, "3.50", Pg::QM_Base, 0x4000, 72, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pageClass) + " " + std::to_string(row.start) + " model "
                     + std::to_string(row.model) + " " + row.firmware);
        Make(row.model, row.firmware);
        ViRecordingPage* page = Show(row.pageClass);
        Frame()->RegistersResponse(row.start, QList<uint16_t>(row.count, 0));
        EXPECT_EQ(page->calls.contains(QStringLiteral("UpdateFromModel")), row.refreshed);
        // The refresh must be the first call recorded, ahead of a ShowBlock for the same reply.
        // value(0) gives an empty text for an empty list, so a page without calls fails here
        // instead of crashing.
        if (row.refreshed) {
            EXPECT_EQ(page->calls.value(0), QStringLiteral("UpdateFromModel")) << "the page shows the model first";
        }
    }
}

// The second channel's block (102F) as the general settings page and the general write read it,
// whatever its size on each firmware and model: its reply shows the model on the page that asks.
TEST_F(DornixVIReplyDisplayTest, TheSecondChannelsReadAsSentRefreshesTheGeneralPage)
{
    // Twelve characters are the first four two-digit fields with their commas, which is everything
    // before the register count. The filter therefore finds the read of 0x102F whatever size the
    // form asks for; the 1 passed here plays no part.
    const QString prefix = TFormDornixVIForm::ReadRequest(0x102F, 1).left(12);
    // Counts the combinations really tried, because those without this read are skipped below.
    int checked = 0;
    for (int model = 0; model < 4; ++model) {
        for (const char* firmware : {"1.40", "2.01", "2.10", "2.21", "2.50", "3.01", "3.50", "3.67"}) {
            SCOPED_TRACE(std::string("model ") + std::to_string(model) + " " + firmware);
            Make(model, firmware);
            // The reads come from the form itself, so the reply built below has the size a real
            // request on this model and firmware would have.
            const QStringList reads = form->PageReads(TFormDornixVIForm::PageGeneralSettings).filter(prefix);
            if (reads.isEmpty())
                continue;
            // With a second match it would be unclear which count the reply should have, so the
            // test stops here.
            ASSERT_EQ(reads.size(), 1) << reads.join(u' ').toStdString();
            // Fields 4 and 5 are the high and low byte of the count: "00" and "04" join to "0004",
            // which is 4 in base 16.
            const int count = reads.first().split(u',').mid(4, 2).join(QString()).toInt(nullptr, 16);
            // A text that does not parse also gives 0 and is caught here, before it could turn
            // into an empty reply.
            ASSERT_GT(count, 0);
            // The firmware is asked first: from 3.01 on the page is QMB_BaseSettings on all four
            // models. Below that, models 1 to 3 use QMG_BaseSettings and model 0 uses
            // QM_BaseSettings, so model 2 at 2.50 expects the QMG class.
            const char* pageClass = form->FirmwareFrom("3.01") ? Pg::QMB_BaseSettings
                                    : (model >= 1 && model <= 3) ? Pg::QMG_BaseSettings
                                                                 : Pg::QM_BaseSettings;
            ViRecordingPage* page = Show(pageClass);
            Frame()->RegistersResponse(0x102F, QList<uint16_t>(count, 0));
            EXPECT_TRUE(page->calls.contains(QStringLiteral("UpdateFromModel"))) << reads.first().toStdString();
            ++checked;
        }
    }
    // Four models by eight firmwares make 32 combinations. The lower bound keeps the test from
    // passing with nearly all of them skipped.
    EXPECT_GT(checked, 12);
}

// The wiring decides which voltages make sense on the data pages, so the 0x1000 block acts on
// whichever of them is shown and not just on the settings page it belongs to.
TEST_F(DornixVIReplyDisplayTest, GeneralBlockAppliesTheWiringWhateverPageIsShown)
{
    Make(1, "3.50");
    // Set on the model by hand, since the test hands its reply straight to the frame and its words
    // are all zero.
    form->Meter.LineToLineWiring = true;
    ViRecordingPage* page = Show(Pg::QM_Base);
    QWidget* va = page->Add<QLabel>(QStringLiteral("LabelVa_float"));
    QWidget* vab = page->Add<QLabel>(QStringLiteral("LabelVab_float"));
    Frame()->RegistersResponse(0x1000, QList<uint16_t>(29, 0));
    EXPECT_FALSE(va->isEnabled());
    EXPECT_TRUE(vab->isEnabled());
    // The labels changed although the page recorded no call at all, so the wiring is applied
    // outside the page's own block and refresh handling.
    EXPECT_TRUE(page->calls.isEmpty());

    // On this page the wiring swaps whole panels, so the check is on hiding, where the page before
    // it had labels greyed out.
    ViRecordingPage* angles = Show(Pg::QM_PhaseAngle);
    QWidget* ln = angles->Add<QWidget>(QStringLiteral("PanelPhaseAngleLN"));
    QWidget* ll = angles->Add<QWidget>(QStringLiteral("PanelPhaseAngleLL"));
    Frame()->RegistersResponse(0x1000, QList<uint16_t>(29, 0));
    // isHidden reports the widget's own state and does not depend on the page being on screen, as
    // isVisible would.
    EXPECT_TRUE(ln->isHidden());
    EXPECT_FALSE(ll->isHidden());
}

// The identity block adds and removes the optional nodes under the power meter to suit the
// firmware, and keeps the nodes in a fixed order.
TEST_F(DornixVIReplyDisplayTest, IdentityBlockFitsTheOptionalSettingsNodesToTheFirmware)
{
    const QStringList head = {"General", "I/O Modules *1", "I/O Modules *2", "Alarm", "Waveform", "Net Module"};
    const QStringList logs = {"Data Log 1", "Data Log 2", "Data Log 3"};
    // The rows sit on the limits: "Net Module 2" appears at 2.01 but not at 2.00, and "Custom
    // Read" at 3.53 but not at 3.52. Rows with two firmwares take nodes away and then bring them
    // back.
    const struct {
        int model;
        QList<const char*> firmwares;  // identity blocks in turn
        QStringList children;          // of "Power Meter", VIP (3) or VI (0)
    } rows[] = {
        {3, {"3.53"}, head + QStringList{"Net Module 2", "BACnet Module", "Custom Read"} + logs},
        {3, {"3.52"}, head + QStringList{"Net Module 2", "BACnet Module"} + logs},
        {3, {"2.01"}, head + QStringList{"Net Module 2"} + logs},
        {3, {"2.00"}, head + logs},
        // "10.0" is below "2.01" as text.
        {3, {"10.0"}, head + logs},
        // Coming back, each node goes after the one before it.
        {3, {"2.00", "3.60"}, head + QStringList{"Net Module 2", "BACnet Module", "Custom Read"} + logs},
        {3, {"2.00", "3.01"}, head + QStringList{"Net Module 2", "BACnet Module"} + logs},
        {0, {"2.00", "3.60"}, QStringList{"General", "I/O Modules *1", "I/O Modules *2", "Alarm", "Net Module",
                                          "Net Module 2", "BACnet Module", "Custom Read"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        // Starts at 3.60 whatever the row reports next, so the tree has to follow a change of
        // firmware and is not merely built right once.
        Make(row.model, "3.60");
        for (const char* firmware : row.firmwares) {
            // The form must hold the version before the frame sees the block; the reply goes to
            // the frame directly, so the test sets it.
            form->FirmwareVersion = QString::fromLatin1(firmware);
            Frame()->RegistersResponse(0xF000, ViIdentityBlock("CP", '4', firmware));
        }
        QStringList expected = row.children;
        if (row.model == 0)
            expected.removeAll(QStringLiteral("Waveform"));
        EXPECT_EQ(PowerMeterChildren(Frame()->TreeViewSettings), expected);
    }
}

// An optional node is placed after the one before it. With "Net Module" gone as well there is no
// place to insert the others, and the tree must stay as it is even though 3.60 has all three.
TEST_F(DornixVIReplyDisplayTest, IdentityBlockAddsNothingWithoutItsAnchor)
{
    Make(2, "3.60");
    QTreeWidget* tree = Frame()->TreeViewSettings;
    for (const char* caption : {"Net Module 2", "BACnet Module", "Custom Read", "Net Module"})
        TFormDeviceUI::DeleteTreeNodes(tree, QString::fromLatin1(caption), true);
    // Taken after the deletions, so the comparison shows what the reply alone did to the tree.
    const QStringList before = PowerMeterChildren(tree);
    Frame()->RegistersResponse(0xF000, ViIdentityBlock("CG", '1', "3.60"));
    EXPECT_EQ(PowerMeterChildren(tree), before);
}

// The same reply also adjusts widgets on the page shown, and it does so again for each identity
// block, so a changed firmware takes effect without the page being opened anew.
TEST_F(DornixVIReplyDisplayTest, IdentityBlockAdjustsThePageShownAndRunsPageCreatedAgain)
{
    Make(0, "1.39", true, true);
    ViRecordingPage* base = Show(Pg::QM_Base);
    // The demand panel is hidden at 1.39 and must come back at 1.40, so the adjustment has to work
    // in both directions.
    QWidget* demand = base->Add<QWidget>(QStringLiteral("PanelDmd_I"));
    Frame()->RegistersResponse(0xF000, ViIdentityBlock("CA", '1', "1.39"));
    EXPECT_TRUE(demand->isHidden());
    form->FirmwareVersion = QStringLiteral("1.40");
    Frame()->RegistersResponse(0xF000, ViIdentityBlock("CA", '1', "1.40"));
    EXPECT_FALSE(demand->isHidden());
    // Compares the complete list: the two replies of nine registers are passed on and neither
    // causes an UpdateFromModel.
    EXPECT_EQ(base->calls, QStringList({ShowBlock(0xF000, 9), ShowBlock(0xF000, 9)}));

    // PageCreated again: the network module page's MAC follows the firmware just read.
    ViRecordingPage* net = Show(Pg::QM_NetModuleSettings);
    QWidget* mac = net->Add<QLabel>(QStringLiteral("LabelMACAddrCaption"));
    form->FirmwareVersion = QStringLiteral("2.01");
    Frame()->RegistersResponse(0xF000, ViIdentityBlock("CA", '1', "2.01"));
    EXPECT_TRUE(form->Meter.NetModuleMacVisible[1]);
    EXPECT_FALSE(mac->isHidden());

    // The hint applies at 3.14, not at 3.15, again at 3.20 and 3.30, and not at 3.31. A single
    // minimum or maximum version cannot give this pattern.
    const struct {
        const char* firmware;
        bool shortPassword;
    } hints[] = {{"3.14", true}, {"3.15", false}, {"3.20", true}, {"3.30", true}, {"3.31", false}};
    for (const auto& row : hints) {
        SCOPED_TRACE(row.firmware);
        ViRecordingPage* net2 = Show(Pg::QM_NetModuleSettings2);
        auto* edit = net2->Add<QLineEdit>(QStringLiteral("EditSMTPUserPassword"));
        form->FirmwareVersion = QString::fromLatin1(row.firmware);
        Frame()->RegistersResponse(0xF000, ViIdentityBlock("CA", '1', row.firmware));
        // For the rows marked false any other tool tip passes, an empty one included.
        EXPECT_EQ(edit->toolTip() == QLatin1String("At most 12 chars (ASCII)"), row.shortPassword);
    }
}

// The type label follows the block alone, while the editing widgets also need the input's module
// to be fitted.
TEST_F(DornixVIReplyDisplayTest, PulseInputsNamedOnlyWhenCountingOnAFittedModule)
{
    Make(1, "3.50");
    form->Meter.IOModulePresent = {true, false, false, false, true, false};  // M11, M31
    ViRecordingPage* page = Show(Pg::QM_PulseInputSettings);
    // Covers the cases: a counter and a state input on fitted M11, a counter on fitted M31, and
    // counters on two modules that are not fitted.
    const QStringList inputs = {"DI111", "DI112", "DI211", "DI314", "DI121"};
    for (const QString& input : inputs) {
        page->Add<QLabel>(QStringLiteral("Label") + input);
        // Line edits are used for the combo box names too; the widgets are looked up by name as
        // plain QWidget and just their enabled state is checked.
        for (const QString& name : {"Edit" + input, "Edit" + input + "_Ratio", "ComboBox" + input,
                                    "ComboBox" + input + "_Unit"})
            page->Add<QLineEdit>(name);
    }
    // One bit per input in a module's word, lowest bit first: 0x0001 sets the first input, and
    // 0x0008 sets the fourth, DI314. A clear bit means a state input.
    QList<uint16_t> block(40, 0);
    block[0] = 0x0001;   // DI111 counts, DI112 is a state input
    block[5] = 0x000F;   // ZRQ-IO21 counts but is not fitted
    block[12] = 0x0008;  // DI314 counts
    block[18] = 0x0001;  // DI121 counts, ZRQ-IO12 not fitted
    Frame()->RegistersResponse(0x109E, block);

    const struct {
        const char* input;
        const char* type;
        bool named;
    } rows[] = {{"DI111", "Counter", true},
                {"DI112", "State", false},
                {"DI211", "Counter", false},
                {"DI314", "Counter", true},
                {"DI121", "Counter", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        const QString input = QString::fromLatin1(row.input);
        // DI211 reads "Counter" here although its module is absent; the missing module shows in
        // the disabled widgets below.
        EXPECT_EQ(page->findChild<QLabel*>("Label" + input)->text(), QLatin1String(row.type));
        for (const QString& name : {"Edit" + input, "Edit" + input + "_Ratio", "ComboBox" + input,
                                    "ComboBox" + input + "_Unit"})
            EXPECT_EQ(page->findChild<QWidget*>(name)->isEnabled(), row.named) << name.toStdString();
    }
}

// Presence of the modules reaches the pages in two ways: the analog input page disables the fields
// of absent modules, and the module groups on the other page are fitted again.
TEST_F(DornixVIReplyDisplayTest, StatusBlockDisablesAnalogInputsOfAbsentModulesAndRefitsModuleGroups)
{
    Make(1, "3.50");
    form->Meter.IOModulePresent = {false, false, false, false, true, false};  // only ZRQ-IO31
    ViRecordingPage* page = Show(Pg::QM_AnalogInputSettings);
    // The AI31 names belong to the fitted module and the AI32 names to an absent one, with
    // different suffixes to show that the whole family of fields follows.
    for (const char* name : {"EditAI311", "ComboBoxAI312_Unit", "EditAI321_Offset", "EditAI322_Ratio"})
        page->Add<QLineEdit>(QString::fromLatin1(name));
    Frame()->RegistersResponse(0x102E, QList<uint16_t>(10, 0));
    EXPECT_TRUE(page->findChild<QWidget*>("EditAI311")->isEnabled());
    EXPECT_TRUE(page->findChild<QWidget*>("ComboBoxAI312_Unit")->isEnabled());
    EXPECT_FALSE(page->findChild<QWidget*>("EditAI321_Offset")->isEnabled());
    EXPECT_FALSE(page->findChild<QWidget*>("EditAI322_Ratio")->isEnabled());
    EXPECT_EQ(page->calls, QStringList{ShowBlock(0x102E, 10)});

    // Whatever page is shown, the module groups follow the block (here the decoder's flags).
    ViRecordingPage* io = Show(Pg::QM_IOModules1);
    // M11 is absent in the flags set above, so its relay label must end up disabled.
    QWidget* relay = io->Add<QLabel>(QStringLiteral("LabelM11_RO1"));
    Frame()->RegistersResponse(0x102E, QList<uint16_t>(10, 0));
    EXPECT_FALSE(relay->isEnabled());
    EXPECT_TRUE(io->calls.isEmpty());
}

// A module type arrives as two characters in one word, high byte first: 0x4130 is "A0". A text the
// list does not know is still shown, as an extra item, so the user sees what the meter reported.
TEST_F(DornixVIReplyDisplayTest, ModuleTypesShownFromTheirCharacters)
{
    // "C1" is a known type for the third module while "A1" is unknown for the first, so the two
    // lists are judged separately. The flag label shows the second character of the third word:
    // "F1" gives 1 and "E0" gives 0.
    const struct {
        uint16_t first, third;
        const char* type1;
        const char* type3;
        const char* flag;
    } rows[] = {
        {0x4130, 0x4330, "a", "a", "0"},                        // "A0", "C0"
        {0x4430, 0x4631, "b", "b", "1"},                        // "D0", "F1"
        {0x4131, 0x4331, "(as read: A1)", "a", "1"},            // "A1", "C1"
        {0x0000, 0x4530, "(as read: 0)", "(as read: E0)", "0"}, // "", "E0"
    };
    Make(1, "3.50");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flag);
        ViRecordingPage* page = Show(Pg::QM_IOModules1Settings);
        auto* type1 = page->Add<QComboBox>(QStringLiteral("ComboIOM1_Type"));
        auto* type3 = page->Add<QComboBox>(QStringLiteral("ComboIOM3_Type"));
        type1->addItems({"a", "b"});
        type3->addItems({"a", "b"});
        auto* flag = page->Add<QLabel>(QStringLiteral("LabelIOM3_AIFlag"));
        Frame()->RegistersResponse(0xF200, {row.first, 0, row.third});
        EXPECT_EQ(type1->currentText(), QLatin1String(row.type1));
        EXPECT_EQ(type3->currentText(), QLatin1String(row.type3));
        // An expected text starting with a parenthesis marks an unknown type, which adds one item
        // to the two. Known types must leave the list at two.
        EXPECT_EQ(type1->count(), row.type1[0] == '(' ? 3 : 2) << "one added item at most";
        EXPECT_EQ(flag->text(), QLatin1String(row.flag));
    }
}

// Several fault bits can be set at once, but one message is shown, for the lowest bit that has a
// text.
TEST_F(DornixVIReplyDisplayTest, TOUFaultWordReportsItsFirstFault)
{
    // 0x0081 has bits 0 and 7 and reports bit 0; bit 7 alone, as in 0x0080, reports nothing.
    // 0x1100 has bits 8 and 12, and its text differs from that of 0x1000, so bit 8 wins over bit
    // 12.
    const struct {
        uint16_t word;
        const char* text;  // nullptr: nothing shown
    } rows[] = {
        {0x0081, "Tariff Number is error."},
        {0x0080, nullptr},
        {0xE000, nullptr},
        {0x0804, "Setting status of Schedule Number is error."},
        {0x1100, "Tariff status of TOU Schedules is error."},
        {0x1000, "Weekend Setting Number is error."},
    };
    Make(2, "3.50");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        ViRecordingPage* page = Show(Pg::QMT_TOUSettings);
        QList<uint16_t> block(15, 0);
        // The fault word is the last of the fifteen registers, at 0x780E.
        block[14] = row.word;
        // The records pile up over the rows, so each row compares with the count before its own
        // reply.
        const qsizetype before = prompt.records().size();
        if (row.text)
            prompt.answer(Answer::Ok, QString::fromLatin1(row.text));
        Frame()->RegistersResponse(0x7800, block);
        // Lets work the reply left in the event queue run, so that a message shown later than the
        // call is counted too.
        QCoreApplication::processEvents();
        ASSERT_EQ(prompt.records().size(), before + (row.text ? 1 : 0));
        if (row.text) {
            EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));
        }
        // The page is refreshed with or without a fault.
        EXPECT_EQ(page->calls.first(), QStringLiteral("UpdateFromModel"));
    }
    // Another page shown: the fault is not reported.
    Show(Pg::QMT_TOUHolidaySettings);
    QList<uint16_t> block(15, 0);
    // Bit 0 is the one that reports the tariff number while the settings page is shown.
    block[14] = 1;
    Frame()->RegistersResponse(0x7800, block);
    QCoreApplication::processEvents();
}

}  // namespace
