/*
 * Checks how chosen log categories turn into Modbus reads, and how the words that come back turn
 * into logged values. DornixLogRequests is tested alone, by the exact list of reads it gives. The
 * other tests pass register words straight to DecodeDornixLogBlock, mostly after
 * BeginDornixLogSample, which empties the values before a new sample. One DornixLogValues then
 * gathers the blocks of that sample, and NaN marks a value that has no reading. A category counts
 * as received apart from its single values, so a received one may still hold NaN.
 */
#include "series/dornix/DornixLogging.h"

#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Cat = DornixLogCategory;

// The braces fill DornixLogItems by position, so the parameters must keep the order of its fields:
// swapping two of these bools would still compile.
DornixLogItems Items(bool realTime, bool demand, bool thd, bool harmonics, bool energy)
{
    return {realTime, demand, thd, harmonics, energy};
}

TEST(DornixLogging, SampleReadsFollowTheCategories)
{
    // Each read is hex bytes: address, function 03, start register, word count. Here the start is
    // 0x0130 and the count 0x0024, or 36 words, the size the decoding tests give that block.
    const QString rt = QStringLiteral("01,03,01,30,00,24");
    const QString en = QStringLiteral("01,03,01,56,00,10");
    const QString thd = QStringLiteral("01,03,01,68,00,08");
    const QString vh = QStringLiteral("01,03,01,70,00,66");
    const QString ih = QStringLiteral("01,03,01,D6,00,63");
    const struct {
        const char* what;
        DornixLogItems items;
        // This flag matters only to THD: with it set, THD drops the two harmonic reads, while the
        // harmonics row sets it and still gets both.
        bool onlyLogThd;
        QStringList reads;
    } rows[] = {
        {"nothing", Items(false, false, false, false, false), false, {}},
        {"real-time", Items(true, false, false, false, false), false, {rt}},
        {"demand alone reads the real-time block", Items(false, true, false, false, false), false, {rt}},
        {"real-time and demand share it", Items(true, true, false, false, false), false, {rt}},
        {"energy", Items(false, false, false, false, true), false, {en}},
        {"THD reads the harmonic blocks for their totals", Items(false, false, true, false, false), false, {thd, vh, ih}},
        {"THD totals only", Items(false, false, true, false, false), true, {thd}},
        {"harmonics", Items(false, false, false, true, false), true, {vh, ih}},
        {"everything", Items(true, true, true, true, true), false, {rt, en, thd, vh, ih}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The lists are compared with their order, so a block wanted by two categories must appear
        // once, as in the last row, where THD and harmonics share theirs.
        EXPECT_EQ(DornixLogRequests(row.items, row.onlyLogThd), row.reads);
    }
}

TEST(DornixLogging, RealTimeAndDemandCarryTheDisplayedScaling)
{
    PinnedLocale locale;
    DornixFormat format;
    // With these ratios a voltage count is worth 100 / 10 = 10 V, a current count 20 / 1000 = 0.02
    // A and a power count 100 * 20 / 1000 = 2 kW.
    format.PtRatio = 100;
    format.CtRatio = 20;
    QList<uint16_t> words(36, 0);
    words[0] = 5002;     // frequency
    words[1] = 2305;     // Va: 23050 V, no decimals
    words[8] = 4000;     // Vll average
    words[9] = 1234;     // Ia: 24.68 A
    words[13] = 7;       // In: 0.140 A
    // Power is signed: 0xFF38 is -200 as a 16-bit number, and -200 * 2 gives -400. Read as
    // unsigned it would give a large positive power.
    words[14] = 0xFF38;  // Pa: -400 kW
    words[21] = 1;       // Q total: 2.000 kvar
    words[25] = 3;       // S total
    // 0xFC18 is -1000, logged as -1.0 because the power factor is held in thousandths.
    words[26] = 0xFC18;  // PFa
    words[30] = 15;      // voltage unbalance
    words[31] = 1000;    // current unbalance: exactly 100
    words[33] = 12345;   // demands: 24690 kW
    words[34] = 1;
    words[35] = 2;

    DornixLogValues values;
    BeginDornixLogSample(values);
    DecodeDornixLogBlock(values, Items(true, true, false, false, false), 0x0130, words, format);
    // The value order is not the register order: frequency, word 0, is logged at 28 and In, word
    // 13, at 29, so Va at word 1 comes first and Pa at word 14 lands at 12.
    const QList<double>& rt = values[Cat::RealTime];
    EXPECT_DOUBLE_EQ(rt[0], 23050);
    EXPECT_DOUBLE_EQ(rt[7], 40000);
    EXPECT_DOUBLE_EQ(rt[8], 24.68);
    EXPECT_DOUBLE_EQ(rt[12], -400);
    EXPECT_DOUBLE_EQ(rt[19], 2.0);
    EXPECT_DOUBLE_EQ(rt[23], 6.0);
    EXPECT_DOUBLE_EQ(rt[24], -1.0);
    EXPECT_DOUBLE_EQ(rt[28], 50.02);
    EXPECT_DOUBLE_EQ(rt[29], 0.14);
    EXPECT_DOUBLE_EQ(rt[30], 1.5);
    EXPECT_DOUBLE_EQ(rt[31], 100);
    EXPECT_EQ(values[Cat::Demand], (QList<double>{24690, 2.0, 4.0}));
    EXPECT_TRUE(values.received(Cat::RealTime));
    EXPECT_TRUE(values.received(Cat::Demand));

    // No BeginDornixLogSample here: the value of the unchosen category must be NaN even in a newly
    // made object.
    DornixLogValues demandOnly;
    DecodeDornixLogBlock(demandOnly, Items(false, true, false, false, false), 0x0130, words, format);
    EXPECT_FALSE(demandOnly.received(Cat::RealTime));
    EXPECT_TRUE(std::isnan(demandOnly[Cat::RealTime][0])) << "a category not chosen is not filled";
    EXPECT_TRUE(demandOnly.received(Cat::Demand));

    DornixLogValues shortBlock;
    // 35 words are one short of the block, and the whole block is refused, though the real-time
    // words before the gap are there.
    DecodeDornixLogBlock(shortBlock, Items(true, true, true, true, true), 0x0130, words.mid(0, 35), format);
    EXPECT_FALSE(shortBlock.received(Cat::RealTime));
}

// Each row follows a sample in which every block came with readings: a field whose block did not
// come in this sample, or came short, is empty, never the earlier reading.
TEST(DornixLogging, AFieldWithoutItsBlockOfThisSampleIsEmpty)
{
    PinnedLocale locale;
    const DornixLogItems all = Items(true, true, true, true, true);
    // The start register and full length of each of the five blocks. The rows below cut a block
    // short by dropping its last word.
    const QList<std::pair<uint16_t, QList<uint16_t>>> everyBlock = {
        {0x0130, QList<uint16_t>(36, 100)}, {0x0156, QList<uint16_t>(16, 100)}, {0x0168, QList<uint16_t>(8, 100)},
        {0x0170, QList<uint16_t>(102, 100)}, {0x01D6, QList<uint16_t>(99, 100)}};
    const struct {
        const char* name;
        QList<std::pair<uint16_t, QList<uint16_t>>> replies;
        Cat category;
        bool received;
        // Indexes into the category, mostly the first and last value of a range. In THD, 0 to 7
        // come from 0x0168, 8 to 19 from 0x0170 and 20 to 28 from 0x01D6.
        QList<int> empty;
        QList<int> filled;
    } rows[] = {
        {"no real-time block", {}, Cat::RealTime, false, {0, 31}, {}},
        {"a short real-time block", {{0x0130, QList<uint16_t>(35, 100)}}, Cat::Demand, false, {0, 2}, {}},
        {"a short energy block", {{0x0156, QList<uint16_t>(15, 100)}}, Cat::Energy, false, {0, 7}, {}},
        {"the harmonic blocks missing", {{0x0168, QList<uint16_t>(8, 100)}}, Cat::THD, true, {8, 20, 28}, {0, 7}},
        {"the current harmonics missing", {{0x0168, QList<uint16_t>(8, 100)}, {0x0170, QList<uint16_t>(102, 100)}},
         Cat::THD, true, {20, 28}, {0, 8, 19}},
        {"a short voltage harmonics block", {{0x0170, QList<uint16_t>(101, 100)}}, Cat::VHS, false, {0, 89}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DornixLogValues values;
        BeginDornixLogSample(values);
        for (const auto& [start, words] : everyBlock)
            DecodeDornixLogBlock(values, all, start, words, DornixFormat());
        // Proves the first sample filled the category; without this, the emptiness checked later
        // could pass on values that never arrived.
        ASSERT_TRUE(values.received(row.category));

        // Starts the second sample on the same object. Without this call the readings of the first
        // would remain wherever a reply is missing.
        BeginDornixLogSample(values);
        for (const auto& [start, words] : row.replies)
            DecodeDornixLogBlock(values, all, start, words, DornixFormat());
        EXPECT_EQ(values.received(row.category), row.received);
        for (int i : row.empty)
            EXPECT_TRUE(std::isnan(values[row.category][i])) << "value " << i;
        for (int i : row.filled)
            EXPECT_FALSE(std::isnan(values[row.category][i])) << "value " << i;
    }
}

TEST(DornixLogging, EnergiesInRegisterOrder)
{
    PinnedLocale locale;
    QList<uint16_t> words;
    // Each energy takes two words, high word first, in tenths: 0x0001 and 0x86A0 make 100000,
    // logged as 10000.0, and the others hold i for i / 10.
    for (int i = 0; i < 8; ++i)
        words << uint16_t(i == 0 ? 0x0001 : 0) << uint16_t(i == 0 ? 0x86A0 : i);
    DornixLogValues values;
    DecodeDornixLogBlock(values, Items(false, false, false, false, true), 0x0156, words, DornixFormat());
    EXPECT_EQ(values[Cat::Energy], (QList<double>{10000.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}));
    EXPECT_TRUE(values.received(Cat::Energy));
}

TEST(DornixLogging, ThdColumnsFromThreeBlocksAndGapsStayEmpty)
{
    PinnedLocale locale;
    const DornixLogItems thdOnly = Items(false, false, true, false, false);
    DornixLogValues values;
    // Zeros are put in first so that the NaN found afterwards can only come from
    // BeginDornixLogSample, not from how the object was made.
    values[Cat::THD].fill(0.0);
    BeginDornixLogSample(values);
    for (double v : values[Cat::THD])
        EXPECT_TRUE(std::isnan(v)) << "nothing arrived yet";

    // The totals are in hundredths of a percent, so 100 becomes 1 and 10000 becomes 100.
    DecodeDornixLogBlock(values, thdOnly, 0x0168, {100, 200, 300, 400, 500, 600, 700, 10000}, DornixFormat());
    EXPECT_TRUE(values.received(Cat::THD));
    EXPECT_EQ(values[Cat::THD].mid(0, 8), (QList<double>{1, 2, 3, 4, 5, 6, 7, 100}));
    EXPECT_TRUE(std::isnan(values[Cat::THD][8])) << "the voltage harmonics block has not come";

    // Each phase has 34 words: 30 ratios, from the 2nd to the 31st harmonic, then four figures.
    // The second phase's odd THD is word 34 + 30 = 64, where 311 becomes 3.11 at value 12.
    QList<uint16_t> voltage(102, 0);
    for (int phase = 0; phase < 3; ++phase) {
        voltage[phase * 34 + 0] = 150 + phase;  // 2nd harmonic ratio
        voltage[phase * 34 + 30] = 310 + phase;  // odd THD
        voltage[phase * 34 + 31] = 320 + phase;  // even THD
        // The crest factor is in thousandths, unlike its neighbours in hundredths, so 1414 is
        // logged as 1.414.
        voltage[phase * 34 + 32] = 1414;         // crest factor
        voltage[phase * 34 + 33] = 330 + phase;  // THFF
    }
    DecodeDornixLogBlock(values, thdOnly, 0x0170, voltage, DornixFormat());
    EXPECT_EQ(values[Cat::THD].mid(8, 12), (QList<double>{3.10, 3.20, 3.30, 1.414, 3.11, 3.21, 3.31, 1.414, 3.12,
                                                         3.22, 3.32, 1.414}));
    EXPECT_FALSE(values.received(Cat::VHS)) << "harmonics were not chosen";
    EXPECT_TRUE(std::isnan(values[Cat::VHS][0]));
    for (int i = 20; i < 29; ++i)
        EXPECT_TRUE(std::isnan(values[Cat::THD][i])) << "column " << i + 1 << " comes with the current block";

    // The current block has 33 words a phase, as only three figures follow the 30 ratios. Taking
    // the 34-word step of the voltage block would shift the second and third phases.
    QList<uint16_t> current(99, 0);
    for (int phase = 0; phase < 3; ++phase) {
        current[phase * 33 + 29] = 900 + phase;  // 31st harmonic ratio
        current[phase * 33 + 30] = 410 + phase;
        current[phase * 33 + 31] = 420 + phase;
        // The K-factor is in tenths: 25 becomes 2.5.
        current[phase * 33 + 32] = 25 + phase;   // K-factor
    }
    // With both categories chosen, one block must feed two: its figures go to THD and its ratios
    // to IHS.
    const DornixLogItems both = Items(false, false, true, true, false);
    DecodeDornixLogBlock(values, both, 0x01D6, current, DornixFormat());
    EXPECT_EQ(values[Cat::THD].mid(20, 9), (QList<double>{4.10, 4.20, 2.5, 4.11, 4.21, 2.6, 4.12, 4.22, 2.7}));
    EXPECT_TRUE(values.received(Cat::IHS));
    // The ratios are stored 30 to a phase, so the 31st harmonic of the three phases sits at 29, 59
    // and 89.
    EXPECT_DOUBLE_EQ(values[Cat::IHS][29], 9.00);
    EXPECT_DOUBLE_EQ(values[Cat::IHS][59], 9.01);
    EXPECT_DOUBLE_EQ(values[Cat::IHS][89], 9.02);

    // The same voltage words as before now fill VHS, since only the choice of categories has
    // changed.
    DecodeDornixLogBlock(values, Items(false, false, false, true, false), 0x0170, voltage, DornixFormat());
    EXPECT_TRUE(values.received(Cat::VHS));
    EXPECT_DOUBLE_EQ(values[Cat::VHS][0], 1.50);
    EXPECT_DOUBLE_EQ(values[Cat::VHS][30], 1.51);
    EXPECT_DOUBLE_EQ(values[Cat::VHS][60], 1.52);
}

TEST(DornixLogging, OnlyTheThdTotalsLeaveTheHarmonicColumnsEmpty)
{
    PinnedLocale locale;
    DornixLogValues values;
    BeginDornixLogSample(values);
    DecodeDornixLogBlock(values, Items(false, false, true, false, false), 0x0168, QList<uint16_t>(8, 50),
                         DornixFormat());
    EXPECT_DOUBLE_EQ(values[Cat::THD][7], 0.5);
    for (int i = 8; i < 29; ++i)
        EXPECT_TRUE(std::isnan(values[Cat::THD][i])) << "not 0: the blocks were not read";
}

}  // namespace
