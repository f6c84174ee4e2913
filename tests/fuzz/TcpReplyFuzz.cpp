// Arbitrary reply bytes against the network master's reply evaluation (MBAP header check,
// late-answer skipping, match and events). The first input byte picks the request and the format.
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
    "01,6A,00,10,00,01,02,00,01",
    "01,14,0E,06,00,01,00,02,00,02,06,00,04,00,05,00,01",
    "01,15,0B,06,00,01,00,02,00,02,12,34,56,78",
    "01,B0,00,10,00,01,02,00,01",
    "01,07",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    constexpr size_t count = sizeof kRequests / sizeof kRequests[0];
    const TProtocolVersion version = (data[0] & 0x80) ? pvOldFormat : pvGB19582_2008;
    int tid = data[1] - 1;
    const TcpQuery q = BuildTcpQuery(kRequests[data[0] % count], version, true, tid);
    const QByteArray received(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    static ModbusReplyEvents events = [] {
        ModbusReplyEvents e;
        e.OnF01Response = e.OnF02Response = [](quint8, quint16, const QVector<bool>&) {};
        e.OnF03Response = e.OnF04Response = [](quint8, quint16, const QVector<quint16>&) {};
        e.OnF05Response = e.OnF06Response = [](quint8, quint16, quint16) {};
        e.OnF0FResponse = e.OnF10Response = e.OnF6AResponse = e.OnFB0Response = [](quint8, quint16, quint16) {};
        e.OnF14Response = e.OnF15Response = [](quint8, const QVector<TFileSubResp>&) {};
        e.OnResponseError = e.OnAfterResponse = [] {};
        e.OnFExResponse = [](quint8, quint8, int) {};
        return e;
    }();
    for (qsizetype n : {received.size() / 3, received.size()})
        (void)TcpReplyComplete(q, QByteArrayView(received).first(n));
    (void)MbapStreamInStep(received);
    const ReplyOutcome out = EvaluateTcpReply(q, received);
    FireReplyEvents(out, q.request, q.version, events, nullptr);
    return 0;
}
