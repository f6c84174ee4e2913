#pragma once

// What the reply fuzzers share: the requests of the standard functions a reply is matched
// against, and reply events that take every reply and do nothing with it.

#include "comm/ModbusFrame.h"

#include <cstddef>
#include <iterator>

namespace fuzz {

// The requests of the standard functions.
inline constexpr const char* kStandardRequests[] = {
    "01,03,01,00,00,02",
    "01,01,00,10,00,0A",
    "01,02,00,00,00,03",
    "01,05,00,01,FF,00",
    "01,10,00,10,00,02,04,00,01,00,02",
    "01,14,0E,06,00,01,00,02,00,02,06,00,04,00,05,00,01",
    "01,15,0B,06,00,01,00,02,00,02,12,34,56,78",
};

// The request that pick chooses among the standard ones followed by a fuzzer's own.
template <std::size_t N>
const char* PickRequest(unsigned pick, const char* const (&own)[N])
{
    constexpr std::size_t standard = std::size(kStandardRequests);
    const std::size_t i = pick % (standard + N);
    return i < standard ? kStandardRequests[i] : own[i - standard];
}

inline void BindStandardEvents(ModbusReplyEvents& e)
{
    e.OnF01Response = e.OnF02Response = [](quint8, quint16, const QVector<bool>&) {};
    e.OnF03Response = e.OnF04Response = [](quint8, quint16, const QVector<quint16>&) {};
    e.OnF05Response = e.OnF06Response = [](quint8, quint16, quint16) {};
    e.OnF0FResponse = e.OnF10Response = e.OnF6AResponse = e.OnFB0Response = [](quint8, quint16, quint16) {};
    e.OnF14Response = e.OnF15Response = [](quint8, const QVector<TFileSubResp>&) {};
    e.OnResponseError = e.OnAfterResponse = [] {};
    e.OnFExResponse = [](quint8, quint8, int) {};
}

}  // namespace fuzz
