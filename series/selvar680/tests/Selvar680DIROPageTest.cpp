#include "series/selvar680/tests/Selvar680FrameFixture.h"

#include "tests/support/PropertySeed.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/OutOfViewCheck.h"
#include "tests/support/kit/RelayControlCheck.h"
#include "tests/support/kit/StateReplies.h"

#include <QTreeWidget>
#include <QTest>

namespace {

using F = TFormSelvar680Form;

class Selvar680DIROPageTest : public Selvar680FrameFixture {
protected:
    void SetUp() override
    {
        Make(1);
        page = Show<TFrameSv680_DIRO>(F::PageDIRO);
        ASSERT_NE(page, nullptr);
    }
    // Counters n * 10 (DI 1 at -1) and converted values n + 0.5.
    static QList<uint16_t> Counters()
    {
        QList<uint16_t> words(32, 0);
        for (int n = 0; n < 8; ++n) {
            const QList<uint16_t> count = Int32Words(n == 0 ? -1 : 10 * (n + 1));
            words[2 * n] = count[0], words[2 * n + 1] = count[1];
            const QList<uint16_t> value = SingleWords(n + 1.5f);
            words[16 + 2 * n] = value[0], words[17 + 2 * n] = value[1];
        }
        return words;
    }
    TFrameSv680_DIRO* page = nullptr;
};

// Each input shows by the kind the meter reported: a counter its count and converted value in
// its unit, a state input its state; before the meter reported the kinds, nothing (neither a
// state nor a count).
TEST_F(Selvar680DIROPageTest, CountersValuesAndStatesByInputKind)
{
    Frame()->InputsResponse(0, QList<bool>(8, true));
    Frame()->RegistersResponse(0x3A00, Counters());
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(Text(QStringLiteral("LabelDI%1").arg(n)), QString()) << n;
        EXPECT_EQ(Text(QStringLiteral("DI%1Value").arg(n)), QString()) << n;
    }
    // Every input counts, DI 2 in m3; the settings model's kinds (the user's) show nothing.
    form->Settings.DiIsState.fill(true);
    form->Settings.DiUnitTexts.fill(QStringLiteral("t"));
    form->Settings.PulseInputNames[1] = QStringLiteral("Water");
    QList<uint16_t> configuration(28, 0);
    configuration[0] = 0x00FF;
    configuration[18] = 2;
    form->F03Response(0x080F, configuration);
    Frame()->InputsResponse(0, QList<bool>(8, true));
    Frame()->RegistersResponse(0x3A00, Counters());
    EXPECT_EQ(Text("LabelDI1"), QStringLiteral("-1"));
    EXPECT_EQ(Text("LabelDI2"), QStringLiteral("20"));
    EXPECT_EQ(Text("DI2Value"), QStringLiteral("2.50 m3"));
    EXPECT_EQ(Text("DI1Value"), QStringLiteral("1.50 "));
    ASSERT_EQ(page->ListViewPulseInput->topLevelItemCount(), 1);
    EXPECT_EQ(page->ListViewPulseInput->topLevelItem(0)->text(2), QStringLiteral("20"));

    // DI 3 becomes a state input: its value hides, its count stays until the next state reply.
    configuration[0] = 0x00FB;
    form->F03Response(0x080F, configuration);
    EXPECT_FALSE(Control("DI3Value")->isVisibleTo(page));
    EXPECT_TRUE(Control("DI2Value")->isVisibleTo(page));
    EXPECT_EQ(Text("LabelDI3"), QStringLiteral("30"));
    QList<bool> states(8, false);
    states[2] = true;
    Frame()->InputsResponse(0, states);
    EXPECT_EQ(Text("LabelDI3"), QStringLiteral("ON"));
    EXPECT_EQ(TFrameSv680_Page::TextColor(Control("LabelDI3")), QColor(255, 0, 0));
    EXPECT_EQ(Text("LabelDI2"), QStringLiteral("20"));
    Frame()->RegistersResponse(0x3A00, Counters());
    EXPECT_EQ(Text("LabelDI3"), QStringLiteral("ON"));
    // Other counts and other pages change nothing.
    Frame()->RegistersResponse(0x3A00, QList<uint16_t>(30, 0));
    EXPECT_EQ(Text("LabelDI2"), QStringLiteral("20"));
}

// A named pulse input lists its reading, by its ratio, when the meter reported it as a counter.
TEST_F(Selvar680DIROPageTest, NamedPulseInputsListTheirReadings)
{
    form->PulseInputColumns[1] = TInputColumn{QStringLiteral("Water"), QStringLiteral("Utility"), QStringLiteral("0.5"),
                                              QStringLiteral("m3"), {}};
    form->PulseInputColumns[4] = TInputColumn{QStringLiteral("Gas"), QStringLiteral("Utility"), QStringLiteral("0.25"),
                                              QStringLiteral("m3"), {}};
    // The names the user gave, which name the columns of the meter's counters.
    form->Settings.PulseInputNames[1] = QStringLiteral("Water");
    form->Settings.PulseInputNames[4] = QStringLiteral("Gas");
    // Before the meter reported the kinds no input is drawn as a counter.
    Frame()->RegistersResponse(0x3A00, Counters());
    EXPECT_EQ(page->ListViewPulseInput->topLevelItemCount(), 0);
    // Every input counts but DI 2.
    QList<uint16_t> configuration(28, 0);
    configuration[0] = 0x00FD;
    form->DecodeRegisters(0x080F, configuration);
    Frame()->RegistersResponse(0x3A00, Counters());
    ASSERT_EQ(page->ListViewPulseInput->topLevelItemCount(), 1);
    EXPECT_EQ(page->ListViewPulseInput->topLevelItem(0)->text(0), QStringLiteral("Gas"));
    configuration[0] = 0x00FF;
    form->DecodeRegisters(0x080F, configuration);
    Frame()->RegistersResponse(0x3A00, Counters());
    ASSERT_EQ(page->ListViewPulseInput->topLevelItemCount(), 2);
    const QTreeWidgetItem* water = page->ListViewPulseInput->topLevelItem(0);
    EXPECT_EQ(QStringList({water->text(0), water->text(1), water->text(2), water->text(3)}),
              QStringList({"Water", "Utility", "10", "m3"}));
    EXPECT_EQ(page->ListViewPulseInput->topLevelItem(1)->text(2), QStringLiteral("12.5"));
    // A ratio that is no number reads nothing.
    form->PulseInputColumns[4].Ratio = QStringLiteral("x");
    Frame()->RegistersResponse(0x3A00, Counters());
    EXPECT_EQ(page->ListViewPulseInput->topLevelItem(1)->text(2), QString());
    // A name cleared later takes its row away: the input below moves up, once, and no row of
    // the former input stays.
    form->PulseInputColumns[1].Name.clear();
    Frame()->RegistersResponse(0x3A00, Counters());
    ASSERT_EQ(page->ListViewPulseInput->topLevelItemCount(), 1);
    EXPECT_EQ(page->ListViewPulseInput->topLevelItem(0)->text(0), QStringLiteral("Gas"));
}

TEST_F(Selvar680DIROPageTest, RelaysShowTheirStatesAndSwitchAfterTheQuestion)
{
    form->F01Response(0, {true, false, false, false});
    EXPECT_EQ(Text("LabelRO1"), QStringLiteral("ON"));
    EXPECT_EQ(Text("LabelRO2"), QStringLiteral("OFF"));
    EXPECT_EQ(TFrameSv680_Page::TextColor(Control("LabelRO2")), QColor(0, 255, 0));

    form->PageQueue.clear();
    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to switch Relay 1 off?"))
        .answer(UserPrompt::Answer::No, QStringLiteral("Are you sure you want to switch Relay 2 on?"));
    page->SwitchRelay(1);
    page->SwitchRelay(2);
    EXPECT_EQ(form->PageQueue, QStringList({"01,05,00,00,00,00"}));
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Prompt"));
    EXPECT_EQ(prompt.records()[0].icon, UserPrompt::Icon::None);

    // A relay in alarm mode (bit 2 of word 25) cannot be switched; a fresh state switches on.
    QList<uint16_t> configuration(28, 0);
    configuration[25] = 0x0004;
    Frame()->RegistersResponse(0x080F, configuration);
    EXPECT_FALSE(Control<QPushButton>("SpeedRO3")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>("SpeedRO4")->isEnabled());
    form->F01Response(0, {});
    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to switch Relay 4 on?"));
    form->PageQueue.clear();
    Show<TFrameSv680_DIRO>(F::PageDIRO)->SwitchRelay(4);
    EXPECT_EQ(form->PageQueue, QStringList({"01,05,00,03,FF,00"}));
}

} // namespace

namespace {

// Out of view the relay states wait with the values, but "Control" switches from the state the
// meter reported last, not from the label's older text; from the state of the moment the password
// box was answered, and on a page made anew from none until the page received one.
TEST_F(Selvar680DIROPageTest, ARelaySwitchesFromTheNewestStateWhileTheStateWaitsOutOfView)
{
    StopFirstShow(form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const auto cases = [this](TDevicePage* shown) {
        QList<RelayControl::Relay> relays;
        for (int k = 1; k <= 4; ++k)
            relays.append({QString::number(k), k - 1, Control<QPushButton>(QStringLiteral("SpeedRO%1").arg(k)),
                           Control<QLabel>(QStringLiteral("LabelRO%1").arg(k))});
        return RelayControl::Case{
            .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
            .page = shown,
            .coils = 4,
            .relays = relays,
            .takeRequests = [this] { return std::exchange(form->PageQueue, {}); }};
    };
    RelayControl::Check(cases(page), prompt);
    RelayControl::CheckTheStateOfTheMoment([&] { return cases(page = Show<TFrameSv680_DIRO>(F::PageDIRO)); }, *form,
                                           prompt);
    EXPECT_EQ(TFrameSv680_Page::TextColor(Control("LabelRO1")), QColor(0, 255, 0));
    form->hide();
}

// "Control" decides from the state of the meter the window talks to: the kept state after a
// Disconnect and Connect; none of the meter before after the user's edit to another address, a move
// to another connection or another identity (it reads the states and says so), the new meter's once
// reported.
TEST_F(Selvar680DIROPageTest, ARelayDecidesFromTheStateOfTheMeterItTalksTo)
{
    StopFirstShow(form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const auto identity = [this](int n) {
        QList<uint16_t> words = SvIdentityBlock("HC", '2', "2.60");
        words[2] = uint16_t(words[2] + n);  // the characters no page depends on
        form->F03Response(0xF000, words);
    };
    identity(0);
    const auto open = [this, &identity] {
        auto* shown = Show<TFrameSv680_DIRO>(F::PageDIRO);
        QList<RelayControl::Relay> relays;
        for (int k = 1; k <= 4; ++k)
            relays.append({QString::number(k), k - 1, Control<QPushButton>(QStringLiteral("SpeedRO%1").arg(k)),
                           Control<QLabel>(QStringLiteral("LabelRO%1").arg(k))});
        return RelayControl::Case{
            .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
            .page = shown,
            .coils = 4,
            .relays = relays,
            .takeRequests = [this] { return std::exchange(form->PageQueue, {}); },
            .otherIdentity = identity};
    };
    RelayControl::CheckTheMeterMoments(open, *form, prompt);
    form->hide();
}

// The DI and RO page with the blocks it polls: while out of view it shows nothing new and formats
// nothing for its labels, and once in view it shows exactly what it would have shown in view all
// along, also after the inputs' types changed (every input a state before the blocks, a counter
// after them: a kept state or count reads as the type it came with).
TEST_F(Selvar680DIROPageTest, OutOfViewItFormatsNothingAndShowsTheNewestOnceInView)
{
    StopFirstShow(form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const int coverCheck = std::exchange(TDevicePage::CoverCheckMs, 0);
    // DI 1, 3, 5 and 7 count (their counts and values show), then every input counts.
    QList<uint16_t> states(28, 0), counters(28, 0);
    states[0] = 0x0055;
    counters[0] = 0x00FF;
    for (unsigned seed : PropertySeeds(58, 2)) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const OutOfView::Case c{.reply = RepliesThrough(form.get()),
                                .page = page,
                                .state = OutOfView::LogValuesOf(form.get()),
                                .setUp = {{0x080F, states}},
                                .then = {{0x080F, counters}}};
        OutOfView::Check(c, {{0x3A00, 32}, {CoilStatesKey, 4}, {InputStatesKey, 8}}, random);
    }
    TDevicePage::CoverCheckMs = coverCheck;
    form->hide();
}

} // namespace
