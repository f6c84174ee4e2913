#include "device/DataLogPage.h"

#include <gtest/gtest.h>

TEST(DataLogWindowRecords, FillsTheWindowButStopsAtTheReadsEndAndTheSectorsEnd)
{
    struct Case {
        qint64 first, last, recordSize, records;
    };
    // 65536 / 12 = 5461 records of 12 bytes in a sector.
    const Case cases[] = {
        {0, 999, 12, 20},       // 240 bytes hold 20
        {995, 999, 12, 5},      // the read ends first
        {5450, 99999, 12, 11},  // the sector ends after record 5460
        {5461, 99999, 12, 20},  // a window at a sector's start is whole
        {0, 999, 240, 1},
        {0, 999, 500, 1},       // a record larger than the window still reads one
        {10, 5, 12, 1},         // past the end: at least one
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataLogWindowRecords(c.first, c.last, c.recordSize), c.records)
            << c.first << ' ' << c.last << ' ' << c.recordSize;
}
