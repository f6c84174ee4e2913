#pragma once

#include <QList>

// The harmonic factors that follow the 30 orders of each phase's spectrum: for voltages the odd
// and even THD, the crest factor and the THFF of phases A to C; for currents the odd and even THD
// and the K factor of phases A to C (and N where the meter has it). The series map each kind to
// their own value text and each row to their own block.
enum class HarmonicFactorKind { Percent2, Thousandths, Tenths };

struct HarmonicFactorRow {
    const char* name;     // "LabelTHD_Va_odd" ...
    const char* caption;  // "Odd THD V A" ...
    int word;             // 30.. of each phase's 34 (voltage) or 33 (current) words
    HarmonicFactorKind kind;
};

// The total harmonic distortion of the three voltages, the three currents and their averages:
// voltage and current of a phase side by side, each at its word of the THD block.
const QList<HarmonicFactorRow>& HarmonicTotalRows();
// Phase by phase, the factors in the order above.
const QList<HarmonicFactorRow>& HarmonicFactorRows(bool voltages, bool neutral = false);
