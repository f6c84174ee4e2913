/*
 * Builds the tables that tie a label's object name and caption to the word holding its value and
 * to the kind of number it is. Each table is made at the first call that needs it and then handed
 * out by reference for the rest of the program.
 */
#include "device/HarmonicFactorRows.h"

#include <QByteArray>

namespace {

struct Factor {
    const char* suffix;
    const char* caption;
    HarmonicFactorKind kind;
};

// A factor's place in its array is also its word offset after the 30 orders, so reordering an
// array changes which word is read. For voltages, phase B's crest factor is word 34 * 1 + 30 + 2 =
// 66, named LabelTHD_Vb_crest.
QList<HarmonicFactorRow> MakeRows(bool voltages, bool neutral)
{
    using K = HarmonicFactorKind;
    static const Factor kVoltage[] = {{"odd", "Odd THD V ", K::Percent2},
                                      {"even", "Even THD V ", K::Percent2},
                                      {"crest", "Crest Factor V ", K::Thousandths},
                                      {"thff", "THFF V ", K::Percent2}};
    static const Factor kCurrent[] = {{"odd", "Odd THD I ", K::Percent2},
                                      {"even", "Even THD I ", K::Percent2},
                                      {"K", "K Factor I ", K::Tenths}};
    const struct {
        const char* key;
        const char* caption;
    } phases[] = {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"4", "N"}};
    // The rows point into these, which live as long as the program.
    static QList<QByteArray> texts;
    const int phaseWords = voltages ? 34 : 33;
    QList<HarmonicFactorRow> rows;
    for (int p = 0; p < (neutral ? 4 : 3); ++p) {
        int i = 0;
        for (const Factor& f : voltages ? QList<Factor>(std::begin(kVoltage), std::end(kVoltage))
                                        : QList<Factor>(std::begin(kCurrent), std::end(kCurrent))) {
            texts << QByteArray("LabelTHD_") + (voltages ? "V" : "I") + phases[p].key + '_' + f.suffix;
            texts << QByteArray(f.caption) + phases[p].caption;
            // The pointers stay good while texts grows: the list may move its QByteArray objects,
            // but not the characters they own. Removing or editing an entry would break that.
            rows << HarmonicFactorRow{texts[texts.size() - 2].constData(), texts.last().constData(),
                                      phaseWords * p + 30 + i++, f.kind};
        }
    }
    return rows;
}

}  // namespace

const QList<HarmonicFactorRow>& HarmonicTotalRows()
{
    using K = HarmonicFactorKind;
    static const QList<HarmonicFactorRow> rows = {
        {"LabelTHD_Va", "THD Volts AN/AB", 0, K::Percent2},   {"LabelTHD_Ia", "THD I A", 4, K::Percent2},
        {"LabelTHD_Vb", "THD Volts BN/CA", 1, K::Percent2},   {"LabelTHD_Ib", "THD I B", 5, K::Percent2},
        {"LabelTHD_Vc", "THD Volts CN/BC", 2, K::Percent2},   {"LabelTHD_Ic", "THD I C", 6, K::Percent2},
        {"LabelTHD_Vavg", "THD Volts Average", 3, K::Percent2}, {"LabelTHD_Iavg", "THD I Average", 7, K::Percent2},
    };
    return rows;
}

// neutral counts for currents only; with voltages it is ignored.
const QList<HarmonicFactorRow>& HarmonicFactorRows(bool voltages, bool neutral)
{
    static const QList<HarmonicFactorRow> voltage = MakeRows(true, false);
    static const QList<HarmonicFactorRow> current = MakeRows(false, false);
    static const QList<HarmonicFactorRow> currentWithNeutral = MakeRows(false, true);
    return voltages ? voltage : neutral ? currentWithNeutral : current;
}
