#include "series/dornix_n/DornixTNDecode.h"

#include "foundation/glbMain.h"

#include <QLocale>

// The reading blocks of the register map below firmware "3.01". They show nothing themselves
// (the UI frame shows every reply after them): they fill the values of a pending logging
// sample, and a logged value is the text its page shows read back, with the page's ratio
// scaling and decimals.

namespace DornixTNDecode {

bool Logging(const TFormDornixTNForm& form, TLogCategory category)
{
    return form.LogSamplePending && LogCategoryEnabled(form.DeviceLogItems, category);
}

void Store(TFormDornixTNForm& form, TLogCategory category, int slot, double value)
{
    QList<double>& values = form.LogValues[category];
    if (slot >= 0 && slot < values.size())
        values[slot] = value;
}

void BlockArrived(TFormDornixTNForm& form, int entry, TLogCategory category, std::initializer_list<int> entries)
{
    form.SampleBlockReceived[entry] = true;
    for (int e : entries)
        if (!form.SampleBlockReceived[e])
            return;
    form.LogReceived[category] = true;
}

void DecodeCounters(TFormDornixTNForm& form, const Words& words)
{
    if (words.size() != 8)
        return;
    qint32 counters[TFormDornixTNForm::PulseInputCount];
    for (int i = 0; i < TFormDornixTNForm::PulseInputCount; ++i)
        counters[i] = qint32((quint32(words[2 * i]) << 16) | words[2 * i + 1]);
    if (Logging(form, lcCounter)) {
        for (int i = 0; i < TFormDornixTNForm::PulseInputCount; ++i)
            Store(form, lcCounter, i, counters[i]);
        BlockArrived(form, 6, lcCounter, {5, 6});
    }
    if (Logging(form, lcPulseInput)) {
        for (int i = 0; i < TFormDornixTNForm::PulseInputCount; ++i) {
            // The ratio is typed in the user's number format; one that holds no number logs an
            // empty field rather than losing the other inputs.
            bool ok = false;
            const QString ratio = form.PulseInputColumns.value(i).Ratio;
            const double factor = QLocale().toDouble(ratio.trimmed(), &ok);
            Store(form, lcPulseInput, i, ok ? factor * counters[i] : LogNoValue);
        }
        form.LogReceived[lcPulseInput] = true;
    }
}

}  // namespace DornixTNDecode

namespace {

using namespace DornixTNDecode;
using F = TFormDornixTNForm;
using D = DornixTNFormat;

// One value of the real-time block: its word, its formatter, its slot on models 0-2 and on
// model 3 (-1: not logged there).
struct RealTimeField {
    int word;
    WordFormatter format;
    TLogCategory category;
    int slot;
    int slotModel3;
};

const RealTimeField kRealTime[] = {
    {0, &D::FormatFrequency, lcRealTime, 25, -1},
    {1, &D::FormatVoltage, lcRealTime, 0, -1},
    {2, &D::FormatVoltage, lcRealTime, 1, -1},
    {3, &D::FormatVoltage, lcRealTime, 2, -1},
    {4, &D::FormatVoltage, lcRealTime, 3, -1},
    {5, &D::FormatVoltage, lcRealTime, 4, -1},
    {6, &D::FormatVoltage, lcRealTime, 5, -1},
    {7, &D::FormatCurrent, lcRealTime, 6, 6},
    {8, &D::FormatCurrent, lcRealTime, 7, 7},
    {9, &D::FormatCurrent, lcRealTime, 8, 8},
    {10, &D::FormatCurrent, lcRealTime, 26, -1},
    {11, &D::FormatActivePower, lcRealTime, 9, 9},
    {12, &D::FormatActivePower, lcRealTime, 10, 10},
    {13, &D::FormatActivePower, lcRealTime, 11, 11},
    {14, &D::FormatActivePower, lcRealTime, 12, 12},
    {15, &D::FormatReactivePower, lcRealTime, 13, 13},
    {16, &D::FormatReactivePower, lcRealTime, 14, 14},
    {17, &D::FormatReactivePower, lcRealTime, 15, 15},
    {18, &D::FormatReactivePower, lcRealTime, 16, 16},
    {19, &D::FormatApparentPower, lcRealTime, 20, 20},
    {20, &D::FormatPowerFactor, lcRealTime, 21, -1},
    {21, &D::FormatPowerFactor, lcRealTime, 22, -1},
    {22, &D::FormatPowerFactor, lcRealTime, 23, -1},
    {23, &D::FormatPowerFactor, lcRealTime, 24, -1},
    {24, &D::FormatPercent, lcRealTime, 27, -1},
    {25, &D::FormatPercent, lcRealTime, 28, -1},
    {27, &D::FormatApparentPower, lcRealTime, 17, 17},
    {28, &D::FormatApparentPower, lcRealTime, 18, 18},
    {29, &D::FormatApparentPower, lcRealTime, 19, 19},
    {31, &D::FormatApparentPower, lcDemand, 2, -1},
    {32, &D::FormatActivePower, lcDemand, 0, -1},
    {33, &D::FormatReactivePower, lcDemand, 1, -1},
    {34, &D::FormatCurrent, lcDemand, 3, -1},
    {35, &D::FormatCurrent, lcDemand, 4, -1},
    {36, &D::FormatCurrent, lcDemand, 5, -1},
};

void DecodeRealTime(F& form, const Words& words)
{
    if (words.size() != 37)
        return;
    const D format = form.Format();
    DecodeRealTimeFields(form, kRealTime, [&](const RealTimeField& field) {
        return LoggedValue((format.*field.format)(words[field.word]));
    });
}

// One 32-bit energy: its first word, its unit's formatter and its slot.
struct EnergyField {
    int word;
    PairFormatter format;
    int slot;
};

void DecodeEnergies(F& form, TLogCategory category, const Words& words, const QList<EnergyField>& fields)
{
    const D format = form.Format();
    for (const EnergyField& field : fields)
        Store(form, category, field.slot, LoggedValue((format.*field.format)(words[field.word], words[field.word + 1])));
}

const QList<EnergyField> kEnergyTotals = {
    {0, &D::FormatEnergyKWh, 0},   {2, &D::FormatEnergyKWh, 1},  {4, &D::FormatEnergyKvarh, 2},
    {6, &D::FormatEnergyKvarh, 3}, {8, &D::FormatEnergyKVAh, 4},
};

// Imports and exports alternate by phase; the slots take the imports of A, B, C first.
const QList<EnergyField> kPhaseEnergies = {
    {0, &D::FormatEnergyKWh, 5},     {2, &D::FormatEnergyKWh, 8},     {4, &D::FormatEnergyKWh, 6},
    {6, &D::FormatEnergyKWh, 9},     {8, &D::FormatEnergyKWh, 7},     {10, &D::FormatEnergyKWh, 10},
    {12, &D::FormatEnergyKvarh, 11}, {14, &D::FormatEnergyKvarh, 14}, {16, &D::FormatEnergyKvarh, 12},
    {18, &D::FormatEnergyKvarh, 15}, {20, &D::FormatEnergyKvarh, 13}, {22, &D::FormatEnergyKvarh, 16},
    {24, &D::FormatEnergyKVAh, 17},  {26, &D::FormatEnergyKVAh, 18},  {28, &D::FormatEnergyKVAh, 19},
};

// Five tariff groups (Sharp, Peak, Valley, Normal, Total) of Ep_imp, Ep_exp, Eq_imp, Eq_exp, Es.
const QList<EnergyField> kTOUEnergies = [] {
    const PairFormatter units[5] = {&D::FormatEnergyKWh, &D::FormatEnergyKWh, &D::FormatEnergyKvarh,
                                    &D::FormatEnergyKvarh, &D::FormatEnergyKVAh};
    QList<EnergyField> fields;
    for (int k = 0; k < 25; ++k)
        fields.append({2 * k, units[k % 5], k});
    return fields;
}();

void DecodeEnergyTotals(F& form, const Words& words)
{
    if (words.size() != 10 || !Logging(form, lcEnergy))
        return;
    DecodeEnergies(form, lcEnergy, words, kEnergyTotals);
    // The meters without phase energies complete the category with this block alone.
    const bool noPhaseBlock = form.FirmwareFrom("2.01") ? form.ModelIndex == 3 : form.ModelIndex != 2;
    if (noPhaseBlock)
        form.SampleBlockReceived[1] = true;
    BlockArrived(form, 0, lcEnergy, {0, 1});
}

void DecodePhaseEnergies(F& form, const Words& words)
{
    if (words.size() != 30 || !Logging(form, lcEnergy))
        return;
    DecodeEnergies(form, lcEnergy, words, kPhaseEnergies);
    BlockArrived(form, 1, lcEnergy, {0, 1});
}

void DecodeTOUEnergies(F& form, const Words& words)
{
    if (words.size() != 50 || !Logging(form, lcEnergyTOU))
        return;
    DecodeEnergies(form, lcEnergyTOU, words, kTOUEnergies);
    form.LogReceived[lcEnergyTOU] = true;
}

void DecodeTHD(F& form, const Words& words)
{
    if (words.size() != 6 || !Logging(form, lcTHD))
        return;
    const D format = form.Format();
    for (int k = 0; k < 6; ++k)
        Store(form, lcTHD, k, LoggedValue(format.FormatPercent2(words[k])));
    form.LogReceived[lcTHD] = true;
}

// A harmonic block of three phases, orders 2 up; each phase is logged from its fixed offset
// (0, 30, 60) whatever the number of orders the layout has.
void DecodeHarmonicPhases(F& form, TLogCategory category, const Words& words, int orders)
{
    if (!Logging(form, category))
        return;
    for (int phase = 0; phase < 3; ++phase)
        for (int k = 0; k < orders; ++k)
            Store(form, category, 30 * phase + k, words[phase * orders + k] / 100.0);
    form.LogReceived[category] = true;
}

// The voltage block's layout follows the firmware and the model; the word after the phases is
// not used.
void DecodeVoltageHarmonics(F& form, const Words& words)
{
    const int orders = form.FirmwareFrom("2.01") ? 30 : form.ModelIndex == 1 ? 24 : 14;
    if (words.size() == 3 * orders + 1)
        DecodeHarmonicPhases(form, lcVHS, words, orders);
}

template <int Orders>
void DecodeCurrentHarmonics(F& form, const Words& words)
{
    if (words.size() == 3 * Orders)
        DecodeHarmonicPhases(form, lcIHS, words, Orders);
}

}  // namespace

QList<DornixTNBlock> DornixTNOldMapReadingBlocks()
{
    return {
        {0x0130, DecodeRealTime},
        {0x0156, DecodeEnergyTotals},
        {0x0160, DecodePhaseEnergies},
        {0x0200, DecodeTOUEnergies},
        {0x03A0, DecodeCounters},
        {0x0400, DecodeTHD},
        {0x0406, DecodeVoltageHarmonics},
        {0x0430, DecodeCurrentHarmonics<14>},
        {0x044E, DecodeCurrentHarmonics<24>},
        {0x0460, DecodeCurrentHarmonics<30>},
    };
}

QList<DornixTNBlock> DornixTNReadingBlocks() { return DornixTNOldMapReadingBlocks() + DornixTNMovedMapReadingBlocks(); }
