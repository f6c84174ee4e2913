#include "device/MeterRecord.h"

#include "tests/support/PropertySeed.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

using Words = QList<uint16_t>;

constexpr uint16_t kBlock = 0xF0C0;
constexpr int kCount = 6;

struct RefusalCase {
    const char* name;
    int code;
    int refusalsToLacking;  // 0: never lacking, however often
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c) { return os << c.name; }

const RefusalCase kRefusals[] = {
    {"illegal function (01)", 1, 1},
    {"illegal data address (02)", 2, 1},
    {"illegal data value (03)", 3, 1},
    {"server device failure (04)", 4, 4},
    {"acknowledge (05)", 5, 0},
    {"server device busy (06)", 6, 0},
    {"memory parity error (08)", 8, 0},
    {"gateway path unavailable (0A)", 10, 0},
    {"gateway target failed to respond (0B)", 11, 0},
};

// Each refusal of a read, alone and repeated: the block is not known until the refusal says it is
// lacking (at once for 01-03, at the fourth 04 in a row, never for the others), then it is known as
// its default, all zero, and stamped as read at that moment. An answer with words makes it again.
TEST(MeterRecord, ARefusalMakesABlockLackingOnlyAsItsCodeSays)
{
    for (const RefusalCase& refusal : kRefusals) {
        SCOPED_TRACE(testing::Message() << refusal);
        MeterRecord record;
        record.NewMoment();
        int lackingAt = 0;
        for (int k = 1; k <= 6; ++k) {
            const MeterRecord::Refusal outcome = record.Refused(kBlock, kCount, refusal.code);
            if (outcome.lackingNow && !lackingAt)
                lackingAt = k;
            EXPECT_EQ(outcome.madeLacking, lackingAt == k) << "the series hears once, at refusal " << k;
            EXPECT_EQ(outcome.read, outcome.lackingNow);
        }
        const int expected = refusal.refusalsToLacking && refusal.refusalsToLacking <= 6 ? refusal.refusalsToLacking : 0;
        EXPECT_EQ(lackingAt, expected);
        if (expected) {
            EXPECT_TRUE(record.Lacking(kBlock, kCount));
            EXPECT_TRUE(record.Lacking(kBlock + 2, 2)) << "a part of the block lacks with it";
            EXPECT_EQ(record.Known(kBlock, kCount), Words(kCount, 0));
            EXPECT_FALSE(record.Words(kBlock, kCount)) << "a default is no word the meter reported";
        } else {
            EXPECT_FALSE(record.Lacking(kBlock, kCount));
            EXPECT_FALSE(record.Known(kBlock, kCount)) << "not known is no 0";
        }
        // The meter answers: its words stand, the block is no longer lacking.
        record.Reported(kBlock, {200, 1, 2, 3, 4, 5});
        EXPECT_FALSE(record.Lacking(kBlock, kCount));
        EXPECT_EQ(record.Known(kBlock, kCount), (Words{200, 1, 2, 3, 4, 5}));
    }
}

// Passing failures count only in a row: an answer between them starts the count again, and so does
// a moment.
TEST(MeterRecord, DeviceFailuresCountInARowOfTheSameBlock)
{
    MeterRecord record;
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(record.Refused(kBlock, kCount, 4).lackingNow);
    record.Reported(kBlock, Words(kCount, 7));
    record.Forget(kBlock, kCount);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(record.Refused(kBlock, kCount, 4).lackingNow) << "the answer ended the row";
    record.NewMoment();
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(record.Refused(kBlock, kCount, 4).lackingNow) << "the moment ended the row";
    // Another block's failures are its own.
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(record.Refused(0x1000, 2, 4).lackingNow);
    EXPECT_TRUE(record.Refused(kBlock, kCount, 4).lackingNow);
    EXPECT_FALSE(record.Lacking(0x1000, 2));
}

// A refusal never takes away what the meter reported since the moment, whatever its code; the
// block still counts as read.
TEST(MeterRecord, ARefusalKeepsTheWordsReportedSinceTheMoment)
{
    const Words words{50, 0x1234, 0, 0xFFFF, 3, 9};
    for (const RefusalCase& refusal : kRefusals) {
        SCOPED_TRACE(testing::Message() << refusal);
        MeterRecord record;
        record.Reported(kBlock, words);
        for (int k = 0; k < 4; ++k)
            EXPECT_FALSE(record.Refused(kBlock, kCount, refusal.code).madeLacking);
        EXPECT_EQ(record.Words(kBlock, kCount), words);
        EXPECT_EQ(record.Known(kBlock, kCount), words);
        EXPECT_FALSE(record.Lacking(kBlock, kCount));
    }
}

// What a moment forgets and keeps, over seeded runs of answers and refusals: after it every block
// is not known, and a block read (answered, or refused as lacking) before it and not since is read
// before the moment; one read since is not.
TEST(MeterRecord, AMomentForgetsEveryStateButWhenEachBlockWasRead)
{
    const uint16_t blocks[] = {0x0100, 0x1000, 0xF0C0, 0xF112};
    for (const unsigned seed : PropertySeeds(0x5EC0, 200)) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        QRandomGenerator random(seed);
        const unsigned run = seed;
        MeterRecord record;
        QHash<uint16_t, int> readAt;  // the moment each block was read last
        int moment = 0;
        for (int step = 0; step < 12; ++step) {
            const uint16_t block = blocks[random.bounded(4)];
            switch (random.bounded(4)) {
            case 0:
                record.Reported(block, Words(2, uint16_t(random.bounded(0x10000))));
                readAt[block] = moment;
                break;
            case 1: {
                const int code = kRefusals[random.bounded(int(std::size(kRefusals)))].code;
                if (record.Refused(block, 2, code).read)
                    readAt[block] = moment;
                break;
            }
            case 2:
                record.NewMoment();
                ++moment;
                for (uint16_t b : blocks)
                    EXPECT_FALSE(record.Known(b, 2)) << "run " << run << ": nothing is known after a moment";
                break;
            default:
                record.Forget(block, 2);
                EXPECT_FALSE(record.Known(block, 2));
                break;
            }
            for (uint16_t b : blocks)
                EXPECT_EQ(record.ReadBeforeMoment(b), readAt.contains(b) && readAt[b] < moment)
                    << "run " << run << ", block " << b;
        }
    }
}

} // namespace
