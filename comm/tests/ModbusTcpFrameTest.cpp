/*
 * Checks how Modbus TCP queries are built from text, how received bytes are judged against them,
 * and whether a byte stream still ends on a frame boundary. The caller's identifier counter is
 * passed into each build and changed there, so the order of the calls in a test decides the
 * expected bytes. For replies, a helper builds a query, evaluates the bytes, fires the events into
 * a log and returns them as one line, which a table of cases compares with the expected text.
 */
#include "comm/ModbusFrame.h"
#include "comm/tests/EventLog.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// An MBAP frame: transaction identifier, protocol 0, length, then the PDU bytes (unit first).
QByteArray mbap(int tid, const char* pduHex)
{
    const QByteArray pdu = QByteArray::fromHex(pduHex);
    QByteArray f;
    // Each value goes out as two bytes, high byte first. The length counts the unit byte too:
    // mbap(7, "018302") gives 00 07 00 00 00 03 01 83 02.
    for (int v : {tid, 0, static_cast<int>(pdu.size())}) {
        f.append(static_cast<char>(v >> 8));
        f.append(static_cast<char>(v & 0xFF));
    }
    return f + pdu;
}

TEST(ModbusTcpFraming, HeaderLengthsAndTransactionSequence)
{
    // The counter holds the last identifier used and is advanced before use, so -1 makes the first
    // query carry 0.
    int tid = -1;
    const TcpQuery first = BuildTcpQuery("01,03,01,00,00,14", pvGB19582_2008, true, tid);
    EXPECT_EQ(first.framed.toHex(), QByteArray("000000000006010301000014"));
    // 6 header bytes, then unit, function and byte count, then 0x14 = 20 registers of 2 bytes: 6 +
    // 3 + 40 = 49. An exception has 3 bytes after the header, hence 9.
    EXPECT_EQ(first.replyLength, 49);
    EXPECT_EQ(first.exceptionLength, 9);
    EXPECT_EQ(first.requestLength, 12);

    // A null query consumes no identifier.
    const TcpQuery null = BuildTcpQuery("", pvGB19582_2008, true, tid);
    EXPECT_TRUE(null.nullQuery);
    // The null query is a bare zero byte without an MBAP header.
    EXPECT_EQ(null.framed, QByteArray(1, '\0'));
    EXPECT_EQ(null.replyLength, 0);
    EXPECT_EQ(BuildTcpQuery("01,06,00,01,00,02", pvGB19582_2008, true, tid).framed.toHex(),
              QByteArray("000100000006010600010002"));

    // Identifiers are 16 bits wide: after 0xFFFF the next one is 0.
    tid = 0xFFFE;
    EXPECT_EQ(BuildTcpQuery("01,06,00,01,00,02", pvGB19582_2008, true, tid).transactionId, 0xFFFF);
    EXPECT_EQ(BuildTcpQuery("01,06,00,01,00,02", pvGB19582_2008, true, tid).transactionId, 0);
    // With the flag false the identifier is 0 for each query, whatever the counter holds.
    tid = 41;
    EXPECT_EQ(BuildTcpQuery("01,06,00,01,00,02", pvGB19582_2008, false, tid).transactionId, 0);
    EXPECT_EQ(BuildTcpQuery("01,06,00,01,00,02", pvGB19582_2008, false, tid).transactionId, 0);

    // The old format here knows only its reduced rows, with exception replies.
    tid = -1;
    const TcpQuery b0 = BuildTcpQuery("01,B0,00,10,00,01,02,00,01", pvOldFormat, true, tid);
    EXPECT_EQ(b0.framed.toHex(), QByteArray("00000000000901b000100001020001"));
    // The B0 reply repeats unit, function, address and count, 6 bytes after the 6 of the header.
    EXPECT_EQ(b0.replyLength, 12);
    EXPECT_EQ(b0.exceptionLength, 9);
    EXPECT_TRUE(BuildTcpQuery("01,C4", pvOldFormat, true, tid).nullQuery);
    // The B0 query took identifier 0; the C4 text, unknown to this format, became a null query and
    // took none.
    EXPECT_EQ(tid, 0);
}

QString evaluate(const char* text, TProtocolVersion version, const QByteArray& received, bool* complete = nullptr)
{
    int tid = 6; // the query carries identifier 7
    const TcpQuery q = BuildTcpQuery(text, version, true, tid);
    const ReplyOutcome out = EvaluateTcpReply(q, received);
    // Completeness is asked separately from the outcome, because the two can differ for the same
    // bytes.
    if (complete)
        *complete = TcpReplyComplete(q, received);
    EventLog log;
    ModbusReplyEvents events;
    // The lambda reads the outcome by reference, so it must outlive the firing of the events
    // below.
    log.bindReplyEvents(events, [&] { return out.errorKind; });
    FireReplyEvents(out, q.request, q.version, events, nullptr);
    return log.joined();
}

TEST(ModbusTcpReply, EvaluatesAndCompletesOnWholeFramesOfTheCurrentTransaction)
{
    // The registers 0x1234 and 0x00FF appear in the log as 4660 and 255; the 256 before them is
    // the query's address 0x0100, which the reply does not carry.
    const QByteArray reply = mbap(7, "010304123400ff");
    const struct {
        const char* name;
        const char* text;
        TProtocolVersion version;
        QByteArray received;
        // Not the same as success: a reply with a wrong byte count is complete yet logs Error 3,
        // while an exception is reported as such yet leaves this false.
        bool complete;
        const char* events;
    } rows[] = {
        {"read", "01,03,01,00,00,02", pvGB19582_2008, reply, true, "F03 1 256 [4660,255] | After"},
        {"late answer skipped", "01,03,01,00,00,02", pvGB19582_2008, mbap(6, "010304000100 02") + reply, true,
         "F03 1 256 [4660,255] | After"},
        {"only a late answer", "01,03,01,00,00,02", pvGB19582_2008, mbap(6, "010304000100 02"), false,
         "Error 1 | After"},
        {"one byte short", "01,03,01,00,00,02", pvGB19582_2008, reply.chopped(1), false, "Error 2 | After"},
        {"merged with more bytes", "01,03,01,00,00,02", pvGB19582_2008, reply + QByteArray::fromHex("0007"), true,
         "F03 1 256 [4660,255] | After"},
        {"garbage in front", "01,03,01,00,00,02", pvGB19582_2008, QByteArray(1, 0) + reply, false, "Error 2 | After"},
        {"wrong unit", "01,03,01,00,00,02", pvGB19582_2008, mbap(7, "020304123400ff"), false, "Error 2 | After"},
        {"wrong length field", "01,03,01,00,00,02", pvGB19582_2008,
         mbap(7, "010304123400ff").replace(5, 1, "\x08", 1) + QByteArray(1, 0), false, "Error 2 | After"},
        {"byte count 2N-2", "01,03,01,00,00,02", pvGB19582_2008, mbap(7, "010302123400ff"), true, "Error 3 | After"},
        {"exception", "01,03,01,00,00,02", pvGB19582_2008, mbap(7, "018302"), false, "FEx 1 3 2 | After"},
        {"exception merged", "01,03,01,00,00,02", pvGB19582_2008, mbap(7, "018302") + "xyz", false,
         "FEx 1 3 2 | After"},
        {"nothing", "01,03,01,00,00,02", pvGB19582_2008, {}, false, "Error 1 | After"},
        {"write echo", "01,10,00,10,00,02,04,00,01,00,02", pvGB19582_2008, mbap(7, "011000100002"), true,
         "F10 1 16 2 | After"},
        {"6A echo checked", "01,6A,00,10,00,01,02,00,01", pvGB19582_2008, mbap(7, "016a00100002"), true,
         "Error 3 | After"},
        {"broadcast", "00,06,00,01,00,02", pvGB19582_2008, {}, false, "After"},
        {"old B0", "01,B0,00,10,00,01,02,00,01", pvOldFormat, mbap(7, "01b000100001"), true, "FB0 1 16 1 | After"},
        {"old exception is an error", "01,B0,00,10,00,01,02,00,01", pvOldFormat, mbap(7, "01b002"), false,
         "Error 2 | After"},
        {"old short", "01,06,00,01,00,02", pvOldFormat, QByteArray::fromHex("0007"), false, "Error 1 | After"},
        {"old exception", "01,06,00,01,00,02", pvOldFormat, mbap(7, "018602"), false, "Error 4 | After"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bool complete = false;
        // This call must come before the next check, since it fills in the flag compared there.
        EXPECT_EQ(evaluate(row.text, row.version, row.received, &complete), QString::fromLatin1(row.events));
        EXPECT_EQ(complete, row.complete);
    }
}

TEST(ModbusTcpReply, StreamInStepOnlyWithWholeFrames)
{
    const QByteArray frame = mbap(7, "010304123400ff");
    // An empty buffer has no partial frame, so it counts as in step.
    EXPECT_TRUE(MbapStreamInStep({}));
    EXPECT_TRUE(MbapStreamInStep(frame));
    // Frames may follow each other with different identifiers; only the boundaries matter here.
    EXPECT_TRUE(MbapStreamInStep(frame + mbap(8, "018302")));
    EXPECT_FALSE(MbapStreamInStep(frame.chopped(1)));
    EXPECT_FALSE(MbapStreamInStep(frame + QByteArray(1, 0)));
    EXPECT_FALSE(MbapStreamInStep("garbage garbage"));
    // The length 3 matches the three bytes that follow, so the protocol field, 1 instead of 0, is
    // what puts this one out of step.
    EXPECT_FALSE(MbapStreamInStep(QByteArray::fromHex("000700010003010304")));
}

} // namespace
