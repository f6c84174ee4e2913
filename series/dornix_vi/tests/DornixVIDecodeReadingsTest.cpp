/*
 * Plays register blocks into a form as if the meter had answered and compares what ends up in its
 * log. Each test sets firmware, ratios or model, and most then open a sample of chosen items.
 * Blocks go in through F03Response, and input states through F02Response. The results are read
 * from LogValues, where NaN means no value, and from LogReceived, which tells whether a category
 * is complete. Which blocks a category waits for, and how raw words are scaled, depends on the
 * state set before the sample starts, so the order of setup, sample start and replies matters.
 */
#include "DornixVITestSupport.h"

#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RegisterWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using F = TFormDornixVIForm;

// Words of a block of count registers, all 0.
QList<uint16_t> Block(int count) { return QList<uint16_t>(count, 0); }


// A Dornix VI window of a meter with the firmware given, sampling the items the test sets.
class DornixVIDecodeReadings : public ::testing::Test {
protected:
    // Gives the tests a common start: a firmware on which demand and energy each need two blocks,
    // and energy registers counting tenths. Tests that depend on another firmware, ratio or
    // register unit overwrite it before they call StartSample.
    void SetUp() override
    {
        form = std::make_unique<F>(nullptr, 0);
        form->FormCreate();
        form->FirmwareVersion = QStringLiteral("3.40");
        ReportRatios(*form);
        ReportEnergyReadingType(*form, 0);  // tenths
    }

    // Starts a sample of the items on, as the logging engine does.
    void StartSample(std::initializer_list<bool TLogItems::*> items)
    {
        // Clears the items of an earlier sample, since several tests start more than one on the
        // same form and would otherwise log the union of both.
        form->DeviceLogItems = {};
        for (bool TLogItems::*item : items)
            form->DeviceLogItems.*item = true;
        // StartLogSample also derives settings from the items, firmware and model, such as
        // Harmonics32, so all of these must be in place before this call. The requests in the
        // queue are dropped afterwards because the tests hand over the replies themselves.
        ASSERT_TRUE(form->StartLogSample());
        form->LogQueue.clear();
    }

    // The block is identified by its start register and the number of words, so a test must pass
    // the full length the form expects or the block is ignored.
    void Reply(uint16_t start, const QList<uint16_t>& words) { form->F03Response(start, words); }

    // Returns a reference into the form, so a list held by a test shows later replies and later
    // samples as well.
    const QList<double>& Values(TLogCategory category) const { return form->LogValues[category]; }
    bool Received(TLogCategory category) const { return form->LogReceived[category]; }

    ViShell shell;
    PinnedLocale locale;
    // Declared last so that it is destroyed first, while the shell and the pinned locale still
    // exist.
    std::unique_ptr<F> form;
};

// --- real time and demand ------------------------------------------------------------------------------

TEST_F(DornixVIDecodeReadings, RealTimeBlockFillsEveryValueFromItsWord)
{
    // Each single holds its word number plus one, so a value shows where it came from.
    QList<uint16_t> words = Block(72);
    // A single takes two words, so only even word numbers start one. Word 28, for instance, holds
    // 29.
    for (int w = 0; w < 72; w += 2)
        PutSingle(words, w, float(w + 1));
    // With primary readings the ratios are left out, so the expected numbers depend on the word
    // and the display factor alone.
    form->Meter.RealTimeIsPrimary = true;
    StartSample({&TLogItems::RealTime, &TLogItems::Demand});
    Reply(0x4000, words);

    // Value i of Real-Time: the word and what the page shows of the single (powers in k).
    const struct {
        int word;
        double factor;
    } realTime[32] = {
        {2, 1},      {4, 1},      {6, 1},      {8, 1},      {10, 1},     {12, 1},     {14, 1},     {16, 1},
        {18, 1},     {20, 1},     {22, 1},     {24, 1},     {28, 1e-3},  {30, 1e-3},  {32, 1e-3},  {34, 1e-3},
        {36, 1e-3},  {38, 1e-3},  {40, 1e-3},  {42, 1e-3},  {44, 1e-3},  {46, 1e-3},  {48, 1e-3},  {50, 1e-3},
        {52, 1},     {54, 1},     {56, 1},     {58, 1},     {0, 1},      {26, 1},     {60, 100},   {62, 100},
    };
    // Value 12 comes from word 28, which holds 29 and is logged as 0.029 in k. Value 30 comes from
    // word 60, which holds the fraction 61 and is logged as 6100 percent. Note that values 28 and
    // 29 come from words 0 and 26, out of register order.
    for (int i = 0; i < 32; ++i)
        EXPECT_DOUBLE_EQ(Values(lcRealTime)[i], (realTime[i].word + 1) * realTime[i].factor) << "value " << i;
    // The demand powers sit in the same block at words 66, 68 and 70. Word 66 holds 67, which is
    // 0.067 in k.
    EXPECT_DOUBLE_EQ(Values(lcDemand)[0], 0.067);
    EXPECT_DOUBLE_EQ(Values(lcDemand)[1], 0.069);
    EXPECT_DOUBLE_EQ(Values(lcDemand)[2], 0.071);
    EXPECT_TRUE(Received(lcRealTime));
    EXPECT_FALSE(Received(lcDemand));  // firmware "3.40" waits for the current demands
}

TEST_F(DornixVIDecodeReadings, ReadingsFollowThePrimaryFlagAndTheRatios)
{
    // Va, Ia, total P, PF, frequency, voltage unbalance.
    QList<uint16_t> words = Block(72);
    // The words are frequency at 0, Va at 2, Ia at 18, total P at 34, PF at 52, voltage unbalance
    // at 60 and the first demand power at 66.
    PutSingle(words, 0, 50.0f);
    PutSingle(words, 2, 57.7f);
    PutSingle(words, 18, 1.25f);
    PutSingle(words, 34, 1000.0f);
    PutSingle(words, 52, -0.5f);
    PutSingle(words, 60, 0.0125f);
    PutSingle(words, 66, 2000.0f);

    // In the first row voltage is 57.7 x 100 = 5770, current 1.25 x 5 = 6.25, and power takes both
    // ratios: 1000 x 100 x 5 / 1000 = 500 k. The second row has the same ratios but ignores them,
    // and the third shows that secondary readings with ratios of 1 give the same numbers.
    const struct {
        bool primary;
        double pt, ct;
        double va, ia, p, demandP;
    } rows[] = {
        {false, 100, 5, 5770, 6.25, 500, 1000},  // secondary: scaled, as the page shows it
        {true, 100, 5, 57.7, 1.25, 1, 2},        // primary: as read
        {false, 1, 1, 57.7, 1.25, 1, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "primary " << row.primary << " pt " << row.pt);
        form->Meter.RealTimeIsPrimary = row.primary;
        form->Meter.PtRatio = row.pt;
        form->Meter.CtRatio = row.ct;
        StartSample({&TLogItems::RealTime, &TLogItems::Demand});
        Reply(0x4000, words);
        // The single nearest to 57.7 is not exactly 57.7 as a double, and EXPECT_DOUBLE_EQ would
        // see the difference. The logged value must therefore have been rounded as for display,
        // not widened from the raw single.
        EXPECT_DOUBLE_EQ(Values(lcRealTime)[0], row.va);
        EXPECT_DOUBLE_EQ(Values(lcRealTime)[8], row.ia);
        EXPECT_DOUBLE_EQ(Values(lcRealTime)[15], row.p);
        EXPECT_DOUBLE_EQ(Values(lcDemand)[0], row.demandP);
        // Never scaled.
        EXPECT_DOUBLE_EQ(Values(lcRealTime)[24], -0.5);
        // Frequency and unbalance keep their value in all three rows, because neither is a
        // quantity that passes through a voltage or current transformer.
        EXPECT_DOUBLE_EQ(Values(lcRealTime)[28], 50);
        EXPECT_DOUBLE_EQ(Values(lcRealTime)[30], 1.3);  // 1.25 % printed with one decimal
    }
}

TEST_F(DornixVIDecodeReadings, DemandCurrentsFollowTheFlagOnlyOnSomeFirmwares)
{
    // Three singles fill values 3 to 5 of Demand, after the three powers that come from the block
    // at 0x4000.
    QList<uint16_t> words = Block(6);
    PutSingle(words, 0, 2.0f);
    PutSingle(words, 2, 3.0f);
    PutSingle(words, 4, 4.0f);
    form->Meter.CtRatio = 5;

    // Secondary currents are multiplied by CtRatio in both such rows: 2 x 5 = 10. For primary
    // readings the firmware decides: 3.18, 3.19, 3.36 and 3.50 log the 2 as read, while 3.17, 3.20
    // and 3.25 still multiply. The rule is thus not a single threshold, and 3.17 and 3.20 pin both
    // edges of the lower range.
    const struct {
        const char* firmware;
        bool primary;
        double ia;  // times CtRatio, or as read
    } rows[] = {
        {"3.25", true, 10}, {"3.36", true, 2},  {"3.18", true, 2},   {"3.19", true, 2}, {"3.20", true, 10},
        {"3.17", true, 10}, {"3.50", true, 2},  {"3.36", false, 10}, {"3.25", false, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.firmware << " primary " << row.primary);
        form->FirmwareVersion = QLatin1String(row.firmware);
        form->Meter.RealTimeIsPrimary = row.primary;
        StartSample({&TLogItems::Demand});
        Reply(0x4600, words);
        EXPECT_DOUBLE_EQ(Values(lcDemand)[3], row.ia);
        // The currents are 2, 3 and 4, so the other two keep the ratios 1.5 and 2 to the first
        // whether or not they are scaled.
        EXPECT_DOUBLE_EQ(Values(lcDemand)[4], row.ia * 1.5);
        EXPECT_DOUBLE_EQ(Values(lcDemand)[5], row.ia * 2);
    }
}

TEST_F(DornixVIDecodeReadings, DemandIsCompleteWhenItsBlocksHaveArrived)
{
    // Firmware 1.30 has its demand complete with the block at 0x4000 alone. From the later two on,
    // the currents at 0x4600 are needed as well, and the last row sends them first to show that
    // the order of arrival does not matter.
    const struct {
        const char* firmware;
        QList<uint16_t> order;  // the blocks, in the order they arrive
        QList<bool> received;   // Demand received after each
    } rows[] = {
        {"1.30", {0x4000}, {true}},
        {"1.40", {0x4000, 0x4600}, {false, true}},
        {"3.40", {0x4600, 0x4000}, {false, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.firmware);
        form->FirmwareVersion = QLatin1String(row.firmware);
        StartSample({&TLogItems::Demand});
        for (int i = 0; i < row.order.size(); ++i) {
            // The length must match the block, 72 words at 0x4000 and 6 at 0x4600, or the reply
            // would not count as a part.
            Reply(row.order[i], Block(row.order[i] == 0x4000 ? 72 : 6));
            EXPECT_EQ(Received(lcDemand), row.received[i]) << "after " << std::hex << row.order[i];
        }
        EXPECT_FALSE(Received(lcRealTime));  // not logged
    }
    // A new sample asks again for both.
    StartSample({&TLogItems::Demand});
    // The firmware is still 3.40 from the last row, so this block is one part of two. Had the part
    // flags survived from the sample before, Demand would already be complete here.
    Reply(0x4000, Block(72));
    EXPECT_FALSE(Received(lcDemand));
}

// --- energies -------------------------------------------------------------------------------------------

TEST_F(DornixVIDecodeReadings, EnergyBlocksFillTheirValuesAndCompleteTheCategory)
{
    // Register r holds 10 x (its word + 1) tenths: the value logged is word + 1.
    QList<uint16_t> totals = Block(18);
    for (int w = 0; w < 18; w += 2)
        PutU32(totals, w, uint32_t(10 * (w + 1)));
    // The per-phase numbers start at 101 while the totals stay below 18, so a value taken from the
    // wrong block cannot pass. Word 4 holds 1050 tenths, logged as 105.
    QList<uint16_t> phases = Block(30);
    for (int w = 0; w < 30; w += 2)
        PutU32(phases, w, uint32_t(10 * (w + 101)));

    // This firmware needs both blocks: the totals alone leave the category open and the per-phase
    // energies close it.
    form->FirmwareVersion = QStringLiteral("3.02");
    StartSample({&TLogItems::Energy});
    Reply(0x4048, totals);
    EXPECT_FALSE(Received(lcEnergy));
    Reply(0x4620, phases);
    EXPECT_TRUE(Received(lcEnergy));
    // The log order differs from the register order: value 4 is read from word 16, and the values
    // after it continue at word 8.
    const int totalWords[9] = {0, 2, 4, 6, 16, 8, 10, 12, 14};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(Values(lcEnergy)[i], totalWords[i] + 1) << "value " << i;
    // The per-phase values follow the nine totals, and the registers are interleaved. Value 10
    // comes from word 4 and is 105, while value 12 comes from word 2 and is 103.
    const int phaseWords[15] = {0, 4, 8, 2, 6, 10, 12, 16, 20, 14, 18, 22, 24, 26, 28};
    for (int i = 0; i < 15; ++i)
        EXPECT_DOUBLE_EQ(Values(lcEnergy)[9 + i], phaseWords[i] + 101) << "value " << 9 + i;

    // Below "3.02" the totals complete the category; the fine registers count thousandths, and
    // exported energy counts negative from "3.01".
    form->FirmwareVersion = QStringLiteral("3.01");
    // Reading type 1 changes the unit of the registers, so 12345 is logged as 12.345, not as
    // 1234.5.
    ReportEnergyReadingType(*form, 1);
    PutU32(totals, 0, 12345);
    // The cast stores -2500 as its two's complement in 32 bits. Word 8 feeds value 5, which must
    // be read back as signed to give -2.5; read as unsigned it would be above four million.
    PutU32(totals, 8, uint32_t(-2500));
    StartSample({&TLogItems::Energy});
    Reply(0x4048, totals);
    EXPECT_TRUE(Received(lcEnergy));
    EXPECT_DOUBLE_EQ(Values(lcEnergy)[0], 12.345);
    EXPECT_DOUBLE_EQ(Values(lcEnergy)[5], -2.5);
}

TEST_F(DornixVIDecodeReadings, TOUEnergiesByTariffGroup)
{
    // The 25 energies fill words 0 to 49. The last two words of the block are left 0 and no
    // expected value refers to them, but they must be sent for the length to match.
    QList<uint16_t> words = Block(52);
    for (int w = 0; w < 50; w += 2)
        PutU32(words, w, uint32_t(10 * w + 5));
    form->ModelIndex = 2;  // the VIT reads them for a sample
    StartSample({&TLogItems::EnergyTOU});
    Reply(0x7200, words);
    EXPECT_TRUE(Received(lcEnergyTOU));
    // Energy i of group g starts at word 10g + 2i and holds ten times that plus 5, in tenths. For
    // g = 1 and i = 2 this is word 14 with 145, logged as 14.5.
    for (int g = 0; g < 5; ++g)
        for (int i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ(Values(lcEnergyTOU)[5 * g + i], 10 * g + 2 * i + 0.5) << g << "," << i;
}

// --- harmonics ------------------------------------------------------------------------------------------

TEST_F(DornixVIDecodeReadings, HarmonicBlocksFillSpectraAndTotals)
{
    // The words count hundredths: word 3 holds 301, logged as 3.01.
    QList<uint16_t> thd = Block(8);
    for (int i = 0; i < 8; ++i)
        thd[i] = uint16_t(100 * i + 1);
    QList<uint16_t> voltage = Block(102);
    QList<uint16_t> current = Block(99);
    // A voltage phase takes 34 words, 30 harmonics and 4 totals, and a current phase 33, with 3
    // totals. Three phases give the block lengths 102 and 99. The offsets 1000 x p and 2000 x p
    // make a mix-up of phases or of voltage and current visible.
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < 30; ++k) {
            voltage[34 * p + k] = uint16_t(1000 * p + k);
            current[33 * p + k] = uint16_t(2000 * p + k);
        }
        voltage[34 * p + 30] = uint16_t(310 + p);   // odd THD, hundredths
        voltage[34 * p + 31] = uint16_t(320 + p);   // even THD
        voltage[34 * p + 32] = uint16_t(1414 + p);  // crest factor, thousandths
        voltage[34 * p + 33] = uint16_t(330 + p);   // THFF, hundredths
        current[33 * p + 30] = uint16_t(410 + p);
        current[33 * p + 31] = uint16_t(420 + p);
        current[33 * p + 32] = uint16_t(15 + p);    // K-factor, tenths
    }
    // The same words are sent for the high-order voltage and current blocks. Word 95 holds 285,
    // logged as 2.85, and word 1 holds 3, logged as 0.03.
    QList<uint16_t> high = Block(96);
    for (int i = 0; i < 96; ++i)
        high[i] = uint16_t(i * 3);

    form->FirmwareVersion = QStringLiteral("3.01");
    StartSample({&TLogItems::THD, &TLogItems::Harmonics});
    // The test asks for Harmonics only; it is StartLogSample that turns on the high-order part for
    // this firmware. Without it the blocks at 0x4500 and 0x4560 would be ignored and the checks
    // below would fail for another reason.
    ASSERT_TRUE(form->DeviceLogItems.Harmonics32);
    Reply(0x405A, thd);
    Reply(0x4062, voltage);
    Reply(0x40C8, current);
    Reply(0x4500, high);
    Reply(0x4560, high);

    const QList<double>& t = Values(lcTHD);
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(t[i], i + 0.01);
    // The THD category has 29 values: 8 from its own block, then 4 per phase from the voltage
    // block at 8 to 19, then 3 per phase from the current block at 20 to 28.
    for (int p = 0; p < 3; ++p) {
        // THFF before the crest factor.
        EXPECT_DOUBLE_EQ(t[8 + 4 * p], 3.10 + p / 100.0);
        EXPECT_DOUBLE_EQ(t[9 + 4 * p], 3.20 + p / 100.0);
        EXPECT_DOUBLE_EQ(t[10 + 4 * p], 3.30 + p / 100.0);
        EXPECT_DOUBLE_EQ(t[11 + 4 * p], 1.414 + p / 1000.0);
        EXPECT_DOUBLE_EQ(t[20 + 3 * p], 4.10 + p / 100.0);
        EXPECT_DOUBLE_EQ(t[21 + 3 * p], 4.20 + p / 100.0);
        EXPECT_DOUBLE_EQ(t[22 + 3 * p], 1.5 + p / 10.0);
        // Every seventh harmonic is checked. In the log the spectra are packed 30 to a phase,
        // without the totals between them: harmonic 7 of phase 1 is word 41 of the voltage block,
        // holds 1007 and becomes value 37, which is 10.07.
        for (int k = 0; k < 30; k += 7) {
            EXPECT_DOUBLE_EQ(Values(lcVHS)[30 * p + k], (1000 * p + k) / 100.0);
            EXPECT_DOUBLE_EQ(Values(lcIHS)[30 * p + k], (2000 * p + k) / 100.0);
        }
    }
    EXPECT_DOUBLE_EQ(Values(lcVHS32)[95], 2.85);
    EXPECT_DOUBLE_EQ(Values(lcIHS32)[1], 0.03);
    for (TLogCategory c : {lcTHD, lcVHS, lcIHS, lcVHS32, lcIHS32})
        EXPECT_TRUE(Received(c)) << LogCategoryName(c).toStdString();
}

TEST_F(DornixVIDecodeReadings, THDIsCompleteWithItsOwnBlockAndTotalsNotReadAreEmpty)
{
    QList<uint16_t> voltage = Block(102);
    // Word 30 is the odd THD of the first phase, 500 hundredths, and goes to value 8 of the THD
    // category.
    voltage[30] = 500;
    StartSample({&TLogItems::THD});
    Reply(0x4062, voltage);
    EXPECT_DOUBLE_EQ(Values(lcTHD)[8], 5.0);
    // A total from a harmonic block is stored but does not complete the category; that depends on
    // the block at 0x405A.
    EXPECT_FALSE(Received(lcTHD));
    EXPECT_FALSE(Received(lcVHS));  // the spectrum is not logged

    // The next sample takes nothing of this one: the THD block alone completes the category,
    // and the totals of the harmonic blocks that did not come (or are not read with OnlyLogTHD)
    // are empty, not 0.
    StartSample({&TLogItems::THD});
    Reply(0x405A, Block(8));
    EXPECT_TRUE(Received(lcTHD));
    // Stops the test on another size, since the loop below indexes up to 28.
    ASSERT_EQ(Values(lcTHD).size(), 29);
    // The first 8 values are 0 because their block was sent with zeros. An expected 0 and an
    // absent reading must stay distinguishable, hence NaN for 8 to 28.
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(std::isnan(Values(lcTHD)[i]), i >= 8) << i;
}

TEST_F(DornixVIDecodeReadings, HighOrderHarmonicsOnlyWithTheSpectrumExtension)
{
    QList<uint16_t> high = Block(96);
    high[0] = 250;
    // Model 0 below "3.01" has no high-order blocks: one that arrives is not part of the sample.
    form->FirmwareVersion = QStringLiteral("2.20");
    form->ReportedModelIndex = 0;
    StartSample({&TLogItems::Harmonics});
    ASSERT_FALSE(form->DeviceLogItems.Harmonics32);
    Reply(0x4500, high);
    EXPECT_FALSE(Received(lcVHS32));
    EXPECT_TRUE(std::isnan(Values(lcVHS32)[0]));

    // The firmware stays at 2.20, so it is the reported model alone that now brings in the
    // high-order blocks. The 250 hundredths that were ignored before are logged as 2.5.
    form->ReportedModelIndex = 1;
    StartSample({&TLogItems::Harmonics});
    Reply(0x4500, high);
    EXPECT_TRUE(Received(lcVHS32));
    EXPECT_DOUBLE_EQ(Values(lcVHS32)[0], 2.5);
}

// --- inputs ---------------------------------------------------------------------------------------------

TEST_F(DornixVIDecodeReadings, CountersAndPulseInputs)
{
    QList<uint16_t> counts = Block(56);
    // Most of the counts exceed 16 bits, so both words of a counter have to be combined: input 27
    // holds 2700007.
    for (int i = 0; i < 28; ++i)
        PutU32(counts, 2 * i, uint32_t(100000 * i + 7));
    // The third field is the ratio, given as text. Inputs 0 and 27 cover both ends of the range,
    // and "2 kg" shows that a number followed by other text still counts, as 2.
    form->PulseInputColumns[0] = {QStringLiteral("Water"), {}, QStringLiteral("0.5"), QStringLiteral("m3"), {}};
    form->PulseInputColumns[27] = {QStringLiteral("Gas"), {}, QStringLiteral("2 kg"), {}, {}};
    form->PulseInputColumns[3] = {QStringLiteral("Broken"), {}, QStringLiteral("x"), {}, {}};
    // A leftover at an input without a name, which the new sample has to clear rather than carry
    // over.
    form->LogValues[lcPulseInput][1] = 42.0;  // from an earlier sample

    StartSample({&TLogItems::Counter, &TLogItems::PulseInput});
    Reply(0x4349, counts);
    // One block of counts serves both categories. PulseInput needs nothing else, while Counter
    // also waits for the input states that arrive through F02Response.
    EXPECT_FALSE(Received(lcCounter));  // the input states are still to come
    EXPECT_TRUE(Received(lcPulseInput));
    form->F02Response(0, QList<bool>(28, true));
    EXPECT_TRUE(Received(lcCounter));

    for (int i = 0; i < 28; ++i)
        EXPECT_DOUBLE_EQ(Values(lcCounter)[i], 100000.0 * i + 7) << "counter " << i;
    // The pulse value is ratio times count: 0.5 x 7 = 3.5 for input 0.
    EXPECT_DOUBLE_EQ(Values(lcPulseInput)[0], 3.5);
    EXPECT_DOUBLE_EQ(Values(lcPulseInput)[27], 2 * 2700007.0);
    // Unnamed: no value (nothing of an earlier sample); a ratio that is no number: no value,
    // and the rest is logged.
    EXPECT_TRUE(std::isnan(Values(lcPulseInput)[1]));
    EXPECT_TRUE(std::isnan(Values(lcPulseInput)[2]));
    EXPECT_TRUE(std::isnan(Values(lcPulseInput)[3]));

    // In the other order too, and only the items logged change.
    StartSample({&TLogItems::Counter});
    // The states come first this time and must be remembered until the counts arrive. The new
    // count of 9 shows that the values are those of this sample.
    form->F02Response(0, QList<bool>(28, false));
    EXPECT_FALSE(Received(lcCounter));
    PutU32(counts, 0, 9);
    Reply(0x4349, counts);
    EXPECT_TRUE(Received(lcCounter));
    EXPECT_FALSE(Received(lcPulseInput));
    EXPECT_DOUBLE_EQ(Values(lcCounter)[0], 9.0);
    EXPECT_TRUE(std::isnan(Values(lcPulseInput)[0])) << "nothing of the earlier sample";
}

TEST_F(DornixVIDecodeReadings, AnalogInputsAreRatioTimesWordLessOffset)
{
    QList<uint16_t> words = Block(24);
    // The four raw inputs are words 4 to 7 of the block; the other words are 0 and must not show
    // up in the log, which has exactly four values.
    words[4] = 1000;
    words[5] = 0xFC18;  // a raw value is unsigned
    words[6] = 20;
    words[7] = 4;
    // The third field is the ratio and the fifth the offset: 0.01 x 1000 - 4 = 6, and 2.5 x 4 -
    // (-1) = 11. Inputs 1 and 2 have no columns filled in and log the raw word, as with ratio 1
    // and offset 0.
    form->AnalogInputColumns[0] = {QStringLiteral("Flow"), {}, QStringLiteral("0.01"), {}, QStringLiteral("4")};
    form->AnalogInputColumns[3] = {QStringLiteral("Level"), {}, QStringLiteral("2.5"), {}, QStringLiteral("-1")};
    StartSample({&TLogItems::AnalogInput});
    Reply(0x4381, words);
    EXPECT_TRUE(Received(lcAnalogInput));
    EXPECT_EQ(Values(lcAnalogInput), (QList<double>{6.0, 64536.0, 20.0, 11.0}));
}

// --- phase angles ---------------------------------------------------------------------------------------

TEST_F(DornixVIDecodeReadings, PhaseAnglesKeptAlwaysAndLoggedByWiring)
{
    // -120.5, 1.0, 2.0, ... 8.0 degrees.
    QList<uint16_t> words = {uint16_t(-1205), 10, 20, 30, 40, 50, 60, 70, 80};
    // The first value is 0 in all rows. Line-to-line wiring on firmware 2.50 takes words 5 to 8
    // and puts a second 0 at value 2. The same wiring on 3.01, and the other wiring on 2.50, take
    // words 0 to 4. The first word has to be read as signed to give -120.5.
    const struct {
        const char* firmware;
        bool lineToLine;
        QList<double> logged;
    } rows[] = {
        {"2.50", true, {0, 5, 0, 6, 7, 8}},
        {"3.01", true, {0, -120.5, 1, 2, 3, 4}},
        {"2.50", false, {0, -120.5, 1, 2, 3, 4}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.firmware << (row.lineToLine ? " LL" : " LN"));
        form->FirmwareVersion = QLatin1String(row.firmware);
        form->Meter.LineToLineWiring = row.lineToLine;
        StartSample({&TLogItems::PhaseAngle});
        Reply(0x42A0, words);
        EXPECT_TRUE(Received(lcPhaseAngle));
        EXPECT_EQ(Values(lcPhaseAngle), row.logged);
    }

    // Outside a sample the phasor page's angles still follow the meter.
    form->FinishLogSample();
    words[0] = 900;
    Reply(0x42A0, words);
    EXPECT_EQ(form->Meter.PhaseAngles, (std::array<qint32, 9>{900, 10, 20, 30, 40, 50, 60, 70, 80}));
    EXPECT_EQ(Values(lcPhaseAngle)[1], -120.5);
}

// --- what changes nothing -------------------------------------------------------------------------------

TEST_F(DornixVIDecodeReadings, BlocksChangeNothingOutsideASampleOrTheirItem)
{
    // Start and length of the register blocks the form decodes in these tests. The lengths must be
    // the accepted ones, or the blocks would be ignored for their size and the test would prove
    // nothing.
    const struct {
        uint16_t start;
        int count;
    } blocks[] = {{0x4000, 72}, {0x4600, 6},  {0x4048, 18}, {0x4620, 30}, {0x7200, 52}, {0x405A, 8},  {0x4062, 102},
                  {0x40C8, 99}, {0x4500, 96}, {0x4560, 96}, {0x4349, 56}, {0x4381, 24}, {0x42A0, 9}};
    // Gives input 0 a name, so that an empty pulse value cannot be explained by a missing name.
    form->PulseInputColumns[0].Name = QStringLiteral("Water");
    const auto replyAll = [&] {
        for (const auto& block : blocks) {
            QList<uint16_t> words(block.count, 0x4142);  // 12.1 as a single, large as a count
            Reply(block.start, words);
        }
    };
    // Besides the values, this checks the received flags and the part flags. A part noted outside
    // its sample could later complete a category whose block had not come.
    const auto unchanged = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int c = 0; c < LogCategoryCount; ++c)
            EXPECT_TRUE(std::all_of(Values(TLogCategory(c)).begin(), Values(TLogCategory(c)).end(),
                                    [](double v) { return std::isnan(v); }))
                << LogCategoryName(TLogCategory(c)).toStdString();
        EXPECT_EQ(form->LogReceived, TLogReceivedFlags{});
        EXPECT_EQ(form->DemandPartsReceived, (std::array<bool, 2>{}));
        EXPECT_EQ(form->EnergyPartsReceived, (std::array<bool, 2>{}));
        EXPECT_EQ(form->CounterPartsReceived, (std::array<bool, 2>{}));
    };

    replyAll();
    unchanged("no sample");
    // The phase angles are the exception: they follow the meter without a sample, as raw words.
    EXPECT_EQ(form->Meter.PhaseAngles[0], 0x4142);

    // A sample of other items: the blocks of the items off change nothing either.
    form->FirmwareVersion = QStringLiteral("3.01");
    // Model and firmware are chosen so that the TOU energies are part of the sample.
    form->ModelIndex = 2;
    StartSample({&TLogItems::EnergyTOU});
    // Clears the flags after the start, so that those found later come from the replies alone.
    form->LogReceived.fill(false);
    replyAll();
    // EnergyTOU was logged and has rightly changed. It is set back to empty, value and flag, so
    // that the same check can be applied to the other categories.
    form->LogValues[lcEnergyTOU].fill(LogNoValue);
    form->LogReceived[lcEnergyTOU] = false;
    unchanged("EnergyTOU only");
}

TEST_F(DornixVIDecodeReadings, BlocksOfAnotherLengthAreNotDecoded)
{
    StartSample({&TLogItems::RealTime, &TLogItems::Energy, &TLogItems::PhaseAngle});
    // One word short, with a readable voltage in it that would appear as value 0 if the block were
    // decoded in part. The other two replies are one word short and one word long, so the length
    // must match exactly in both directions.
    QList<uint16_t> words = Block(71);
    PutSingle(words, 2, 230.0f);
    Reply(0x4000, words);
    Reply(0x4048, Block(17));
    Reply(0x42A0, QList<uint16_t>(10, 5));
    EXPECT_EQ(form->LogReceived, TLogReceivedFlags{});
    EXPECT_TRUE(std::isnan(Values(lcRealTime)[0]));
    // The angles are taken even outside a sample, so this 0 shows that the length is checked
    // before they are stored too.
    EXPECT_EQ(form->Meter.PhaseAngles[0], 0);
}

// --- unreadable singles ---------------------------------------------------------------------------------

TEST_F(DornixVIDecodeReadings, UnreadableSinglesLogNoValueAndTheRestGoesOn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QList<uint16_t> words = Block(72);
    // The words map to values as in the other tests: word 2 to value 0, word 18 to value 8, word
    // 28 to value 12 and word 66 to the first demand power. NaN and both infinities are covered,
    // each next to readings that are good.
    PutSingle(words, 2, nan);
    PutSingle(words, 4, 120.0f);
    PutSingle(words, 18, inf);
    PutSingle(words, 28, -inf);
    PutSingle(words, 66, nan);
    PutSingle(words, 68, 500.0f);
    // Both settings are run because secondary readings go through the ratios. The ratios reported
    // in SetUp leave the numbers as they are, so 120 is expected both times.
    for (bool primary : {true, false}) {
        SCOPED_TRACE(primary ? "primary" : "secondary");
        form->Meter.RealTimeIsPrimary = primary;
        // On this firmware the block at 0x4000 completes Demand by itself, so both categories can
        // be checked after one reply.
        form->FirmwareVersion = QStringLiteral("1.30");
        StartSample({&TLogItems::RealTime, &TLogItems::Demand});
        Reply(0x4000, words);
        EXPECT_TRUE(std::isnan(Values(lcRealTime)[0]));
        EXPECT_TRUE(std::isnan(Values(lcRealTime)[8]));
        EXPECT_TRUE(std::isnan(Values(lcRealTime)[12]));
        EXPECT_TRUE(std::isnan(Values(lcDemand)[0]));
        EXPECT_DOUBLE_EQ(Values(lcRealTime)[1], 120.0);
        EXPECT_DOUBLE_EQ(Values(lcDemand)[1], 0.5);
        // A reading that is no number does not hold up the category: the block has arrived, and
        // waiting for it would not end.
        EXPECT_TRUE(Received(lcRealTime));
        EXPECT_TRUE(Received(lcDemand));
    }
}

// Each row follows a sample in which every block came with readings: a field whose block did not
// come in this sample, came short, or holds no number is empty, never the earlier reading.
TEST_F(DornixVIDecodeReadings, AFieldWithoutItsBlockOfThisSampleIsEmpty)
{
    QList<uint16_t> realTime = Block(72);
    for (int w = 0; w < 72; w += 2)
        PutSingle(realTime, w, 7.0f);
    QList<uint16_t> currents = Block(6);
    for (int w = 0; w < 6; w += 2)
        PutSingle(currents, w, 3.0f);
    QList<uint16_t> totals = Block(18), phases = Block(30);
    for (int w = 0; w < 30; w += 2) {
        if (w < 18)
            PutU32(totals, w, 1000);
        PutU32(phases, w, 2000);
    }
    const QList<uint16_t> thd(8, 100), voltage(102, 100), current(99, 100);
    // A copy of the good block with one bad single, so that value 0 is the difference to look for.
    QList<uint16_t> noNumber = realTime;
    PutSingle(noNumber, 2, std::numeric_limits<float>::quiet_NaN());
    const QList<std::pair<uint16_t, QList<uint16_t>>> everyBlock = {
        {0x4000, realTime}, {0x4600, currents}, {0x4048, totals}, {0x4620, phases},
        {0x405A, thd},      {0x4062, voltage},  {0x40C8, current}};

    // The columns keep two things apart: whether the category is complete, and which values are
    // empty. The first row is received with a gap at value 0, while the row without the demand
    // currents is not received although its powers are filled.
    const struct {
        const char* name;
        QList<std::pair<uint16_t, QList<uint16_t>>> replies;
        TLogCategory category;
        bool received;
        QList<int> empty;
        QList<int> filled;
    } rows[] = {
        {"a voltage that is no number", {{0x4000, noNumber}}, lcRealTime, true, {0}, {1, 31}},
        {"a short real-time block", {{0x4000, realTime.first(71)}}, lcRealTime, false, {0, 28, 31}, {}},
        {"no real-time block", {}, lcRealTime, false, {0, 31}, {}},
        {"the demand currents missing", {{0x4000, realTime}}, lcDemand, false, {3, 4, 5}, {0, 1, 2}},
        {"the per-phase energies missing", {{0x4048, totals}}, lcEnergy, false, {9, 23}, {0, 8}},
        {"the voltage harmonics missing", {{0x405A, thd}, {0x40C8, current}}, lcTHD, true, {8, 19}, {0, 7, 20, 28}},
        {"the harmonic blocks missing", {{0x405A, thd}}, lcTHD, true, {8, 20, 28}, {0, 7}},
    };
    // Deduced as an initializer_list, whose elements live as long as this variable, so it can be
    // passed to StartSample again for each row.
    const auto items = {&TLogItems::RealTime, &TLogItems::Demand, &TLogItems::Energy, &TLogItems::THD};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartSample(items);
        for (const auto& [start, words] : everyBlock)
            Reply(start, words);
        // Makes sure the first sample was complete and had a reading at a place expected to be
        // empty later. Otherwise an empty value in the second sample would not show that the old
        // one was cleared.
        ASSERT_TRUE(Received(row.category));
        ASSERT_FALSE(std::isnan(Values(row.category)[row.empty.first()]));

        StartSample(items);
        for (const auto& [start, words] : row.replies)
            Reply(start, words);
        EXPECT_EQ(Received(row.category), row.received);
        for (int i : row.empty)
            EXPECT_TRUE(std::isnan(Values(row.category)[i])) << "value " << i;
        for (int i : row.filled)
            EXPECT_FALSE(std::isnan(Values(row.category)[i])) << "value " << i;
    }
}

// --- the formatter of the form --------------------------------------------------------------------------

TEST_F(DornixVIDecodeReadings, FormatFollowsTheFormsContext)
{
    // The reference is taken before the ratios, firmware and frequency option change.
    const DornixVIFormat& format = form->Format();
    form->Meter.PtRatio = 100;
    form->Meter.CtRatio = 5;
    form->FirmwareVersion = QStringLiteral("3.01");
    form->Meter.FrequencyOption = 3;
    const DornixVIFormat& again = form->Format();
    // Format returns the same object again and refreshes it from the form on the call, so code
    // that needs the current settings has to call it again after a change.
    EXPECT_EQ(&format, &again);
    EXPECT_DOUBLE_EQ(again.PtRatio, 100);
    EXPECT_DOUBLE_EQ(again.CtRatio, 5);
    EXPECT_EQ(again.FirmwareVersion, QStringLiteral("3.01"));
    EXPECT_EQ(again.FrequencyOption, 3);
    // The two words, high word first, are the single 57.7. The text shows that the voltage ratio
    // set above reaches the formatter and that one decimal is printed.
    EXPECT_EQ(again.FormatScaledFloatVoltage(0x4266, 0xCCCD), QStringLiteral("5770.0 V"));  // 57.7 V x 100
}

}  // namespace
