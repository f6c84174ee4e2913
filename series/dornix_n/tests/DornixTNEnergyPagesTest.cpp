// The Dornix-N energy pages: real-time energy presets and layout by firmware and model, energy
// and THD of the oldest meters, and the time-of-use energy and demand tables of both register
// maps filled from their blocks, with presets, demand clears and the Save of the tables.
#include "DornixTNFrameFixture.h"

#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmQNT_RTEnergy.h"
#include "series/dornix_n/frmQN_EnergyTHD.h"
#include "series/dornix_n/frmQN_TOUPage.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using F = TFormDornixTNForm;
using Words = QList<uint16_t>;

// Opens one page at a time through OpenPage, hands its frame register blocks as if the meter had
// replied, and compares the label texts with what the form's own formatter makes of the same
// words. Entries go the other way: a click is answered by the scripted prompt, and the write it
// causes is read from form->PageQueue as hex bytes of address, function, start and data.
class DornixTNEnergyPages : public DornixTNFrameFixture {
protected:
    // A click on a value label, as the user makes it, answered with an entry.
    void ClickWithEntry(const char* label, const QString& entry)
    {
        // Asking for the label as a QNClickLabel also checks that it can be clicked, since a plain
        // label of that name gives null. A failed ASSERT leaves this helper but not the calling
        // test, which goes on to its own checks.
        auto* value = Frame()->Control<QNClickLabel>(QLatin1String(label));
        ASSERT_TRUE(value) << label;
        ASSERT_TRUE(value->isEnabled()) << label;
        // Scripted before the signal, because the entry is asked for while clicked() is being
        // handled.
        prompt.answerInput(entry);
        emit value->clicked();
    }
    bool Shown(const char* name) const
    {
        // isHidden tells whether the control itself was hidden; isVisible would also be false
        // while a parent is not on screen. A name the frame does not have counts as not shown.
        QWidget* control = Frame()->Control(QLatin1String(name));
        return control && !control->isHidden();
    }
};

TEST_F(DornixTNEnergyPages, TOUEnergyOf301TakesTheReadingTypeOfEachBlock)
{
    ASSERT_TRUE((OpenPage<TFrameQN9_SumTimeEnergy>(2, "3.01", F::PageCurrentMonthTOU)));
    // Forty values of two words, high word first, in eight rows of five columns. Value i takes
    // words 2i and 2i+1: value 0 holds 0x3039 = 12345, value 9 (counted from zero, the last of the
    // second row) holds 1, and value 39 has all bits set.
    Words block(80, 0);
    block[0] = 0x0000;
    block[1] = 0x3039;
    block[18] = 0x0000;
    block[19] = 0x0001;
    block[78] = 0xFFFF;
    block[79] = 0xFFFF;
    const DornixTNFormat format = form->Format();
    struct Case {
        uint16_t start;
        int reading;
        const char* first;
        const char* ninth;
        const char* last;
        bool fine;
        int unit;  // 0 kWh, 1 kvarh, 2 kVAh
    };
    // 0x3500 comes twice with different readings, so that the scale must follow the reading in
    // force when a block arrives. Within each group the blocks start 0x50 = 80 words apart, one
    // block for each unit.
    const Case cases[] = {
        {0x3500, 1, "LabelEp_imp_t1", "LabelEp_exp_total", "LabelEp_q4_total", true, 0},
        {0x3500, 0, "LabelEp_imp_t1", "LabelEp_exp_total", "LabelEp_q4_total", false, 0},
        {0x3550, 2, "LabelEq_imp_t1", "LabelEq_exp_total", "LabelEq_q4_total", false, 1},
        {0x35A0, 1, "LabelEs_imp_t1", "LabelEs_exp_total", "LabelEs_q4_total", true, 2},
        {0x3800, 0, "LabelEp_imp2_t1", "LabelEp_exp2_total", "LabelEp_q42_total", false, 0},
        {0x3850, 1, "LabelEq_imp2_t1", "LabelEq_exp2_total", "LabelEq_q42_total", true, 1},
        {0x38A0, 0, "LabelEs_imp2_t1", "LabelEs_exp2_total", "LabelEs_q42_total", false, 2},
    };
    using Two = QString (DornixTNFormat::*)(quint16, quint16) const;
    // Both arrays are indexed by Case::unit, so their order must stay that of the numbers 0, 1 and
    // 2.
    const Two coarse[] = {&DornixTNFormat::FormatEnergyKWh, &DornixTNFormat::FormatEnergyKvarh,
                          &DornixTNFormat::FormatEnergyKVAh};
    const Two fine[] = {&DornixTNFormat::FormatFineEnergyKWh, &DornixTNFormat::FormatFineEnergyKvarh,
                        &DornixTNFormat::FormatFineEnergyKVAh};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ReportEnergyReading(*form, c.reading);
        Frame()->RegistersResponse(c.start, block);
        const Two text = c.fine ? fine[c.unit] : coarse[c.unit];
        EXPECT_EQ(Text(c.first), (format.*text)(0x0000, 0x3039));
        EXPECT_EQ(Text(c.ninth), (format.*text)(0x0000, 0x0001));
        EXPECT_EQ(Text(c.last), (format.*text)(0xFFFF, 0xFFFF));
    }
    ReportEnergyReading(*form, 1);
    Frame()->RegistersResponse(0x3500, block);
    EXPECT_EQ(Text("LabelEp_imp_t1"), "12.345 kWh");
    ReportEnergyReading(*form, 0);
    Frame()->RegistersResponse(0x3500, block);
    EXPECT_EQ(Text("LabelEp_imp_t1"), "1234.5 kWh");

    // Another length, or a block of the other month's page, changes nothing.
    Words changed(79, 7);
    Frame()->RegistersResponse(0x3500, changed);
    // The 79 words grow to 81, so a block one word short and a block one word long are both tried
    // around the accepted 80.
    changed << 7 << 7;
    Frame()->RegistersResponse(0x3500, changed);
    Frame()->RegistersResponse(0x35F0, Words(80, 7));
    Frame()->RegistersResponse(0x3B00, Words(100, 7));
    EXPECT_EQ(Text("LabelEp_imp_t1"), "1234.5 kWh");

    ASSERT_TRUE((OpenPage<TFrameQN9_UltimoTimeEnergy>(2, "3.01", F::PagePriorMonthTOU)));
    // The reading reported before does not carry over past OpenPage. A block that comes without
    // one cannot be scaled, so its labels stay empty and it has to arrive again once the reading
    // is known.
    Frame()->RegistersResponse(0x3990, block);
    EXPECT_EQ(Text("LabelEs_imp2_t1"), "") << "waits for the meter's energy reading";
    ReportEnergyReading(*form, 0);
    Frame()->RegistersResponse(0x3990, block);
    EXPECT_EQ(Text("LabelEs_imp2_t1"), form->Format().FormatEnergyKVAh(0, 0x3039));
    EXPECT_EQ(Text("LabelEp_imp_t1"), "");
}

TEST_F(DornixTNEnergyPages, OlderTOUEnergyAndDemand)
{
    ASSERT_TRUE((OpenPage<TFrameQNT_SumTimeEnergy>(2, "2.10", F::PageCurrentMonthTOU)));
    const DornixTNFormat format = form->Format();
    // Each word holds its own index, so an expected text names the exact words behind a label.
    // This block runs tariff by tariff with five quantities each, unlike the rows of the 3.01 map:
    // Eq_L_peak is value 1 * 5 + 2 = 7, in words 14 and 15, and Eq_C_total is value 4 * 5 + 3 =
    // 23, in words 46 and 47.
    Words energy(50);
    for (int i = 0; i < 50; ++i)
        energy[i] = uint16_t(i);
    Frame()->RegistersResponse(0x0200, energy);
    EXPECT_EQ(Text("LabelEp_pos_sharp"), format.FormatEnergyKWh(0, 1));
    EXPECT_EQ(Text("Eq_L_peak"), format.FormatEnergyKvarh(14, 15));
    EXPECT_EQ(Text("LabelEp_neg_trough"), format.FormatEnergyKWh(22, 23));
    EXPECT_EQ(Text("Eq_C_total"), format.FormatEnergyKvarh(46, 47));
    EXPECT_EQ(Text("LabelEs_even"), format.FormatEnergyKVAh(38, 39));

    Words demand(120, 0);
    // Thirty records of four words, six quantities to a tariff, the value first and its time after
    // it. Valley is tariff 2 and VAR quantity 1, which gives record 13 at word 52; Total, I C is 4
    // * 6 + 5 = 29.
    const int r = 2 * 6 + 1;  // Valley, VAR
    demand[4 * r] = 0xFFFE;
    // The time is packed two bytes to a word: 0x18 and 0x03 are year 24 and month 3, 0x0E and 0x09
    // day 14 and hour 9, 0x05 and 0x07 minute and second.
    demand[4 * r + 1] = 0x1803;
    demand[4 * r + 2] = 0x0E09;
    demand[4 * r + 3] = 0x0507;
    demand[4 * 29] = 1234;  // Total, I C
    Frame()->RegistersResponse(0x0500, demand);
    EXPECT_EQ(Text("labelVARValley"), format.FormatReactivePower(0xFFFE));
    EXPECT_EQ(Text("labelVARValleyDate"), "2024-03-14");
    EXPECT_EQ(Text("labelVARValleyTime"), "09:05:07");
    EXPECT_EQ(Text("labelIcTotal"), format.FormatCurrent(1234));
    // A record of zeros is not left blank: its year counts from 2000, and month and day stay 00.
    EXPECT_EQ(Text("labelWattSharpDate"), "2000-00-00");

    ASSERT_TRUE((OpenPage<TFrameQNT_UltimoTimeEnergy>(2, "2.10", F::PagePriorMonthTOU)));
    Frame()->RegistersResponse(0x0232, energy);
    EXPECT_EQ(Text("Eq_C_total_last"), format.FormatEnergyKvarh(46, 47));
    // The current month's block has the same length as the prior month's, so the start address
    // alone must keep it out of this page.
    Frame()->RegistersResponse(0x0200, Words(50, 9));
    EXPECT_EQ(Text("Eq_C_total_last"), format.FormatEnergyKvarh(46, 47));
}

TEST_F(DornixTNEnergyPages, MaximumDemandByTariffFrom301)
{
    ASSERT_TRUE((OpenPage<TFrameQN9_TouDemand>(2, "3.01", F::PageMaximumDemand)));
    form->RatiosReported = true;
    // The two ratios differ on purpose: the same raw 1000 must then read differently as I N and as
    // I A. They are set before the format is taken, so that the expected texts use them too.
    form->CTRatio = 2.0;
    form->NeutralCTRatio = 5.0;
    const DornixTNFormat format = form->Format();
    // From "3.01" a record has its time in the first three words and the value in the fourth, the
    // reverse of the older block. Ten quantities of five tariffs make 50 records, split into two
    // blocks of 25, the second starting 100 words on at 0x3B64.
    Words first(100, 0);
    first[0] = 0x1803;
    first[1] = 0x0E09;
    first[2] = 0x0507;
    first[3] = 1500;
    Words second(100, 0);
    // Records run quantity by quantity here: in the second block 24 = 4 * 5 + 4 is its last
    // quantity in Total, and 5 = 1 * 5 + 0 its second quantity in Sharp.
    second[4 * 24 + 3] = 1000;  // I N, Total
    second[4 * 5 + 3] = 1000;   // I A, Sharp
    Frame()->RegistersResponse(0x3B00, first);
    Frame()->RegistersResponse(0x3B64, second);
    EXPECT_EQ(Text("labelWatt_imp_t1"), format.FormatActivePower(1500));
    EXPECT_EQ(Text("labelWatt_imp_t1d"), "2024-03-14");
    EXPECT_EQ(Text("labelWatt_imp_t1t"), "09:05:07");
    EXPECT_EQ(Text("labelI4_total"), format.FormatNeutralCurrent(1000));
    EXPECT_EQ(Text("labelIa_t1"), format.FormatCurrent(1000));
    EXPECT_NE(Text("labelI4_total"), Text("labelIa_t1"));
    EXPECT_EQ(Text("labelI4_totald"), "2000-00-00");
}

TEST_F(DornixTNEnergyPages, TOUPresetsAndDemandClears)
{
    ASSERT_TRUE((OpenPage<TFrameQN9_SumTimeEnergy>(2, "3.01", F::PageCurrentMonthTOU)));
    // Before the meter reported its energy reading, a preset reads it and says so.
    prompt.answer(UserPrompt::Answer::Ok);
    emit Frame()->Control<QNClickLabel>(QStringLiteral("LabelEp_imp2_t1"))->clicked();
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Initializing energy (Are you sure?)"));
    // One read of 0x2D = 45 registers from 0x1000 and no write: the click only fetched the
    // reading.
    EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,10,00,00,2D")});
    form->PageQueue.clear();
    ReportEnergyReading(*form, 0);
    // The same 12.5 goes out as 125 = 0x7D with reading 0 and as 12500 = 0x30D4 with reading 1.
    // The -0.3 below becomes -3 = 0xFFFFFFFD, written at 0x38A0 + 78 = 0x38EE, the last value of
    // its block.
    ClickWithEntry("LabelEp_imp2_t1", "12.5");
    ReportEnergyReading(*form, 1);
    ClickWithEntry("LabelEp_imp2_t1", "12.5");
    ReportEnergyReading(*form, 0);
    ClickWithEntry("LabelEs_q42_total", "-0.3");
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,38,00,00,02,04,00,00,00,7D", "01,10,38,00,00,02,04,00,00,30,D4",
                                            "01,10,38,EE,00,02,04,FF,FF,FF,FD"}));
    // The accumulated values are not presets.
    EXPECT_FALSE(Frame()->Control<QNClickLabel>(QStringLiteral("LabelEp_imp_t1")));

    // Not polling: the incremental values cannot be clicked.
    Make(2, "3.01", false);
    Open<TFrameQN9_SumTimeEnergy>(F::PageCurrentMonthTOU);
    EXPECT_FALSE(Frame()->Control(QStringLiteral("LabelEp_imp2_t1"))->isEnabled());

    auto* old = OpenPage<TFrameQNT_SumTimeEnergy>(2, "2.10", F::PageCurrentMonthTOU);
    ASSERT_TRUE(old);
    // Value 2 * 5 + 3 = 13 of the block lies 26 words on, at 0x021A. The older page follows a
    // preset with a read of its whole block, and a demand clear likewise with a read of the 120
    // demand words.
    ClickWithEntry("Eq_C_trough", "10");
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,02,1A,00,02,04,00,00,00,64", "01,03,02,00,00,32"}));
    form->PageQueue.clear();
    prompt.answer(UserPrompt::Answer::Yes, "Are you sure you want to reset the normal demand?");
    old->ButtonClearNormalClick();
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,01,17,00,01,02,00,0A", "01,03,05,00,00,78"}));

    ASSERT_TRUE((OpenPage<TFrameQNT_UltimoTimeEnergy>(2, "2.10", F::PagePriorMonthTOU)));
    ClickWithEntry("Eq_C_trough_last", "10");
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,02,4C,00,02,04,00,00,00,64", "01,03,02,32,00,32"}));

    auto* demand = OpenPage<TFrameQN9_TouDemand>(2, "3.01", F::PageMaximumDemand);
    ASSERT_TRUE(demand);
    // The answers are used up in this order: the first click is declined and queues nothing, the
    // second is accepted, and the third belongs to another tariff.
    prompt.answer(UserPrompt::Answer::No, "Are you sure you want to reset the sharp demand?")
        .answer(UserPrompt::Answer::Yes, "Are you sure you want to reset the sharp demand?")
        .answer(UserPrompt::Answer::Yes, "Are you sure you want to reset the total demand?");
    demand->ButtonClearSharpClick();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    demand->ButtonClearSharpClick();
    demand->ButtonClearTotalClick();
    // Sharp is cleared through 0x101F and Total through 0x1023, four registers on, with the same
    // value. No read follows here, unlike on the older page.
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,10,1F,00,01,02,00,0A", "01,10,10,23,00,01,02,00,0A"}));
}

TEST_F(DornixTNEnergyPages, SavedTables)
{
    QTemporaryDir dir;
    auto* demand = OpenPage<TFrameQN9_TouDemand>(2, "3.01", F::PageMaximumDemand);
    ASSERT_TRUE(demand);
    // The chosen path is used as given: the file is found as Report.TXT although the filter names
    // CSV, and its cells are separated by tabs.
    const QString report = dir.filePath("Report.TXT");
    prompt.answerSaveFile(report, "CSV file (*.csv)");
    demand->ButtonSaveClick();
    QFile text(report);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Opened without text translation, so the CR stays at the end of each line. The LF that ends
    // the eleventh line leaves an empty twelfth piece.
    const QList<QByteArray> lines = text.readAll().split('\n');
    ASSERT_EQ(lines.size(), 12);  // eleven lines ended by CR LF
    EXPECT_EQ(lines[0], "(Maximum Demand of TOU)\tSharp\tPeak\tValley\tNormal\tTotal\r");
    EXPECT_EQ(lines[1], "Watt (imp)\t\t\t\t\t\r");
    EXPECT_EQ(lines[10], "I N\t\t\t\t\t\r");

    auto* old = OpenPage<TFrameQNT_SumTimeEnergy>(2, "2.10", F::PageCurrentMonthTOU);
    ASSERT_TRUE(old);
    // No block has arrived, so the cells are empty. The 14 rows are a heading and five energies,
    // an empty row, then the demand heading and six quantities.
    const QList<QStringList> rows = old->SavedRows();
    ASSERT_EQ(rows.size(), 14);
    EXPECT_EQ(rows[0], QStringList({"(Current Month TOU)", "Sharp", "Peak", "Valley", "Normal", "Total"}));
    EXPECT_EQ(rows[1], QStringList({"Ep_imp", "", "", "", "", ""}));
    EXPECT_TRUE(rows[6].isEmpty());
    EXPECT_EQ(rows[7].first(), "(Demand)");
    EXPECT_EQ(rows[11].first(), "I A ");

    auto* prior = OpenPage<TFrameQN9_UltimoTimeEnergy>(2, "3.01", F::PagePriorMonthTOU);
    ASSERT_TRUE(prior);
    // Two tables of a heading and 24 rows (three units of eight) with an empty row between them:
    // 25 + 1 + 25 = 51.
    const QList<QStringList> rows301 = prior->SavedRows();
    ASSERT_EQ(rows301.size(), 51);
    EXPECT_EQ(rows301[0].first(), "(Prior Month TOU (Accumulated))");
    EXPECT_EQ(rows301[24].first(), "Es_q4");
    EXPECT_TRUE(rows301[25].isEmpty());
    EXPECT_EQ(rows301[26].first(), "(Prior Month TOU (Incremental))");
    EXPECT_EQ(rows301[50].first(), "Es_q4");
}

TEST_F(DornixTNEnergyPages, RealTimeEnergyPresetsAndLayout)
{
    auto* page = OpenPage<TFrameQNT_RTEnergy>(2, "2.10", F::PageEnergy);
    ASSERT_TRUE(page);
    // Below "3.01" no energy reading has to be reported first, and the entry goes out in tenths:
    // 10 as 100 = 0x64, 1 as 0x0A.
    ClickWithEntry("LabelEp_exp", "10");
    ClickWithEntry("LabelEsb", "1");
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,01,58,00,02,04,00,00,00,64", "01,10,01,7A,00,02,04,00,00,00,0A"}));
    EXPECT_FALSE(Shown("LabelEp_total"));
    EXPECT_FALSE(Shown("LabelEs_imp"));
    EXPECT_FALSE(Shown("LabelEsb_imp"));
    EXPECT_TRUE(Shown("LabelEs"));
    EXPECT_TRUE(Shown("Panel2"));
    form->PageQueue.clear();
    prompt.answer(UserPrompt::Answer::Yes, "Are you sure you want to reset energy?");
    page->ButtonClearEnergyClick();
    EXPECT_EQ(form->PageQueue, QStringList{"01,10,01,0E,00,02,04,00,01,00,0A"});

    page = OpenPage<TFrameQNT_RTEnergy>(2, "3.01", F::PageEnergy);
    ASSERT_TRUE(page);
    // From "3.01" the reading must be known before a preset is accepted. The counters are signed
    // there, so -1 goes out as -10 = 0xFFFFFFF6.
    ReportEnergyReading(*form, 0);
    ClickWithEntry("LabelEp_exp", "10");
    ClickWithEntry("LabelEsb_imp", "-1");
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,20,82,00,02,04,00,00,00,64", "01,10,20,CC,00,02,04,FF,FF,FF,F6"}));
    EXPECT_FALSE(Shown("LabelEs"));
    EXPECT_TRUE(Shown("LabelEs_q4"));

    struct Case {
        int model;
        const char* firmware;
        bool phases;
        bool pulses;
    };
    // Among these cases Panel1 is hidden on model 3, and Panel2 on model 3 and on model 0 below
    // "3.01"; Panel25 stays in every case.
    for (const Case& c : {Case{0, "2.10", true, false}, Case{0, "3.01", true, true}, Case{3, "2.10", false, false},
                          Case{3, "3.01", false, false}, Case{1, "2.10", true, true}}) {
        ASSERT_TRUE((OpenPage<TFrameQNT_RTEnergy>(c.model, c.firmware, F::PageEnergy)));
        EXPECT_EQ(Shown("Panel1"), c.phases) << c.model << c.firmware;
        EXPECT_EQ(Shown("Panel2"), c.pulses) << c.model << c.firmware;
        EXPECT_TRUE(Shown("Panel25"));
    }

    // A label offers its number without the unit.
    ASSERT_TRUE((OpenPage<TFrameQNT_RTEnergy>(2, "3.01", F::PageEnergy)));
    ReportEnergyReading(*form, 0);
    Frame()->Control<QLabel>(QStringLiteral("LabelEp_imp"))->setText(QStringLiteral("12.3 kWh"));
    // An entry without a value stands for a cancelled prompt, which must leave the queue empty.
    prompt.answerInput(std::nullopt, "Please input new value: (kWh/kvarh/kVAh)");
    emit Frame()->Control<QNClickLabel>(QStringLiteral("LabelEp_imp"))->clicked();
    // Checked with ASSERT, since last() may not be called on an empty list.
    ASSERT_FALSE(prompt.records().isEmpty());
    EXPECT_EQ(prompt.records().last().initial, "12.3");
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// A preset goes out as its counter holds it: tenths unsigned below "3.01" and signed from it,
// thousandths signed on every firmware; a value past the counter or no number is refused with
// nothing queued.
TEST_F(DornixTNEnergyPages, PresetsGoOutAsTheirCounterOrAreRefused)
{
    // The entries lie on both sides of each limit: 429496729.5 is 4294967295 tenths, the largest
    // unsigned 32-bit number, and 0.1 more is refused. Each expected text starts with a comma, so
    // that endsWith compares whole bytes.
    const struct {
        const char* firmware;
        bool fine;          // the incremental time-of-use value in thousandths
        const char* entry;
        const char* sent;   // the counter's words, or "" when refused
    } rows[] = {
        {"2.10", false, "-1", ""},
        {"2.10", false, "429496729.5", ",FF,FF,FF,FF"},
        {"2.10", false, "429496729.6", ""},
        {"2.10", false, "70000", ",00,0A,AE,60"},
        {"2.10", false, "1e300", ""},
        {"2.10", false, "12 kWh", ",00,00,00,78"},  // the unit after the number is cut
        {"2.10", false, "kWh", ""},
        {"3.01", false, "-1", ",FF,FF,FF,F6"},
        {"3.01", false, "214748364.7", ",7F,FF,FF,FF"},
        {"3.01", false, "214748364.8", ""},
        {"3.01", false, "-214748364.8", ",80,00,00,00"},
        {"3.01", false, "-214748364.9", ""},
        {"3.01", false, "1e300", ""},
        {"3.01", true, "2147483.647", ",7F,FF,FF,FF"},
        {"3.01", true, "2147483.648", ""},
        {"3.01", true, "-1", ",FF,FF,FC,18"},
        {"3.01", true, "x12", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.firmware) + (row.fine ? " fine " : " ") + row.entry);
        // Thousandths are reached through the incremental time-of-use value with reading 1; the
        // other rows use the real-time page in tenths.
        if (row.fine) {
            ASSERT_TRUE((OpenPage<TFrameQN9_SumTimeEnergy>(2, row.firmware, F::PageCurrentMonthTOU)));
            ReportEnergyReading(*form, 1);
        } else {
            ASSERT_TRUE((OpenPage<TFrameQNT_RTEnergy>(2, row.firmware, F::PageEnergy)));
            ReportEnergyReading(*form, 0);
        }
        auto* value = Frame()->Control<QNClickLabel>(QLatin1String(row.fine ? "LabelEp_imp2_t1" : "LabelEp_exp"));
        ASSERT_TRUE(value);
        prompt.answerInput(QLatin1String(row.entry));
        // A refused entry raises an error box that needs an answer of its own; an accepted one
        // asks nothing more.
        if (!*row.sent)
            prompt.answer(UserPrompt::Answer::Ok);
        emit value->clicked();
        if (*row.sent) {
            ASSERT_EQ(form->PageQueue.size(), 1);
            EXPECT_TRUE(form->PageQueue[0].endsWith(QLatin1String(row.sent))) << form->PageQueue[0].toStdString();
        } else {
            EXPECT_TRUE(form->PageQueue.isEmpty()) << form->PageQueue.join(' ').toStdString();
            EXPECT_EQ(prompt.records().last().caption, "Error");
        }
        // Both the entry and, for a refusal, the error box must have been asked for; an answer
        // left over means that a prompt did not come.
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

TEST_F(DornixTNEnergyPages, EnergyAndTHDOfTheOldestMeters)
{
    auto* page = OpenPage<TFrameQN_EnergyTHD>(0, "2.00", F::PageEnergyTHD);
    ASSERT_TRUE(page);
    // Six different words, of which the first and the last are looked up, so a shifted block would
    // show.
    Frame()->RegistersResponse(0x0400, {325, 10000, 0, 1, 2, 9999});
    EXPECT_EQ(Text("LabelTHD_Va"), form->Format().FormatPercent2(325));
    EXPECT_EQ(Text("LabelTHD_Ic"), form->Format().FormatPercent2(9999));
    // 1234.5 is 12345 tenths = 0x3039, written to the fourth two-word value of the block at
    // 0x0156: 0x0156 + 6 = 0x015C.
    ClickWithEntry("LabelEq_C", "1234.5");
    EXPECT_EQ(form->PageQueue, QStringList{"01,10,01,5C,00,02,04,00,00,30,39"});
}

}  // namespace
