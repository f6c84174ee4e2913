#pragma once

#include "logfiles/LogTypes.h"
#include "series/dornix/DornixFormat.h"

#include <QList>
#include <QStringList>

#include <array>
#include <cstdint>

// The logging categories a classic meter fills, in the logging engine's category order.
enum class DornixLogCategory { RealTime, Demand, Energy, THD, VHS, IHS };
inline constexpr int DornixLogCategoryCount = 6;

// The logging switches of a classic device, in the order of its stored MonItems list.
// Harmonics covers both VHS and IHS.
struct DornixLogItems {
    bool RealTime = false;
    bool Demand = false;
    bool THD = false;
    bool Harmonics = false;
    bool Energy = false;
};

// The values of one logging sample, in each category's column order, with the flags of the
// categories whose data arrived. A value whose block did not arrive (or that could not be read)
// is NaN and is written as an empty field.
struct DornixLogValues {
    static constexpr std::array<int, DornixLogCategoryCount> Lengths = {32, 3, 8, 29, 90, 90};

    DornixLogValues();

    QList<double>& operator[](DornixLogCategory c) { return Values[int(c)]; }
    const QList<double>& operator[](DornixLogCategory c) const { return Values[int(c)]; }
    bool received(DornixLogCategory c) const { return Received[int(c)]; }

    std::array<QList<double>, DornixLogCategoryCount> Values;
    std::array<bool, DornixLogCategoryCount> Received{};
};

// The reads of one sample, in queue order; onlyLogThd drops the harmonic blocks when they are
// wanted only for the THD totals.
QStringList DornixLogRequests(const DornixLogItems& items, bool onlyLogThd);

// A new sample: no category received and every value "no value".
void BeginDornixLogSample(DornixLogValues& values);

// Takes one reply block into the sample: each value is its display text read back as a number,
// so it carries the display's scaling and decimals (harmonic ratios are taken as percent).
// Blocks of other addresses or lengths are ignored.
void DecodeDornixLogBlock(DornixLogValues& values, const DornixLogItems& items, uint16_t start,
                          const QList<uint16_t>& words, const DornixFormat& format);

// The logging engine's view of a classic device: its switches, and a sample's values and flags
// in the engine's categories.
TLogItems ToLogItems(const DornixLogItems& items);
DornixLogItems DornixLogItemsOf(const TLogItems& items);
void CopyDornixSample(const DornixLogValues& sample, TLogValueArrays& values, TLogReceivedFlags& received);
