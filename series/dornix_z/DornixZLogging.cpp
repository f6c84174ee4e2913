#include "series/dornix_z/frmDornixZForm.h"

#include "foundation/ShellHooks.h"
#include "device/ReadingRows.h"

// The monitoring log's sample: the reads of the enabled categories and the values their blocks
// carry. Files, templates and records are the logging engine's; every value is the number the
// reading pages show (the page text parsed back), the harmonic ratios excepted.

namespace {

using F = TFormDornixZForm;

// How a logged value comes from its word(s).
enum class Conv {
    FloatVoltage, FloatCurrent, FloatActivePower, FloatReactivePower, FloatApparentPower,
    FloatPowerFactor, FloatFrequency, FloatPercent,  // IEEE singles, two words
    EnergyKWh, EnergyKvarh, EnergyKVAh,              // 32-bit counts, two words
    ActivePower, ReactivePower, ApparentPower, Current, Percent2, Thousandths, Tenths,  // one word
    Ratio,                                           // harmonic ratio: the word / 100
};

// One value of a block: the word it starts at, where it goes and its conversion.
struct LogField {
    TLogCategory category;
    int value;
    int word;
    Conv conv;
};

// A logging block; it is taken only when start and count match exactly, and then only the
// fields whose category is logged. received: the category whose arrival the block marks.
struct LogBlock {
    quint16 start;
    int count;
    QString request;
    QList<LogField> fields;
    QList<TLogCategory> received;
};

double Convert(const DornixZFormat& f, Conv conv, const QList<uint16_t>& w, int i)
{
    const quint16 a = w[i];
    const quint16 b = i + 1 < w.size() ? w[i + 1] : 0;
    switch (conv) {
    case Conv::FloatVoltage: return LoggedValue(f.FormatScaledFloatVoltage(a, b));
    case Conv::FloatCurrent: return LoggedValue(f.FormatScaledFloatCurrent(a, b));
    case Conv::FloatActivePower: return LoggedValue(f.FormatScaledFloatActivePower(a, b));
    case Conv::FloatReactivePower: return LoggedValue(f.FormatScaledFloatReactivePower(a, b));
    case Conv::FloatApparentPower: return LoggedValue(f.FormatScaledFloatApparentPower(a, b));
    case Conv::FloatPowerFactor: return LoggedValue(DornixZFormat::FormatFloatPowerFactor(a, b));
    case Conv::FloatFrequency: return LoggedValue(DornixZFormat::FormatFloatFrequency(a, b));
    case Conv::FloatPercent: return LoggedValue(DornixZFormat::FormatFloatPercent(a, b));
    case Conv::EnergyKWh: return LoggedValue(DornixZFormat::FormatEnergyKWh(a, b));
    case Conv::EnergyKvarh: return LoggedValue(DornixZFormat::FormatEnergyKvarh(a, b));
    case Conv::EnergyKVAh: return LoggedValue(DornixZFormat::FormatEnergyKVAh(a, b));
    case Conv::ActivePower: return LoggedValue(f.FormatActivePower(a));
    case Conv::ReactivePower: return LoggedValue(f.FormatReactivePower(a));
    case Conv::ApparentPower: return LoggedValue(f.FormatApparentPower(a));
    case Conv::Current: return LoggedValue(f.FormatCurrent(a));
    case Conv::Percent2: return LoggedValue(f.FormatPercent2(a));
    case Conv::Thousandths: return LoggedValue(f.FormatThousandths(a));
    case Conv::Tenths: return LoggedValue(f.FormatTenths(a));
    case Conv::Ratio: return a / 100.0;
    }
    return 0.0;
}

// The conversion of a single that reads a quantity.
Conv SingleConv(MeterQuantity quantity)
{
    switch (quantity) {
    case MeterQuantity::Voltage: return Conv::FloatVoltage;
    case MeterQuantity::Current: return Conv::FloatCurrent;
    case MeterQuantity::ActivePower: return Conv::FloatActivePower;
    case MeterQuantity::ReactivePower: return Conv::FloatReactivePower;
    case MeterQuantity::ApparentPower: return Conv::FloatApparentPower;
    case MeterQuantity::PowerFactor: return Conv::FloatPowerFactor;
    case MeterQuantity::Frequency: return Conv::FloatFrequency;
    default: return Conv::FloatPercent;  // the unbalances
    }
}

// The conversion of a harmonic section's total.
Conv TotalConv(MeterQuantity quantity)
{
    switch (quantity) {
    case MeterQuantity::Thousandths: return Conv::Thousandths;
    case MeterQuantity::Tenths: return Conv::Tenths;
    default: return Conv::Percent2;
    }
}

// n values from value on, their words from word on, step words apart.
void AddRun(QList<LogField>& fields, TLogCategory category, int value, int word, int n, Conv conv, int step = 2)
{
    for (int i = 0; i < n; ++i)
        fields.append({category, value + i, word + step * i, conv});
}

QList<LogBlock> BuildBlocks()
{
    QList<LogBlock> blocks;

    LogBlock realTime{0x4000, 66, QStringLiteral("00,03,40,00,00,42"), {}, {lcRealTime}};
    // Reading i of the real-time block in words 2i, 2i + 1; the demands come from their own blocks.
    for (const RealTimeLogRun& run : RealTimeLogRuns())
        if (run.category == lcRealTime)
            AddRun(realTime.fields, lcRealTime, run.firstColumn, 2 * run.firstReading, run.count, SingleConv(run.quantity));
    blocks.append(realTime);

    // Twelve records of nine words; the current demand is word 1. The log lists them by phase,
    // the block by quantity.
    LogBlock phaseDemands{0x4124, 108, QStringLiteral("00,03,41,24,00,6C"), {}, {lcDemand}};
    const int records[] = {0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11};
    for (int i = 0; i < 12; ++i)
        phaseDemands.fields.append(
            {lcDemand, i, 9 * records[i] + 1, records[i] < 6 ? Conv::ActivePower : Conv::ReactivePower});
    blocks.append(phaseDemands);

    // The arrival of the demand category follows the first block only.
    LogBlock totalDemands{0x4190, 86, QStringLiteral("00,03,41,90,00,56"), {}, {}};
    AddRun(totalDemands.fields, lcDemand, 12, 0x01, 2, Conv::ActivePower, 9);
    AddRun(totalDemands.fields, lcDemand, 14, 0x13, 2, Conv::ReactivePower, 9);
    AddRun(totalDemands.fields, lcDemand, 16, 0x25, 1, Conv::ApparentPower);
    AddRun(totalDemands.fields, lcDemand, 17, 0x51, 2, Conv::ActivePower, 1);
    AddRun(totalDemands.fields, lcDemand, 19, 0x53, 2, Conv::ReactivePower, 1);
    AddRun(totalDemands.fields, lcDemand, 21, 0x55, 1, Conv::ApparentPower);
    AddRun(totalDemands.fields, lcDemand, 22, 0x2E, 4, Conv::Current, 9);
    blocks.append(totalDemands);

    LogBlock thd{0x4042, 8, QStringLiteral("00,03,40,42,00,08"), {}, {lcTHD}};
    AddRun(thd.fields, lcTHD, 0, 0, 8, Conv::Percent2, 1);
    blocks.append(thd);

    // Per phase a section: orders 2-31, then the phase's totals.
    const QList<HarmonicLogSection>& sections = HarmonicLogSections();
    const QPair<quint16, QString> harmonicReads[] = {{0x404A, QStringLiteral("00,03,40,4A,00,66")},
                                                     {0x40B0, QStringLiteral("00,03,40,B0,00,63")}};
    for (int h = 0; h < sections.size(); ++h) {
        const HarmonicLogSection& section = sections[h];
        LogBlock harmonics{harmonicReads[h].first, 3 * section.sectionWords, harmonicReads[h].second, {}, {section.ratios}};
        const int totals = int(section.totals.size());
        for (int p = 0; p < 3; ++p) {
            AddRun(harmonics.fields, section.ratios, 30 * p, section.sectionWords * p, 30, Conv::Ratio, 1);
            for (int t = 0; t < totals; ++t)
                harmonics.fields.append({lcTHD, section.thdColumn + totals * p + t,
                                         section.sectionWords * p + section.totals[t].word,
                                         TotalConv(section.totals[t].quantity)});
        }
        blocks.append(harmonics);
    }

    LogBlock energy{0x11B2, 18, QStringLiteral("00,03,11,B2,00,12"), {}, {lcEnergy}};
    AddRun(energy.fields, lcEnergy, 0, 0, 2, Conv::EnergyKWh);
    AddRun(energy.fields, lcEnergy, 2, 4, 2, Conv::EnergyKvarh);
    AddRun(energy.fields, lcEnergy, 4, 16, 1, Conv::EnergyKVAh);
    AddRun(energy.fields, lcEnergy, 5, 8, 2, Conv::EnergyKWh);
    AddRun(energy.fields, lcEnergy, 7, 12, 2, Conv::EnergyKvarh);
    blocks.append(energy);
    return blocks;
}

const QList<LogBlock>& LogBlocks()
{
    static const QList<LogBlock> blocks = BuildBlocks();
    return blocks;
}

// Whether a category's values are kept: the harmonic logs come with Harmonics, the THD values
// of the harmonic blocks with THD.
bool Kept(const TLogItems& items, TLogCategory category)
{
    switch (category) {
    case lcRealTime: return items.RealTime;
    case lcDemand: return items.Demand;
    case lcEnergy: return items.Energy;
    case lcTHD: return items.THD;
    case lcVHS:
    case lcIHS: return items.Harmonics;
    default: return false;
    }
}

} // namespace

void TFormDornixZForm::InitLogValues()
{
    LogTemplateBase = QStringLiteral("Mon_Dornix-Z");
    for (const auto& [category, count] : {std::pair{lcRealTime, RealTimeLogValues}, {lcDemand, DemandLogValues},
                                          {lcEnergy, EnergyLogValues}, {lcTHD, THDLogValues},
                                          {lcVHS, HarmonicLogValues}, {lcIHS, HarmonicLogValues}})
        LogValues[category] = QList<double>(count, LogNoValue);
}

QStringList TFormDornixZForm::LogRequests()
{
    // The harmonic blocks also carry the THD values beyond the first eight.
    const bool harmonicBlocks = (DeviceLogItems.THD && !Shell().OnlyLogTHD()) || DeviceLogItems.Harmonics;
    QStringList requests;
    for (const LogBlock& block : LogBlocks()) {
        const bool wanted = block.start == 0x404A || block.start == 0x40B0 ? harmonicBlocks
                                                                            : Kept(DeviceLogItems, block.fields[0].category);
        if (wanted)
            requests << block.request;
    }
    return requests;
}

bool TFormDornixZForm::StartLogSample()
{
    const QStringList requests = LogRequests();
    if (requests.isEmpty())
        return false;
    const bool started = TFormDeviceLogic::StartLogSample();
    QueueSampleReads(requests);
    return started;
}

void TFormDornixZForm::CaptureLogValues(uint16_t startAddr, const QList<uint16_t>& words)
{
    // Whether the logging queue or the page's own poll asked, a pending sample takes it.
    if (!LogSamplePending)
        return;
    for (const LogBlock& block : LogBlocks()) {
        if (block.start != startAddr || block.count != words.size())
            continue;
        for (const LogField& field : block.fields)
            if (Kept(DeviceLogItems, field.category))
                LogValues[field.category][field.value] = Convert(*this, field.conv, words, field.word);
        for (TLogCategory category : block.received)
            if (Kept(DeviceLogItems, category))
                LogReceived[category] = true;
    }
}
