/*
 * Drives the Dornix-Z window's pages as a user would and compares the Modbus requests left in the
 * form's PageQueue with exact byte strings. A test selects a page with Show, scripts the answers
 * to coming message boxes in prompt, clicks, then reads the queue; meter replies are fed in by
 * Reply and F01Response. Show empties the queue after selecting, so what is found later comes from
 * the steps after it. Answers have to be scripted before the box opens, and the queue emptied or
 * taken between clicks, or requests of two steps mix. The last two tests need no window and check
 * plain static functions with numbers.
 */
#include "DornixZPageFixture.h"

#include "series/dornix_z/frmQZ_DIDO.h"
#include "series/dornix_z/frmQZ_Harmonics.h"
#include "series/dornix_z/frmQZ_MeterInfo.h"
#include "series/dornix_z/frmQZ_SystemStatus.h"
#include "series/dornix_z/frmQZ_ValueGrid.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/RelayControlCheck.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixZForm;
using Answer = UserPrompt::Answer;

// Each test starts on the window the fixture's SetUp made: model 4, marked as identified, with
// both queues empty. Tests that need another state call Make again, which replaces the form.
class DornixZPagesTest : public ZPageFixture {
protected:
    // Searches the page shown at the moment of the call, so Show must come first. The result is
    // null for a name the page lacks, and most callers use it unchecked; a pointer kept from here
    // belongs to that page and should not be held across another Show.
    QPushButton* Button(const char* name) const { return Frame()->CurrentPage->findChild<QPushButton*>(name); }
};

// Walks the node ids 0 to 50 and then selects tree nodes that are mere headings. A heading has no
// page of its own, so the page shown before it has to stay, with its path label and without a new
// request.
TEST_F(DornixZPagesTest, EveryNodeShowsThePageOfItsClassAndHeadingsChangeNothing)
{
    for (int id = 0; id <= 50; ++id) {
        Show(id);
        ASSERT_NE(Frame()->CurrentPage.data(), nullptr) << id;
        EXPECT_EQ(Frame()->CurrentPage->objectName(), TFormDornixZ::PageClassName(id)) << id;
        EXPECT_EQ(form->PageId, id);
        EXPECT_NE(Frame()->Page(), nullptr) << id;
    }
    Show(2);
    // A QPointer turns null when its widget is deleted, so the comparison below also fails if a
    // heading destroyed the page and nothing replaced it.
    QPointer<QWidget> demand = Frame()->CurrentPage;
    for (const char* heading : {"Energy", "Harmonics", "Energy > Frozen Energy", "Max and Min",
                                "Voltage Eligibility Ratio"}) {
        // Selected directly and not through Show, because Show empties PageQueue and would hide a
        // request that the heading queued.
        Frame()->TreeViewData->setCurrentItem(TFormDeviceUI::FindNodeByPath(Frame()->TreeViewData, heading));
        EXPECT_EQ(Frame()->CurrentPage.data(), demand.data()) << heading;
        EXPECT_EQ(Frame()->LabelSheetPath->text(), QStringLiteral("Readings > Demand")) << heading;
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }
    // A node four levels below Readings shows that the path label joins the whole chain of
    // parents, not just the nearest one.
    Show(27);
    EXPECT_EQ(Frame()->LabelSheetPath->text(),
              QStringLiteral("Readings > Energy > Frozen Energy > Cumulative TOU > A"));
}

// SelectSettingsPath brings up the page of a settings group by its path. Unlike a selection in the
// tree followed by Show's clearing, it must itself leave PageQueue empty, which is why the test
// never calls Show here.
TEST_F(DornixZPagesTest, AFailedGroupsPageIsShownWithoutItsReads)
{
    Frame()->SelectSettingsPath(QStringLiteral("Alarm"));
    EXPECT_EQ(form->PageId, 48);
    // The settings tree sits on the second tab, index 1, so the call has to switch the tab as well
    // as the page.
    EXPECT_EQ(Frame()->PageControlIndex->currentIndex(), 1);
    EXPECT_TRUE(form->PageQueue.isEmpty());
    // The flag must be down again once the call returns; it marks a selection in progress, not a
    // lasting state.
    EXPECT_FALSE(Frame()->SelectingSettingsPath);
    Frame()->SelectSettingsPath(QStringLiteral("Voltage"));
    EXPECT_EQ(form->PageId, 49);
    // An empty path and a path that names no node are both ignored: page 49, chosen just before,
    // stays and nothing is read.
    Frame()->SelectSettingsPath(QString());
    Frame()->SelectSettingsPath(QStringLiteral("Nothing"));
    EXPECT_EQ(form->PageId, 49);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// Controls that write to the meter are enabled only while the connection polls. The state is
// applied both when a page is opened (Started is set before Show) and later through
// NotifyCommState.
TEST_F(DornixZPagesTest, WritingControlsFollowThePolling)
{
    connection->Started = false;
    Show(2);
    QPointer<QWidget> page = Frame()->CurrentPage;
    for (const char* name : {"ButtonClearDemandMemory", "ButtonClearDemandPeak", "ButtonSyncDemand"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    // Setting the field alone tells the page nothing; NotifyCommState carries the change to it.
    connection->Started = true;
    form->NotifyCommState();
    // The same page object must remain: the buttons are switched in place, without building the
    // page again.
    EXPECT_EQ(Frame()->CurrentPage.data(), page.data());
    for (const char* name : {"ButtonClearDemandMemory", "ButtonClearDemandPeak", "ButtonSyncDemand"})
        EXPECT_TRUE(Button(name)->isEnabled()) << name;

    // The presettable values are controls of their page; the frozen ones are not.
    connection->Started = false;
    Show(17);
    // Page 17 counts its 25 value labels as commands since a click on one presets the value, so
    // they are disabled while polling is stopped. Page 26 shows frozen values, registers no
    // command, and its label stays enabled.
    EXPECT_EQ(Frame()->Page()->Commands().size(), 25);
    EXPECT_FALSE(Label("LabelST_Es_total")->isEnabled());
    Show(26);
    EXPECT_TRUE(Frame()->Page()->Commands().isEmpty());
    EXPECT_TRUE(Label("LabelSTF_Es_total")->isEnabled());
    Show(43);
    EXPECT_FALSE(Button("ButtonSetBaseSettings")->isEnabled());
    EXPECT_FALSE(Button("ButtonChangePassword")->isEnabled());
}

// Each command: its page, button, question and the requests a Yes queues.
struct CommandCase {
    int page;
    const char* button;
    const char* question;
    // The complete queue after a Yes, in order. Some commands queue a read behind their write, as
    // the energy freeze does: first the write to 0x1030, then a read of 20 words (00,14) from
    // 0x1028.
    QStringList requests;
};

// Runs each row twice, first answered No and then Yes, so that a request queued before the answer
// is caught. The question text is part of the script, which ties each button to its own wording.
TEST_F(DornixZPagesTest, CommandsAskTheirQuestionAndQueueTheirRequestsOnYesOnly)
{
    MarkIdentified();
    // Sixteen zero words for the alarm flags. In that request 00,10 is the word count 16 and 20 is
    // the byte count, hexadecimal for 32; the SOE row likewise has 14 for 20 words and 28 for 40
    // bytes.
    const QString zeros16 = QStringLiteral(",00,00").repeated(16);
    const CommandCase cases[] = {
        {2, "ButtonClearDemandMemory",
         "Are you sure you want to reset all demand registers, including peak demand registers?",
         {"00,10,10,16,00,01,02,00,01"}},
        {2, "ButtonClearDemandPeak", "Are you sure you want to reset peak demand registers?",
         {"00,10,10,17,00,01,02,00,01"}},
        {30, "ButtonClearMaxMin", "Are you sure you want to reset all Maximum and Minimum registers?",
         {"00,10,10,14,00,01,02,00,0A"}},
        {41, "ButtonClearAlarmFlag", "Are you sure you want to reset all Alarm Log flags?",
         {"00,10,10,60,00,10,20" + zeros16}},
        {41, "ButtonClearSOEFlag", "Are you sure you want to reset all SOE Log flags?",
         {"00,10,10,47,00,14,28" + QStringLiteral(",00,00").repeated(20)}},
        {41, "ButtonClearWaveFlag", "Are you sure you want to reset all Waveform Log flags?",
         {"00,10,10,5B,00,05,0A,00,00,00,00,00,00,00,00,00,00"}},
        {41, "ButtonDevRunTimeClear", "Are you sure you want to reset Device Run-Time?",
         {"00,10,10,3C,00,01,02,00,01"}},
        {41, "ButtonTimeRecStat", "Are you sure you want to reset the Trending Log flag?",
         {"00,10,10,70,00,01,02,00,00"}},
        {46, "ButtonEnergyFreeze", "Are you sure you want to start freezing energy?",
         {"00,10,10,30,00,02,04,00,00,00,01", "00,03,10,28,00,14"}},
        {46, "ButtonRTEnergyClear", "Are you sure you want to reset real-time energy?",
         {"00,10,10,2A,00,01,02,00,01"}},
        {46, "ButtonTimeEnergyZoneSettingsDefault",
         "Are you sure you want to restore TOU schedules settings to factory defaults?",
         {"00,10,10,29,00,01,02,00,01"}},
        {46, "ButtonTimeEnergyClear", "Are you sure you want to reset all Time of Use registers?",
         {"00,10,10,35,00,02,04,00,00,00,01", "00,03,10,28,00,14"}},
        {49, "ButtonVEligibilityClear", "Are you sure you want to reset all Voltage Eligibility Ratio registers?",
         {"00,10,32,AE,00,02,04,00,00,00,01", "00,03,32,A8,00,16"}},
        {49, "ButtonVEligibilityFreeze", "Are you sure you want to start freezing Voltage Eligibility Ratio?",
         {"00,10,32,B6,00,02,04,00,00,00,01", "00,03,32,A8,00,16"}},
    };
    // The trending pointer the reset writes back, as the meter reported it.
    Reply(0x1078, {0, 0, 0, 0, 0, 0, 0});
    // The queue is emptied at the end of each round because the comparison is with the whole list,
    // not with its last entry.
    for (const CommandCase& c : cases) {
        Show(c.page);
        QPushButton* button = Button(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        // The answer is scripted before the click, since the click opens the box and needs its
        // answer at once.
        prompt.answer(Answer::No, QString::fromLatin1(c.question));
        button->click();
        EXPECT_TRUE(form->PageQueue.isEmpty()) << c.button;
        prompt.answer(Answer::Yes, QString::fromLatin1(c.question));
        button->click();
        EXPECT_EQ(form->PageQueue, c.requests) << c.button;
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));
        EXPECT_EQ(prompt.records().last().icon, UserPrompt::Icon::None);
        form->PageQueue.clear();
    }
    // The demand synchronisation goes to every device on the line.
    Show(2);
    prompt.answer(Answer::Yes);
    Button("ButtonSyncDemand")->click();
    // Requests wait in the queue with 00 in the address place. TakePollRequest puts the meter's
    // address there for ordinary requests, but this one keeps 00, the Modbus broadcast address.
    EXPECT_EQ(form->PageQueue, QStringList({"00,10,80,00,00,01,02,FF,00"}));
    QString request;
    form->TakePollRequest(request);
    EXPECT_EQ(request, QStringLiteral("00,10,80,00,00,01,02,FF,00"));
    prompt.answer(Answer::Yes);
    Button("ButtonClearDemandPeak")->click();
    form->TakePollRequest(request);
    // The contrast to the broadcast above: the same leading 00 has become 1C, the address of the
    // window's meter (28 in decimal).
    EXPECT_EQ(request, QStringLiteral("1C,10,10,17,00,01,02,00,01"));
}

// On a network connection a command asks for the meter password before its question. A wrong
// password ends the command with a notice, so the confirming question is not reached and nothing
// is queued.
TEST_F(DornixZPagesTest, ARefusedPasswordAsksNothingAndQueuesNothing)
{
    Make(4, true);
    form->MeterPassword = QStringLiteral("0042");
    Show(2);
    // The password is compared as text, not as a number: 42 does not match 0042 although both have
    // the same value. The Ok scripted next is for the notice of the refusal.
    prompt.answerPassword(QStringLiteral("42"));
    prompt.answer(Answer::Ok);
    Button("ButtonClearDemandPeak")->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    prompt.answerPassword(QStringLiteral("0042"));
    prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to reset peak demand registers?"));
    Button("ButtonClearDemandPeak")->click();
    EXPECT_EQ(form->PageQueue.size(), 1);
}

// The relay buttons toggle: the state last reported decides whether the question and the request
// say on or off. The input and relay labels are checked against the same replies.
TEST_F(DornixZPagesTest, RelaysSwitchAgainstTheStateReportedAndInputsShowTheirStates)
{
    auto* page = Show<TFrameQZ_DIDO>(1);
    prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to switch Relay 1 on?"));
    page->SpeedDO1->click();
    // Function 05 writes a single coil: 00,00 is the coil of relay 1, then FF,00 switches it on.
    // The same place holds 00,00 for off, and relay 2 is coil 00,01, as the last check of this
    // test shows.
    EXPECT_EQ(form->PageQueue, QStringList({"00,05,00,00,FF,00"}));
    // The states are listed from coil 0, so relay 1 is now on and relay 2 off. The clicks below
    // must therefore offer off for the first and on for the second.
    form->F01Response(0, {true, false});
    Frame()->InputsResponse(0, {true, false, false, true});
    EXPECT_EQ(Text("LabelDO1"), QStringLiteral("ON"));
    EXPECT_TRUE(Label("LabelDO1")->styleSheet().contains("red"));
    EXPECT_EQ(Text("LabelDO2"), QStringLiteral("OFF"));
    EXPECT_TRUE(Label("LabelDO2")->styleSheet().contains("lime"));
    EXPECT_EQ(Text("LabelDI4"), QStringLiteral("ON"));
    EXPECT_EQ(Text("LabelDI2"), QStringLiteral("OFF"));
    form->PageQueue.clear();
    prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to switch Relay 1 off?"));
    page->SpeedDO1->click();
    prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to switch Relay 2 on?"));
    page->SpeedDO2->click();
    // The queue was not emptied between the two clicks, so both requests are there in the order of
    // the clicks.
    EXPECT_EQ(form->PageQueue, QStringList({"00,05,00,00,00,00", "00,05,00,01,FF,00"}));
}

// "Control" switches a relay from the state the meter reported last, also while the page is out of
// view and the label still shows the state before; from the state of the moment the password box
// was answered, and on a page made anew from none until the page received one.
TEST_F(DornixZPagesTest, ARelaySwitchesFromTheNewestStateWhileTheStateWaitsOutOfView)
{
    StopFirstShow(form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Opens the relay page and packs what the shared relay checks need. Page 0 is selected first
    // because a tree reports no change when the node already current is selected again. The
    // pointers in the result belong to the page just opened, so a fresh call is needed after the
    // page is replaced.
    const auto open = [this] {
        Show(0);
        auto* page = Show<TFrameQZ_DIDO>(1);
        EXPECT_TRUE(page);
        // Enables the buttons directly, so that the checks do not depend on the polling state; a
        // disabled button ignores click().
        page->SetCommandsEnabled(true);
        return RelayControl::Case{
            .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
            .page = page,
            .relays = {{"1", 0, page->SpeedDO1, Label("LabelDO1")}, {"2", 1, page->SpeedDO2, Label("LabelDO2")}},
            .takeRequests = [this] { return std::exchange(form->PageQueue, {}); },
            .address = QStringLiteral("00")};
    };
    RelayControl::Check(open(), prompt);
    // Takes the lambda itself and not its result, so that the check can open the page again for
    // each of its cases.
    RelayControl::CheckTheStateOfTheMoment(open, *form, prompt);
    form->hide();
}

// "Control" decides from the state of the meter the window talks to: the kept state after a
// Disconnect and Connect; none of the meter before after the user's edit to another address, a move
// to another connection or another identity (it reads the states and says so), the new meter's once
// reported.
TEST_F(DornixZPagesTest, ARelayDecidesFromTheStateOfTheMeterItTalksTo)
{
    StopFirstShow(form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Reply(0x0400, ZIdentityBlock("BDZ5 V1.00 V2.00"));
    // As in the test before, with otherIdentity added: it replies with an identity whose version
    // ends in the given digit, which makes the window see a different meter at the same address.
    const auto open = [this] {
        Show(0);
        auto* page = Show<TFrameQZ_DIDO>(1);
        EXPECT_TRUE(page);
        page->SetCommandsEnabled(true);
        return RelayControl::Case{
            .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
            .page = page,
            .relays = {{"1", 0, page->SpeedDO1, Label("LabelDO1")}, {"2", 1, page->SpeedDO2, Label("LabelDO2")}},
            .takeRequests = [this] { return std::exchange(form->PageQueue, {}); },
            .address = QStringLiteral("00"),
            .otherIdentity =
                [this](int n) { Reply(0x0400, ZIdentityBlock("BDZ5 V1.0" + QByteArray::number(n) + " V2.00")); }};
    };
    RelayControl::CheckTheMeterMoments(open, *form, prompt);
    form->hide();
}

// "Reset Trending Log" writes back the newest trending record number the meter reported (0 for
// 0 and 336 and above, which the page shows as 336), also while the page is out of view and its
// label still shows an older number; before the meter reported it, it reads it and says so.
TEST_F(DornixZPagesTest, TheTrendingResetWritesBackTheNewestRecordReported)
{
    const struct {
        uint16_t reported;
        int value;
    } rows[] = {{335, 335}, {336, 0}, {400, 0}, {0, 0}, {1, 1}};
    for (const auto& row : rows)
        EXPECT_EQ(TFrameQZ_SystemStatus::TrendingPointerValue(row.reported), row.value);
    // The window counts as identified but has had no reply from 0x1078, so the pointer is still
    // unknown.
    Show(41);
    prompt.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(TFrameQZ_SystemStatus::PointerWaitedFor(), true));
    Button("ButtonTimeRecStat")->click();
    EXPECT_EQ(prompt.pendingAnswers(), 0) << "the reset was silent";
    // Exactly one box came up, the notice. Had the reset gone on to its question, there would be a
    // second caption.
    ASSERT_EQ(prompt.captions(), QStringList{QStringLiteral("Confirm")});
    EXPECT_EQ(std::exchange(form->PageQueue, {}), QStringList({"01,03,10,78,00,07"})) << "a pointer of no report";
    // The pointer is the fourth of the seven words read from 0x1078. The value 335 is 0x014F,
    // hence the closing 01,4F in the request expected below.
    Reply(0x1078, {0, 0, 0, 335, 0, 0, 0});
    prompt.answer(Answer::Yes);
    Button("ButtonTimeRecStat")->click();
    EXPECT_EQ(std::exchange(form->PageQueue, {}), QStringList({"00,10,10,70,00,01,02,01,4F"}));

    StopFirstShow(form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QWidget* page = Frame()->CurrentPage;
    // Hiding the page puts it out of view: its label keeps 335 while the reply with 12 arrives.
    // The reset must take the value from the report, so it writes 00,0C and not the number on the
    // label.
    page->hide();
    ASSERT_TRUE(qobject_cast<TDevicePage*>(page)->OutOfView());
    Reply(0x1078, {0, 0, 0, 12, 0, 0, 0});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Text("LabelTimeRecPointer"), QStringLiteral("335"));
    prompt.answer(Answer::Yes);
    Button("ButtonTimeRecStat")->click();
    EXPECT_EQ(std::exchange(form->PageQueue, {}), QStringList({"00,10,10,70,00,01,02,00,0C"}));
    // Back in view, the label catches up with the newest report without another reply; the posted
    // events have to run first.
    page->show();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Text("LabelTimeRecPointer"), QStringLiteral("12"));
    form->hide();
}

// "Reset Trending Log" by the moments the meter may change: after a Disconnect and Connect it
// writes back the pointer the same meter reported; after the user's edit to another address, a
// move to another connection or another identity it writes nothing of the meter before, reads the
// pointer and says what it waits for, then writes back the new meter's once reported; also where
// the pointer goes while its question is open.
TEST_F(DornixZPagesTest, TheTrendingResetWritesBackThePointerOfTheMeterItTalksTo)
{
    const QString question = QStringLiteral("Are you sure you want to reset the Trending Log flag?");
    const QString told = TFormDeviceLogic::NotReportedText(TFrameQZ_SystemStatus::PointerWaitedFor(), true);
    const QString read = QStringLiteral("01,03,10,78,00,07");
    // The digit n makes the identities differ, for instance BDZ5 V1.00 and BDZ5 V1.01. Sending the
    // number the window already holds would not count as another meter.
    const auto identity = [this](int n) { Reply(0x0400, ZIdentityBlock("BDZ5 V1.0" + QByteArray::number(n))); };
    // One confirmed reset from an empty queue; returns what it queued and leaves the queue empty.
    // It fits only where the pointer is known, since otherwise the notice comes up in place of the
    // question.
    const auto reset = [this](const QString& question) {
        form->PageQueue.clear();
        prompt.answer(Answer::Yes, question);
        Button("ButtonTimeRecStat")->click();
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        return std::exchange(form->PageQueue, {});
    };
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        // A new window for each moment, so that the address, connection and identity changed by
        // one round do not reach the next.
        Make(4);
        identity(0);
        Show(41);
        Reply(0x1078, {0, 0, 0, 335, 0, 0, 0});
        ASSERT_EQ(reset(question), QStringList({"00,10,10,70,00,01,02,01,4F"}));
        ApplyMeterMoment(*form, *connection, moment.moment, [&] { identity(1); });
        // After the user's moments the window hears its meter's identity first.
        if (!moment.kept && moment.moment != MeterMoment::OtherIdentity)
            identity(1);
        if (moment.kept) {
            EXPECT_EQ(reset(question), QStringList({"00,10,10,70,00,01,02,01,4F"})) << "the kept pointer";
            continue;
        }
        const qsizetype asked = prompt.records().size();
        prompt.answer(Answer::Ok, told);
        // Drops what the moment and the identity queued, so that the list compared below holds
        // this click's request alone.
        form->PageQueue.clear();
        Button("ButtonTimeRecStat")->click();
        EXPECT_EQ(prompt.pendingAnswers(), 0) << "the reset was silent";
        // One more record means the notice alone was shown: nothing was asked about a pointer that
        // the new meter has not reported.
        EXPECT_EQ(prompt.records().size(), asked + 1) << "the question was asked";
        EXPECT_EQ(std::exchange(form->PageQueue, {}), QStringList{read}) << "the old meter's pointer was written";
        Reply(0x1078, {0, 0, 0, 12, 0, 0, 0});
        EXPECT_EQ(reset(question), QStringList({"00,10,10,70,00,01,02,00,0C"})) << "the new meter's pointer";

        // The pointer goes while the question is open.
        form->PageQueue.clear();
        // Here the pointer is known when the click opens the question and goes before the Yes is
        // returned. A check made only before the question would write the old value, so it has to
        // be made again after the answer. Identity 2 is used because the window already holds 1.
        prompt.answer(Answer::Yes, question).whileOpen([&] {
            ApplyMeterMoment(*form, *connection, moment.moment, [&] { identity(2); });
        });
        // Second answer for the same click: the Yes goes to the question, this Ok to the notice
        // that follows it. No answer pending afterwards proves that both boxes appeared.
        prompt.answer(Answer::Ok, told);
        Button("ButtonTimeRecStat")->click();
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        EXPECT_EQ(std::exchange(form->PageQueue, {}), QStringList{read}) << "a pointer that went was written";
    }
}

// The two time sources take different paths. Picker time is turned into a request at the click,
// while PC time only raises ClockSyncPending, so that the time is not already old after waiting in
// the queue.
TEST_F(DornixZPagesTest, TheDeviceClockIsSetFromThePickersOrFromThePCAsItGoesOut)
{
    auto* page = Show<TFrameQZ_MeterInfo>(42);
    EXPECT_TRUE(page->RadioButtonPCTime->isChecked());
    EXPECT_EQ(page->DatePickerCustomTime->date(), QDate(2000, 1, 1));
    prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to set device clock?"));
    page->ButtonCaliClock->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_TRUE(form->ClockSyncPending);
    // Lowered by hand, as no request is taken in this test that would use it up.
    form->ClockSyncPending = false;

    page->RadioButtonCustomTime->setChecked(true);
    page->DatePickerCustomTime->setDate(QDate(2024, 5, 6));
    page->TimePickerCustomTime->setTime(QTime(7, 8, 9));
    prompt.answer(Answer::Yes);
    page->ButtonCaliClock->click();
    // Six words, 0C or 12 bytes, in the order year, month, day, hour, minute, second. The year
    // goes out whole: 2024 is 07,E8.
    EXPECT_EQ(form->PageQueue, QStringList({"00,10,10,80,00,06,0C,07,E8,00,05,00,06,00,07,00,08,00,09"}));
}

// The zoom buttons move the axis maximum along a fixed list of steps and stop at its ends. More
// clicks are made than there are steps, to show that the extra ones change nothing.
TEST_F(DornixZPagesTest, SpectrumZoomStepsAndEmptyMarks)
{
    auto* page = Show<TFrameQZ_Harmonics>(5);
    QValueAxis* axis = page->ChartOf("Ib")->axisY;
    auto* up = page->findChild<QToolButton*>("SpBtnUp_Ib");
    auto* down = page->findChild<QToolButton*>("SpBtnDown_Ib");
    QList<double> seen;
    for (int i = 0; i < 14; ++i) {
        up->click();
        seen << axis->max();
    }
    // The axis starts at 10, so the first click gives 15; the twelfth reaches 400 and the last two
    // stay there. On the way down the thirteenth click reaches 5, one step below the start.
    EXPECT_EQ(seen, QList<double>({15, 20, 30, 40, 50, 100, 150, 200, 250, 300, 350, 400, 400, 400}));
    seen.clear();
    for (int i = 0; i < 16; ++i) {
        down->click();
        seen << axis->max();
    }
    EXPECT_EQ(seen, QList<double>({350, 300, 250, 200, 150, 100, 50, 40, 30, 20, 15, 10, 5, 5, 5, 5}));
    // Ia still has its initial 10: each spectrum keeps its own scale.
    EXPECT_EQ(page->ChartOf("Ia")->axisY->max(), 10);
    EXPECT_EQ(TFrameQZ_Harmonics::SeriesTHD_VaGetMarkText(0.0), QString());
    // A value as small as 0.04, which would read 0.0 with one decimal, gets no mark, just like
    // zero.
    EXPECT_EQ(TFrameQZ_Harmonics::SeriesTHD_VaGetMarkText(0.04), QString());
    EXPECT_EQ(TFrameQZ_Harmonics::SeriesTHD_VaGetMarkText(2.5), QStringLiteral("2.5"));
}

// An entry in kWh is multiplied by ten and sent as a 32-bit value, high word first. The cases
// cover exact conversion, the value offered, refused entries and a stopped connection.
TEST_F(DornixZPagesTest, AnEnergyPresetWritesTheTenthsOfTheEntryToTheLabelsRegisters)
{
    // For example 1234.5 becomes 12345, which is 0x3039. Entries such as 12.3 guard against a
    // decimal fraction losing a tenth on conversion: 123 is 7B, not 7A. The last row shows that a
    // leading space and a unit are accepted: 7 gives 70, or 46.
    const struct {
        const char* entry;
        const char* data;
    } rows[] = {
        {"1234.5", ",00,00,30,39"}, {"12.3", ",00,00,00,7B"}, {"12.2", ",00,00,00,7A"},
        {"12.8", ",00,00,00,80"},   {"0", ",00,00,00,00"},   {" 7 kWh", ",00,00,00,46"},
    };
    auto* page = Show<TFrameQZ_ValueGrid>(9);
    QLabel* spike = Label("LabelMT_Ep_pos_spike");
    for (const auto& row : rows) {
        prompt.answerInput(QString::fromLatin1(row.entry), QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"));
        page->LabelEp_posClick(spike);
        EXPECT_EQ(form->PageQueue, QStringList({QStringLiteral("00,10,13,F8,00,02,04") + row.data})) << row.entry;
        form->PageQueue.clear();
    }
    EXPECT_EQ(prompt.records().first().caption, QStringLiteral("Initializing energy (Are you sure?)"));
    EXPECT_EQ(prompt.records().first().initial, QString());
    EXPECT_TRUE(prompt.records().first().withFont);

    // The value shown, without its unit, is the entry offered.
    QList<uint16_t> w(50, 0);
    // Values take two words each, high word first. Word 49 is the low half of the last pair and
    // word 48 is zero, so the label shows 123 tenths, 12.3.
    w[49] = 123;
    Frame()->RegistersResponse(0x13F8, w);
    // No value stands for a cancelled box: the initial text is still recorded, but nothing may be
    // queued.
    prompt.answerInput(std::nullopt);
    page->LabelEp_posClick(Label("LabelMT_Es_total"));
    EXPECT_EQ(prompt.records().last().initial, QStringLiteral("12.3"));
    EXPECT_TRUE(form->PageQueue.isEmpty());

    prompt.answerInput(QStringLiteral("abc"));
    prompt.answer(Answer::Ok);
    page->LabelEp_posClick(spike);
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));

    // The register counts tenths: a value between two is refused naming the nearest, not rounded.
    prompt.answerInput(QStringLiteral("12.25"));
    // 12.25 would be 122.5 tenths, exactly between 122 and 123; of the two neighbours the message
    // names 12.2.
    prompt.answer(Answer::Ok, QStringLiteral("'12.25' is not a value the meter holds for the energy value: the nearest is 12.2"));
    page->LabelEp_posClick(spike);
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // The meter's energies are unsigned: a negative entry is refused, not sent as FF,FF,FF,CE.
    prompt.answerInput(QStringLiteral("-5"));
    prompt.answer(Answer::Ok, QStringLiteral("'-5' is out of range for the energy value"));
    page->LabelEp_posClick(spike);
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // Not polling: the labels ignore clicks.
    connection->Started = false;
    form->NotifyCommState();
    // No answer is scripted, because no box may open. The handler is called directly, past the
    // disabled label, so it has to check the state itself.
    page->LabelEp_posClick(spike);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// A retrieval count above zero means records are still due. The failure is reported only when the
// queue is empty and RequestFailed is down; until then the counts stay, so a retrieval still under
// way is not given up.
TEST_F(DornixZPagesTest, AnUnfinishedRetrievalIsReportedOnceAfterItsLastRequest)
{
    form->WaveRetrievalCount = 3;
    form->TrendRetrievalCount = 1;
    form->PageQueue << QStringLiteral("00,03,16,81,00,50");
    Frame()->ReportRetrievalFailure();
    form->PageQueue.clear();
    // With the queue empty, the raised flag alone must hold the report back, so the count is still
    // 3.
    form->RequestFailed = true;
    Frame()->ReportRetrievalFailure();
    EXPECT_EQ(form->WaveRetrievalCount, 3);
    form->RequestFailed = false;
    Frame()->ReportRetrievalFailure();
    EXPECT_EQ(form->WaveRetrievalCount, 0);
    EXPECT_EQ(form->TrendRetrievalCount, 0);
    // The answers can be scripted after the call because the notices are posted and open only when
    // processEvents runs. The counts are already zero by then, which keeps the later call from
    // reporting again.
    prompt.answer(Answer::Ok, QStringLiteral("Failed to retrieve Waveform Log"));
    prompt.answer(Answer::Ok, QStringLiteral("Failed to retrieve Trending Log"));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.captions(), QStringList({"Error", "Error"}));
    Frame()->ReportRetrievalFailure();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.records().size(), 2);
}

// Checks the geometry of a phasor drawn from the centre (100, 100). Angles run counter-clockwise
// while y grows downwards, so 90 degrees at length 50 ends at (100, 50).
TEST(DornixZPhasors, HeadsLabelsAndLengths)
{
    const QSize label(20, 10);
    const struct {
        double angle;
        double length;
        bool atCentre;
        double normalised;
        QPoint tip;
        int head;
        QRect box;
    } rows[] = {
        {0, 10, false, 0, {110, 100}, 4, QRect(113, 95, 20, 10)},
        {0, 10.5, false, 0, {111, 100}, 8, QRect(114, 95, 20, 10)},
        {-90, 50, false, 270, {100, 150}, 8, QRect(90, 153, 20, 10)},
        {90, 50, false, 90, {100, 50}, 8, QRect(90, 37, 20, 10)},
        {180, 50, false, 180, {50, 100}, 8, QRect(27, 95, 20, 10)},
        {450, 50, true, 90, {100, 50}, 8, QRect(90, 87, 20, 10)},
    };
    // The label lies 3 pixels beyond the tip: at 0 degrees and length 10 the tip is x 110 and the
    // box starts at 113, centred on y. For 180 degrees it is 50 - 3 - 20 = 27. With atCentre set,
    // head and label are placed from the centre instead, giving y 100 - 3 - 10 = 87. The head is 4
    // long at length 10 and 8 at 10.5.
    for (const auto& row : rows) {
        const auto g = TFormDornixZ::PhasorLayout(100, 100, row.angle, row.length, row.atCentre, label);
        EXPECT_EQ(g.angle, row.normalised) << row.angle;
        EXPECT_EQ(g.tip, row.tip) << row.angle;
        EXPECT_EQ(g.headLength, row.head) << row.length;
        EXPECT_EQ(g.labelBox, row.box) << row.angle;
        EXPECT_EQ(g.head, row.atCentre ? QPoint(100, 100) : row.tip);
    }
    EXPECT_EQ(TFormDornixZ::VectorLength(3, -4), 5);
}

// A pair of radio buttons stands for a setting's number: -1 for none checked, 0 for the first, a
// positive number for the second.
TEST(DornixZRadioPairs, NegativeChangesNothingAndAnyPositiveSelectsTheSecond)
{
    QWidget box;
    // The shared parent matters: Qt makes radio buttons of one parent exclusive, so checking one
    // unchecks the other.
    QRadioButton first(&box), second(&box);
    EXPECT_EQ(TFormDornixZ::GetRadioPair(&first, &second), -1);
    TFormDornixZ::SetRadioPair(-1, &first, &second);
    EXPECT_EQ(TFormDornixZ::GetRadioPair(&first, &second), -1);
    // The second checked, and 2 goes back as it came.
    TFormDornixZ::SetRadioPair(2, &first, &second);
    EXPECT_TRUE(second.isChecked());
    EXPECT_EQ(TFormDornixZ::GetRadioPair(&first, &second), 2);
    TFormDornixZ::SetRadioPair(0, &first, &second);
    EXPECT_EQ(TFormDornixZ::GetRadioPair(&first, &second), 0);
    // A negative value keeps the earlier choice and does not clear it, so the pair still reads 0.
    TFormDornixZ::SetRadioPair(-1, &first, &second);
    EXPECT_EQ(TFormDornixZ::GetRadioPair(&first, &second), 0);
}

} // namespace
