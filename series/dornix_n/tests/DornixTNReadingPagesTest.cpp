#include "DornixTNFrameFixture.h"

#include "series/dornix_n/frmQNT_DIDO.h"
#include "series/dornix_n/frmQN_RealTimePage.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/OutOfViewCheck.h"
#include "tests/support/kit/RelayControlCheck.h"
#include "tests/support/kit/StateReplies.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using F = TFormDornixTNForm;
using A = UserPrompt::Answer;

class DornixTNReadingPagesTest : public DornixTNFrameFixture {
protected:
    bool Visible(const char* name) const
    {
        QWidget* control = Frame()->Control(QLatin1String(name));
        return control && control->isVisibleTo(Frame()->CurrentPage);
    }
};

TEST_F(DornixTNReadingPagesTest, RealTimePagesByModelAndFirmware)
{
    const struct {
        int model;
        const char* firmware;
        const char* shown;   // present and visible
        const char* hidden;  // present but hidden, or absent
    } rows[] = {
        // Dornix-TN: averages, neutral demand, prediction and reset only from 3.01.
        {2, "3.00", "LabelVa LabelDmd_Ia", "LabelVnavg LabelItotal LabelDmd_I4 Panel174 ButtonResetDemand"},
        {2, "3.01", "LabelVa LabelVnavg LabelVlavg LabelIavg LabelItotal LabelDmd_I4 Panel174 ButtonResetDemand", ""},
        // Dornix-SN: inputs on the page below 2.01 only; a Dornix-PN never.
        {1, "1.05", "Panel20 LabelDI4", "LabelVnavg ButtonResetDemand"},
        {1, "2.01", "LabelIn", "Panel20"},
        {0, "1.05", "LabelRT", "Panel20"},
        // Dornix-WN: currents and powers only; average, total and neutral current from 3.01.
        {3, "3.00", "LabelIa LabelSsum", "LabelIavg LabelItotal LabelIn LabelVa LabelPFa LabelF"},
        {3, "3.01", "LabelIavg LabelItotal LabelIn", "LabelVa LabelDmd_Psum"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + " " + row.firmware);
        Make(row.model, row.firmware);
        Frame()->ShowPage(F::PageRealTime);
        for (const QString& name : QString(row.shown).split(' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(Visible(name.toLatin1().constData())) << name.toStdString();
        for (const QString& name : QString(row.hidden).split(' ', Qt::SkipEmptyParts))
            EXPECT_FALSE(Visible(name.toLatin1().constData())) << name.toStdString();
    }
}

TEST_F(DornixTNReadingPagesTest, ResetDemandAsksThenQueuesTheWrite)
{
    Make(2, "3.01");
    auto* page = Open<TFrameQNT_Base>(F::PageRealTime);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->ButtonResetDemand->isEnabled());
    form->PageQueue.clear();
    prompt.answer(A::No, "Are you sure you want to reset demand registers?");
    page->ButtonResetDemand->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    prompt.answer(A::Yes, "Are you sure you want to reset demand registers?");
    page->ButtonResetDemand->click();
    EXPECT_EQ(form->PageQueue, QStringList{"01,10,10,18,00,01,02,00,0A"});
    EXPECT_EQ(prompt.records().last().caption, "Confirm");

    // A wrong meter password over the network queues nothing and asks nothing more.
    Make(2, "3.01", true, true);
    page = Open<TFrameQNT_Base>(F::PageRealTime);
    form->MeterPassword = "1234";
    form->PageQueue.clear();
    prompt.answerPassword(QStringLiteral("9999"));
    prompt.answer(A::Ok, "Password is wrong. Can't send the parameters to the device!");
    page->ButtonResetDemandClick();
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixTNReadingPagesTest, DigitalIOPageByFirmwareAndItsCommands)
{
    const struct {
        const char* firmware;
        bool relays;
        bool controls;
    } rows[] = {{"2.00", false, false}, {"3.11", true, false}, {"3.12", true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.firmware);
        Make(2, row.firmware);
        Frame()->ShowPage(F::PageDigitalIO);
        EXPECT_EQ(Visible("LabelDO1"), row.relays);
        EXPECT_EQ(Visible("CaptionLabelDO2"), row.relays);
        EXPECT_EQ(Visible("SpeedDO1"), row.controls);
        EXPECT_EQ(Visible("SpeedDO2"), row.controls);
        EXPECT_TRUE(Visible("LabelDI4Counter"));
    }

    Make(2, "3.12");
    auto* page = Open<TFrameQNT_DIDO>(F::PageDigitalIO);
    ASSERT_NE(page, nullptr);
    form->PageQueue.clear();
    // An unknown state asks to switch on; "ON" asks to switch off.
    prompt.answer(A::Yes, "Are you sure you want to switch Relay 1 on?");
    page->SpeedDO1->click();
    form->F01Response(0, {false, true});
    prompt.answer(A::Yes, "Are you sure you want to switch Relay 2 off?");
    page->SpeedDO2->click();
    prompt.answer(A::No, "Are you sure you want to switch Relay 1 on?");
    page->SpeedDO1->click();
    EXPECT_EQ(form->PageQueue, QStringList({"01,05,00,00,FF,00", "01,05,00,01,00,00"}));
    EXPECT_EQ(prompt.records().last().caption, "Prompt");

    const struct {
        const char* firmware;
        QStringList requests;
    } clears[] = {{"3.01", {"01,10,19,02,00,01,02,00,0A", "01,03,21,60,00,08"}},
                  {"2.50", {"01,10,03,D2,00,01,02,00,0A", "01,03,03,A0,00,08"}}};
    for (const auto& row : clears) {
        Make(2, row.firmware);
        page = Open<TFrameQNT_DIDO>(F::PageDigitalIO);
        form->PageQueue.clear();
        prompt.answer(A::Yes, "Are you sure you want to clear DI counters?");
        page->ButtonClearDICounters->click();
        EXPECT_EQ(form->PageQueue, row.requests) << row.firmware;
    }
}

// Out of view the relay states wait with the values, but "Control" switches from the state the
// meter reported last, not from the label's older text; from the state of the moment the password
// box was answered, and on a page made anew from none until the page received one.
TEST_F(DornixTNReadingPagesTest, ARelaySwitchesFromTheNewestStateWhileTheStateWaitsOutOfView)
{
    Make(2, "3.12");
    StopFirstShow(form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const auto open = [this] {
        auto* page = Open<TFrameQNT_DIDO>(F::PageDigitalIO);
        EXPECT_NE(page, nullptr);
        return RelayControl::Case{
            .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
            .page = page,
            .relays = {{"1", 0, page->SpeedDO1, Frame()->Control<QLabel>(QStringLiteral("LabelDO1"))},
                       {"2", 1, page->SpeedDO2, Frame()->Control<QLabel>(QStringLiteral("LabelDO2"))}},
            .takeRequests = [this] { return std::exchange(form->PageQueue, {}); }};
    };
    RelayControl::Check(open(), prompt);
    RelayControl::CheckTheStateOfTheMoment(open, *form, prompt);
    form->hide();
}

// "Control" decides from the state of the meter the window talks to: the kept state after a
// Disconnect and Connect; none of the meter before after the user's edit to another address, a move
// to another connection or another identity (it reads the states and says so), the new meter's once
// reported.
TEST_F(DornixTNReadingPagesTest, ARelayDecidesFromTheStateOfTheMeterItTalksTo)
{
    Make(2, "3.12");
    StopFirstShow(form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const auto identity = [this](int n) {
        QList<uint16_t> words = TNIdentityBlock("FE", '5', "3.12");
        words[2] = uint16_t(words[2] + n);  // the characters no page depends on
        form->F03Response(0xF000, words);
    };
    identity(0);
    const auto open = [this, &identity] {
        auto* page = Open<TFrameQNT_DIDO>(F::PageDigitalIO);
        EXPECT_NE(page, nullptr);
        return RelayControl::Case{
            .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
            .page = page,
            .relays = {{"1", 0, page->SpeedDO1, Frame()->Control<QLabel>(QStringLiteral("LabelDO1"))},
                       {"2", 1, page->SpeedDO2, Frame()->Control<QLabel>(QStringLiteral("LabelDO2"))}},
            .takeRequests = [this] { return std::exchange(form->PageQueue, {}); },
            .otherIdentity = identity};
    };
    RelayControl::CheckTheMeterMoments(open, *form, prompt);
    form->hide();
}

// The general settings of firmware 3.01 and later (45 registers): PT 1000.0/100.0, CT 200/5 and
// the energy reading type.
QList<uint16_t> GeneralBlock301(uint16_t ctPrimary, uint16_t energyReading)
{
    QList<uint16_t> words(45, 0);
    words[1] = words[0x27] = 1;
    words[7] = 10000;
    words[8] = 1000;
    words[9] = ctPrimary;
    words[10] = 5;
    words[11] = ctPrimary;
    words[12] = 5;
    words[0x13] = energyReading;
    return words;
}

// The general settings below 2.01 of the Dornix-TN (20 registers): PT 1000.0/100.0, CT 200/5.
QList<uint16_t> GeneralBlock0100()
{
    QList<uint16_t> words(20, 0);
    words[6] = 10000;
    words[7] = 1000;
    words[8] = 200;
    words[9] = 5;
    return words;
}

// A hardware block with the current input's code (5 A, or 333 mV: no CT secondary of its own).
QList<uint16_t> HardwareBlock(uint16_t inputCode) { return {0, 0, 0, 0, 0, inputCode}; }

// The reading pages with the blocks they poll, on both register maps: while out of view a page
// shows nothing new and formats nothing for its labels, the logging values follow every block at
// once, and once in view it shows exactly what it would have shown in view all along, also after
// replies that change the ratios, the energy reading type or the current input (whose general
// settings, the same words again, then give another CT ratio).
TEST_F(DornixTNReadingPagesTest, AReadingPageOutOfViewFormatsNothingAndShowsTheNewestOnceInView)
{
    using OutOfView::BlockShape;
    using OutOfView::Feed;
    const Feed before301 = {{0xF0C0, HardwareBlock(5)}, {0x1000, GeneralBlock301(200, 0)}},
               after301 = {{0xF0C0, HardwareBlock(5)}, {0x1000, GeneralBlock301(400, 1)}},
               input301 = {{0xF0C0, HardwareBlock(333)}, {0x1000, GeneralBlock301(200, 0)}},
               before250 = {{0xF080, HardwareBlock(5)}, {0x0100, GeneralBlock0100()}},
               input250 = {{0xF080, HardwareBlock(333)}, {0x0100, GeneralBlock0100()}};
    const struct {
        const char* firmware;
        int page;
        QList<BlockShape> blocks;
        Feed setUp, then;
    } rows[] = {
        {"3.12", F::PageRealTime, {{0x2180, 0x62}}, before301, after301},
        {"3.12", F::PageEnergy, {{0x2080, 0x54}, {0x2160, 8}}, before301, after301},
        {"3.12", F::PageEnergy, {{0x2080, 0x54}, {0x2160, 8}}, before301, input301},
        {"3.12", F::PageDigitalIO, {{CoilStatesKey, 2}, {InputStatesKey, 4}, {0x2160, 8}}, before301, after301},
        {"2.50", F::PageRealTime, {{0x0130, 0x25}}, before250, input250},
        {"2.50", F::PageEnergy, {{0x0156, 0x0A}, {0x0160, 0x1E}, {0x03A0, 8}}, before250, input250},
    };
    const int coverCheck = std::exchange(TDevicePage::CoverCheckMs, 0);
    for (unsigned seed : PropertySeeds(58, 2)) {
        std::mt19937 random(seed);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.firmware) + ", page " + std::to_string(row.page) + ", seed "
                         + std::to_string(seed));
            Make(2, row.firmware);
            StopFirstShow(form.get());
            form->resize(1100, 800);
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            auto* page = Open<TFrameQN_Page>(row.page);
            ASSERT_NE(page, nullptr);
            const OutOfView::Case c{.reply = RepliesThrough(form.get()),
                                    .page = page,
                                    .state = OutOfView::LogValuesOf(form.get()),
                                    .setUp = row.setUp,
                                    .then = row.then};
            OutOfView::Check(c, row.blocks, random);
            form->hide();
        }
    }
    TDevicePage::CoverCheckMs = coverCheck;
}

}  // namespace
