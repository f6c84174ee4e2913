#include "comm/SerialLine.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

// The tty marks a byte received with a parity or framing error as FF 00 X and a data byte FF
// as FF FF; marks may be split across reads.
TEST(MarkedByteDecoder, UndoesMarksAcrossBlocks)
{
    const struct {
        const char* name;
        QList<QByteArray> blocks;
        QByteArray bytes;
        int errors;
    } rows[] = {
        {"plain", {"\x01\x03"}, "\x01\x03", 0},
        {"doubled FF", {QByteArray::fromHex("01ffff02")}, QByteArray::fromHex("01ff02"), 0},
        {"FF split", {QByteArray::fromHex("01ff"), QByteArray::fromHex("ff02")}, QByteArray::fromHex("01ff02"), 0},
        {"parity error", {QByteArray::fromHex("01ff0041")}, QByteArray::fromHex("0141"),
         LineError::Parity | LineError::Framing},
        {"error mark split", {QByteArray::fromHex("ff"), QByteArray::fromHex("00"), QByteArray::fromHex("41")},
         QByteArray::fromHex("41"), LineError::Parity | LineError::Framing},
        {"break", {QByteArray::fromHex("ff0000")}, QByteArray::fromHex("00"), LineError::Framing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MarkedByteDecoder decoder;
        QByteArray bytes;
        int errors = 0;
        for (const auto& block : row.blocks) {
            const auto r = decoder.decode(block);
            bytes += r.bytes;
            errors |= r.errors;
        }
        EXPECT_EQ(bytes, row.bytes);
        EXPECT_EQ(errors, row.errors);
    }
}
