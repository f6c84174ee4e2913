#include "device/HarmonicFactorRows.h"

#include <QByteArray>

namespace {

struct Factor {
    const char* suffix;
    const char* caption;
    HarmonicFactorKind kind;
};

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
            rows << HarmonicFactorRow{texts[texts.size() - 2].constData(), texts.last().constData(),
                                      phaseWords * p + 30 + i++, f.kind};
        }
    }
    return rows;
}

}  // namespace

const QList<HarmonicFactorRow>& HarmonicFactorRows(bool voltages, bool neutral)
{
    static const QList<HarmonicFactorRow> voltage = MakeRows(true, false);
    static const QList<HarmonicFactorRow> current = MakeRows(false, false);
    static const QList<HarmonicFactorRow> currentWithNeutral = MakeRows(false, true);
    return voltages ? voltage : neutral ? currentWithNeutral : current;
}
