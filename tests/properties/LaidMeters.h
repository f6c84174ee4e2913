#pragma once

// Meters of seeded words with the words that say how other words read (the current input, the
// frequency option, the alarm outputs' and analog outputs' quantities and types, the divider
// output, the input types and units, the ratios, the data logs' headers) laid as meters hold them.

#include "tests/properties/SeriesExceptions.h"
#include "tests/properties/SettingsImageWalk.h"
#include "tests/smoke/SmokeDeviceTypes.h"

#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace props {

// A register of a series and the values meters hold there, one per image in turn. A value made of
// several blocks is made of these.
struct LaidWord {
    const char* series;
    uint16_t address;
    // The values meters hold; a value of 0x8000 and above is a header word drawn by the seed.
    std::vector<uint16_t> values;
};

// A data log's header: registers in the high byte, sectors in the low one, then its interval.
inline constexpr uint16_t kDrawnHeader = 0x8000;
inline constexpr uint16_t kDrawnInterval = 0x8001;
// The current input of the hardware blocks (a mA or mV input counts its CT secondary as 1; 5 A).
inline const LaidWord kLaidWords[] = {
    {"DornixN", 0xF085, {200, 333, 5, 668, 100}},
    {"DornixN", 0xF0C5, {200, 333, 5, 668, 100}},
    // The alarm outputs on a current and an active power (codes of the layout before 3.01, then
    // of the one from it), setpoints the CT ratio scales.
    {"DornixN", 0x03C7, {7}},
    {"DornixN", 0x03CA, {11}},
    {"DornixN", 0x190A, {10}},
    {"DornixN", 0x190D, {17}},
    // Alarm rules 1 to 3 on I A, Watt A and Volts AN.
    {"Dornix", 0x0330 + 4, {9}},
    {"Dornix", 0x0330 + 7, {14}},
    {"Dornix", 0x0330 + 10, {1}},
    {"DornixVI", 0xF1F0, {200, 333, 5, 100}},
    // The frequency option: 3 counts a frequency in tenths of a hertz.
    {"DornixVI", 0xF112, {3, 0}},
    // Alarm rules 1 to 4 on I A, Watt A, Volts AN and Frequency.
    {"DornixVI", 0x1046 + 8, {9}},
    {"DornixVI", 0x1046 + 13, {14}},
    {"DornixVI", 0x1046 + 18, {1}},
    {"DornixVI", 0x1046 + 23, {0}},
    // The analog outputs' types (of modules 1 and 2) and parameters: Frequency, I A, Watt A,
    // Volts AN.
    {"DornixVI", 0x109E + 11, {0, 1}},
    {"DornixVI", 0x109E + 29, {1, 0}},
    {"DornixVI", 0x109E + 36, {0, 9}},
    {"DornixVI", 0x109E + 37, {9, 14}},
    {"DornixVI", 0x109E + 38, {14, 1}},
    {"DornixVI", 0x109E + 39, {1, 0}},
    {"DornixVI", 0x1100, {kDrawnHeader}},
    {"DornixVI", 0x1101, {kDrawnInterval}},
    {"DornixVI", 0x11C0, {kDrawnHeader}},
    {"DornixVI", 0x11C1, {kDrawnInterval}},
    {"DornixVI", 0x1280, {kDrawnHeader}},
    {"DornixVI", 0x1281, {kDrawnInterval}},
    // The general block of a Dornix-Z: the wiring (2: two wattmeters), the PT primary (two words,
    // tenths of a volt), the PT secondary (tenths; 0 forms no ratio) and the CT primary.
    {"DornixZ", 0x1003, {0, 2}},
    {"DornixZ", 0x1005, {0}},
    {"DornixZ", 0x1006, {1000, 38000}},
    {"DornixZ", 0x1007, {1000, 0, 1200}},
    {"DornixZ", 0x1008, {5, 200, 0}},
    // Alarm rules 1 to 4 on I A, Watt A, Volts AN and Frequency.
    {"DornixZ", 0x14F0, {9}},
    {"DornixZ", 0x14F0 + 5, {14}},
    {"DornixZ", 0x14F0 + 10, {1}},
    {"DornixZ", 0x14F0 + 15, {0}},
    // The divider output kind of the option block (word 5 of the 360's, word 6 of the 380's): none,
    // mV, V and mA; U-max in its unit.
    {"Falko350", 0xF205, {1, 2, 4, 3}},
    {"Falko350", 0xF206, {1, 2, 4, 3}},
    {"Falko350", 0x0104, {75}},
    // The DI types: counting inputs and state inputs.
    {"Falko350", 0x0125, {3, 0, 1}},
    // The DI types (a set bit counts pulses, a clear one is a state input) and the units of DI 1
    // and 2 (1 to 5 named, others not).
    {"Selvar680", 0x080F, {0x00FF, 0x0000, 0x0055}},
    {"Selvar680", 0x080F + 17, {1, 3, 5, 0}},
    {"Selvar680", 0x080F + 18, {2, 4, 6}},
    {"Selvar680", 0x1300, {kDrawnHeader}},
    {"Selvar680", 0x1301, {kDrawnInterval}},
    {"Selvar680", 0x13C0, {kDrawnHeader}},
    {"Selvar680", 0x13C1, {kDrawnInterval}},
    {"Selvar680", 0x1480, {kDrawnHeader}},
    {"Selvar680", 0x1481, {kDrawnInterval}},
};

// The meter of a type at a firmware: seeded words, the series' image words, and each word of the
// series in table laid at the value pick chooses of its values (a drawn header or interval drawn).
template <size_t N>
RegisterImage LaidMeterOf(const smoke::TypeRow& row, const QString& firmware, uint32_t seed, const LaidWord (&table)[N],
                          const std::function<size_t(size_t values)>& pick)
{
    QList<ExceptionRow> rows;
    for (const ExceptionRow& r : SeriesExceptions::Of(QLatin1String(row.series), firmware))
        if (r.kind == RowKind::ImageWord)
            rows << r;
    RegisterImage image(Fill::Random, seed, rows, row.type);
    std::mt19937 draw(seed * 7919u + 13u);
    QHash<uint16_t, uint16_t> laid;
    for (const LaidWord& word : table) {
        if (QLatin1String(word.series) != QLatin1String(row.series))
            continue;
        const uint16_t value = word.values[pick(word.values.size())];
        if (value == kDrawnHeader)
            laid.insert(word.address, uint16_t(((1 + draw() % 40) << 8) | (1 + draw() % 30)));
        else if (value == kDrawnInterval)
            laid.insert(word.address, uint16_t(1 + draw() % 3600));
        else
            laid.insert(word.address, value);
    }
    image.Lay(laid);
    return image;
}

// The meter of a type at a firmware with the laid words of kLaidWords at the value of the seed's turn.
inline RegisterImage LaidMeterOf(const smoke::TypeRow& row, const QString& firmware, uint32_t seed)
{
    return LaidMeterOf(row, firmware, seed, kLaidWords, [seed](size_t values) { return (seed - 1) % values; });
}

}  // namespace props
