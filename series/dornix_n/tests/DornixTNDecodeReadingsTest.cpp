/*
 * Checks how TFormDornixTNForm turns register replies into logged values on both register maps,
 * below firmware "3.01" and from it on. A test builds a window with Make, marks categories as
 * wanted with StartSample, feeds blocks through Reply, and then reads the slots of LogValues and
 * the LogReceived flags. Make has to come first, since it creates the window and fills the slots
 * with the marker that Filled looks for. Test words mostly encode their own position, so an
 * expected value tells which register it came from and by what it was divided. The last test
 * starts its samples through the window's own StartLogSample instead.
 */
#include "DornixTNTestSupport.h"

#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RegisterWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using F = TFormDornixTNForm;
using Words = QList<uint16_t>;

// A Dornix-N window of the model and firmware given, its arrays sized as the identification
// leaves them, sampling the categories the test sets.
class DornixTNDecodeReadings : public ::testing::Test {
protected:
    // Replaces an earlier window, so a test can call it again to get untouched slots and cleared
    // state.
    void Make(int model, const char* firmware)
    {
        form = std::make_unique<F>(nullptr, model);
        form->FormCreate();
        form->FirmwareVersion = QString::fromLatin1(firmware);
        // The meter's general block came: its ratios, and from "3.01" its energies in tenths.
        ReportEnergyReading(*form, 0);
        // The firmware text must be set before this line, because it decides which set of array
        // lengths applies.
        const bool moved = form->FirmwareFrom("3.01");
        // The lengths stand in the order of the TLogCategory values, since the loop below uses one
        // index for both. The real-time category, for example, has 33 slots on the moved map and
        // 29 on the old one.
        const int lengths[LogCategoryCount] = {moved ? 33 : 29, moved ? 14 : 6, moved ? 42 : 20, moved ? 60 : 25, 4, 4,
                                               0, moved ? 33 : 6, 90, moved ? 120 : 90, moved ? 96 : 0,
                                               moved ? 128 : 0, moved ? 6 : 0};
        // Every slot starts at -1, so an untouched slot shows.
        for (int c = 0; c < LogCategoryCount; ++c)
            form->LogValues[c] = QList<double>(lengths[c], -1.0);
    }

    // A pending sample of the categories; the replies may come from the page polls, so the
    // sample's own reads do not matter here.
    void StartSample(TLogItems items)
    {
        form->DeviceLogItems = items;
        form->LogSamplePending = true;
        // Only the flags are cleared. The slot values stay, so a test that relies on Filled after
        // a second sample needs a new Make.
        form->LogReceived.fill(false);
        form->SampleBlockReceived.fill(false);
    }

    // Hands the words straight to the window's reply handler, which gets nothing but the start
    // address and the words to tell the blocks apart.
    void Reply(uint16_t start, const Words& words) { form->F03Response(start, words); }
    const QList<double>& Values(TLogCategory category) const { return form->LogValues[category]; }
    bool Received(TLogCategory category) const { return form->LogReceived[category]; }
    // The slots that hold something other than -1.
    QList<int> Filled(TLogCategory category) const
    {
        QList<int> filled;
        // A NaN differs from -1 and so counts as filled. A true reading of -1 would look
        // untouched, so tests that expect one compare the values directly.
        for (int i = 0; i < Values(category).size(); ++i)
            if (Values(category)[i] != -1.0)
                filled << i;
        return filled;
    }

    // Declared before the window, so it is set up first and outlives it.
    PinnedLocale locale;
    std::unique_ptr<F> form;
};

QList<int> Range(int from, int to)
{
    // Both ends are included: Range(0, 5) has six entries. With from above to the list is empty.
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r << i;
    return r;
}

// --- the map below "3.01" -----------------------------------------------------------------------

TEST_F(DornixTNDecodeReadings, RealTimeBlockOfTheOldMapBySlot)
{
    // Word k holds 100 + k: each logged value tells its word through the page's divisor.
    Words words(37);
    for (int k = 0; k < 37; ++k)
        words[k] = uint16_t(100 + k);
    // Model 0 logs both categories from this one block, so a single reply has to complete the two
    // of them.
    Make(0, "2.01");
    StartSample({.RealTime = true, .Demand = true});
    Reply(0x0130, words);

    const struct {
        TLogCategory category;
        int slot;
        int word;
        double divisor;
    } rows[] = {
        {lcRealTime, 25, 0, 100},  {lcRealTime, 0, 1, 10},    {lcRealTime, 5, 6, 10},    {lcRealTime, 6, 7, 1000},
        {lcRealTime, 8, 9, 1000},  {lcRealTime, 26, 10, 1000}, {lcRealTime, 9, 11, 1000}, {lcRealTime, 12, 14, 1000},
        {lcRealTime, 13, 15, 1000}, {lcRealTime, 16, 18, 1000}, {lcRealTime, 20, 19, 1000}, {lcRealTime, 21, 20, 1000},
        {lcRealTime, 24, 23, 1000}, {lcRealTime, 27, 24, 10},   {lcRealTime, 28, 25, 10},   {lcRealTime, 17, 27, 1000},
        {lcRealTime, 19, 29, 1000}, {lcDemand, 2, 31, 1000},    {lcDemand, 0, 32, 1000},    {lcDemand, 1, 33, 1000},
        {lcDemand, 3, 34, 1000},   {lcDemand, 5, 36, 1000},
    };
    // Slots do not follow the word order. Word 31 goes to demand slot 2 while words 32 and 33 go
    // to slots 0 and 1, so demand slot 0 expects 132 / 1000 = 0.132.
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(Values(row.category)[row.slot], (100 + row.word) / row.divisor)
            << LogCategoryName(row.category).toStdString() << " " << row.slot;
    // The rows above pick out some slots; these two checks show that the others were written as
    // well.
    EXPECT_EQ(Filled(lcRealTime), Range(0, 28));
    EXPECT_EQ(Filled(lcDemand), Range(0, 5));
    EXPECT_TRUE(Received(lcRealTime));
    EXPECT_TRUE(Received(lcDemand));
}

TEST_F(DornixTNDecodeReadings, RealTimeOfTheOldMapByModelCategoryAndCount)
{
    // With divisors of 10, 100 and 1000 this word gives 100, 10 or 1, never the marker -1, so
    // Filled sees each written slot.
    Words words(37, 1000);
    // The Dornix-WN logs its currents and powers only, and no demand.
    Make(3, "2.01");
    StartSample({.RealTime = true, .Demand = true});
    Reply(0x0130, words);
    // Slots 0 to 5 and 21 to 28 must keep the marker, although the block carries words for them.
    EXPECT_EQ(Filled(lcRealTime), Range(6, 20));
    EXPECT_TRUE(Received(lcRealTime));
    EXPECT_FALSE(Received(lcDemand));
    EXPECT_TRUE(Filled(lcDemand).isEmpty());

    // Demand alone on a model-0 meter.
    Make(0, "1.00");
    // The same block now has only demand selected: the real-time words arrive but must be neither
    // stored nor flagged.
    StartSample({.Demand = true});
    Reply(0x0130, words);
    EXPECT_EQ(Filled(lcDemand), Range(0, 5));
    EXPECT_TRUE(Filled(lcRealTime).isEmpty());
    EXPECT_FALSE(Received(lcRealTime));
    EXPECT_TRUE(Received(lcDemand));

    // Another count, or no sample pending: nothing.
    Make(0, "1.00");
    StartSample({.RealTime = true, .Demand = true});
    // One word short of the 37 the block needs, so the whole block is refused rather than decoded
    // in part.
    Reply(0x0130, Words(36, 1000));
    EXPECT_TRUE(Filled(lcRealTime).isEmpty());
    EXPECT_FALSE(Received(lcRealTime));
    // The block sent next has the right length; it is ignored only because no sample is pending.
    form->LogSamplePending = false;
    Reply(0x0130, words);
    EXPECT_TRUE(Filled(lcRealTime).isEmpty());
}

TEST_F(DornixTNDecodeReadings, LoggedReadingsCarryTheRatiosAndTheShownRounding)
{
    Words words(37, 0);
    words[1] = 2300;   // Va
    words[7] = 23456;  // Ia
    words[11] = 0xFFF6;  // Watt A, signed
    Make(0, "2.01");
    StartSample({.RealTime = true});
    Reply(0x0130, words);
    EXPECT_DOUBLE_EQ(Values(lcRealTime)[0], 230.0);
    // The number of decimals depends on the size of the value: 23.456 becomes 23.46 here, while
    // the slot test above gets 0.107 unrounded from word 7.
    EXPECT_DOUBLE_EQ(Values(lcRealTime)[6], 23.46);  // shown with two decimals
    // 0xFFF6 read as a signed 16-bit word is -10, and -10 / 1000 is -0.01. Read unsigned it would
    // be 65.526.
    EXPECT_DOUBLE_EQ(Values(lcRealTime)[9], -0.01);

    form->PTRatio = 100;
    form->CTRatio = 40;
    StartSample({.RealTime = true});
    Reply(0x0130, words);
    EXPECT_DOUBLE_EQ(Values(lcRealTime)[0], 23000);
    // The ratio is applied before the rounding: 23.456 x 40 = 938.24, kept as 938.2. Rounding
    // first would give 23.46 x 40 = 938.4.
    EXPECT_DOUBLE_EQ(Values(lcRealTime)[6], 938.2);
}

TEST_F(DornixTNDecodeReadings, EnergyIsReceivedWhenTheBlocksOfTheMeterHaveArrived)
{
    const struct {
        int model;
        const char* firmware;
        // True where the totals block alone completes the energy category; the other meters need
        // the phase block as well.
        bool totalsAlone;
    } rows[] = {
        {0, "1.00", true}, {1, "1.00", true}, {3, "1.00", true}, {2, "1.00", false},
        {0, "2.01", false}, {2, "2.50", false}, {3, "2.01", true},
    };
    Words totals(10);
    PutU32(totals, 0, 12345);       // Ep_imp
    PutU32(totals, 8, 0xFFFFFFFF);  // Es, unsigned on this map
    Words phases(30);
    // Phase counter k holds 10 * (k + 1) tenths, so each decodes to its own number counted from 1:
    // the third counter gives 3.0.
    for (int k = 0; k < 15; ++k)
        PutU32(phases, 2 * k, uint32_t(10 * (k + 1)));
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("model %1, firmware %2").arg(row.model).arg(row.firmware).toStdString());
        // Both orders are tried, because the category must not depend on which block arrives
        // first.
        for (bool totalsFirst : {true, false}) {
            Make(row.model, row.firmware);
            StartSample({.Energy = true});
            Reply(totalsFirst ? 0x0156 : 0x0160, totalsFirst ? totals : phases);
            // The phase block on its own never completes the category, whatever the model. The
            // totals block does so only in the rows marked totalsAlone.
            EXPECT_EQ(Received(lcEnergy), totalsFirst && row.totalsAlone);
            Reply(totalsFirst ? 0x0160 : 0x0156, totalsFirst ? phases : totals);
            EXPECT_TRUE(Received(lcEnergy));
        }
    }
    // These values come from the window of the last pass: model 3, firmware "2.01", phases first.
    // Its phase slots are checked too, although the totals alone would have completed the
    // category.
    EXPECT_DOUBLE_EQ(Values(lcEnergy)[0], 1234.5);
    // The fifth counter, at words 8 and 9, goes to slot 4. 0xFFFFFFFF is 4294967295 tenths; as a
    // signed number it would give -0.1.
    EXPECT_DOUBLE_EQ(Values(lcEnergy)[4], 429496729.5);
    // Phase values: imports of A, B, C first, then exports.
    const double phaseSlots[15] = {1, 3, 5, 2, 4, 6, 7, 9, 11, 8, 10, 12, 13, 14, 15};
    for (int slot = 5; slot < 20; ++slot)
        EXPECT_DOUBLE_EQ(Values(lcEnergy)[slot], phaseSlots[slot - 5]) << slot;
}

TEST_F(DornixTNDecodeReadings, TimeOfUseEnergiesOfTheOldMapByTariffGroup)
{
    Words words(50);
    // Two words for each counter: 50 words carry the 25 energies, and counter k holds k + 1
    // tenths.
    for (int k = 0; k < 25; ++k)
        PutU32(words, 2 * k, uint32_t(k + 1));
    Make(2, "2.01");
    StartSample({.EnergyTOU = true});
    Reply(0x0200, words);
    // Slots follow the block order on this map, from 0.1 in slot 0 to 2.5 in slot 24.
    for (int k = 0; k < 25; ++k)
        EXPECT_DOUBLE_EQ(Values(lcEnergyTOU)[k], (k + 1) / 10.0) << k;
    EXPECT_TRUE(Received(lcEnergyTOU));
}

TEST_F(DornixTNDecodeReadings, CountersAndPulseInputs)
{
    // The same four counters lie at a different address on each map, and both must decode alike.
    for (uint16_t start : {uint16_t(0x03A0), uint16_t(0x2160)}) {
        SCOPED_TRACE(start);
        Make(2, start == 0x03A0 ? "2.01" : "3.01");
        // Only inputs 0 and 2 get a ratio here. The results below show that inputs 1 and 3, left
        // as created, log their plain count.
        form->PulseInputColumns[0].Ratio = QStringLiteral("2.5");
        form->PulseInputColumns[2].Ratio = QStringLiteral("pulses");
        StartSample({.PulseInput = true, .Counter = true});
        Reply(start, {0x0001, 0x0002, 0x8000, 0x0000, 0x0000, 0x0007, 0xFFFF, 0xFFFF});
        // The high word comes first and the pair is signed: 0x0001, 0x0002 is 65536 + 2 = 65538,
        // and 0x8000, 0x0000 is the lowest 32-bit value.
        EXPECT_EQ(Values(lcCounter), (QList<double>{65538, -2147483648.0, 7, -1}));
        EXPECT_FALSE(Received(lcCounter));  // the DI states have not come
        EXPECT_TRUE(Received(lcPulseInput));
        // 65538 pulses x 2.5 = 163845.
        EXPECT_DOUBLE_EQ(Values(lcPulseInput)[0], 163845);
        EXPECT_DOUBLE_EQ(Values(lcPulseInput)[1], -2147483648.0);
        // A ratio that is no number logs an empty field; the other inputs are logged.
        EXPECT_TRUE(std::isnan(Values(lcPulseInput)[2]));
        EXPECT_DOUBLE_EQ(Values(lcPulseInput)[3], -1);
    }
}

TEST_F(DornixTNDecodeReadings, THDOfTheOldMap)
{
    Make(0, "1.00");
    StartSample({.THD = true});
    Reply(0x0400, {10000, 1, 250, 3, 4, 5});
    // The words are hundredths of a percent and keep their order: 10000 gives 100 and 250 gives
    // 2.5.
    EXPECT_EQ(Values(lcTHD), (QList<double>{100, 0.01, 2.5, 0.03, 0.04, 0.05}));
    EXPECT_TRUE(Received(lcTHD));
}

TEST_F(DornixTNDecodeReadings, HarmonicLayoutsOfTheOldMapAtTheirFixedOffsets)
{
    const struct {
        uint16_t start;
        int model;
        const char* firmware;
        int count;
        TLogCategory category;
        int orders;  // 0: the count is refused
    } rows[] = {
        {0x0406, 0, "2.01", 91, lcVHS, 30}, {0x0406, 1, "1.00", 73, lcVHS, 24}, {0x0406, 0, "1.00", 43, lcVHS, 14},
        {0x0406, 1, "1.00", 43, lcVHS, 0},  {0x0406, 2, "1.00", 91, lcVHS, 0},  {0x0460, 0, "1.00", 90, lcIHS, 30},
        {0x044E, 1, "1.00", 72, lcIHS, 24}, {0x0430, 0, "2.01", 42, lcIHS, 14}, {0x0430, 0, "2.01", 43, lcIHS, 0},
    };
    // A voltage block has one word more than three times its orders (91, 73, 43), a current block
    // exactly three times (90, 72, 42). The count must also suit the meter: 43 words at 0x0406 are
    // taken from model 0 with "1.00" but refused from model 1.
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 x%2").arg(row.start, 4, 16).arg(row.count).toStdString());
        Make(row.model, row.firmware);
        StartSample({.Harmonics = true});
        Words words(row.count, 1234);
        Reply(row.start, words);
        QList<int> expected;
        // Each phase keeps 30 slots however many orders arrive. With 14 orders the filled slots
        // are 0 to 13, 30 to 43 and 60 to 73. A refused count leaves the list empty.
        for (int phase = 0; phase < 3 && row.orders; ++phase)
            expected += Range(30 * phase, 30 * phase + row.orders - 1);
        EXPECT_EQ(Filled(row.category), expected);
        EXPECT_EQ(Received(row.category), row.orders > 0);
        if (row.orders) {
            // Slot 30 is the first order of the second phase, even where the first phase sent only
            // 14 orders.
            EXPECT_DOUBLE_EQ(Values(row.category)[30], 12.34);
        }
    }
}

// --- the map from "3.01" ------------------------------------------------------------------------

TEST_F(DornixTNDecodeReadings, RealTimeBlockOfTheMovedMapBySlot)
{
    // Single k (at word 2k) holds k + 1.
    Words words(98);
    // 98 words make 49 singles for 33 + 14 = 47 slots, so slot numbers and single numbers drift
    // apart.
    for (int k = 0; k < 49; ++k)
        PutSingle(words, 2 * k, float(k + 1));
    Make(1, "3.01");
    StartSample({.RealTime = true, .Demand = true});
    Reply(0x2180, words);

    // Value of each slot: the single's number and the page's divisor (powers in k).
    const struct {
        TLogCategory category;
        int slot;
        int single;
        double divisor;
    } rows[] = {
        {lcRealTime, 28, 0, 1},     {lcRealTime, 0, 1, 1},      {lcRealTime, 3, 4, 1},      {lcRealTime, 7, 8, 1},
        {lcRealTime, 8, 9, 1},      {lcRealTime, 10, 11, 1},    {lcRealTime, 29, 12, 1},    {lcRealTime, 30, 13, 1},
        {lcRealTime, 11, 15, 1},    {lcRealTime, 12, 16, 1000}, {lcRealTime, 15, 19, 1000}, {lcRealTime, 16, 20, 1000},
        {lcRealTime, 23, 27, 1000}, {lcRealTime, 24, 28, 1},    {lcRealTime, 27, 31, 1},    {lcRealTime, 31, 32, 0.01},
        {lcRealTime, 32, 33, 0.01}, {lcDemand, 0, 35, 1000},    {lcDemand, 2, 37, 1000},    {lcDemand, 3, 38, 1},
        {lcDemand, 6, 41, 1},       {lcDemand, 7, 42, 1000},    {lcDemand, 9, 44, 1000},    {lcDemand, 13, 48, 1},
    };
    // A divisor of 0.01 means a factor of 100: single 32 holds 33, so real-time slot 31 expects
    // 3300. Slot 12 takes single 16, which holds 17, and expects 17 / 1000 = 0.017.
    for (const auto& row : rows) {
        // The shown text keeps three decimals at most: 46/1000 is 0.046.
        EXPECT_DOUBLE_EQ(Values(row.category)[row.slot], (row.single + 1) / row.divisor)
            << LogCategoryName(row.category).toStdString() << " " << row.slot;
    }
    EXPECT_EQ(Filled(lcRealTime), Range(0, 32));
    EXPECT_EQ(Filled(lcDemand), Range(0, 13));
    EXPECT_TRUE(Received(lcRealTime));
    EXPECT_TRUE(Received(lcDemand));
}

TEST_F(DornixTNDecodeReadings, MovedMapRealTimeOfTheWNAndAnUnreadableSingle)
{
    Words words(98);
    for (int k = 0; k < 49; ++k)
        PutSingle(words, 2 * k, 2.0f);
    Make(3, "3.12");
    StartSample({.RealTime = true, .Demand = true});
    Reply(0x2180, words);
    // The slots differ from those of the old map, where the same model fills 6 to 20.
    EXPECT_EQ(Filled(lcRealTime), Range(8, 23) + QList<int>({29, 30}));
    EXPECT_TRUE(Received(lcRealTime));
    EXPECT_FALSE(Received(lcDemand));

    // A NaN is logged as an empty field; the values after it are still logged.
    Make(0, "3.01");
    // Words 4 and 5 form single 2, which goes to slot 1. A high word of 0x7FC0 with a low word of
    // zero is a quiet NaN.
    words[4] = 0x7FC0;
    words[5] = 0x0000;  // Volts BN
    StartSample({.RealTime = true, .Demand = true});
    Reply(0x2180, words);
    EXPECT_TRUE(std::isnan(Values(lcRealTime)[1]));
    EXPECT_DOUBLE_EQ(Values(lcRealTime)[2], 2.0);
    EXPECT_DOUBLE_EQ(Values(lcDemand)[13], 2.0);
    // An unreadable value empties its own slot only; the category still counts as received.
    EXPECT_TRUE(Received(lcRealTime));
    EXPECT_TRUE(Received(lcDemand));
}

TEST_F(DornixTNDecodeReadings, EnergiesOfTheMovedMapByTheReportedReading)
{
    Words words(84);
    for (int k = 0; k < 42; ++k)
        PutU32(words, 2 * k, uint32_t(1000 * (k + 1)));
    PutU32(words, 0, 1234);
    // Counters are signed on this map. The old map's test above expects a counter with its top bit
    // set to stay positive.
    PutU32(words, 2, 0xFFFFFFF6);  // minus 10
    for (int reading : {0, 1}) {
        Make(2, "3.01");
        // Has to follow Make, which itself reports reading 0 for the new window.
        ReportEnergyReading(*form, reading);
        StartSample({.Energy = true});
        Reply(0x2080, words);
        EXPECT_TRUE(Received(lcEnergy));
        // The same 1234 means 123.4 in tenths (reading 0) or 1.234 in thousandths (reading 1).
        EXPECT_DOUBLE_EQ(Values(lcEnergy)[0], reading == 1 ? 1.234 : 123.4);
        EXPECT_DOUBLE_EQ(Values(lcEnergy)[1], reading == 1 ? -0.01 : -1.0);
        const double scale = reading == 1 ? 1000 : 10;
        EXPECT_DOUBLE_EQ(Values(lcEnergy)[23], 24000 / scale);
        // Per phase: imports of A, B, C, then exports, for each unit.
        const int values[18] = {25, 27, 29, 26, 28, 30, 31, 33, 35, 32, 34, 36, 37, 39, 41, 38, 40, 42};
        // The list gives counter numbers counted from 1. Slot 25 takes counter 27, which holds
        // 27000: 2700 in tenths or 27 in thousandths.
        for (int slot = 24; slot < 42; ++slot)
            EXPECT_DOUBLE_EQ(Values(lcEnergy)[slot], 1000 * values[slot - 24] / scale) << slot;
    }
}

TEST_F(DornixTNDecodeReadings, TimeOfUseEnergyIsReceivedAfterItsThreeBlocksInAnyOrder)
{
    Words words(80);
    // Each block carries 40 counters, but only 20 slots are filled from it.
    for (int k = 0; k < 40; ++k)
        PutU32(words, 2 * k, uint32_t(k + 1));
    Make(2, "3.01");
    StartSample({.EnergyTOU = true});
    // The last block of the address range is sent first. It fills slots 40 to 59 and 0x3500 fills
    // slots 0 to 19, so the gap at 20 to 39 shows which block is still due.
    for (uint16_t start : {uint16_t(0x35A0), uint16_t(0x3500)}) {
        Reply(start, words);
        EXPECT_FALSE(Received(lcEnergyTOU));
    }
    EXPECT_EQ(Filled(lcEnergyTOU), Range(0, 19) + Range(40, 59));
    Reply(0x3550, words);
    EXPECT_TRUE(Received(lcEnergyTOU));
    EXPECT_EQ(Filled(lcEnergyTOU), Range(0, 59));
    // Counter 19, counted from 0, holds 20 tenths, which is 2.0.
    EXPECT_DOUBLE_EQ(Values(lcEnergyTOU)[39], 2.0);  // value 19 of the kvarh block
}

TEST_F(DornixTNDecodeReadings, HarmonicFiguresOfTheMovedMap)
{
    Words words(33);
    // Word and divisor can be read from the result: 10.08 is word 8 over 100, 1.011 is word 11
    // over 1000, and 102.3 is word 23 over 10.
    for (int k = 0; k < 33; ++k)
        words[k] = uint16_t(1000 + k);
    Make(0, "3.01");
    StartSample({.THD = true});
    Reply(0x23C0, words);
    ASSERT_TRUE(Received(lcTHD));
    const struct {
        int slot;
        double value;
    } rows[] = {
        {0, 10.0}, {6, 10.06}, {7, 10.08}, {8, 10.07},   // average and neutral THD swap places
        {11, 10.12}, {12, 1.011},                        // THFF before the crest factor
        {15, 10.16}, {16, 1.015}, {19, 10.2}, {20, 1.019},
        {23, 102.3}, {29, 102.9}, {30, 10.3}, {32, 103.2}, // K factors in tenths
    };
    // Slot 30 is the exception among the last rows: its word 1030 is in hundredths and gives 10.3,
    // while slots 29 and 32 are in tenths.
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(Values(lcTHD)[row.slot], row.value) << row.slot;
    EXPECT_EQ(Filled(lcTHD), Range(0, 32));
}

TEST_F(DornixTNDecodeReadings, SpectraOfTheMovedMapByModel)
{
    const Words words(62, 1234);
    // The blocks lie end to end, 62 words (0x3E) apart: 0x23E1 + 0x3E = 0x241F, and the last
    // voltage block ends where the first current block begins.
    const uint16_t voltages[] = {0x23E1, 0x241F, 0x245D};
    const uint16_t currents[] = {0x249B, 0x24D9, 0x2517, 0x2555};
    for (int model : {0, 1}) {
        SCOPED_TRACE(model);
        Make(model, "3.01");
        StartSample({.Harmonics = true});
        for (uint16_t start : voltages) {
            // Tested before each reply, so neither the first nor the second block may complete the
            // category; the third must.
            EXPECT_FALSE(Received(lcVHS));
            Reply(start, words);
        }
        EXPECT_TRUE(Received(lcVHS));
        EXPECT_EQ(Received(lcVHS32), model != 0);
        // The second current block is held back, so the category has to track each block and
        // cannot rely on the last address having come.
        for (uint16_t start : {currents[3], currents[0], currents[2]})
            Reply(start, words);
        EXPECT_FALSE(Received(lcIHS));
        Reply(currents[1], words);
        EXPECT_TRUE(Received(lcIHS));
        EXPECT_EQ(Received(lcIHS32), model != 0);
        EXPECT_EQ(Filled(lcVHS), Range(0, 89));
        EXPECT_EQ(Filled(lcIHS), Range(0, 119));
        // Three phases of 32 values make 96 slots, and four current channels make 128. Model 0
        // must leave these at the marker although Make gave them the same length.
        EXPECT_EQ(Filled(lcVHS32), model ? Range(0, 95) : QList<int>{});
        EXPECT_EQ(Filled(lcIHS32), model ? Range(0, 127) : QList<int>{});
        // The last slot belongs to the fourth current block, which was the first to arrive.
        EXPECT_DOUBLE_EQ(Values(lcIHS)[119], 12.34);
    }
}

TEST_F(DornixTNDecodeReadings, PhaseAnglesAreKeptAlwaysAndLoggedInASample)
{
    Make(1, "3.01");
    Reply(0x238C, {1200, 0xFF9C, 0, 1, 0xF448});
    // The raw tenths are kept, read as signed words: 0xFF9C is -100 and 0xF448 is -3000. No sample
    // is pending yet, so the log slots stay untouched.
    EXPECT_EQ(form->PhaseAngles, (std::array<qint32, 5>{1200, -100, 0, 1, -3000}));
    EXPECT_TRUE(Filled(lcPhaseAngle).isEmpty());

    StartSample({.PhaseAngle = true});
    Reply(0x238C, {1200, 0xFF9C, 0, 1, 0xF448, 9});  // another count: nothing changes
    EXPECT_EQ(form->PhaseAngles[0], 1200);
    EXPECT_FALSE(Received(lcPhaseAngle));
    Reply(0x238C, {1200, 0xFF9C, 0, 1, 0xF448});
    // Five words fill six slots: slot 0 is a fixed 0.0, and the angles follow it in degrees, 1200
    // giving 120.0.
    EXPECT_EQ(Values(lcPhaseAngle), (QList<double>{0.0, 120.0, -10.0, 0.0, 0.1, -300.0}));
    EXPECT_TRUE(Received(lcPhaseAngle));
}

TEST_F(DornixTNDecodeReadings, AMovedMapBlockBeforeTheIdentificationFindsShorterArrays)
{
    // The window is created with the older arrays; the moved map's values beyond them are dropped.
    form = std::make_unique<F>(nullptr, 1);
    // Make is left out on purpose of this case, so the arrays keep the lengths that creating the
    // window gave them.
    form->FormCreate();
    StartSample({.RealTime = true, .THD = true});
    Words words(98);
    // Word 66 starts single 33, whose slot 32 lies beyond the 29 slots present.
    PutSingle(words, 66, 3.0f);  // Unbalance I, slot 32
    Reply(0x2180, words);
    Reply(0x23C0, Words(33, 100));
    // The arrays must not grow to fit the longer block.
    EXPECT_EQ(Values(lcRealTime).size(), 29);
    EXPECT_EQ(Values(lcTHD).size(), 6);
    EXPECT_TRUE(Received(lcTHD));
}

}  // namespace

namespace {

// Each row follows a sample in which every block came with readings: a field whose block did not
// come in this sample, or came short, is empty, never the earlier reading.
TEST_F(DornixTNDecodeReadings, AFieldWithoutItsBlockOfThisSampleIsEmpty)
{
    // One window serves all the rows, so each row has to end its samples itself.
    Make(0, "2.01");
    const Words realTime(37, 1000), totals(10, 1), phases(30, 2);
    const QList<std::pair<uint16_t, Words>> everyBlock = {{0x0130, realTime}, {0x0156, totals}, {0x0160, phases}};
    const struct {
        const char* name;
        QList<std::pair<uint16_t, Words>> replies;
        TLogCategory category;
        bool received;
        QList<int> empty;
        QList<int> filled;
    } rows[] = {
        {"no real-time block", {}, lcRealTime, false, {0, 28}, {}},
        {"a short real-time block", {{0x0130, Words(36, 1000)}}, lcDemand, false, {0, 5}, {}},
        {"the phase energies missing", {{0x0156, totals}}, lcEnergy, false, {5, 19}, {0, 4}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        form->DeviceLogItems = {.RealTime = true, .Demand = true, .Energy = true};
        // The window's own start is used, not the fixture's StartSample, which leaves old values
        // in the slots.
        ASSERT_TRUE(form->StartLogSample());
        for (const auto& [start, words] : everyBlock)
            Reply(start, words);
        ASSERT_TRUE(Received(row.category));
        // Makes sure that a real reading was there first; otherwise the empty slot checked later
        // would prove nothing.
        ASSERT_FALSE(std::isnan(Values(row.category)[row.empty.first()]));

        // The first sample is put away by hand, queue and pending flag, before the second one
        // begins.
        form->LogQueue.clear();
        form->LogSamplePending = false;
        ASSERT_TRUE(form->StartLogSample());
        for (const auto& [start, words] : row.replies)
            Reply(start, words);
        // In the last row the totals came but the phases did not: the category is not received,
        // yet slots 0 to 4 hold this sample's totals while the phase slots are empty.
        EXPECT_EQ(Received(row.category), row.received);
        for (int i : row.empty)
            EXPECT_TRUE(std::isnan(Values(row.category)[i])) << "value " << i;
        for (int i : row.filled)
            EXPECT_FALSE(std::isnan(Values(row.category)[i])) << "value " << i;
        // The same clearing again, so that the next row's first start finds no sample under way.
        form->LogQueue.clear();
        form->LogSamplePending = false;
    }
}

}  // namespace
