// Arbitrary reply bytes against the network master's reply evaluation (MBAP header check,
// late-answer skipping, match and events). The first input byte picks the request and the format.
#include "comm/ModbusFrame.h"
#include "tests/fuzz/ReplyFuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace {

// The vendor functions a network master sends too, after the standard ones.
const char* const kOwnRequests[] = {
    "01,6A,00,10,00,01,02,00,01",
    "01,B0,00,10,00,01,02,00,01",
    "01,07",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const TProtocolVersion version = (data[0] & 0x80) ? pvOldFormat : pvGB19582_2008;
    int tid = data[1] - 1;
    const TcpQuery q = BuildTcpQuery(fuzz::PickRequest(data[0], kOwnRequests), version, true, tid);
    const QByteArray received(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    static ModbusReplyEvents events = [] {
        ModbusReplyEvents e;
        fuzz::BindStandardEvents(e);
        return e;
    }();

    for (qsizetype n : {received.size() / 3, received.size()})
        (void)TcpReplyComplete(q, QByteArrayView(received).first(n));
    (void)MbapStreamInStep(received);
    const ReplyOutcome out = EvaluateTcpReply(q, received);
    FireReplyEvents(out, q.request, q.version, events, nullptr);
    return 0;
}
