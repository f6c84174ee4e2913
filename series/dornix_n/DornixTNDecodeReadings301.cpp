#include "series/dornix_n/DornixTNDecode.h"

// The reading blocks of the register map from firmware "3.01": IEEE singles for the real-time
// values, signed energies with quadrants, time-of-use energy per tariff, harmonic figures and
// spectra to order 63, phase angles. As on the older map they fill the values of a pending
// logging sample; the phase angles are also kept for the phasor page.

namespace {

using namespace DornixTNDecode;
using F = TFormDornixTNForm;
using D = DornixTNFormat;

// One single of the real-time block: its first word, its formatter, its slot on models 0-2 and
// on model 3 (-1: not logged there).
struct SingleField {
    int word;
    PairFormatter format;
    TLogCategory category;
    int slot;
    int slotModel3;
};

const QList<SingleField> kRealTime = [] {
    QList<SingleField> t = {
        {0, &D::FormatFloatFrequency, lcRealTime, 28, -1},
        {24, &D::FormatFloatCurrent, lcRealTime, 29, 29},  // a further current, shown on no page
        {26, &D::FormatFloatCurrent, lcRealTime, 30, 30},  // I N
        {30, &D::FormatFloatCurrent, lcRealTime, 11, 11},  // I Average; I Total is not logged
        {64, &D::FormatFloatPercent, lcRealTime, 31, -1},
        {66, &D::FormatFloatPercent, lcRealTime, 32, -1},
    };
    // Runs of consecutive singles: first word, count, formatter, first slot, logged on model 3.
    const struct {
        int word;
        int count;
        PairFormatter format;
        TLogCategory category;
        int slot;
        bool model3;
    } runs[] = {
        {2, 8, &D::FormatFloatVoltage, lcRealTime, 0, false},         // AN, BN, CN, avg, AB, BC, CA, avg
        {18, 3, &D::FormatFloatCurrent, lcRealTime, 8, true},         // A, B, C
        {32, 4, &D::FormatFloatActivePower, lcRealTime, 12, true},    // A, B, C, total
        {40, 4, &D::FormatFloatReactivePower, lcRealTime, 16, true},
        {48, 4, &D::FormatFloatApparentPower, lcRealTime, 20, true},
        {56, 4, &D::FormatFloatPowerFactor, lcRealTime, 24, false},
        {70, 1, &D::FormatFloatActivePower, lcDemand, 0, false},
        {72, 1, &D::FormatFloatReactivePower, lcDemand, 1, false},
        {74, 1, &D::FormatFloatApparentPower, lcDemand, 2, false},
        {76, 4, &D::FormatFloatCurrent, lcDemand, 3, false},          // A, B, C, N
        {84, 1, &D::FormatFloatActivePower, lcDemand, 7, false},      // predicted demands
        {86, 1, &D::FormatFloatReactivePower, lcDemand, 8, false},
        {88, 1, &D::FormatFloatApparentPower, lcDemand, 9, false},
        {90, 4, &D::FormatFloatCurrent, lcDemand, 10, false},
    };
    for (const auto& run : runs)
        for (int i = 0; i < run.count; ++i)
            t.append({run.word + 2 * i, run.format, run.category, run.slot + i, run.model3 ? run.slot + i : -1});
    return t;
}();

void DecodeRealTime(F& form, const Words& words)
{
    if (words.size() != 98)
        return;
    const D format = form.Format();
    DecodeRealTimeFields(form, kRealTime, [&](const SingleField& field) {
        return LoggedValue((format.*field.format)(words[field.word], words[field.word + 1]));
    });
}

// The energy formatter of a unit (0 kWh, 1 kvarh, 2 kVAh): three decimals when the meter
// reports secondary energies, one otherwise; none while it has not reported its reading.
PairFormatter EnergyFormatter(const F& form, int unit)
{
    static const PairFormatter coarse[3] = {&D::FormatEnergyKWh, &D::FormatEnergyKvarh, &D::FormatEnergyKVAh};
    static const PairFormatter fine[3] = {&D::FormatFineEnergyKWh, &D::FormatFineEnergyKvarh,
                                          &D::FormatFineEnergyKVAh};
    const std::optional<bool> fineEnergy = form.FineEnergy();
    if (!fineEnergy)
        return nullptr;
    return *fineEnergy ? fine[unit] : coarse[unit];
}

// An energy of a meter whose reading is not known is logged as no value, as a read that did not arrive.
double LoggedEnergy(const F& form, const D& format, int unit, const Words& words, int value)
{
    const PairFormatter formatter = EnergyFormatter(form, unit);
    return formatter ? LoggedValue((format.*formatter)(words[2 * value], words[2 * value + 1])) : LogNoValue;
}

// Values 0-23 (imp, exp, total, net, q1-q4 of each unit) keep their order; the phase values
// 24-41 come as imp/exp pairs of A, B, C and are logged imports A, B, C, then exports.
void DecodeEnergy(F& form, const Words& words)
{
    if (words.size() != 84 || !Logging(form, lcEnergy))
        return;
    const D format = form.Format();
    for (int value = 0; value < 24; ++value)
        Store(form, lcEnergy, value, LoggedEnergy(form, format, value / 8, words, value));
    for (int unit = 0; unit < 3; ++unit)
        for (int k = 0; k < 6; ++k) {
            const int value = 24 + 6 * unit + k;
            const int slot = 24 + 6 * unit + (k % 2) * 3 + k / 2;
            Store(form, lcEnergy, slot, LoggedEnergy(form, format, unit, words, value));
        }
    form.LogReceived[lcEnergy] = true;
}

// 40 values: imp, exp, total, net, q1-q4, each tariffs 1-4 and their sum; the first 20 are logged.
template <int Unit>
void DecodeTOUEnergy(F& form, const Words& words)
{
    if (words.size() != 80 || !Logging(form, lcEnergyTOU))
        return;
    const D format = form.Format();
    for (int value = 0; value < 20; ++value)
        Store(form, lcEnergyTOU, 20 * Unit + value, LoggedEnergy(form, format, Unit, words, value));
    BlockArrived(form, 2 + Unit, lcEnergyTOU, {2, 3, 4});
}

// Harmonic figures in word order with their slots: the current THDs N and average and, in each
// voltage phase, the crest factor and the THFF are logged the other way round.
struct FigureField {
    WordFormatter format;
    int slot;
};

const QList<FigureField> kFigures = [] {
    QList<FigureField> t;
    for (int k = 0; k < 7; ++k)
        t.append({&D::FormatPercent2, k});
    t += {{&D::FormatPercent2, 8}, {&D::FormatPercent2, 7}};
    for (int phase = 0; phase < 3; ++phase) {
        const int s = 9 + 4 * phase;  // odd, even, crest, THFF -> odd, even, THFF, crest
        t += {{&D::FormatPercent2, s}, {&D::FormatPercent2, s + 1}, {&D::FormatThousandths, s + 3},
              {&D::FormatPercent2, s + 2}};
    }
    for (int phase = 0; phase < 4; ++phase) {
        const int s = 21 + 3 * phase;  // odd, even, K factor
        t += {{&D::FormatPercent2, s}, {&D::FormatPercent2, s + 1}, {&D::FormatTenths, s + 2}};
    }
    return t;
}();

void DecodeTHD(F& form, const Words& words)
{
    if (words.size() != 33 || !Logging(form, lcTHD))
        return;
    const D format = form.Format();
    for (int word = 0; word < kFigures.size(); ++word)
        Store(form, lcTHD, kFigures[word].slot, LoggedValue((format.*kFigures[word].format)(words[word])));
    form.LogReceived[lcTHD] = true;
}

// One phase of a spectrum: orders 2-31 to VHS/IHS, orders 32-63 to VHS32/IHS32 (not on the
// model-0 meters, whose spectra end at order 31).
template <bool Voltage, int Phase>
void DecodeSpectrumPhase(F& form, const Words& words)
{
    if (words.size() != 62 || !form.LogSamplePending || !form.DeviceLogItems.Harmonics)
        return;
    const TLogCategory low = Voltage ? lcVHS : lcIHS;
    const TLogCategory high = Voltage ? lcVHS32 : lcIHS32;
    const bool highOrders = form.ModelIndex != 0;
    for (int k = 0; k < 30; ++k)
        Store(form, low, 30 * Phase + k, words[k] / 100.0);
    if (highOrders)
        for (int k = 0; k < 32; ++k)
            Store(form, high, 32 * Phase + k, words[30 + k] / 100.0);
    const int first = Voltage ? 7 : 10;
    form.SampleBlockReceived[first + Phase] = true;
    for (int e = first; e < (Voltage ? 10 : 14); ++e)
        if (!form.SampleBlockReceived[e])
            return;
    form.LogReceived[low] = true;
    if (highOrders)
        form.LogReceived[high] = true;
}

void DecodePhaseAngles(F& form, const Words& words)
{
    if (words.size() != 5)
        return;
    for (int i = 0; i < 5; ++i)
        form.PhaseAngles[i] = qint16(words[i]);
    if (!Logging(form, lcPhaseAngle))
        return;
    const D format = form.Format();
    Store(form, lcPhaseAngle, 0, LoggedValue(format.FormatAngle(0)));  // Va, the reference
    for (int i = 0; i < 5; ++i)
        Store(form, lcPhaseAngle, i + 1, LoggedValue(format.FormatAngle(form.PhaseAngles[i])));
    form.LogReceived[lcPhaseAngle] = true;
}

}  // namespace

QList<DornixTNBlock> DornixTNMovedMapReadingBlocks()
{
    return {
        {0x2180, DecodeRealTime},
        {0x2080, DecodeEnergy},
        {0x3500, DecodeTOUEnergy<0>},
        {0x3550, DecodeTOUEnergy<1>},
        {0x35A0, DecodeTOUEnergy<2>},
        {0x2160, DecodeCounters},
        {0x23C0, DecodeTHD},
        {0x23E1, DecodeSpectrumPhase<true, 0>},
        {0x241F, DecodeSpectrumPhase<true, 1>},
        {0x245D, DecodeSpectrumPhase<true, 2>},
        {0x249B, DecodeSpectrumPhase<false, 0>},
        {0x24D9, DecodeSpectrumPhase<false, 1>},
        {0x2517, DecodeSpectrumPhase<false, 2>},
        {0x2555, DecodeSpectrumPhase<false, 3>},
        {0x238C, DecodePhaseAngles},
    };
}
