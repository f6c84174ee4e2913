/*
 * Feeds made-up register blocks to the demand and energy pages and checks the texts of their
 * labels, then checks the write requests that resets and energy presets put in the window's page
 * queue. A typical test makes a window of model 0 or 1, shows a page, chooses a user and hands
 * over blocks by start address through RegistersResponse. Block contents follow from the position
 * in the block, so an expected text tells which register the page took. Order matters: a user is
 * chosen before the blocks that fill the user's rows, and prompt answers are scripted before the
 * click that opens the box.
 */
#include "series/selvar680/tests/Selvar680FrameFixture.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

using F = TFormSelvar680Form;

class Selvar680DemandEnergyPagesTest : public Selvar680FrameFixture {
protected:
    // A demand block whose groups each hold present c, prediction c + 0.5, maximum 10 c and the
    // time 2024-01-15 12:30:45, c counting the groups of the block from 1.
    static QList<uint16_t> DemandBlock(int count)
    {
        // Registers behind the last whole group stay zero: 74 registers give eight groups and two
        // spare words.
        QList<uint16_t> words(count, 0);
        for (int g = 0; 9 * g + 9 <= count; ++g) {
            const int at = 9 * g;
            for (const auto& [offset, value] : {QPair<int, float>{0, g + 1.0f}, {2, g + 1.5f}, {4, 10.0f * (g + 1)}}) {
                const QList<uint16_t> pair = SingleWords(value);
                words[at + offset] = pair[0], words[at + offset + 1] = pair[1];
            }
            // The time takes three registers of two bytes: 0x18, 0x01 are year 24 and month 1;
            // 0x0F, 0x0C day 15 and hour 12; 0x1E, 0x2D minute 30 and second 45.
            words[at + 6] = 0x1801, words[at + 7] = 0x0F0C, words[at + 8] = 0x1E2D;
        }
        return words;
    }
    // An energy block whose value at register r reads r - start + 1 tenths.
    static QList<uint16_t> EnergyBlock(int count)
    {
        QList<uint16_t> words(count, 0);
        // Values are 32 bits wide, high word first. The high word stays 0 and the low word is i +
        // 1, so offset 26 holds 27 and shows as 2.7.
        for (int i = 0; i + 1 < count; i += 2)
            words[i + 1] = uint16_t(i + 1);
        return words;
    }
    // The digits after CH are wiring x 100 + number: CH305 is three-phase user 5, CH107
    // single-phase on channel 7. Tests choose by index, so a new entry belongs at the end.
    const QStringList users = {"Shop (CH118)", "Flat (CH305)", "Bar (CH201)", "Gym (CH107)", "Spa (CH205)"};
};

TEST_F(Selvar680DemandEnergyPagesTest, DemandGroupsOfTheIncomingCircuitAndTheUsersChannels)
{
    Make(1);
    ReportPowerDecimals(0);
    Show(F::PageDemand);
    EXPECT_EQ(Frame()->ShownPageClass(), QStringLiteral("TFrameSv687_Demand"));
    // 63 registers are seven groups. Phase A's current is the fourth, hence a maximum of 10 x 4 =
    // 40. The next block starts at 0x2D00 + 63 = 0x2D3F and counts its groups from 1 again.
    Frame()->RegistersResponse(0x2D00, DemandBlock(63));
    EXPECT_EQ(Text("Pin_S_Dema"), QStringLiteral("1 kW"));
    EXPECT_EQ(Text("Qin_S_Dema"), QStringLiteral("2 kvar"));
    EXPECT_EQ(Text("Iin_A_DemaMax"), QStringLiteral("40.000 A"));
    EXPECT_EQ(Text("Sin_A_DemaMaxTime"), QStringLiteral("2024-01-15 12:30:45"));
    Frame()->RegistersResponse(0x2D3F, DemandBlock(72));
    EXPECT_EQ(Text("Iin_B_Dema"), QStringLiteral("1.000 A"));
    EXPECT_EQ(Text("Sin_C_Dema"), QStringLiteral("8 kVA"));

    // User 305: channel 11 (first half of 0x2EEF), 14 (second half of 0x2F37), 17 (first half
    // of 0x2FC7), user 5 (first half of 0x307B).
    ChooseUser(users, 1);
    // A channel takes four groups, 36 registers, so these channel blocks carry two channels. First
    // halves read 1 to 4 and second halves 5 to 8, which is how 5.000 A shows that phase B came
    // from channel 14. The user's totals at 0x307B have three groups and no current.
    Frame()->RegistersResponse(0x2EEF, DemandBlock(72));
    Frame()->RegistersResponse(0x2F37, DemandBlock(74));
    Frame()->RegistersResponse(0x2FC7, DemandBlock(74));
    Frame()->RegistersResponse(0x307B, DemandBlock(54));
    EXPECT_EQ(Text("Iu_A_Dema"), QStringLiteral("1.000 A"));
    EXPECT_EQ(Text("Su_A_Dema"), QStringLiteral("4 kVA"));
    EXPECT_EQ(Text("Iu_B_Dema"), QStringLiteral("5.000 A"));
    EXPECT_EQ(Text("Pu_C_Dema"), QStringLiteral("2 kW"));
    EXPECT_EQ(Text("Pu_S_Dema"), QStringLiteral("1 kW"));
    EXPECT_EQ(Text("Su_S_DemaMax"), QStringLiteral("30 kVA"));
    EXPECT_EQ(Control("Iu_S_Dema"), nullptr);

    // User 118: channel 18 from the second half of 0x2FC7; 0x2D87 empties the other rows.
    ChooseUser(users, 0);
    Frame()->RegistersResponse(0x2FC7, DemandBlock(74));
    EXPECT_EQ(Text("Iu_A_Dema"), QStringLiteral("5.000 A"));
    EXPECT_FALSE(Control("Pu_C_Dema")->isEnabled());
    // One register short of 74, the reply leaves the former user's text in row C; the block of
    // full length empties it.
    Frame()->RegistersResponse(0x2D87, DemandBlock(73));
    EXPECT_EQ(Text("Pu_C_Dema"), QStringLiteral("2 kW"));
    Frame()->RegistersResponse(0x2D87, DemandBlock(74));
    EXPECT_EQ(Text("Pu_C_Dema"), QString());
    EXPECT_EQ(Text("Su_S_DemaMax"), QString());
    EXPECT_EQ(Text("Iu_A_Dema"), QStringLiteral("5.000 A"));

    // Two-phase user 201: row C greyed but written from channel 7.
    ChooseUser(users, 2);
    EXPECT_TRUE(Control("LabelPu_S")->isEnabled());
    EXPECT_FALSE(Control("LabelQu_C")->isEnabled());
    Frame()->RegistersResponse(0x2E5F, DemandBlock(72));
    EXPECT_EQ(Text("Iu_C_Dema"), QStringLiteral("1.000 A"));
}

TEST_F(Selvar680DemandEnergyPagesTest, ModelZeroDemandShowsActivePowerAndClearsAfterTheQuestion)
{
    Make(0);
    auto* page = Show<TFrameSv680_Demand>(F::PageDemand);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageClass(), QStringLiteral("TFrameSv680_Demand"));
    EXPECT_EQ(Control("Iin_A_Dema"), nullptr);
    ASSERT_NE(Control("Pu_S_DemaMaxtime"), nullptr);
    ChooseUser(users, 1);
    Frame()->RegistersResponse(0x307B, DemandBlock(54));
    EXPECT_EQ(Text("Pu_S_DemaMaxtime"), QStringLiteral("2024-01-15 12:30:45"));
    form->PageQueue.clear();
    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to reset demand?"));
    page->ButtonClearDemaClick();
    // Writes the value 2 to the single register 0x0837; the energy reset writes 1 to the same
    // register.
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,08,37,00,01,02,00,02"}));
}

TEST_F(Selvar680DemandEnergyPagesTest, EnergyBlocksOfTheIncomingCircuitAndTheUser)
{
    Make(1);
    Show(F::PageEnergy);
    Frame()->RegistersResponse(0x2500, EnergyBlock(56));
    EXPECT_EQ(Text("RTEpin_A"), QStringLiteral("0.1 kWh"));
    EXPECT_EQ(Text("RTEpin_S"), QStringLiteral("0.7 kWh"));
    Frame()->RegistersResponse(0x2600, EnergyBlock(40));
    EXPECT_EQ(Text("CMEpin_S_Total"), QStringLiteral("0.1 kWh"));
    EXPECT_EQ(Text("CMEpin_B_T3"), QStringLiteral("2.7 kWh"));  // offset 0x14 + 6
    // Energies are signed: 0xFFFFFFFF is -1, shown as -0.1. The zeros fill the block up to the 58
    // registers polled at 0x2B00.
    Frame()->RegistersResponse(0x2B00, QList<uint16_t>{0xFFFF, 0xFFFF} + QList<uint16_t>(56, 0));
    EXPECT_EQ(Text("RTEqin_A"), QStringLiteral("-0.1 kvarh"));

    // User 305: channels 11, 14, 17 and user 5's totals.
    ChooseUser(users, 1);
    Frame()->RegistersResponse(0x2B38, EnergyBlock(56));
    EXPECT_EQ(Text("RTEsu_A"), QStringLiteral("2.9 kVAh"));  // 8 + 2 x 10
    EXPECT_EQ(Text("RTEsu_S"), QStringLiteral("5.3 kVAh"));  // 44 + 2 x 4
    // The tariff tables give a channel ten registers, Total first and T1 to T4 after it. Channel
    // 17 starts 160 behind 0x2628 and T2 lies 4 further, which is offset 44 here and reads 45
    // tenths.
    Frame()->RegistersResponse(0x26A0, EnergyBlock(62));
    EXPECT_EQ(Text("CMEpu_C_T2"), QStringLiteral("4.5 kWh"));  // channel 17: 0x2628 + 160 + 4 - 0x26A0
    Frame()->RegistersResponse(0x2964, EnergyBlock(60));
    EXPECT_EQ(Text("PMEpu_A_Total"), QStringLiteral("4.1 kWh"));  // channel 11: 0x2928 + 100 - 0x2964
    // Channel 7's row does not come from the unused end of 0x2628.
    ChooseUser(users, 3);
    // Channel 7 would start at offset 60, so the last two of these 62 registers could give a Total
    // of 6.1. The page takes it from offset 0 of 0x2664 instead.
    Frame()->RegistersResponse(0x2628, EnergyBlock(62));
    EXPECT_EQ(Text("CMEpu_A_Total"), QString());
    EXPECT_EQ(Text("CMEpu_C_T2"), QString());
    Frame()->RegistersResponse(0x2628, EnergyBlock(60));
    Frame()->RegistersResponse(0x2664, EnergyBlock(60));
    EXPECT_EQ(Text("CMEpu_A_Total"), QStringLiteral("0.1 kWh"));
}

TEST_F(Selvar680DemandEnergyPagesTest, ModelZeroHasNoReactiveOrApparentColumns)
{
    Make(0);
    auto* page = Show<TFrameSv680_Energy>(F::PageEnergy);
    ASSERT_NE(page, nullptr);
    // isVisibleTo tells whether the label would show if the page did, so the page need not be on
    // screen.
    EXPECT_FALSE(Control("RTEqin_A")->isVisibleTo(page));
    EXPECT_FALSE(Control("RTEsu_S")->isVisibleTo(page));
    EXPECT_TRUE(Control("RTEpu_S")->isVisibleTo(page));
}

TEST_F(Selvar680DemandEnergyPagesTest, EnergyPresetsWriteTheRegisterOfTheClickedValue)
{
    Make(1);
    auto* page = Show<TFrameSv680_Energy>(F::PageEnergy);
    ASSERT_NE(page, nullptr);
    // The request writes two registers: address, 0x10, start, count, four bytes, then the value in
    // tenths. 1234.5 becomes 12345 = 0x3039 and -1 becomes -10 = 0xFFFFFFF6. For user 205,
    // CMEpu_C_T2 is at 0x2628 + 160 + 4 = 0x26CC and CMEpu_S_T4 at 0x26DC + 40 + 8 = 0x270C.
    const struct {
        int user;  // index in users, -1 none
        const char* label;
        const char* typed;
        const char* request;
    } cases[] = {
        {-1, "CMEpin_B_T3", "1234.5 kWh", "01,10,26,1A,00,02,04,00,00,30,39"},
        {4, "CMEpu_C_T2", "0.2", "01,10,26,CC,00,02,04,00,00,00,02"},
        {4, "RTEpu_B", "-1", "01,10,25,22,00,02,04,FF,FF,FF,F6"},
        {3, "RTEqu_A", "7", "01,10,2B,14,00,02,04,00,00,00,46"},
        {4, "RTEsu_S", "1", "01,10,2B,6C,00,02,04,00,00,00,0A"},
        {4, "CMEpu_S_T4", "1", "01,10,27,0C,00,02,04,00,00,00,0A"},
    };
    for (const auto& c : cases) {
        ChooseUser(users, c.user);
        Control(QString::fromLatin1(c.label))->setText(QStringLiteral("12.0 kWh"));
        form->PageQueue.clear();
        prompt.answerInput(QString::fromLatin1(c.typed), QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"));
        page->ValueClick(Control(QString::fromLatin1(c.label)));
        EXPECT_EQ(form->PageQueue, QStringList({QLatin1String(c.request)})) << c.label;
        EXPECT_EQ(prompt.records().last().initial, QStringLiteral("12.0 kWh"));
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Initializing energy (Are you sure?)"));
    }
    // No number, a cancelled box and the prior month queue nothing.
    form->PageQueue.clear();
    // Answers are used up in order: a text without a number, the Ok of the error box it causes,
    // then a cancelled input. Nothing is scripted for the third click.
    prompt.answerInput(QStringLiteral("kWh")).answer(UserPrompt::Answer::Ok).answerInput(std::nullopt);
    page->ValueClick(Control("RTEpin_A"));
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
    page->ValueClick(Control("RTEpin_A"));
    page->ValueClick(Control("PMEpin_A_T1"));
    EXPECT_TRUE(form->PageQueue.isEmpty());

    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to reset energy?"));
    page->ButtonClearEnergyClick();
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,08,37,00,01,02,00,01"}));
    EXPECT_EQ(prompt.records().last().buttons, UserPrompt::Buttons::YesNoDefaultNo) << "Enter must not reset";
}

// The meter's identity reply rebuilds the window's frame while the preset's input box is open:
// the handler goes on with its page and writes the value typed; the page goes afterwards.
TEST_F(Selvar680DemandEnergyPagesTest, APresetWhoseFrameIsRebuiltDuringItsBoxIsStillWritten)
{
    Make(1);
    // The QPointer turns null once the page is deleted, so the test can tell a page that outlived
    // ValueClick from one already gone.
    QPointer<TFrameSv680_Energy> page = Show<TFrameSv680_Energy>(F::PageEnergy);
    ASSERT_TRUE(page);
    QLabel* value = Control("CMEpu_C_T2");
    ChooseUser(users, 4);
    value->setText(QStringLiteral("12.0 kWh"));
    form->PageQueue.clear();
    prompt.answerInput(QStringLiteral("0.2")).whileOpen([&] {
        form->FreeDeviceUI();
        form->ShowDeviceUI();
    });
    page->ValueClick(value);
    ASSERT_TRUE(page);
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,26,CC,00,02,04,00,00,00,02"}));
    // The old page is deleted by a posted event, so it outlives the handler running on it and
    // vanishes here. Deleting it at once during the rebuild would leave ValueClick working on a
    // dead object.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(page.isNull());
    ASSERT_NE(Frame(), nullptr);
}

} // namespace
