/*
 * Checks the harmonics page's grid and labels against register blocks handed to the frame as
 * replies. ChooseUser decides which current channels the rows A, B and C stand for, and
 * ShowCurrents then sends the six current blocks and the factor block. The choice has to come
 * first, since it resets the rows that the blocks then fill. An empty cell awaits its value or
 * stands for an order of zero, while dashes mark a cell that gets no value.
 */
#include "series/selvar680/tests/Selvar680FrameFixture.h"

#include <QTableWidget>

namespace {

using F = TFormSelvar680Form;

class Selvar680HarmonicsPageTest : public Selvar680FrameFixture {
protected:
    void SetUp() override
    {
        Make(1);
        page = Show<TFrameSv687_Harmonious>(F::PageHarmonics);
        ASSERT_NE(page, nullptr);
    }
    // A current-harmonics block: channel k of the block has THD 100 x k and order 2 at k, the
    // other orders 0.
    static QList<uint16_t> CurrentBlock(int count)
    {
        QList<uint16_t> words(count, 0);
        for (int k = 0; k < 3; ++k) {
            // A channel takes 31 words, THD and then the orders 2 to 31, so the next one starts 31
            // words on.
            words[31 * k] = uint16_t(100 * (k + 1));
            words[31 * k + 1] = uint16_t(k + 1);
        }
        // Just the 99-word block carries the unbalances: offsets 93 to 98 get 10 to 60 tenths, so
        // offset 96 reads as 4.0 %.
        for (int n = 1; n <= 6 && count == 99; ++n)
            words[92 + n] = uint16_t(10 * n);
        return words;
    }
    void ShowCurrents()
    {
        const struct {
            uint16_t start;
            int count;
        } blocks[] = {{0x3300, 93}, {0x335D, 94}, {0x33BA, 93}, {0x3417, 94}, {0x3474, 93}, {0x34D1, 99}};
        for (const auto& b : blocks)
            Frame()->RegistersResponse(b.start, CurrentBlock(b.count));
        QList<uint16_t> factors(54, 0);
        // Three words for each of 18 channels fill the 54: the first and third hold the channel
        // number and the second stays 0, so a wrong channel shows up in the text.
        for (int c = 1; c <= 18; ++c)
            factors[3 * (c - 1)] = uint16_t(c), factors[3 * (c - 1) + 2] = uint16_t(c);
        Frame()->RegistersResponse(0x32A0, factors);
    }
    QStringList Row(int row, int first, int last) const
    {
        QStringList cells;
        for (int c = first; c <= last; ++c)
            cells << page->Cell(row, c);
        return cells;
    }
    const QString none = QStringLiteral("  --");
    const QStringList users = {"A (CH105)", "B (CH204)", "C (CH303)"};
    TFrameSv687_Harmonious* page = nullptr;
};

TEST_F(Selvar680HarmonicsPageTest, CaptionsAndTheIncomingVoltages)
{
    EXPECT_EQ(page->StringGridUI->rowCount(), 7);
    // One caption column, six figures and the orders 2 to 31 make 37, so order n sits in column n
    // + 5.
    EXPECT_EQ(page->StringGridUI->columnCount(), 37);
    EXPECT_EQ(Row(0, 1, 9), QStringList({"THD", "Odd THD", "Even THD", "THFF", "Crest Factor", "K Factor", "2nd",
                                         "3rd", "4th"}));
    EXPECT_EQ(Row(0, 25, 36).mid(0, 4), QStringList({"20th", "21st", "22nd", "23rd"}));
    EXPECT_EQ(page->Cell(0, 36), QStringLiteral("31st"));
    EXPECT_EQ(page->Cell(6, 0), QStringLiteral("Harmonic I C"));
    EXPECT_EQ(page->Cell(2, 6), none);

    QList<uint16_t> words(108, 0);
    words[0] = 15, words[1] = 10000, words[2] = 9999, words[4] = 250, words[5] = 0, words[6] = 300;
    words[95] = 1000, words[96] = 12, words[98] = 1414, words[99] = 7;
    Frame()->RegistersResponse(0x3200, words);
    EXPECT_EQ(Text("LabelU_unbl"), QStringLiteral("1.5 %"));
    EXPECT_EQ(Text("LabelI_unbl"), QStringLiteral("100 %"));
    EXPECT_EQ(Text("LabelTHD_Vavg"), QStringLiteral("2.50 %"));
    // THFF comes from offset 99 and the crest factor from 98, the reverse of their column order.
    // The K factor gets no value for voltages, and the zero at offset 5 leaves the 2nd order
    // empty.
    EXPECT_EQ(Row(1, 1, 8), QStringList({"100 %", "0.12 %", "0.00 %", "0.07 %", "1.414", none, "", "3.00 %"}));
    EXPECT_EQ(page->Cell(2, 1), QStringLiteral("99.99 %"));
}

TEST_F(Selvar680HarmonicsPageTest, RowsOfTheChosenUsersPhases)
{
    ChooseUser(users, -1);
    EXPECT_EQ(Row(4, 1, 36), QStringList(36, none));
    EXPECT_FALSE(Control("LabelIu_unbl")->isEnabled());
    ShowCurrents();
    EXPECT_EQ(Row(4, 1, 36), QStringList(36, none));

    // One-channel user 105: row A from the second record of 0x335D and offsets 12..14 of 0x32A0.
    ChooseUser(users, 0);
    EXPECT_EQ(page->Cell(4, 1), QString());
    EXPECT_EQ(page->Cell(4, 4), none);
    EXPECT_EQ(page->Cell(5, 1), none);
    ShowCurrents();
    // Channel 5 has 5, 0 and 5 at those offsets: 0.05 %, 0.00 % and a K factor of 0.5.
    EXPECT_EQ(Row(4, 1, 8), QStringList({"2.00 %", "0.05 %", "0.00 %", none, none, "0.5", "0.02 %", ""}));
    EXPECT_EQ(Row(5, 1, 36), QStringList(36, none));
    EXPECT_FALSE(Control("LabelIu_unbl")->isEnabled());
    EXPECT_EQ(Text("LabelIu_unbl"), QString());

    // User 204: channels 10 and 13; row C marked; the unbalance from offset 96.
    ChooseUser(users, 1);
    ShowCurrents();
    EXPECT_EQ(page->Cell(4, 1), QStringLiteral("1.00 %"));
    EXPECT_EQ(page->Cell(4, 2), QStringLiteral("0.10 %"));
    EXPECT_EQ(page->Cell(5, 1), QStringLiteral("1.00 %"));
    // Channel 13 is the first record of 0x3474, and its factor word 13 shows as 1.3.
    EXPECT_EQ(page->Cell(5, 6), QStringLiteral("1.3"));
    EXPECT_EQ(page->Cell(6, 1), none);
    EXPECT_EQ(Text("LabelIu_unbl"), QStringLiteral("4.0 %"));
    EXPECT_TRUE(Control("LabelIu_unbl")->isEnabled());

    // User 303: channels 3, 6 and 9, unbalance from offset 95.
    ChooseUser(users, 2);
    ShowCurrents();
    EXPECT_EQ(Row(4, 1, 1) + Row(5, 1, 1) + Row(6, 1, 1), QStringList({"3.00 %", "3.00 %", "3.00 %"}));
    EXPECT_EQ(page->Cell(6, 7), QStringLiteral("0.03 %"));
    EXPECT_EQ(page->Cell(6, 8), QString());
    EXPECT_EQ(Text("LabelIu_unbl"), QStringLiteral("3.0 %"));

    // Back to one channel: row A emptied and B, C marked at once.
    page->ComboUser->setCurrentIndex(0);
    // No block is sent after the change, so the cells show the effect of the choice alone.
    page->ComboUserChange();
    EXPECT_EQ(page->Cell(4, 1), QString());
    EXPECT_EQ(page->Cell(6, 1), none);
}

} // namespace
