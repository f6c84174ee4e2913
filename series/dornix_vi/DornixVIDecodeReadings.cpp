#include "series/dornix_vi/frmDornixVIForm.h"

#include "foundation/glbMain.h"
#include "device/ReadingRows.h"

// The reading blocks of a logging sample and the phase angles of the phasor page. The values of
// a block go to the sample only while one is pending and the block's item is logged; a logged
// value is the text the page shows for it, read back, so it has the page's decimals and scaling.

namespace {

using F = TFormDornixVIForm;
using Words = QList<uint16_t>;

bool Logging(const F& form, bool TLogItems::*item)
{
    return form.LogSamplePending && form.DeviceLogItems.*item;
}

// --- float readings -------------------------------------------------------------------------------

using Quantity = MeterQuantity;

using SingleFormatter = QString (DornixVIFormat::*)(quint16, quint16) const;

struct QuantityFormatters {
    SingleFormatter primary;    // the single as read
    SingleFormatter secondary;  // the single scaled by the ratios
};

QuantityFormatters FormattersOf(Quantity quantity)
{
    using D = DornixVIFormat;
    switch (quantity) {
    case Quantity::Voltage:
        return {&D::FormatFloatVoltage, &D::FormatScaledFloatVoltage};
    case Quantity::Current:
        return {&D::FormatFloatCurrent, &D::FormatScaledFloatCurrent};
    case Quantity::ActivePower:
        return {&D::FormatFloatActivePower, &D::FormatScaledFloatActivePower};
    case Quantity::ReactivePower:
        return {&D::FormatFloatReactivePower, &D::FormatScaledFloatReactivePower};
    case Quantity::ApparentPower:
        return {&D::FormatFloatApparentPower, &D::FormatScaledFloatApparentPower};
    case Quantity::PowerFactor:  // never scaled
        return {&D::FormatFloatPowerFactor, &D::FormatFloatPowerFactor};
    case Quantity::Frequency:
        return {&D::FormatFloatFrequency, &D::FormatFloatFrequency};
    case Quantity::Percent:
        return {&D::FormatFloatPercent, &D::FormatFloatPercent};
    default:
        return {};
    }
}

// The logged single at word of words: primary singles as read, secondary ones scaled; none for a
// quantity the ratios scale while the meter has not reported its reading mode.
double LoggedSingle(const F& form, Quantity quantity, std::optional<bool> primary, const Words& words, int word)
{
    if (!primary && IsRatioScaledQuantity(quantity))
        return LogNoValue;
    const QuantityFormatters formatters = FormattersOf(quantity);
    const SingleFormatter format = primary.value_or(true) ? formatters.primary : formatters.secondary;
    return LoggedValue((form.Format().*format)(words[word], words[word + 1]));
}

// The runs of singles of the real-time block that a category logs: reading i in words 2i, 2i + 1.
void DecodeSingleRuns(F& form, TLogCategory category, std::optional<bool> primary, const Words& words)
{
    for (const RealTimeLogRun& run : RealTimeLogRuns())
        if (run.category == category)
            for (int i = 0; i < run.count; ++i)
                form.LogValues[category][run.firstColumn + i] =
                    LoggedSingle(form, run.quantity, primary, words, 2 * (run.firstReading + i));
}

// The Demand category needs the power demands of 4000 and, from "1.40", the current demands
// of 4600.
void DemandPartArrived(F& form, int part)
{
    form.DemandPartsReceived[part] = true;
    if (form.DemandPartsReceived[0] && form.DemandPartsReceived[1])
        form.LogReceived[lcDemand] = true;
}

void DecodeRealTime(F& form, const Words& words)
{
    if (Logging(form, &TLogItems::RealTime)) {
        DecodeSingleRuns(form, lcRealTime, form.Meter.RealTimeIsPrimary, words);
        form.LogReceived[lcRealTime] = true;
    }
    if (Logging(form, &TLogItems::Demand)) {
        DecodeSingleRuns(form, lcDemand, form.Meter.RealTimeIsPrimary, words);
        if (form.FirmwareBelow("1.40"))
            form.DemandPartsReceived[1] = true;  // these meters have no current demands
        DemandPartArrived(form, 0);
    }
}

void DecodeDemandCurrents(F& form, const Words& words)
{
    if (!Logging(form, &TLogItems::Demand))
        return;
    // Other firmwares report the current demands in secondary amperes whatever the flag says.
    const bool followsFlag =
        (form.FirmwareFrom("3.18") && form.FirmwareBelow("3.20")) || form.FirmwareFrom("3.36");
    const std::optional<bool> primary = followsFlag ? form.Meter.RealTimeIsPrimary : std::optional<bool>(false);
    for (int i = 0; i < 3; ++i)
        form.LogValues[lcDemand][3 + i] = LoggedSingle(form, Quantity::Current, primary, words, 2 * i);
    DemandPartArrived(form, 1);
}

// --- energies ------------------------------------------------------------------------------------------

enum class Energy { KWh, Kvarh, KVAh };

double LoggedEnergy(const F& form, Energy energy, const Words& words, int word)
{
    using D = DornixVIFormat;
    // An energy reading type the meter has not reported logs no value, as a read that did not arrive.
    const std::optional<bool> fine = form.FineEnergy();
    if (!fine)
        return LogNoValue;
    SingleFormatter format = nullptr;
    switch (energy) {
    case Energy::KWh:
        format = *fine ? &D::FormatFineEnergyKWh : &D::FormatEnergyKWh;
        break;
    case Energy::Kvarh:
        format = *fine ? &D::FormatFineEnergyKvarh : &D::FormatEnergyKvarh;
        break;
    case Energy::KVAh:
        format = *fine ? &D::FormatFineEnergyKVAh : &D::FormatEnergyKVAh;
        break;
    }
    return LoggedValue((form.Format().*format)(words[word], words[word + 1]));
}

// One logged energy: its value index and the word of its 32-bit register.
struct EnergyField {
    int value;
    int word;
    Energy energy;
};

const QList<EnergyField> kTotalEnergies = {
    {0, 0, Energy::KWh},   {1, 2, Energy::KWh},   {2, 4, Energy::Kvarh}, {3, 6, Energy::Kvarh},
    {4, 16, Energy::KVAh}, {5, 8, Energy::KWh},   {6, 10, Energy::KWh},  {7, 12, Energy::Kvarh},
    {8, 14, Energy::Kvarh},
};

// Phases A, B, C of each pair, then the second of each pair; kVAh last.
const QList<EnergyField> kPhaseEnergies = {
    {9, 0, Energy::KWh},     {10, 4, Energy::KWh},    {11, 8, Energy::KWh},    {12, 2, Energy::KWh},
    {13, 6, Energy::KWh},    {14, 10, Energy::KWh},   {15, 12, Energy::Kvarh}, {16, 16, Energy::Kvarh},
    {17, 20, Energy::Kvarh}, {18, 14, Energy::Kvarh}, {19, 18, Energy::Kvarh}, {20, 22, Energy::Kvarh},
    {21, 24, Energy::KVAh},  {22, 26, Energy::KVAh},  {23, 28, Energy::KVAh},
};

// Five tariff groups of kWh, kWh, kvarh, kvarh, kVAh, ten words apart.
const QList<EnergyField> kTOUEnergies = [] {
    const Energy kinds[5] = {Energy::KWh, Energy::KWh, Energy::Kvarh, Energy::Kvarh, Energy::KVAh};
    QList<EnergyField> fields;
    for (int group = 0; group < 5; ++group)
        for (int i = 0; i < 5; ++i)
            fields.append({5 * group + i, 10 * group + 2 * i, kinds[i]});
    return fields;
}();

void DecodeEnergies(F& form, const QList<EnergyField>& fields, TLogCategory category, const Words& words)
{
    for (const EnergyField& field : fields)
        form.LogValues[category][field.value] = LoggedEnergy(form, field.energy, words, field.word);
}

// The Energy category needs 4048 and, from "3.02", the per-phase energies of 4620.
void EnergyPartArrived(F& form, int part)
{
    form.EnergyPartsReceived[part] = true;
    if (form.EnergyPartsReceived[0] && form.EnergyPartsReceived[1])
        form.LogReceived[lcEnergy] = true;
}

void DecodeTotalEnergies(F& form, const Words& words)
{
    if (!Logging(form, &TLogItems::Energy))
        return;
    DecodeEnergies(form, kTotalEnergies, lcEnergy, words);
    if (form.FirmwareBelow("3.02"))
        form.EnergyPartsReceived[1] = true;  // these meters have no per-phase energies
    EnergyPartArrived(form, 0);
}

void DecodePhaseEnergies(F& form, const Words& words)
{
    if (!Logging(form, &TLogItems::Energy))
        return;
    DecodeEnergies(form, kPhaseEnergies, lcEnergy, words);
    EnergyPartArrived(form, 1);
}

void DecodeTOUEnergies(F& form, const Words& words)
{
    if (!Logging(form, &TLogItems::EnergyTOU))
        return;
    DecodeEnergies(form, kTOUEnergies, lcEnergyTOU, words);
    form.LogReceived[lcEnergyTOU] = true;
}

// --- harmonics ---------------------------------------------------------------------------------------

using WordFormatter = QString (DornixVIFormat::*)(int) const;

// A THD value of a harmonic block's phase section: its word in the section and formatter.
struct SectionTotal {
    int word;
    WordFormatter format;
};

struct HarmonicBlock {
    TLogCategory ratios;  // VHS or IHS
    int section;          // words per phase
    int firstTHD;         // THD value of phase A's first total
    QList<SectionTotal> totals;  // in logged order
};

// Voltage: odd THD, even THD, THFF, then the crest factor, though the meter keeps the crest
// factor first.
const HarmonicBlock kVoltageHarmonics = {
    lcVHS, 34, 8,
    {{30, &DornixVIFormat::FormatPercent2}, {31, &DornixVIFormat::FormatPercent2},
     {33, &DornixVIFormat::FormatPercent2}, {32, &DornixVIFormat::FormatThousandths}}};
// Current: odd THD, even THD, K-factor.
const HarmonicBlock kCurrentHarmonics = {
    lcIHS, 33, 20,
    {{30, &DornixVIFormat::FormatPercent2}, {31, &DornixVIFormat::FormatPercent2},
     {32, &DornixVIFormat::FormatTenths}}};

void DecodeHarmonics(F& form, const HarmonicBlock& block, const Words& words)
{
    const bool ratios = Logging(form, &TLogItems::Harmonics);
    const bool totals = Logging(form, &TLogItems::THD);
    for (int phase = 0; phase < 3; ++phase) {
        const int base = block.section * phase;
        if (ratios) {
            for (int k = 0; k < 30; ++k)
                form.LogValues[block.ratios][30 * phase + k] = words[base + k] / 100.0;
            form.LogReceived[block.ratios] = true;
        }
        if (totals) {
            const int first = block.firstTHD + int(block.totals.size()) * phase;
            for (int t = 0; t < block.totals.size(); ++t) {
                const SectionTotal& total = block.totals[t];
                form.LogValues[lcTHD][first + t] = LoggedValue((form.Format().*total.format)(words[base + total.word]));
            }
        }
    }
    // The THD category is complete with 405A; totals whose block does not come stay empty.
}

void DecodeTHD(F& form, const Words& words)
{
    if (!Logging(form, &TLogItems::THD))
        return;
    for (int i = 0; i < 8; ++i)
        form.LogValues[lcTHD][i] = LoggedValue(form.Format().FormatPercent2(words[i]));
    form.LogReceived[lcTHD] = true;
}

// The 32nd to 63rd harmonic ratios of phases A, B, C belong to a sample with the extension.
void DecodeHighHarmonics(F& form, TLogCategory category, const Words& words)
{
    if (!Logging(form, &TLogItems::Harmonics) || !form.DeviceLogItems.Harmonics32)
        return;
    for (int i = 0; i < 96; ++i)
        form.LogValues[category][i] = words[i] / 100.0;
    form.LogReceived[category] = true;
}

// --- inputs --------------------------------------------------------------------------------------------

void CounterPartArrived(F& form, int part)
{
    form.CounterPartsReceived[part] = true;
    if (form.CounterPartsReceived[0] && form.CounterPartsReceived[1])
        form.LogReceived[lcCounter] = true;
}

void DecodeCounters(F& form, const Words& words)
{
    const bool counters = Logging(form, &TLogItems::Counter);
    const bool pulses = Logging(form, &TLogItems::PulseInput);
    if (!counters && !pulses)
        return;
    for (int i = 0; i < F::PulseInputCount; ++i) {
        const double count = LoggedValue(form.Format().FormatInt32(words[2 * i], words[2 * i + 1]));
        if (counters)
            form.LogValues[lcCounter][i] = count;
        // A channel without a name is not logged: its field stays empty.
        const TInputColumn& column = form.PulseInputColumns.value(i);
        if (pulses && !column.Name.isEmpty())
            form.LogValues[lcPulseInput][i] = count * LoggedValue(column.Ratio);
    }
    if (counters)
        CounterPartArrived(form, 1);
    if (pulses)
        form.LogReceived[lcPulseInput] = true;
}

void DecodeAnalogInputs(F& form, const Words& words)
{
    if (!Logging(form, &TLogItems::AnalogInput))
        return;
    for (int j = 0; j < F::AnalogInputCount; ++j) {
        const TInputColumn& column = form.AnalogInputColumns.value(j);
        form.LogValues[lcAnalogInput][j] = LoggedValue(column.Ratio) * words[4 + j] - LoggedValue(column.Offset);
    }
    form.LogReceived[lcAnalogInput] = true;
}

// --- phase angles ------------------------------------------------------------------------------------

void DecodePhaseAngles(F& form, const Words& words)
{
    // The phasor page draws from these, sample or not.
    for (int i = 0; i < 9; ++i)
        form.Meter.PhaseAngles[i] = int16_t(words[i]);
    if (!Logging(form, &TLogItems::PhaseAngle))
        return;
    // Older meters wired line to line report the line-voltage angles in the last four words.
    const bool lineToLine = form.FirmwareBelow("3.01") && form.Meter.LineToLineWiring;
    const std::array<qint32, 6> angles =
        lineToLine ? std::array<qint32, 6>{0, form.Meter.PhaseAngles[5], 0, form.Meter.PhaseAngles[6], form.Meter.PhaseAngles[7],
                                           form.Meter.PhaseAngles[8]}
                   : std::array<qint32, 6>{0, form.Meter.PhaseAngles[0], form.Meter.PhaseAngles[1], form.Meter.PhaseAngles[2],
                                           form.Meter.PhaseAngles[3], form.Meter.PhaseAngles[4]};
    for (int i = 0; i < 6; ++i)
        form.LogValues[lcPhaseAngle][i] = LoggedValue(form.Format().FormatAngle(angles[i]));
    form.LogReceived[lcPhaseAngle] = true;
}

}  // namespace

QList<DornixVIBlock> DornixVIReadingBlocks()
{
    return {
        {0x4000, 72, DecodeRealTime},
        {0x4600, 6, DecodeDemandCurrents},
        {0x4048, 18, DecodeTotalEnergies},
        {0x4620, 30, DecodePhaseEnergies},
        {0x7200, 52, DecodeTOUEnergies},
        {0x405A, 8, DecodeTHD},
        {0x4062, 102, [](F& form, const Words& words) { DecodeHarmonics(form, kVoltageHarmonics, words); }},
        {0x40C8, 99, [](F& form, const Words& words) { DecodeHarmonics(form, kCurrentHarmonics, words); }},
        {0x4500, 96, [](F& form, const Words& words) { DecodeHighHarmonics(form, lcVHS32, words); }},
        {0x4560, 96, [](F& form, const Words& words) { DecodeHighHarmonics(form, lcIHS32, words); }},
        {0x4349, 56, DecodeCounters},
        {0x4381, 24, DecodeAnalogInputs},
        {0x42A0, 9, DecodePhaseAngles},
    };
}
