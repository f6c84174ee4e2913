/*
 * Makes a form, shows its real-time page and hands register blocks straight to the frame's
 * RegistersResponse, then reads labels and controls by name. The block at 0x2000 fills the meter's
 * own values, the three from 0x2100 on carry the channels, and the one at 0x21D8 carries the
 * users' totals. Which channels reach the user labels depends on the user chosen last, so a test
 * chooses the user before it feeds those blocks.
 */
#include "series/selvar680/tests/Selvar680FrameFixture.h"

#include <QTreeWidget>

#include <limits>

namespace {

using F = TFormSelvar680Form;

class Selvar680RealTimePageTest : public Selvar680FrameFixture {
protected:
    // A channel block whose channel c carries the current c A and the active power c kW.
    static QList<uint16_t> ChannelBlock(int firstChannel, int count)
    {
        // A channel takes 12 words, with its current at word 0 and its active power at word 2. In
        // the block that starts at channel 7, channel 12 thus has them at offsets 60 and 62.
        QList<QPair<int, float>> singles;
        for (int c = firstChannel; c < firstChannel + 6; ++c) {
            singles << QPair<int, float>{12 * (c - firstChannel), float(c)};
            singles << QPair<int, float>{12 * (c - firstChannel) + 2, float(c)};
        }
        return Block(count, singles);
    }
    void ShowChannels()
    {
        Frame()->RegistersResponse(0x2100, ChannelBlock(1, 72));
        // The blocks start 0x48, that is 72, words apart. This reply has 74 words and so runs two
        // past the start of the next one.
        Frame()->RegistersResponse(0x2148, ChannelBlock(7, 74));
        Frame()->RegistersResponse(0x2190, ChannelBlock(13, 72));
    }
    // The first user's name looks like a channel: only the code kept with the entry counts.
    const QStringList users = {"(CH305 (CH112)", "Flat (CH305)", "Bar (CH202)"};
};

TEST_F(Selvar680RealTimePageTest, IncomingValuesThroughTheirFormatters)
{
    Make(1);
    ReportPowerDecimals(2);
    Show(F::PageRealTime);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Frame()->RegistersResponse(0x2000, Block(66, {{0, nan}, {2, 230.46f}, {18, 5.0f}, {26, 12.5f}, {28, -3.0f},
                                                  {32, 0.98f}, {34, 2.0f}, {60, 7.0f}, {10, 400.0f}}));
    // A NaN leaves its label empty instead of showing a number. Below, powers take the two
    // reported decimals, while voltages and currents keep one and three of their own.
    EXPECT_EQ(Text("LabelF"), QString());
    EXPECT_EQ(Text("LabelU1"), QStringLiteral("230.5 V"));
    EXPECT_EQ(Text("LabelIL1"), QStringLiteral("5.000 A"));
    EXPECT_EQ(Text("LabelPin_S"), QStringLiteral("12.50 kW"));
    EXPECT_EQ(Text("LabelQin_S"), QStringLiteral("-3.00 kvar"));
    EXPECT_EQ(Text("LabelPFin_S"), QStringLiteral("0.980"));
    EXPECT_EQ(Text("LabelLoadTotal"), QStringLiteral("L"));
    EXPECT_EQ(Text("LabelLoadA"), QString());
    EXPECT_EQ(Text("LabelU12"), QStringLiteral("400.0 V"));
    EXPECT_TRUE(Control("LabelU12")->isEnabled());
    // The count must match.
    Frame()->RegistersResponse(0x2000, Block(64, {{2, 1.0f}}));
    // The 64-word reply is dropped whole, so its 1.0 at offset 2 does not replace the voltage
    // shown before.
    EXPECT_EQ(Text("LabelU1"), QStringLiteral("230.5 V"));
    // Power decimals past what a single carries show its digits, not the noise of its binary value.
    ReportPowerDecimals(15);
    Frame()->RegistersResponse(0x2000, Block(66, {{2, 230.26328f}, {26, 230.26328f}, {28, -230.26328f}}));
    EXPECT_EQ(Text("LabelU1"), QStringLiteral("230.3 V"));
    // Fifteen decimals are reported, but a single carries only about seven significant digits, so
    // 230.26328 is shown as 230.2633.
    EXPECT_EQ(Text("LabelPin_S"), QStringLiteral("230.2633 kW"));
    EXPECT_EQ(Text("LabelQin_S"), QStringLiteral("-230.2633 kvar"));
}

TEST_F(Selvar680RealTimePageTest, ModelZeroShowsActivePowersAndNoHarmonicsGreysTheLineVoltages)
{
    Make(0);
    ReportPowerDecimals(0);
    Show(F::PageRealTime);
    EXPECT_EQ(Frame()->ShownPageClass(), QStringLiteral("TFrameSv680_Base"));
    EXPECT_EQ(Control("LabelU1"), nullptr);
    EXPECT_EQ(Control("LabelIu_A"), nullptr);
    Frame()->RegistersResponse(0x2000, Block(66, {{36, 1.0f}}));
    EXPECT_EQ(Text("LabelPin_A"), QStringLiteral("1 kW"));

    Make(1, true, false, true);
    Show(F::PageRealTime);
    for (const char* name : {"LabelU12", "LabelU23", "LabelU31", "LabelULavg"})
        EXPECT_FALSE(Control(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(Control("LabelU1")->isEnabled());
}

TEST_F(Selvar680RealTimePageTest, UserChoiceIsSharedAndEnablesThePhasesItHas)
{
    Make(1);
    auto* page = Show<TFrameSv680_RealTime>(F::PageRealTime);
    ASSERT_NE(page, nullptr);
    ChooseUser(users, -1);
    EXPECT_EQ(page->ComboUser->count(), 3);
    EXPECT_EQ(page->ComboUser->currentIndex(), -1);
    EXPECT_FALSE(Control("LabelPu_A")->isEnabled());
    EXPECT_FALSE(Control("WattAu")->isEnabled());
    // The code kept for an entry is its wiring times 100 plus its number: 112 gives wiring 1 and
    // number 12, 305 gives 3 and 5. Wiring 1 enables phase A alone, wiring 2 adds phase B and the
    // total, wiring 3 adds phase C.
    const struct {
        int index;
        int wiring;
        int number;
        bool a, b, c, total;
    } cases[] = {
        {0, 1, 12, true, false, false, false},
        {1, 3, 5, true, true, true, true},
        {2, 2, 2, true, true, false, true},
    };
    for (const auto& c : cases) {
        page->ComboUser->setCurrentIndex(c.index);
        page->ComboUserChange();
        EXPECT_EQ(form->SelectedUser, c.index);
        EXPECT_EQ(form->SelectedUserWiring, c.wiring);
        EXPECT_EQ(form->SelectedUserNumber, c.number);
        EXPECT_EQ(Control("LabelIu_A")->isEnabled(), c.a);
        EXPECT_EQ(Control("VARBu")->isEnabled(), c.b);
        EXPECT_EQ(Control("LabelPFu_C")->isEnabled(), c.c);
        EXPECT_EQ(Control("LabelLoadu_S")->isEnabled(), c.total);
        EXPECT_EQ(Control("WattTotalu")->isEnabled(), c.total);
    }
    // Another page of the window preselects the same user at its next user block; a shorter
    // list leaves none.
    Show(F::PageRealTime);
    ChooseUser(users, 2);
    EXPECT_EQ(Control<QComboBox>("ComboUser")->currentIndex(), 2);
    // Index 2 does not exist in a list of two, so the combo box and the form's choice both fall
    // back to -1.
    ChooseUser(users.mid(0, 2), 2);
    EXPECT_EQ(Control<QComboBox>("ComboUser")->currentIndex(), -1);
    EXPECT_EQ(form->SelectedUser, -1);
}

TEST_F(Selvar680RealTimePageTest, UserValuesComeFromTheChannelsOfTheUser)
{
    Make(1);
    ReportPowerDecimals(0);
    Show(F::PageRealTime);
    // Nothing chosen: no user value is written.
    ChooseUser(users, -1);
    ShowChannels();
    EXPECT_EQ(Text("LabelIu_A"), QString());

    // One-channel user 112: channel 12 from the second block, the other phases emptied by the
    // first.
    ChooseUser(users, 1);
    ShowChannels();
    // The totals lie ten words apart by user number: number 5 is at 10 * (5 - 1) = 40, number 2 at
    // 10.
    Frame()->RegistersResponse(0x21D8, Block(60, {{40, 55.0f}}));
    EXPECT_EQ(Text("LabelIu_C"), QStringLiteral("17.000 A"));
    EXPECT_EQ(Text("LabelPu_S"), QStringLiteral("55 kW"));
    ChooseUser(users, 0);
    // Choosing another user does not clear the labels. The second block writes channel 12 into
    // phase A, while phase C still shows channel 17 of the user before.
    Frame()->RegistersResponse(0x2148, ChannelBlock(7, 74));
    EXPECT_EQ(Text("LabelIu_A"), QStringLiteral("12.000 A"));
    EXPECT_EQ(Text("LabelIu_C"), QStringLiteral("17.000 A"));
    // It is the block of channels 1 to 6 that empties the phases and the total this user lacks.
    // Phase A stays, as channel 12 is not in it.
    Frame()->RegistersResponse(0x2100, ChannelBlock(1, 72));
    EXPECT_EQ(Text("LabelIu_A"), QStringLiteral("12.000 A"));
    EXPECT_EQ(Text("LabelIu_C"), QString());
    EXPECT_EQ(Text("LabelPu_S"), QString());

    // User 305: channels 11, 14, 17 and its totals at offset 40.
    ChooseUser(users, 1);
    // The phases lie three channels apart. Channel 11 comes with the second block, 14 and 17 with
    // the third.
    ShowChannels();
    EXPECT_EQ(Text("LabelIu_A"), QStringLiteral("11.000 A"));
    EXPECT_EQ(Text("LabelPu_B"), QStringLiteral("14 kW"));
    EXPECT_EQ(Text("LabelIu_C"), QStringLiteral("17.000 A"));

    // User 202: channels 2, 5 and 8 (into the greyed phase C), totals at offset 10.
    ChooseUser(users, 2);
    ShowChannels();
    Frame()->RegistersResponse(0x21D8, Block(60, {{10, 9.0f}}));
    EXPECT_EQ(Text("LabelIu_A"), QStringLiteral("2.000 A"));
    EXPECT_EQ(Text("LabelIu_B"), QStringLiteral("5.000 A"));
    EXPECT_EQ(Text("LabelIu_C"), QStringLiteral("8.000 A"));
    EXPECT_FALSE(Control("LabelIu_C")->isEnabled());
    EXPECT_EQ(Text("LabelPu_S"), QStringLiteral("9 kW"));
}

} // namespace
