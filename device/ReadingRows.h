#pragma once

#include "device/QuantityFormatters.h"
#include "device/ValueRows.h"
#include "logfiles/LogTypes.h"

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

// The logged values of the real-time block of the classic, Dornix VI and Dornix-Z meters: runs of
// consecutive readings (reading i as in RealTimeReadingRows: word i of the classic block, words
// 2i and 2i + 1 of the singles) and the log columns they fill. Readings 33 to 35 follow the
// real-time readings in the classic and Dornix VI blocks: the active, reactive and apparent
// demand.
struct RealTimeLogRun {
    TLogCategory category;  // lcRealTime or lcDemand
    int firstColumn;
    int firstReading;
    int count;
    MeterQuantity quantity;
};

const QList<RealTimeLogRun>& RealTimeLogRuns();

// The harmonic blocks of the classic and Dornix-Z meters as logged, voltage then current: a
// section of words per phase, three sections a block. A section starts with the ratios of the
// orders 2 to 31 (hundredths of a percent, the ratio category's columns 30 * phase on) and holds
// the phase's totals, which fill the THD category from its phase-A column on, a phase after the
// other.
struct HarmonicLogTotal {
    int word;                // within the section
    MeterQuantity quantity;  // Percent2, Thousandths or Tenths
};

struct HarmonicLogSection {
    TLogCategory ratios;  // lcVHS or lcIHS
    int sectionWords;
    int thdColumn;        // phase A's first THD column
    QList<HarmonicLogTotal> totals;
};

const QList<HarmonicLogSection>& HarmonicLogSections();
