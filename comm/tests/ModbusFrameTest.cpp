/*
 * Tests the Modbus framing functions with tables, without a port or a clock. Request texts are
 * parsed, framed as RTU or ASCII and timed; received bytes are judged against the query they
 * answer, and an EventLog turns the fired events into one string to compare. The helpers build
 * formats and ASCII frames with their check, so that a row holds only what matters to its case.
 * The last test asks the scanner at which byte a growing buffer becomes complete.
 */
#include "comm/ModbusFrame.h"
#include "comm/tests/EventLog.h"
#include "comm/tests/RtuFrames.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// An ASCII frame of the hex bytes (upper case), with LRC and CR LF.
QByteArray ascii(const char* hex)
{
    // Upper case must come first: the LRC is taken over these characters, so changing the case
    // afterwards would spoil it.
    const QByteArray text = QByteArray(hex).toUpper();
    return ':' + text + QByteArray(1, static_cast<char>(AsciiLrc(text))).toHex().toUpper() + "\r\n";
}

QByteArray corrupt(QByteArray b, int at)
{
    // Flipping the lowest bit keeps a hex digit 0 to 9 a digit. At index 9 of the ASCII frame for
    // 0103020102 a 0 becomes 1, so the last data byte reads 12 instead of 02 and only the LRC can
    // show the fault. The index must lie inside the array; the caller's bytes stay as they were,
    // since b is a copy.
    b[at] = static_cast<char>(b[at] ^ 1);
    return b;
}

SerialFormat fmt(TProtocolVersion v = pvGB19582_2008, TTransmissionMode m = tmRtu, bool endCheck = true,
                 TAsciiMode a = amUpperCase)
{
    SerialFormat f;
    f.version = v;
    f.mode = m;
    // Off, the expected ASCII reply is counted without its CR LF, while the request is still sent
    // with them.
    f.endCheck = endCheck;
    f.ascii = a;
    return f;
}

struct ParseRow {
    const char* text;
    // Chooses the rule set. The same text can pass under one and fail under another: a read of
    // 0x7E registers is accepted as Standard and refused as OldSerial.
    RequestRows rows;
    const char* bytes; // nullptr: unparsable
    // Both lengths count bytes from the slave address on, without CRC or LRC. A read of 0x14 = 20
    // registers is answered by address, function, byte count and 40 data bytes, 43 in all; an
    // exception reply has 3.
    int reply = 0;
    int exception = 0;
    bool broadcast = false;
};

// Bytes are written as two hex digits, parted by commas or semicolons. A trailing separator is
// accepted and a surplus byte after a complete read request is dropped, but a single digit or a
// request without a function code is refused. Bit replies round up to whole bytes: 10 coils need
// 2, which gives a length of 5. The old serial format allows 0x7D = 125 registers at most and not
// 0, limits a coil value more tightly, and takes the data of function 29 as plain characters,
// whose number must match the count.
const ParseRow kParseRows[] = {
    {"01,03,01,00,00,14", RequestRows::Standard, "010301000014", 43, 3},
    {"01,03,01,00,00,14,", RequestRows::Standard, "010301000014", 43, 3},
    {"01;03;01;00;00;14", RequestRows::Standard, "010301000014", 43, 3},
    {"01,03,01,00,00,14,FF", RequestRows::Standard, "010301000014", 43, 3},
    {"0a,03,01,00,00,0a", RequestRows::Standard, "0a030100000a", 23, 3},
    {"01,03,01,00,00,1", RequestRows::Standard, nullptr},
    {"1,03,01,00,00,14", RequestRows::Standard, nullptr},
    {"01,03,01,00,00,1G", RequestRows::Standard, nullptr},
    {"01", RequestRows::Standard, nullptr},
    {"", RequestRows::Standard, nullptr},
    {"01,01,00,00,00,0A", RequestRows::Standard, "01010000000a", 5, 3},
    {"01,02,00,00,00,08", RequestRows::Standard, "010200000008", 4, 3},
    {"01,05,00,01,12,34", RequestRows::Standard, "010500011234", 6, 3},
    {"01,10,00,10,00,02,04,00,01,00,02", RequestRows::Standard, "0110001000020400010002", 6, 3},
    // The byte count announces more than the text holds.
    {"01,10,00,10,00,02,04,00,01", RequestRows::Standard, nullptr},
    {"01,6A,00,10,00,01,02,00,01", RequestRows::Standard, "016a00100001020001", 6, 3},
    // Two records of 3 and 1 words: 3 + 8 + 4.
    {"01,14,0E,06,00,01,00,02,00,03,06,00,04,00,05,00,01", RequestRows::Standard,
     "01140e06000100020003060004000500 01", 15, 3},
    {"01,15,0B,06,00,01,00,02,00,02,12,34,56,78", RequestRows::Standard, "01150b0600010002000212345678", 14, 3},
    {"01,15,0C,06,00,01,00,02,00,02,12,34,56,78,00", RequestRows::Standard, nullptr},
    {"01,07", RequestRows::Standard, "0107", 3, 3},
    {"01,2B,0E,01,00", RequestRows::Standard, "012b0e0100", 3, 3},
    {"01,B0,00,10,00,02,03,00,01,00", RequestRows::Standard, "01b0001000020300010 0", 3, 3},
    // Broadcasts: writes only, no reply.
    {"00,10,80,00,00,01,02,FF,00", RequestRows::Standard, "001080000001 02ff00", 0, 0, true},
    {"00,06,00,01,00,02", RequestRows::Standard, "000600010002", 0, 0, true},
    {"00,0F,00,00,00,0A,02,FF,03", RequestRows::Standard, "000f0000000a02ff03", 0, 0, true},
    {"00,0F,00,00,00,0A,01,FF", RequestRows::Standard, nullptr},
    {"00,10,80,00,00,00,00", RequestRows::Standard, nullptr},
    {"00,03,01,00,00,01", RequestRows::Standard, nullptr},
    // Old format.
    {"01,B0,00,10,00,02,04,00,01,00,02", RequestRows::OldSerial, "01b0001000020400010002", 6, 0},
    {"01,B0,00,10,00,02,03,00,01,00", RequestRows::OldSerial, nullptr},
    {"01,05,00,01,FF,00", RequestRows::OldSerial, "01050001ff00", 6, 0},
    {"01,05,00,01,12,34", RequestRows::OldSerial, nullptr},
    {"01,03,00,00,00,7D", RequestRows::OldSerial, "01030000007d", 253, 0},
    {"01,03,00,00,00,7E", RequestRows::OldSerial, nullptr},
    {"01,03,00,00,00,7E", RequestRows::Standard, "01030000007e", 255, 3},
    {"01,03,00,00,00,00", RequestRows::OldSerial, nullptr},
    {"00,03,00,00,00,01", RequestRows::OldSerial, "000300000001", 5, 0},
    {"01,C4,55,66", RequestRows::OldSerial, "01c4", 5, 0},
    {"01,29,00,10,00,03,ABC", RequestRows::OldSerial, "012900100003414243", 6, 0},
    {"01,29,00,10,00,04,ABC", RequestRows::OldSerial, nullptr},
    {"01,C5,00,01,FF,00", RequestRows::OldSerial, "01c50001ff00", 0, 0},
    {"01,28,00,00,00,05", RequestRows::OldSerial, "012800000005", 8, 0},
    {"01,83,00,00,00,02", RequestRows::OldSerial, "018300000002", 10, 0},
    {"01,91,02,AA,BB", RequestRows::OldSerial, "019102aabb", 2, 0},
    {"01,C3,00,00,00,02", RequestRows::OldSerial, "01c300000002", 12, 0},
    {"01,14,07,06,00,01,00,02,00,00", RequestRows::OldSerial, nullptr},
    {"01,14,08,06,00,01,00,02,00,01,00", RequestRows::OldSerial, nullptr},
    {"01,6A,00,10,00,01,02,00,01", RequestRows::OldSerial, nullptr},
    // The network master's old format: fewer codes, exception replies known.
    {"01,B0,00,10,00,01,02,00,01", RequestRows::OldTcp, "01b000100001020001", 6, 3},
    {"01,C4", RequestRows::OldTcp, nullptr},
    {"01,28,00,00,00,05", RequestRows::OldTcp, nullptr},
};

TEST(ModbusRequestText, ParsesRowsOfEveryFormat)
{
    for (const auto& row : kParseRows) {
        SCOPED_TRACE(row.text);
        const auto r = ParseRequestText(row.text, row.rows);
        // Rows without expected bytes leave the lengths at their defaults, which have nothing to
        // be compared with.
        if (!row.bytes) {
            EXPECT_FALSE(r.has_value());
            continue;
        }
        // ASSERT leaves the test here, because the lines below read through r.
        ASSERT_TRUE(r.has_value());
        // fromHex skips the blanks inside some expected texts, and comparing hex on both sides
        // keeps a failure readable.
        EXPECT_EQ(r->bytes.toHex(), QByteArray::fromHex(row.bytes).toHex());
        EXPECT_EQ(r->replyLength, row.reply);
        EXPECT_EQ(r->exceptionLength, row.exception);
        EXPECT_EQ(r->broadcast, row.broadcast);
    }
}

struct FrameRow {
    const char* text;
    SerialFormat format;
    QByteArray framed;
    // Lengths on the line, with CRC or with colon, LRC and CR LF included. In RTU the 43 bytes of
    // a reply become 45.
    int request, reply, exception;
};

TEST(ModbusSerialFraming, FramesRtuAndAsciiWithLineLengths)
{
    // A read of 0x2D = 45 registers is answered by 93 bytes. In ASCII that makes 186 hex digits,
    // and colon, LRC and CR LF bring it to 191, or 189 without the end check. Function 28 of the
    // old format sends its data as raw characters: 1 + 6 + 5 + 2 + 2 = 16. A text that cannot be
    // parsed still yields a frame, one zero byte, with no reply expected.
    const FrameRow rows[] = {
        {"01,03,01,00,00,14", fmt(), QByteArray::fromHex("0103010000144439"), 8, 45, 5},
        {"01,03,10,00,00,2D", fmt(pvGB19582_2008, tmAscii), ":01031000002DA5\r\n", 17, 191, 9},
        {"01,03,10,00,00,2D", fmt(pvGB19582_2008, tmAscii, true, amLowerCase), ":01031000002d85\r\n", 17, 191, 9},
        {"01,03,10,00,00,2D", fmt(pvGB19582_2008, tmAscii, false), ":01031000002DA5\r\n", 17, 189, 3},
        {"01,C4,55", fmt(pvOldFormat), rtu("01c4"), 4, 7, 0},
        {"01,29,00,10,00,03,aBc", fmt(pvOldFormat, tmAscii, true, amLowerCase),
         ":012900100003aBc" + QByteArray(1, static_cast<char>(AsciiLrc("012900100003aBc"))).toHex() + "\r\n", 20, 17, 0},
        {"01,28,00,00,00,05", fmt(pvOldFormat, tmAscii), ascii("012800000005"), 17, 16, 0},
        {"00,06,00,01,00,02", fmt(), rtu("000600010002"), 8, 0, 0},
        {"nonsense", fmt(), QByteArray(1, '\0'), 1, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const SerialQuery q = BuildSerialQuery(row.text, row.format);
        EXPECT_EQ(q.framed.toHex(), row.framed.toHex());
        EXPECT_EQ(q.requestLength, row.request);
        EXPECT_EQ(q.replyLength, row.reply);
        EXPECT_EQ(q.exceptionLength, row.exception);
    }
    // The LRC is taken over the characters as sent, not over the bytes they encode.
    EXPECT_EQ(AsciiLrc("01031000002D"), 0xA5);
    // With the capital D the characters add up to 603 = 0x25B, and the two's complement of 5B is
    // A5. The small d adds 32, the low byte becomes 7B and the result 85.
    EXPECT_EQ(AsciiLrc("01031000002d"), 0x85);
}

TEST(ModbusSerialFraming, CharacterTimesFollowTheBaudRate)
{
    // The numbers agree with characters of 11 bits, rounded to whole milliseconds. At 9600 baud a
    // gap of 3.5 characters takes 4.01 ms, giving 4; the 8 characters of the request and one gap
    // take 13.2 ms, giving 13.
    const struct {
        int baud, gap, send;
    } rows[] = {{2400, 16, 53}, {9600, 4, 13}, {19200, 2, 7}, {38400, 1, 3}, {57600, 1, 2}};
    const SerialQuery rtuQuery = BuildSerialQuery("01,03,01,00,00,14", fmt());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.baud);
        EXPECT_EQ(FrameGapMs(rtuQuery, row.baud), row.gap);
        EXPECT_EQ(SendTimeMs(rtuQuery, row.baud), row.send);
    }
    // ASCII and the old format have no character times.
    EXPECT_EQ(SendTimeMs(BuildSerialQuery("01,03,01,00,00,14", fmt(pvGB19582_2008, tmAscii)), 19200), 0);
    EXPECT_EQ(FrameGapMs(BuildSerialQuery("01,03,01,00,00,14", fmt(pvOldFormat)), 19200), 0);
}

struct EvalRow {
    const char* name;
    const char* text;
    SerialFormat format;
    QByteArray received;
    bool lineError;
    // The whole log in firing order, so an event too many, too few or out of place fails the row
    // as well.
    const char* events;
};

// Takes a query from its text to its events as a master would, with the received bytes given at
// once. Both event sets write to one log, so it also shows the order between them.
QString evaluate(const char* text, const SerialFormat& format, const QByteArray& received, bool lineError,
                 bool* complete = nullptr)
{
    const SerialQuery q = BuildSerialQuery(text, format);
    const ReplyOutcome out = EvaluateSerialReply(q, received, lineError);
    EventLog log;
    ModbusReplyEvents events;
    OldFormatEvents old;
    log.bindReplyEvents(events, [&] { return out.errorKind; });
    log.bindOldFormatEvents(old);
    // The old format's events are passed for every format; the version of the query tells which
    // rules apply.
    FireReplyEvents(out, q.request, q.format.version, events, &old);
    if (complete) {
        SerialReplyScanner scanner;
        *complete = scanner.complete(q, received);
    }
    return log.joined();
}

TEST(ModbusSerialReply, EvaluatesRepliesAndReportsEachFault)
{
    // Error 1 stands for nothing received or, in the old format, too few bytes; 2 for a frame that
    // fails its check or does not fit slave and function; 3 for a sound frame whose contents
    // contradict the request, such as a byte count of 2 where two registers need 4. The first
    // place where slave and function match decides, even if a good frame follows. Coils are read
    // from the lowest bit: CD gives 1,0,1,1,0,0,1,1. Read replies carry no start address, so the
    // logged one comes from the request.
    const EvalRow rows[] = {
        {"read registers", "01,03,01,00,00,02", fmt(), rtu("010304123400ff"), false, "F03 1 256 [4660,255] | After"},
        {"stray bytes before the reply", "01,03,01,00,00,02", fmt(), "\x55\x02" + rtu("010304123400ff"), false,
         "F03 1 256 [4660,255] | After"},
        {"first candidate has a bad CRC", "01,03,01,00,00,02", fmt(),
         QByteArray::fromHex("0103ee") + rtu("010304123400ff"), false, "Error 2 | After"},
        {"byte count 2N-2", "01,03,01,00,00,02", fmt(), rtu("01030212340000"), false,
         "Error 3 | After"},
        {"exception reply", "01,03,01,00,00,02", fmt(), rtu("018302"), false, "FEx 1 3 2 | After"},
        {"nothing", "01,03,01,00,00,02", fmt(), {}, false, "Error 1 | After"},
        {"truncated", "01,03,01,00,00,02", fmt(), rtu("010304123400ff").left(6), false, "Error 2 | After"},
        {"wrong slave", "01,03,01,00,00,02", fmt(), rtu("020304123400ff"), false, "Error 2 | After"},
        {"wrong function", "01,03,01,00,00,02", fmt(), rtu("010404123400ff"), false, "Error 2 | After"},
        {"line error", "01,03,01,00,00,02", fmt(), rtu("010304123400ff"), true, "Error 2 | After"},
        {"oversized reply is cut", "01,03,01,00,00,02", fmt(), rtu("010304123400ff") + QByteArray(300, 'x'), false,
         "F03 1 256 [4660,255] | After"},
        {"coils", "01,01,00,10,00,0A", fmt(), rtu("010102cd01"), false, "F01 1 16 [1,0,1,1,0,0,1,1,1,0] | After"},
        {"inputs", "01,02,00,00,00,03", fmt(), rtu("01020105"), false, "F02 1 0 [1,0,1] | After"},
        {"coil write echo", "01,05,00,01,FF,00", fmt(), rtu("01050001ff00"), false, "F05 1 1 65280 | After"},
        {"coil write wrong echo", "01,05,00,01,FF,00", fmt(), rtu("010500010000"), false, "Error 3 | After"},
        {"register write", "01,06,00,07,12,34", fmt(), rtu("010600071234"), false, "F06 1 7 4660 | After"},
        {"multiple write", "01,10,00,10,00,02,04,00,01,00,02", fmt(), rtu("011000100002"), false, "F10 1 16 2 | After"},
        {"0F write", "01,0F,00,10,00,0A,02,FF,03", fmt(), rtu("010f0010000a"), false, "F0F 1 16 10 | After"},
        {"6A write", "01,6A,00,10,00,01,02,00,01", fmt(), rtu("016a00100001"), false, "F6A 1 16 1 | After"},
        {"file read", "01,14,0E,06,00,01,00,02,00,02,06,00,04,00,05,00,01", fmt(),
         rtu("01140a0506000a000b0306000c"), false, "F14 1 6/1/2[10,11] 6/4/5[12] | After"},
        {"file read wrong ref", "01,14,07,06,00,01,00,02,00,01", fmt(), rtu("0114040307000a"), false, "Error 3 | After"},
        {"file write", "01,15,0B,06,00,01,00,02,00,02,12,34,56,78", fmt(), rtu("01150b0600010002000212345678"), false,
         "F15 1 6/1/2[4660,22136] | After"},
        {"other function", "01,07", fmt(), rtu("01076d"), false, "After"},
        {"broadcast", "00,06,00,01,00,02", fmt(), {}, false, "After"},
        {"null query", "", fmt(), rtu("010304123400ff"), false, "After"},
        {"ascii read", "01,03,10,00,00,01", fmt(pvGB19582_2008, tmAscii), ascii("0103020102"), false,
         "F03 1 4096 [258] | After"},
        {"ascii reply in lower case", "01,03,10,00,00,01", fmt(pvGB19582_2008, tmAscii),
         ascii("0103020102").toLower(), false, "F03 1 4096 [258] | After"},
        {"ascii noise first", "01,03,10,00,00,01", fmt(pvGB19582_2008, tmAscii), "zz:" + ascii("0103020102"), false,
         "F03 1 4096 [258] | After"},
        {"ascii bad lrc", "01,03,10,00,00,01", fmt(pvGB19582_2008, tmAscii),
         corrupt(ascii("0103020102"), 9), false, "Error 2 | After"},
        {"ascii exception is a bad frame", "01,03,10,00,00,01", fmt(pvGB19582_2008, tmAscii), ascii("018302"), false,
         "Error 2 | After"},
        {"ascii without end check", "01,03,10,00,00,01", fmt(pvGB19582_2008, tmAscii, false),
         ascii("0103020102").chopped(2), false, "F03 1 4096 [258] | After"},
        // Old format.
        {"old B0", "01,B0,00,10,00,01,02,00,01", fmt(pvOldFormat), rtu("01b000100001"), false, "FB0 1 16 1 | After"},
        {"old short reply", "01,B0,00,10,00,01,02,00,01", fmt(pvOldFormat), rtu("01b002"), false, "Error 1 | After"},
        {"old exception unknown", "01,03,00,00,00,01", fmt(pvOldFormat), rtu("018302") + QByteArray(2, 0), false,
         "Error 2 | After"},
        {"old 28", "01,28,00,05,00,03", fmt(pvOldFormat), rtu("012803414243"), false, "F28 1 5 ABC | After"},
        {"old 28 ascii raw", "01,28,00,05,00,03", fmt(pvOldFormat, tmAscii),
         ":012803ABC" + QByteArray(1, static_cast<char>(AsciiLrc("012803ABC"))).toHex().toUpper() + "\r\n", false,
         "F28 1 5 ABC | After"},
        {"old 29", "01,29,00,10,00,03,ABC", fmt(pvOldFormat), rtu("012900100003"), false, "F29 1 16 3 | After"},
        {"old 83", "01,83,00,10,00,02", fmt(pvOldFormat), rtu("0183001000040001 0002"), false,
         "F83 1 16 [1,2] | After"},
        {"old 83 wrong count", "01,83,00,10,00,02", fmt(pvOldFormat), rtu("01830010000300010002"), false,
         "Error 3 | After"},
        {"old 85", "01,85,00,02,FF,00", fmt(pvOldFormat), rtu("01850002ff00"), false, "F85 1 2 65280 | After"},
        {"old 91", "01,91,01,AA", fmt(pvOldFormat), rtu("0191"), false, "F91 | After"},
        {"old C3", "01,C3,00,00,00,02", fmt(pvOldFormat), rtu("01c3000800070002 00030004"), false,
         "FC3 1 7 2 [3,4] | After"},
        {"old C4", "01,C4", fmt(pvOldFormat), rtu("01c4090102"), false, "FC4 9 258 | After"},
        {"old C5", "01,C5,00,01,FF,00", fmt(pvOldFormat), {}, false, "After"},
        {"old line error ignored", "01,B0,00,10,00,01,02,00,01", fmt(pvOldFormat), rtu("01b000100001"), true,
         "FB0 1 16 1 | After"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A request that expects no judged reply, such as a broadcast or an unparsable text, still
        // logs "After", whatever was received.
        EXPECT_EQ(evaluate(row.text, row.format, row.received, row.lineError), QString::fromLatin1(row.events));
    }
}

TEST(ModbusSerialReply, CompleteOnlyWithAWholeValidCandidate)
{
    // Nine bytes with the CRC. The noise byte followed by the truncated reply has nine as well, so
    // counting bytes alone would accept it.
    const QByteArray reply = rtu("010304123400ff");
    const struct {
        const char* name;
        const char* text;
        SerialFormat format;
        QByteArray received;
        bool complete;
    } rows[] = {
        {"whole reply", "01,03,01,00,00,02", fmt(), reply, true},
        {"one byte short", "01,03,01,00,00,02", fmt(), reply.chopped(1), false},
        // A noise byte equal to the slave address lengthens the buffer but starts no frame.
        {"noise byte + truncated", "01,03,01,00,00,02", fmt(), "\x01" + reply.chopped(1), false},
        {"noise byte + whole", "01,03,01,00,00,02", fmt(), "\x01" + reply, true},
        {"bad crc", "01,03,01,00,00,02", fmt(), corrupt(reply, static_cast<int>(reply.size()) - 1), false},
        {"exception never early", "01,03,01,00,00,02", fmt(), rtu("018302"), false},
        {"ascii whole", "01,03,10,00,00,01", fmt(pvGB19582_2008, tmAscii), ascii("0103020102"), true},
        {"ascii short", "01,03,10,00,00,01", fmt(pvGB19582_2008, tmAscii), ascii("0103020102").chopped(1), false},
        {"old C5 any byte", "01,C5,00,01,FF,00", fmt(pvOldFormat), "\x07", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SerialQuery q = BuildSerialQuery(row.text, row.format);
        // A new scanner for each row, so nothing kept from one buffer can affect the next.
        SerialReplyScanner scanner;
        EXPECT_EQ(scanner.complete(q, row.received), row.complete);
    }
    // Fed byte by byte, the scanner completes exactly at the last byte.
    const SerialQuery q = BuildSerialQuery("01,03,01,00,00,02", fmt());
    SerialReplyScanner scanner;
    // The stream opens with a false start, 01 03, and is 13 bytes long. At 9 bytes that first
    // candidate has its full length but fails the CRC; the real reply begins at offset 4 and ends
    // with byte 13. A failed candidate must therefore not stop the search.
    const QByteArray stream = QByteArray::fromHex("0103ff01") + reply;
    // One scanner sees the same buffer grow, as it does while a reply comes in; it must answer
    // false for 1 to 12 bytes and true at 13.
    for (int n = 1; n <= stream.size(); ++n)
        EXPECT_EQ(scanner.complete(q, stream.left(n)), n == stream.size()) << n;
}

} // namespace
