// Arbitrary reply bytes against the serial reply evaluation: RTU, ASCII and the old format.
// The first input byte picks the request and the framing; the rest is the reply.
#include "comm/ModbusFrame.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const kRequests[] = {
    "01,03,01,00,00,02",
    "01,01,00,10,00,0A",
    "01,02,00,00,00,03",
    "01,05,00,01,FF,00",
    "01,10,00,10,00,02,04,00,01,00,02",
    "01,14,0E,06,00,01,00,02,00,02,06,00,04,00,05,00,01",
    "01,15,0B,06,00,01,00,02,00,02,12,34,56,78",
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

void bindAll(ModbusReplyEvents& e, OldFormatEvents& o)
{
    e.OnF01Response = e.OnF02Response = [](quint8, quint16, const QVector<bool>&) {};
    e.OnF03Response = e.OnF04Response = [](quint8, quint16, const QVector<quint16>&) {};
    e.OnF05Response = e.OnF06Response = [](quint8, quint16, quint16) {};
    e.OnF0FResponse = e.OnF10Response = e.OnF6AResponse = e.OnFB0Response = [](quint8, quint16, quint16) {};
    e.OnF14Response = e.OnF15Response = [](quint8, const QVector<TFileSubResp>&) {};
    e.OnResponseError = e.OnAfterResponse = [] {};
    e.OnFExResponse = [](quint8, quint8, int) {};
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
    constexpr size_t count = sizeof kRequests / sizeof kRequests[0];
    SerialFormat format;
    format.version = (pick & 0x10) ? pvOldFormat : pvGB19582_2008;
    format.mode = (pick & 0x20) ? tmAscii : tmRtu;
    format.endCheck = !(pick & 0x40);
    format.ascii = (pick & 0x80) ? amLowerCase : amUpperCase;
    const SerialQuery q = BuildSerialQuery(kRequests[pick % count], format);
    const QByteArray received(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    static ModbusReplyEvents events;
    static OldFormatEvents old;
    static bool bound = false;
    if (!bound) {
        bindAll(events, old);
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
