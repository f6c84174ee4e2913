// Arbitrary reply bytes against the serial reply evaluation: RTU, ASCII and the old format.
// The first input byte picks the request and the framing; the rest is the reply.
#include "comm/ModbusFrame.h"
#include "tests/fuzz/ReplyFuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace {

// The other requests a serial master sends (the old format's among them), after the standard ones.
const char* const kOwnRequests[] = {
    "01,07",
    "01,28,00,05,00,03",
    "01,29,00,10,00,03,ABC",
    "01,83,00,10,00,02",
    "01,91,01,AA",
    "01,C3,00,00,00,02",
    "01,C4",
    "01,B0,00,10,00,01,02,00,01",
    "01,C5,00,01,FF,00",
};

void bindOld(OldFormatEvents& o)
{
    o.OnF28Response = [](quint8, quint16, const QByteArray&) {};
    o.OnF29Response = [](quint8, quint16, quint16) {};
    o.OnF83Response = [](quint8, quint16, const QVector<quint16>&) {};
    o.OnF85Response = [](quint8, quint16, quint16) {};
    o.OnF91Response = [] {};
    o.OnFC3Response = [](quint8, quint16, quint16, const QVector<quint16>&) {};
    o.OnFC4Response = [](quint8, quint16) {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    SerialFormat format;
    format.version = (pick & 0x10) ? pvOldFormat : pvGB19582_2008;
    format.mode = (pick & 0x20) ? tmAscii : tmRtu;
    format.endCheck = !(pick & 0x40);
    format.ascii = (pick & 0x80) ? amLowerCase : amUpperCase;
    const SerialQuery q = BuildSerialQuery(fuzz::PickRequest(pick, kOwnRequests), format);
    const QByteArray received(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    static ModbusReplyEvents events;
    static OldFormatEvents old;
    static bool bound = false;
    if (!bound) {
        fuzz::BindStandardEvents(events);
        bindOld(old);
        bound = true;
    }
    // Fed in two pieces, as a line delivers them.
    SerialReplyScanner scanner;
    scanner.complete(q, QByteArrayView(received).first(received.size() / 2));
    scanner.complete(q, received);
    for (bool lineError : {false, true}) {
        const ReplyOutcome out = EvaluateSerialReply(q, received, lineError);
        FireReplyEvents(out, q.request, q.format.version, events, &old);
    }
    // The request text parser gets the bytes too.
    for (RequestRows rows : {RequestRows::Standard, RequestRows::OldSerial, RequestRows::OldTcp})
        (void)ParseRequestText(QByteArrayView(received), rows);
    return 0;
}
