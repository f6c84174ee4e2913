#include "series/selvar680/tests/Selvar680FrameFixture.h"
#include "tests/support/kit/SeriesFrameFixture.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

using F = TFormSelvar680Form;

class Selvar680FrameTest : public Selvar680FrameFixture {};

QStringList TopCaptions(const QTreeWidget* tree)
{
    QStringList captions;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        captions << tree->topLevelItem(i)->text(0);
    return captions;
}

// A page of any class, carrying the named controls a test gives it.
class StandInPage : public RecordingPage<TFrameSv680_Page, TFormSelvar680, QPushButton> {
public:
    using RecordingPage::RecordingPage;
};

TEST_F(Selvar680FrameTest, TreesByModelAndHarmonics)
{
    const QStringList all = {"Real-Time Metering", "DI and RO", "Energy", "Demand", "Harmonics",
                             "SOE Log", "Alarm Log", "System Event Log", "Data Log", "Device Information"};
    QStringList withoutHarmonics = all;
    withoutHarmonics.removeAll(QStringLiteral("Harmonics"));
    // The Harmonics node needs both a model that has it and NoHarmonics unset, while the page
    // class follows the model alone: model 1 without harmonics still shows TFrameSv687_Base.
    const struct {
        int model;
        bool noHarmonics;
        QStringList readings;
        const char* realTimeClass;
    } cases[] = {
        {0, false, withoutHarmonics, "TFrameSv680_Base"},
        {1, false, all, "TFrameSv687_Base"},
        {1, true, withoutHarmonics, "TFrameSv687_Base"},
    };
    for (const auto& c : cases) {
        Make(c.model, true, false, c.noHarmonics);
        EXPECT_EQ(TopCaptions(Frame()->TreeViewData), c.readings) << c.model << c.noHarmonics;
        EXPECT_EQ(TopCaptions(Frame()->TreeViewSettings), QStringList({"Power Meter", "Pulse Input"}));
        QStringList children;
        const QTreeWidgetItem* meter = Frame()->TreeViewSettings->topLevelItem(0);
        for (int i = 0; i < meter->childCount(); ++i)
            children << meter->child(i)->text(0);
        EXPECT_EQ(children, QStringList({"General", "User and CT", "DI, RO and Event", "Alarm", "Net Module",
                                         "Net Module 2", "Data Log 1", "Data Log 2", "Data Log 3", "TOU",
                                         "Ten Years Holiday"}));
        Frame()->ShowPage(F::PageRealTime);
        EXPECT_EQ(Frame()->ShownPageClass(), QLatin1String(c.realTimeClass));
    }
}

TEST_F(Selvar680FrameTest, EveryPageIndexMakesItsClassAndNodesMapToTheirPages)
{
    Make(1);
    for (int page = 0; page < F::PageCount; ++page) {
        // Indexes 0 to 9 are the ten nodes of the readings tree; the higher ones lie in the
        // settings tree.
        QTreeWidget* tree = page < 10 ? Frame()->TreeViewData : Frame()->TreeViewSettings;
        // The loop goes full circle: index to path, path to node, node back to index, then index
        // to page class. A caption changed only in the tree or only in PagePath fails here.
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, TFormSelvar680::PagePath(page));
        ASSERT_NE(node, nullptr) << page;
        EXPECT_EQ(Frame()->PageOfNode(node), page);
        Frame()->ShowPage(page);
        EXPECT_EQ(Frame()->PageIndex, page);
        EXPECT_EQ(Frame()->ShownPageClass(), TFormSelvar680::PageClassName(page, 1)) << page;
    }
    EXPECT_EQ(TFormSelvar680::PageClassName(3, 0), QStringLiteral("TFrameSv680_Demand"));
    EXPECT_EQ(TFormSelvar680::PageClassName(3, 2), QStringLiteral("TFrameSv687_Demand"));
    // Ten readings nodes, eleven under Power Meter and Pulse Input make 22 pages, numbered from 0,
    // so 22 is the first index without one.
    EXPECT_EQ(Frame()->CreatePage(22), nullptr);
    // The heading opens nothing; a "Pulse Input" node opens its page wherever it sits.
    EXPECT_EQ(Frame()->PageOfNode(Frame()->TreeViewSettings->topLevelItem(0)), -1);
    auto* nested = new QTreeWidgetItem(Frame()->TreeViewSettings->topLevelItem(0), {QStringLiteral("Pulse Input")});
    EXPECT_EQ(Frame()->PageOfNode(nested), F::PagePulseInput);
}

TEST_F(Selvar680FrameTest, SelectingANodeShowsItsPageAndQueuesItsReadsExceptOnASettingsPath)
{
    Make(1);
    form->IdentityText = QStringLiteral("identified");
    form->PageQueue.clear();
    QTreeWidgetItem* meter = Frame()->TreeViewSettings->topLevelItem(0);
    Frame()->TreeViewSettings->setCurrentItem(meter);
    EXPECT_TRUE(form->PageQueue.isEmpty());
    Frame()->TreeViewData->setCurrentItem(Frame()->TreeViewData->topLevelItem(2));  // Energy
    EXPECT_EQ(Frame()->ShownPageClass(), QStringLiteral("TFrameSv680_Energy"));
    EXPECT_EQ(Frame()->LabelSheetPath->text(), QStringLiteral("Readings > Energy"));
    EXPECT_EQ(form->PageQueue, form->PageReads(F::PageEnergy));
    form->PageQueue.clear();
    // This way of choosing a page shows it without queuing reads; a selection in the tree, as with
    // Energy above, queues them.
    Frame()->SelectSettingsPath(QStringLiteral("Power Meter > Alarm"));
    EXPECT_EQ(Frame()->PageIndex, F::PageAlarmSettings);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(Selvar680FrameTest, ADataLogBeingReadHoldsThePage)
{
    Make(1);
    // The enabled ButtonStopReading is what tells the frame that a log is being read, so the test
    // needs no real read.
    auto* page = new StandInPage(Frame(), Sv680Pages::DataLog);
    auto* stop = page->Add("ButtonStopReading");
    Frame()->CurrentPage = page;
    Frame()->PageIndex = F::PageDataLog;
    prompt.answer(UserPrompt::Answer::Ok,
                  QStringLiteral("The data log is being read. Please stop reading first if you want to go to other page!"));
    EXPECT_FALSE(Frame()->TreeViewDataChanging(Frame()->TreeViewData->topLevelItem(0)));
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Prompt"));
    EXPECT_EQ(prompt.records().last().icon, UserPrompt::Icon::Information);
    stop->setEnabled(false);
    // With the button off the change is allowed, and the count of records stays at 1, so no second
    // prompt came.
    EXPECT_TRUE(Frame()->PageControlIndexChanging());
    EXPECT_EQ(prompt.records().size(), 1);
}

TEST_F(Selvar680FrameTest, RepliesReachThePageOfTheirClassWithTheExactCount)
{
    Make(1);
    // A reply is passed on only if page class, start address and register count fit together:
    // Energy takes 62 registers from 0x2628 but not 60, and ignores the Base page's block at
    // 0x2000. NetModuleSettings2 accepts two lengths, 63 and 73, but not 64. Some pages get the
    // block itself, others are told to reload from the model, and TOUSettings gets both, the model
    // first.
    const struct {
        const char* pageClass;
        uint16_t start;
        int count;
        const char* expected;  // "" ignored
    } cases[] = {
        {"TFrameSv687_Base", 0x2000, 66, "ShowBlock 2000 66"},
        {"TFrameSv687_Base", 0x2000, 64, ""},
        {"TFrameSv680_Energy", 0x2000, 66, ""},
        {"TFrameSv680_Energy", 0x2628, 62, "ShowBlock 2628 62"},
        {"TFrameSv680_Energy", 0x2628, 60, ""},
        {"TFrameSv680_Energy", 0x083F, 74, "ShowBlock 083f 74"},
        {"TFrameSv680_BaseSetting", 0x083F, 74, ""},
        {"TFrameSv680_UserAndCTSettings", 0x083F, 74, "UpdateFromModel"},
        {"TFrameSv680_NetModuleSettings2", 0x0261, 63, "UpdateFromModel"},
        {"TFrameSv680_NetModuleSettings2", 0x0261, 73, "UpdateFromModel"},
        {"TFrameSv680_NetModuleSettings2", 0x0261, 64, ""},
        {"TFrameSv680_PulseInputSettings", 0x080F, 28, "ShowBlock 080f 28"},
        {"TFrameSv680_TOUSettings", 0x1090, 15, "UpdateFromModel|ShowBlock 1090 15"},
        {"TFrameSv680_DataLog2Settings", 0x13C2, 117, "UpdateFromModel"},
        {"TFrameSv680_DataLog2Settings", 0x1302, 117, ""},
        {"TFrameSv680_DataLog2Settings", 0x13C2, 8, ""},
        {"TFrameSv680_DataLog", 0x3B00, 124, "ShowBlock 3b00 124"},
        {"TFrameSv687_Demand", 0x2D87, 73, ""},
        {"TFrameSv687_Demand", 0x3045, 56, "ShowBlock 3045 56"},
        {"TFrameSv680_MeterInfo", 0x082B, 2, ""},
    };
    for (const auto& c : cases) {
        auto* page = new StandInPage(Frame(), c.pageClass);
        delete Frame()->CurrentPage.data();
        Frame()->CurrentPage = page;
        Frame()->RegistersResponse(c.start, QList<uint16_t>(c.count, 0));
        EXPECT_EQ(page->calls.join(u'|'), QLatin1String(c.expected)) << c.pageClass << " " << c.start << " " << c.count;
    }
}

TEST_F(Selvar680FrameTest, ImportAndExportMoveTheModelOfSettingsPagesOnly)
{
    Make(1);
    for (const char* pageClass : {"TFrameSv680_AlarmSettings", "TFrameSv680_SOE"}) {
        auto* page = new StandInPage(Frame(), pageClass);
        delete Frame()->CurrentPage.data();
        Frame()->CurrentPage = page;
        // On a settings page ModelToPage must end in UpdateFromModel and PageToModel in
        // StoreToModel. A log page has no settings to move, so neither call may reach it.
        Frame()->ModelToPage();
        Frame()->PageToModel();
        const bool settings = QLatin1String(pageClass) == QLatin1String("TFrameSv680_AlarmSettings");
        EXPECT_EQ(page->calls, settings ? QStringList({"UpdateFromModel", "StoreToModel"}) : QStringList()) << pageClass;
    }
}

TEST_F(Selvar680FrameTest, WritingControlsFollowThePollingState)
{
    Make(1, false);
    const struct {
        const char* pageClass;
        std::initializer_list<const char*> controls;
    } cases[] = {
        {"TFrameSv680_MeterInfo", {"ButtonCaliClock", "ButtonResetBetteryRunTime", "ButtonClearRunTime"}},
        {"TFrameSv680_DIROandEventAlarmSettings", {"ButtonClearDI8", "ButtonSetDIROSettings"}},
        {"TFrameSv680_TenYearHoliday", {"ButtonUpdateDevice"}},
        {"TFrameSv680_Energy", {"ComboUser", "ButtonClearEnergy", "CMEpin_B_T3", "PMEpin_S_Total"}},
    };
    for (const auto& c : cases) {
        auto* page = new StandInPage(Frame(), c.pageClass);
        for (const char* name : c.controls)
            page->Add(name);
        delete Frame()->CurrentPage.data();
        Frame()->CurrentPage = page;
        // Off, on and off again: the last step catches a control that is enabled on start but not
        // turned back.
        for (bool polling : {false, true, false}) {
            connection->Started = polling;
            Frame()->UpdateCommState();
            for (const char* name : c.controls)
                EXPECT_EQ(page->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(), polling) << name;
        }
    }
    // The user's energies keep what the selection gave them while polling, and go off when not.
    auto* energy = new StandInPage(Frame(), "TFrameSv680_Energy");
    auto* userLabel = energy->Add<QLabel>("RTEpu_B");
    auto* stop = new StandInPage(Frame(), "TFrameSv680_Event");
    delete Frame()->CurrentPage.data();
    Frame()->CurrentPage = energy;
    // While polling, the frame must leave this label alone in both states: off stays off here, on
    // stays on below. The end of polling forces it off.
    userLabel->setEnabled(false);
    connection->Started = true;
    Frame()->UpdateCommState();
    EXPECT_FALSE(userLabel->isEnabled());
    userLabel->setEnabled(true);
    Frame()->UpdateCommState();
    EXPECT_TRUE(userLabel->isEnabled());
    connection->Started = false;
    Frame()->UpdateCommState();
    EXPECT_FALSE(userLabel->isEnabled());
    // Stop of the event page is never enabled by the state.
    auto* stopButton = stop->Add("StopReading");
    delete Frame()->CurrentPage.data();
    Frame()->CurrentPage = stop;
    // Polling is on, the state that enables the writing controls above, so a StopReading that is
    // off here is not off for lack of polling.
    connection->Started = true;
    Frame()->UpdateCommState();
    EXPECT_FALSE(stopButton->isEnabled());
}

TEST_F(Selvar680FrameTest, PasswordAndMacControlsByConnectionKind)
{
    for (bool network : {false, true}) {
        Make(1, true, network);
        auto* general = new StandInPage(Frame(), Sv680Pages::BaseSetting);
        for (const char* name : {"ButtonChangePassword", "Label388", "EditPassword"})
            general->Add(name);
        delete Frame()->CurrentPage.data();
        Frame()->CurrentPage = general;
        general->show();
        Frame()->PageCreated();
        // isVisibleTo asks whether the control would show if the page did, so the window need not
        // be on screen. ButtonChangePassword and EditPassword exclude each other: the first shows
        // on a network connection, the second otherwise.
        EXPECT_EQ(Control<QWidget>("ButtonChangePassword")->isVisibleTo(general), network);
        EXPECT_EQ(Control<QWidget>("EditPassword")->isVisibleTo(general), !network);

        auto* net = new StandInPage(Frame(), Sv680Pages::NetModuleSettings);
        net->Add<QLabel>("LabelMACAddr");
        delete Frame()->CurrentPage.data();
        Frame()->CurrentPage = net;
        Frame()->PageCreated();
        EXPECT_EQ(form->MacLabelVisible, network);
        EXPECT_EQ(form->MacValueVisible, network);
        EXPECT_EQ(Control<QWidget>("LabelMACAddr")->isVisibleTo(net), network);
    }
}

TEST_F(Selvar680FrameTest, EveryRefusedWriteIsReportedAfterTheHandler)
{
    Make(1);
    // Function 0x03 is a read, so its exception gives no prompt. 0x10 writes registers, and 0x90
    // is the same function with the exception bit 0x80 set; both forms count as a refused write.
    form->ExceptionReceived(0x03, 4);
    form->ExceptionReceived(0x10, 2);
    form->ExceptionReceived(0x90, 4);
    // Nothing may be shown inside the handler: the prompts wait until processEvents runs, so the
    // answers can still be scripted after the calls.
    EXPECT_TRUE(prompt.records().isEmpty());
    prompt.answer(UserPrompt::Answer::Ok,
                  QStringLiteral("The write: the device refused the write (illegal data address). Writing failed."));
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Parameters are over limit. Writing failed."));
    QCoreApplication::processEvents();
    ASSERT_EQ(prompt.records().size(), 2) << "the read's exception is not a refused write";
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Confirm"));
}

TEST_F(Selvar680FrameTest, TheIdentityBlockReappliesThePollingStateToAnyPage)
{
    Make(1, false);
    Frame()->ShowPage(F::PageDIRO);
    auto* relay = Control<QPushButton>("SpeedRO1");
    ASSERT_NE(relay, nullptr);
    EXPECT_FALSE(relay->isEnabled());
    // Enabled by hand as a probe: a reply that reapplies the polling state turns it off again, as
    // polling is stopped. A block of 26 registers leaves it on, the full 27 does not.
    relay->setEnabled(true);
    Frame()->RegistersResponse(0xF000, QList<uint16_t>(26, 0));
    EXPECT_TRUE(relay->isEnabled());
    Frame()->RegistersResponse(0xF000, QList<uint16_t>(27, 0));
    EXPECT_FALSE(relay->isEnabled());
}

TEST_F(Selvar680FrameTest, RadioPairs)
{
    QWidget box;
    // The buttons are declared after their parent, so they are destroyed first and the parent does
    // not delete them again.
    QRadioButton first(&box), second(&box);
    EXPECT_EQ(TFormSelvar680::GetRadioPair(&first, &second), -1);
    // The pair reads as -1 with none checked, 0 for the first and 1 for the second. Writing -1
    // leaves an unchecked pair as it is, and 3 counts as the second, so what is read back can
    // differ from what was written.
    TFormSelvar680::SetRadioPair(-1, &first, &second);
    EXPECT_EQ(TFormSelvar680::GetRadioPair(&first, &second), -1);
    TFormSelvar680::SetRadioPair(3, &first, &second);
    EXPECT_EQ(TFormSelvar680::GetRadioPair(&first, &second), 1);
    TFormSelvar680::SetRadioPair(0, &first, &second);
    EXPECT_EQ(TFormSelvar680::GetRadioPair(&first, &second), 0);
}

} // namespace
