#pragma once

#include "device/QuantityFormatters.h"

#include <QList>

// The energy block the classic, Dornix VI and Dornix-Z meters share, in block order: imported and
// exported active and reactive energy, the totals and net values, then the apparent energy, each
// a register pair at its word (the offset an energy preset writes to). The series map each kind
// to their own value text and place the rows on their pages.
struct EnergyBlockRow {
    const char* name;     // "LabelEp_pos" ...
    const char* caption;  // "Ep_imp" ...
    int word;
    MeterEnergy kind;
};

const QList<EnergyBlockRow>& EnergyBlockRows();
