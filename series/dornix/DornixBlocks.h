#pragma once

#include "device/SeriesRequests.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>

// A function-03 block of the meter's register map: where it starts and how many registers it
// holds. The logic form, the pages and the logging take the blocks from one list, so a read and
// the check of its reply cannot drift apart.
struct DornixBlock {
    uint16_t start;
    int count;

    // The read of the whole block, the address placeholder first.
    QString Read() const { return ReadRequestText(start, count); }
    // A reply of this block: its start and its whole register count.
    bool Is(uint16_t replyStart, qsizetype replyCount) const { return replyStart == start && replyCount == count; }
};

namespace DornixBlocks {
inline constexpr DornixBlock Identity{0x0510, 9};
inline constexpr DornixBlock Frequency{0x052D, 3};
inline constexpr DornixBlock General{0x0100, 19};
inline constexpr DornixBlock Demand{0x0113, 1};
inline constexpr DornixBlock Alarm{0x0330, 31};
inline constexpr DornixBlock RealTime{0x0130, 36};
inline constexpr DornixBlock Energy{0x0156, 16};
inline constexpr DornixBlock Thd{0x0168, 8};
inline constexpr DornixBlock VoltageHarmonics{0x0170, 102};
inline constexpr DornixBlock CurrentHarmonics{0x01D6, 99};
}  // namespace DornixBlocks
