#pragma once

#include "device/QuantityFormatters.h"
#include "device/ValueRows.h"

#include <QList>

#include <array>

// Reading tables the pages of several series share: each row a value label's name, its caption,
// its word and what it reads. The series map what a row reads to their own value text and place
// the rows on their pages.

// The real-time readings of the classic, Dornix VI and Dornix-Z meters, in register order:
// frequency, the line-to-neutral and line-to-line voltages with their averages, the currents with
// their average and the neutral current, active, reactive and apparent power of each phase with
// their totals, the power factors, the unbalances and the load type. The classic meters hold
// reading i in word i; the IEEE singles of Dornix VI and Dornix-Z take words 2i and 2i + 1, and
// their labels end "_float".
struct RealTimeReadingRow {
    const char* name;     // "LabelVa" or "LabelVa_float" ...
    const char* caption;  // "Volts AN" ...
    int word;
    MeterQuantity quantity;
};

const QList<RealTimeReadingRow>& RealTimeReadingRows(bool singles);

// The value text a series shows each real-time quantity with, indexed by the quantity
// (MeterQuantity::Frequency .. MeterQuantity::CharCode).
template <class Source>
using RealTimeTexts = std::array<WordFormatter<Source>, int(MeterQuantity::CharCode) + 1>;

// The energy block the classic, Dornix VI and Dornix-Z meters share, in block order: imported and
// exported active and reactive energy, the totals and net values, then the apparent energy, each
// a register pair at its word (the offset an energy preset writes to).
struct EnergyBlockRow {
    const char* name;     // "LabelEp_pos" ...
    const char* caption;  // "Ep_imp" ...
    int word;
    MeterEnergy kind;
};

const QList<EnergyBlockRow>& EnergyBlockRows();
