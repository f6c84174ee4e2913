/*
 * Pins the text of register read and write requests, comma-separated hex bytes with each word's
 * high byte first, and the counts for which building one must throw.
 */
#include "device/SeriesRequests.h"

#include "foundation/glbMain.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(SeriesRequests, HeadsCarryAddressCountAndByteCountUncut)
{
    // The byte count is twice the register count: 2 gives 04, 127 gives 254, FE. Data text brings
    // its own leading comma, so an empty one leaves the head alone.
    const struct {
        const char* what;
        QString request;
        const char* expected;
    } rows[] = {
        {"read", ReadRequestText(0x1000, 0x7D), "01,03,10,00,00,7D"},
        {"read at the top register", ReadRequestText(0xFFFF, 1), "01,03,FF,FF,00,01"},
        {"typed words", WordsWriteRequestText(0x0102, {ProgramWord(1), ProgramWord(0xFFFF)}), "01,10,01,02,00,02,04,00,01,FF,FF"},
        {"another function's layout", DataWriteRequestText(0x6A, 0x0200, 1, QStringLiteral(",41,42")), "01,6A,02,00,00,01,02,41,42"},
        {"127 registers: the last byte count a byte holds",
         DataWriteRequestText(0x10, 0, 127, QString()), "01,10,00,00,00,7F,FE"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.request, QLatin1String(row.expected)) << row.what;
}

TEST(SeriesRequests, ACountItsByteCannotHoldIsAFaultNotAWrappedRequest)
{
    // 128 registers are 256 data bytes: cut to one byte the head would announce none.
    EXPECT_THROW(DataWriteRequestText(0x10, 0, 128, QString()), std::logic_error);
    // 0x10000 is one past what the two count bytes hold; cut to them it would read 00,00.
    EXPECT_THROW(ReadRequestText(0, 0x10000), std::logic_error);
    EXPECT_THROW(DataWriteRequestText(0x10, 0, -1, QString()), std::logic_error);
}
