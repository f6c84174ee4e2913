/*
 * Checks how a log sample is requested, filled and laid out. StartLogSample queues the register
 * reads that the chosen categories need, F03Response sorts each answered block into the value
 * lists by its start register, and LogReceived tells which categories have arrived. A value with
 * no usable reading in the current sample is NaN, an empty field. The tests set the categories
 * first, start a sample, and then hand in blocks as the meter's answers. The last test matches the
 * value lists with the columns of the shipped templates.
 */
#include "DornixZTestSupport.h"

#include "foundation/WorkbookFile.h"
#include "foundation/glbMain.h"
#include "logfiles/LogFiles.h"
#include "logfiles/LogWorkbooks.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/LogTemplateChecks.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using F = TFormDornixZForm;

// Builds a reply of zeros with singles at given word offsets from the block's start. A single
// fills two words, so offsets go up in twos: offset 0x02 in the block at 0x4000 is register
// 0x4002.
QList<uint16_t> Singles(int words, std::initializer_list<std::pair<int, float>> values)
{
    QList<uint16_t> w(words, 0);
    for (const auto& [word, value] : values)
        PutSingle(w, word, value);
    return w;
}

class DornixZLoggingTest : public DornixZFixture {
protected:
    void Log(bool realTime, bool demand, bool thd, bool harmonics, bool energy)
    {
        // Clearing the whole structure first keeps an item from an earlier call from staying
        // switched on.
        form->DeviceLogItems = {};
        form->DeviceLogItems.RealTime = realTime;
        form->DeviceLogItems.Demand = demand;
        form->DeviceLogItems.THD = thd;
        form->DeviceLogItems.Harmonics = harmonics;
        form->DeviceLogItems.Energy = energy;
    }
    const QList<double>& Values(TLogCategory category) const { return form->LogValues[category]; }
};

TEST_F(DornixZLoggingTest, TheSampleQueuesTheReadsOfItsCategories)
{
    // The last two bytes give the word count, which a reply must match exactly: 0x42 is 66 words
    // and 0x6C is 108. The blocks adjoin, so a wrong count would overlap or leave a gap: 0x4042
    // plus 8 is 0x404A, and 0x404A plus 0x66 is 0x40B0.
    const QString rt = "00,03,40,00,00,42", d1 = "00,03,41,24,00,6C", d2 = "00,03,41,90,00,56",
                  thd = "00,03,40,42,00,08", vh = "00,03,40,4A,00,66", ih = "00,03,40,B0,00,63",
                  en = "00,03,11,B2,00,12";
    // THD also logs values that lie in the harmonic blocks, so THD alone still queues vh and ih
    // unless onlyTHD is set. With THD and harmonics both on, the two blocks are queued once.
    // onlyTHD does not suppress them when harmonics themselves are logged.
    const struct {
        bool realTime, demand, thd, harmonics, energy, onlyTHD;
        QStringList requests;
    } cases[] = {
        {true, true, true, true, true, false, {rt, d1, d2, thd, vh, ih, en}},
        {false, false, true, false, false, false, {thd, vh, ih}},
        {false, false, true, false, false, true, {thd}},
        {false, false, false, true, false, true, {vh, ih}},
        {false, true, false, false, true, false, {d1, d2, en}},
    };
    // A sample is built only for a meter that named itself.
    form->IdentityText = QStringLiteral("a meter");
    for (const auto& c : cases) {
        Log(c.realTime, c.demand, c.thd, c.harmonics, c.energy);
        shell.onlyLogThd = c.onlyTHD;
        form->LogQueue.clear();
        // Each case starts as if no sample were running.
        form->LogSamplePending = false;
        // The announced count must equal the number of reads that are really queued.
        EXPECT_EQ(form->LogRequestCount(), c.requests.size());
        EXPECT_TRUE(form->StartLogSample());
        EXPECT_EQ(form->LogQueue, c.requests);
        EXPECT_TRUE(form->LogSamplePending);
    }

    // Nothing to log: no sample starts.
    Log(false, false, false, false, false);
    form->LogQueue.clear();
    form->LogSamplePending = false;
    EXPECT_FALSE(form->StartLogSample());
    EXPECT_TRUE(form->LogQueue.isEmpty());
    EXPECT_FALSE(form->LogSamplePending);
    EXPECT_EQ(form->LogRequestCount(), 0);
}

TEST_F(DornixZLoggingTest, RealTimeAndEnergyValuesAreTheNumbersThePagesShow)
{
    Log(true, false, false, false, true);
    ASSERT_TRUE(form->StartLogSample());
    // Voltage A and the neutral current, the frequency in word 0, power factor total, unbalance I.
    form->F03Response(0x4000, Singles(66, {{0x00, 49.98f}, {0x02, 230.55f}, {0x1A, 1.25f}, {0x3A, 0.987f},
                                           {0x3E, 0.035f}}));
    EXPECT_TRUE(form->LogReceived[lcRealTime]);
    const QList<double>& rt = Values(lcRealTime);
    // The size is settled before fixed positions are read from the list.
    ASSERT_EQ(rt.size(), 32);
    // The expected value goes through the page's own text, so the log holds the rounded number on
    // display. 0x4366, 0x8CCD are the bits of 230.55f.
    EXPECT_DOUBLE_EQ(rt[0], ParseFloatLoose(form->FormatScaledFloatVoltage(0x4366, 0x8CCD)));
    // The frequency is first in the block but value 28 in the log, so the log order is not the
    // register order.
    EXPECT_DOUBLE_EQ(rt[28], ParseFloatLoose(DornixZFormat::FormatFloatFrequency(0x4247, 0xEB85)));
    EXPECT_NEAR(rt[29], 1.25, 0.01);
    EXPECT_NEAR(rt[27], 0.987, 0.001);
    // The meter sends a fraction and the log holds percent: 0.035 becomes 3.5.
    EXPECT_NEAR(rt[31], 3.5, 0.05);

    // Energies: Ep_imp, Ep_exp, Eq_imp, Eq_exp, then Es from its place at the end of the block.
    QList<uint16_t> energy(18, 0);
    // Each energy is two words, high word first, in tenths. Just the low word is set, to 10, 20
    // and so on up to 90, so the nine energies read 1 to 9.
    for (int i = 0; i < 9; ++i)
        energy[2 * i + 1] = uint16_t(10 * (i + 1));
    form->F03Response(0x11B2, energy);
    EXPECT_TRUE(form->LogReceived[lcEnergy]);
    const QList<double>& e = Values(lcEnergy);
    // The ninth energy of the block is logged fifth and the four after it move down one place, so
    // e[4] comes from the raw 90.
    const double expected[] = {1, 2, 3, 4, 9, 5, 6, 7, 8};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(e[i], ParseFloatLoose(DornixZFormat::FormatEnergyKWh(0, uint16_t(10 * expected[i]))))
            << i;
    // Demand is not logged here and none of its blocks came, so it must not count as received.
    EXPECT_FALSE(form->LogReceived[lcDemand]);
}

TEST_F(DornixZLoggingTest, DemandsGoByPhaseAndOnlyTheFirstBlockMarksTheirArrival)
{
    Log(false, true, false, false, false);
    ASSERT_TRUE(form->StartLogSample());
    // 86 words end at offset 0x55, so the predicted VA total is the last word of the block.
    QList<uint16_t> totals(86, 0);
    totals[0x01] = 101;  // delivered watt total
    totals[0x0A] = 102;  // received watt total
    totals[0x25] = 103;  // VA total
    totals[0x55] = 104;  // predicted VA total
    totals[0x49] = 105;  // I average
    form->F03Response(0x4190, totals);
    // The totals are handed in first to show that they alone do not mark demand as received. Their
    // values are kept all the same, as the checks from d[12] on show.
    EXPECT_FALSE(form->LogReceived[lcDemand]);
    QList<uint16_t> phases(108, 0);
    // Twelve records of 9 words fill the 108 words, with the value in word 1 of each. The raw
    // values 10 to 21 differ, so a mix-up of records shows.
    for (int record = 0; record < 12; ++record)
        phases[9 * record + 1] = uint16_t(10 + record);
    form->F03Response(0x4124, phases);
    EXPECT_TRUE(form->LogReceived[lcDemand]);

    const QList<double>& d = Values(lcDemand);
    auto power = [&](int raw) { return ParseFloatLoose(form->FormatActivePower(uint16_t(raw))); };
    auto reactive = [&](int raw) { return ParseFloatLoose(form->FormatReactivePower(uint16_t(raw))); };
    // Phase A: delivered and received watt (records 0, 3), delivered and received var (6, 9).
    EXPECT_DOUBLE_EQ(d[0], power(10));
    // The block runs quantity by quantity, the log phase by phase: value 4 * phase + q comes from
    // record 3 * q + phase. Here phase 0 and q 1 give record 3, raw 13; d[11] is phase 2 and q 3,
    // so record 11, raw 21.
    EXPECT_DOUBLE_EQ(d[1], power(13));
    EXPECT_DOUBLE_EQ(d[2], reactive(16));
    EXPECT_DOUBLE_EQ(d[3], reactive(19));
    EXPECT_DOUBLE_EQ(d[4], power(11));  // phase B
    EXPECT_DOUBLE_EQ(d[11], reactive(21));
    EXPECT_DOUBLE_EQ(d[12], power(101));
    EXPECT_DOUBLE_EQ(d[13], power(102));
    EXPECT_DOUBLE_EQ(d[16], ParseFloatLoose(form->FormatApparentPower(103)));
    EXPECT_DOUBLE_EQ(d[21], ParseFloatLoose(form->FormatApparentPower(104)));
    EXPECT_DOUBLE_EQ(d[25], ParseFloatLoose(form->FormatCurrent(105)));
}

TEST_F(DornixZLoggingTest, THDTakesItsValuesFromTheHarmonicBlocksInItsOwnOrder)
{
    Log(false, false, true, true, false);
    ASSERT_TRUE(form->StartLogSample());
    QList<uint16_t> voltage(102, 0);
    // A voltage phase takes 34 words: orders 2 to 31 in words 0 to 29, then odd, even, crest
    // factor and THFF. An order n is at word n - 2.
    for (int p = 0; p < 3; ++p) {
        voltage[34 * p] = uint16_t(100 * (p + 1));  // order 2
        voltage[34 * p + 29] = 7;                    // order 31
        voltage[34 * p + 30] = 301;                  // odd
        voltage[34 * p + 31] = 302;                  // even
        voltage[34 * p + 32] = 1414;                 // crest factor
        voltage[34 * p + 33] = 303;                  // THFF
    }
    form->F03Response(0x404A, voltage);
    QList<uint16_t> current(99, 0);
    // A current phase takes 33 words and ends in the K factor, so this is word 98, the last of the
    // block.
    current[33 * 2 + 32] = 25;  // K factor of phase C
    current[33 * 1 + 4] = 1234;  // order 6 of phase B
    form->F03Response(0x40B0, current);
    // The THD block comes after the harmonic blocks here, and must not wipe the THD values they
    // have already filled in.
    form->F03Response(0x4042, QList<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8});

    const QList<double>& thd = Values(lcTHD);
    // 8 values come from the THD block, 4 for each voltage phase and 3 for each current phase: 8 +
    // 12 + 9 = 29.
    ASSERT_EQ(thd.size(), 29);
    EXPECT_DOUBLE_EQ(thd[0], ParseFloatLoose(form->FormatPercent2(1)));
    for (int p = 0; p < 3; ++p) {
        EXPECT_DOUBLE_EQ(thd[8 + 4 * p], ParseFloatLoose(form->FormatPercent2(301)));
        EXPECT_DOUBLE_EQ(thd[9 + 4 * p], ParseFloatLoose(form->FormatPercent2(302)));
        EXPECT_DOUBLE_EQ(thd[10 + 4 * p], ParseFloatLoose(form->FormatPercent2(303)));  // THFF before
        EXPECT_DOUBLE_EQ(thd[11 + 4 * p], ParseFloatLoose(form->FormatThousandths(1414)));  // the crest factor
    }
    EXPECT_DOUBLE_EQ(thd[28], ParseFloatLoose(form->FormatTenths(25)));
    EXPECT_TRUE(form->LogReceived[lcVHS]);
    EXPECT_TRUE(form->LogReceived[lcIHS]);
    EXPECT_TRUE(form->LogReceived[lcTHD]);
    EXPECT_DOUBLE_EQ(Values(lcVHS)[0], 1.0);
    // The harmonic lists hold 30 orders per phase without the extra words. Value 30 is order 2 of
    // phase B, raw 200 or 2.00 %, and value 89 is order 31 of phase C, raw 7 or 0.07 %.
    EXPECT_DOUBLE_EQ(Values(lcVHS)[30], 2.0);
    EXPECT_DOUBLE_EQ(Values(lcVHS)[89], 0.07);
    EXPECT_DOUBLE_EQ(Values(lcIHS)[30 + 4], 12.34);

    // The next sample without the harmonic blocks: their THD values are empty, neither the last
    // sample's nor 0.
    shell.onlyLogThd = true;
    Log(false, false, true, false, false);
    form->LogSamplePending = false;
    ASSERT_TRUE(form->StartLogSample());
    form->F03Response(0x4042, QList<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_TRUE(form->LogReceived[lcTHD]);
    // Values 0 to 7 belong to the THD block, so the harmonic ones start at 8.
    for (int i = 8; i < 29; ++i)
        EXPECT_TRUE(std::isnan(Values(lcTHD)[i])) << i;
}

// Each row follows a sample in which every block came with readings: a field whose block did not
// come in this sample, came short, or holds no number is empty, never the earlier reading.
TEST_F(DornixZLoggingTest, AFieldWithoutItsBlockOfThisSampleIsEmpty)
{
    const QList<uint16_t> realTime = Singles(66, {{0x02, 230.0f}, {0x04, 231.0f}, {0x00, 50.0f}});
    const QList<uint16_t> phases(108, 10), totals(86, 20), thd(8, 30), voltage(102, 40), current(99, 50),
        energy(18, 60);
    // Start register and words of each block, with the full lengths, so that one pass completes
    // all categories.
    const QList<std::pair<uint16_t, QList<uint16_t>>> everyBlock = {
        {0x4000, realTime}, {0x4124, phases}, {0x4190, totals}, {0x4042, thd},
        {0x404A, voltage},  {0x40B0, current}, {0x11B2, energy}};
    const struct {
        const char* name;
        QList<std::pair<uint16_t, QList<uint16_t>>> replies;
        TLogCategory category;
        // Whether the category counts as arrived is separate from which values are filled. Without
        // the first demand block it has not arrived, though values 12 and 25 are there; with a NaN
        // voltage it has, though value 0 is empty.
        bool received;
        QList<int> empty;
        QList<int> filled;
    } rows[] = {
        {"the second demand block missing", {{0x4124, phases}}, lcDemand, true, {12, 16, 21, 25}, {0, 11}},
        {"the first demand block missing", {{0x4190, totals}}, lcDemand, false, {0, 11}, {12, 25}},
        {"the harmonic blocks missing", {{0x4042, thd}}, lcTHD, true, {8, 19, 20, 28}, {0, 7}},
        {"the current harmonics missing", {{0x4042, thd}, {0x404A, voltage}}, lcTHD, true, {20, 28}, {0, 8, 19}},
        {"a voltage that is no number", {{0x4000, Singles(66, {{0x02, std::nanf("")}, {0x04, 231.0f}})}}, lcRealTime,
         true, {0}, {1}},
        {"a short real-time block", {{0x4000, realTime.mid(0, 65)}}, lcRealTime, false, {0, 1, 28}, {}},
        {"a short energy block", {{0x11B2, energy.mid(0, 17)}}, lcEnergy, false, {0, 8}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Log(true, true, true, true, true);
        form->LogSamplePending = false;
        ASSERT_TRUE(form->StartLogSample());
        for (const auto& [start, words] : everyBlock)
            form->F03Response(start, words);
        ASSERT_TRUE(form->LogReceived[row.category]);
        // Proves that the first field listed as empty held a number after the full sample, so the
        // later NaN comes from the new sample and not from a field that was never filled.
        ASSERT_FALSE(std::isnan(Values(row.category)[row.empty.first()]));

        form->LogSamplePending = false;
        // Starting the new sample has to clear the arrival marks and values of the full one;
        // otherwise the rows that expect neither would see the old state.
        ASSERT_TRUE(form->StartLogSample());
        for (const auto& [start, words] : row.replies)
            form->F03Response(start, words);
        EXPECT_EQ(form->LogReceived[row.category], row.received);
        for (int i : row.empty)
            EXPECT_TRUE(std::isnan(Values(row.category)[i])) << "value " << i;
        for (int i : row.filled)
            EXPECT_FALSE(std::isnan(Values(row.category)[i])) << "value " << i;
    }
}

TEST_F(DornixZLoggingTest, OnlyExactBlocksOfAPendingSampleAreTaken)
{
    Log(true, false, false, false, false);
    const QList<uint16_t> block = Singles(66, {{0x02, 230.0f}});
    form->F03Response(0x4000, block);  // no sample runs
    // Fields are empty before a first sample too, not 0.
    EXPECT_TRUE(std::isnan(Values(lcRealTime)[0]));
    ASSERT_TRUE(form->StartLogSample());
    // One word short of the 66 requested, so the whole block is dropped, even the voltage it does
    // contain.
    form->F03Response(0x4000, block.mid(0, 65));
    EXPECT_FALSE(form->LogReceived[lcRealTime]);
    EXPECT_TRUE(std::isnan(Values(lcRealTime)[0]));
    // A category not logged keeps nothing of a block that carries it.
    form->F03Response(0x11B2, QList<uint16_t>(18, 1));
    EXPECT_FALSE(form->LogReceived[lcEnergy]);
    EXPECT_TRUE(std::isnan(Values(lcEnergy)[0]));
    // An unreadable single is an empty field, not a number.
    form->F03Response(0x4000, Singles(66, {{0x02, std::nanf("")}}));
    // The short block did not end the sample, so a full one is still taken. The category arrives
    // even though its voltage is unreadable.
    EXPECT_TRUE(form->LogReceived[lcRealTime]);
    EXPECT_TRUE(std::isnan(Values(lcRealTime)[0]));
}

// The templates shipped beside the program: one title per logged value after "Time", in the
// text and CSV headers and in row 1 of the category's sheet of the workbook template.
TEST_F(DornixZLoggingTest, TemplatesHaveAColumnPerLoggedValue)
{
    EXPECT_EQ(form->LogTemplateBase, QStringLiteral("Mon_Dornix-Z"));
    WorkbookFile book;
    ASSERT_NO_THROW(book.open(WorkbookTemplateName(ShippedProgramFolder(), form->LogTemplateBase)));
    // The order matters: it is the order of the sheets in the workbook template.
    const TLogCategory categories[] = {lcRealTime, lcDemand, lcEnergy, lcTHD, lcVHS, lcIHS};
    EXPECT_EQ(book.sheetCount(), int(std::size(categories)));
    for (int s = 0; s < int(std::size(categories)); ++s) {
        // Stays null if the check finds no sheet for the category, and the position test below is
        // then skipped.
        WorkbookSheet* sheet = nullptr;
        ExpectTemplateColumns(*form, categories[s], book, &sheet);
        if (sheet) {
            // Sheets count from 1 and the array from 0, so lcRealTime belongs to sheet 1 and lcIHS
            // to sheet 6.
            EXPECT_EQ(&book.sheet(s + 1), sheet) << "sheets 1 to 6 in this order";
        }
    }
}

} // namespace
