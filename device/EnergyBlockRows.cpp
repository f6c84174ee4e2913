/*
 * Keeps one table of nine energy rows, built on the first call and returned by reference; words
 * step by two because each value fills two registers.
 */
#include "device/EnergyBlockRows.h"

const QList<EnergyBlockRow>& EnergyBlockRows()
{
    using E = MeterEnergy;
    static const QList<EnergyBlockRow> rows = {
        {"LabelEp_pos", "Ep_imp", 0, E::KWh},       {"LabelEp_neg", "Ep_exp", 2, E::KWh},
        {"LabelEq_L", "Eq_imp", 4, E::Kvarh},       {"LabelEq_C", "Eq_exp", 6, E::Kvarh},
        {"LabelEp_total", "Ep_total", 8, E::KWh},   {"LabelEp_net", "Ep_net", 10, E::KWh},
        {"LabelEq_total", "Eq_total", 12, E::Kvarh}, {"LabelEq_net", "Eq_net", 14, E::Kvarh},
        {"LabelEs", "Es", 16, E::KVAh},
    };
    return rows;
}
