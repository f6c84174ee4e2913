/*
 * Builds the constant tables that give each reading its label, caption, word, quantity and log
 * column. Each table is a function-local static, filled on the first call and handed out by const
 * reference, so it can be held until the program exits. The singles table is derived from the
 * register table, so a row changed there changes in both. The log runs refer to readings by the
 * word numbers of the register table, so renumbering a row there means adjusting the runs as well.
 */
#include "device/ReadingRows.h"

#include <QByteArray>

namespace {

// The singles come from the same rows with the word doubled and the name lengthened: "LabelVa" at
// word 1 becomes "LabelVa_float" at word 2, and the load type moves from word 32 to 64. Each call
// for singles adds a further set of names to the static list, so it is called only from a static
// initializer, which runs once.
QList<RealTimeReadingRow> MakeRealTimeRows(bool singles)
{
    using Q = MeterQuantity;
    static const RealTimeReadingRow kRegisters[] = {
        {"LabelF", "Frequency", 0, Q::Frequency},
        {"LabelVa", "Volts AN", 1, Q::Voltage},           {"LabelVb", "Volts BN", 2, Q::Voltage},
        {"LabelVc", "Volts CN", 3, Q::Voltage},           {"LabelVnavg", "Volts LN Average", 4, Q::Voltage},
        {"LabelVab", "Volts AB", 5, Q::Voltage},          {"LabelVbc", "Volts BC", 6, Q::Voltage},
        {"LabelVca", "Volts CA", 7, Q::Voltage},          {"LabelVlavg", "Volts LL Average", 8, Q::Voltage},
        {"LabelIa", "I A", 9, Q::Current},                {"LabelIb", "I B", 10, Q::Current},
        {"LabelIc", "I C", 11, Q::Current},               {"LabelIavg", "I Average", 12, Q::Current},
        {"LabelIn", "I N", 13, Q::Current},
        {"LabelPa", "Watt A", 14, Q::ActivePower},        {"LabelPb", "Watt B", 15, Q::ActivePower},
        {"LabelPc", "Watt C", 16, Q::ActivePower},        {"LabelPsum", "Watt Total", 17, Q::ActivePower},
        {"LabelQa", "VAR A", 18, Q::ReactivePower},       {"LabelQb", "VAR B", 19, Q::ReactivePower},
        {"LabelQc", "VAR C", 20, Q::ReactivePower},       {"LabelQsum", "VAR Total", 21, Q::ReactivePower},
        {"LabelSa", "VA A", 22, Q::ApparentPower},        {"LabelSb", "VA B", 23, Q::ApparentPower},
        {"LabelSc", "VA C", 24, Q::ApparentPower},        {"LabelSsum", "VA Total", 25, Q::ApparentPower},
        {"LabelPFa", "Pwr Factor A", 26, Q::PowerFactor}, {"LabelPFb", "Pwr Factor B", 27, Q::PowerFactor},
        {"LabelPFc", "Pwr Factor C", 28, Q::PowerFactor}, {"LabelPFavg", "Pwr Factor Total", 29, Q::PowerFactor},
        {"LabelU_unbl", "Unbalance V", 30, Q::Percent},   {"LabelI_unbl", "Unbalance I", 31, Q::Percent},
        {"LabelRT", "Load Type", 32, Q::CharCode},
    };
    // The rows point into these, which live as long as the program.
    static QList<QByteArray> names;
    QList<RealTimeReadingRow> rows;
    for (const RealTimeReadingRow& r : kRegisters) {
        if (!singles) {
            rows << r;
            continue;
        }
        // The row keeps a bare pointer to this text. A growing list moves its QByteArray objects
        // but not the characters they hold on the heap, so pointers in earlier rows stay valid as
        // long as no name is changed or removed.
        names << QByteArray(r.name) + "_float";
        rows << RealTimeReadingRow{names.last().constData(), r.caption, 2 * r.word, r.quantity};
    }
    return rows;
}

}  // namespace

const QList<RealTimeReadingRow>& RealTimeReadingRows(bool singles)
{
    static const QList<RealTimeReadingRow> registers = MakeRealTimeRows(false);
    static const QList<RealTimeReadingRow> floats = MakeRealTimeRows(true);
    return singles ? floats : registers;
}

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

const QList<RealTimeLogRun>& RealTimeLogRuns()
{
    using Q = MeterQuantity;
    // Column and reading advance together within a run: Watt C, reading 16, is 2 past its run's
    // first reading 14 and so fills column 12 + 2 = 14. The real-time runs fill columns 0 to 31
    // once each; reading 32, the load type, is in no run.
    static const QList<RealTimeLogRun> runs = {
        {lcRealTime, 0, 1, 8, Q::Voltage},         // AN, BN, CN, LN average, AB, BC, CA, LL average
        {lcRealTime, 8, 9, 4, Q::Current},         // A, B, C, average
        {lcRealTime, 12, 14, 4, Q::ActivePower},   // A, B, C, total
        {lcRealTime, 16, 18, 4, Q::ReactivePower},
        {lcRealTime, 20, 22, 4, Q::ApparentPower},
        {lcRealTime, 24, 26, 4, Q::PowerFactor},
        {lcRealTime, 28, 0, 1, Q::Frequency},
        {lcRealTime, 29, 13, 1, Q::Current},       // neutral
        {lcRealTime, 30, 30, 2, Q::Percent},       // voltage and current unbalance
        {lcDemand, 0, 33, 1, Q::ActivePower},
        {lcDemand, 1, 34, 1, Q::ReactivePower},
        {lcDemand, 2, 35, 1, Q::ApparentPower},
    };
    return runs;
}

const QList<HarmonicLogSection>& HarmonicLogSections()
{
    using Q = MeterQuantity;
    // Totals stand in column order, not word order, which is why word 33 precedes word 32. With
    // four totals a phase, voltage fills THD columns 8 to 19, so current starts at 20; another
    // voltage total would shift it.
    static const QList<HarmonicLogSection> sections = {
        // odd THD, even THD, THFF (hundredths), then the crest factor (thousandths)
        {lcVHS, 34, 8, {{30, Q::Percent2}, {31, Q::Percent2}, {33, Q::Percent2}, {32, Q::Thousandths}}},
        // odd THD, even THD (hundredths), K-factor (tenths)
        {lcIHS, 33, 20, {{30, Q::Percent2}, {31, Q::Percent2}, {32, Q::Tenths}}},
    };
    return sections;
}
