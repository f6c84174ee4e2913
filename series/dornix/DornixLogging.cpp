/*
 * Builds the reads for one logging sample of a classic meter and sorts the replies into value
 * categories. A sample starts with BeginDornixLogSample, which wipes the previous one;
 * DecodeDornixLogBlock then takes the replies to the reads of DornixLogRequests, and
 * CopyDornixSample hands the result to the logging engine. A reply is recognised by its start
 * address and word count alone. The same switches decide what is read and what is stored.
 */
#include "series/dornix/DornixLogging.h"

#include "device/ReadingRows.h"
#include "series/dornix/DornixBlocks.h"

namespace {

using Cat = DornixLogCategory;

// One logged value of the real-time block: its column (from 0) and register word.
struct RealTimeColumn {
    Cat category;
    int column;
    int word;
    DornixConversion conversion;
};

QList<RealTimeColumn> RealTimeColumns()
{
    // The classic block holds reading i in word i.
    QList<RealTimeColumn> columns;
    // A run maps consecutive readings to consecutive columns: first reading 5, first column 3 and
    // count 2 would give words 5 and 6 to columns 3 and 4.
    for (const RealTimeLogRun& run : RealTimeLogRuns())
        for (int i = 0; i < run.count; ++i)
            columns.append({run.category == lcDemand ? Cat::Demand : Cat::RealTime, run.firstColumn + i,
                            run.firstReading + i, run.quantity});
    return columns;
}

// The harmonic blocks by their start address, in the order of HarmonicLogSections().
constexpr DornixBlock kHarmonicBlocks[] = {DornixBlocks::VoltageHarmonics, DornixBlocks::CurrentHarmonics};

void DecodeHarmonics(DornixLogValues& values, const DornixLogItems& items, const HarmonicLogSection& block,
                     const QList<uint16_t>& words, const DornixFormat& format)
{
    const Cat ratios = block.ratios == lcVHS ? Cat::VHS : Cat::IHS;
    const qsizetype totals = block.totals.size();
    for (int phase = 0; phase < 3; ++phase) {
        // Each phase has its own section of the block: 102 words make 34 a phase, so the third
        // starts at word 68.
        const int base = phase * block.sectionWords;
        // Ratios are hundredths of a percent and skip the display text: 1234 is stored as 12.34.
        // Phases follow each other in steps of 30 columns.
        if (items.Harmonics)
            for (int h = 0; h < 30; ++h)
                values[ratios][phase * 30 + h] = words[base + h] / 100.0;
        // The totals of one phase stay side by side: with 4 totals, total 1 of phase 2 goes to
        // thdColumn + 9.
        if (items.THD)
            for (int t = 0; t < totals; ++t)
                values[Cat::THD][block.thdColumn + phase * totals + t] = LoggedValue(
                    format.FormatConversion(block.totals[t].quantity, words[base + block.totals[t].word], true));
    }
    if (items.Harmonics)
        values.Received[int(ratios)] = true;
    if (items.THD)
        values.Received[int(Cat::THD)] = true;
}

}  // namespace

DornixLogValues::DornixLogValues()
{
    // The lists get their full length here because the decoders write by index and never append.
    for (int c = 0; c < DornixLogCategoryCount; ++c)
        Values[c] = QList<double>(Lengths[c], LogNoValue);
}

QStringList DornixLogRequests(const DornixLogItems& items, bool onlyLogThd)
{
    QStringList requests;
    if (items.RealTime || items.Demand)
        requests << DornixBlocks::RealTime.Read();
    if (items.Energy)
        requests << DornixBlocks::Energy.Read();
    if (items.THD)
        requests << DornixBlocks::Thd.Read();
    // The harmonic blocks also carry THD totals, so THD alone asks for them too; onlyLogThd has no
    // effect while Harmonics is on.
    if (items.Harmonics || (items.THD && !onlyLogThd))
        requests << DornixBlocks::VoltageHarmonics.Read() << DornixBlocks::CurrentHarmonics.Read();
    return requests;
}

void BeginDornixLogSample(DornixLogValues& values)
{
    values.Received.fill(false);
    for (QList<double>& category : values.Values)
        category.fill(LogNoValue);
}

void DecodeDornixLogBlock(DornixLogValues& values, const DornixLogItems& items, uint16_t start,
                          const QList<uint16_t>& words, const DornixFormat& format)
{
    const qsizetype count = words.size();
    if (DornixBlocks::RealTime.Is(start, count)) {
        static const QList<RealTimeColumn> columns = RealTimeColumns();
        for (const RealTimeColumn& c : columns) {
            if ((c.category == Cat::RealTime && items.RealTime) || (c.category == Cat::Demand && items.Demand))
                values[c.category][c.column] = LoggedValue(format.FormatConversion(c.conversion, words[c.word], true));
        }
        // Real-time and demand values share this block, and or-ing leaves the flag of a
        // switched-off category as it was.
        values.Received[int(Cat::RealTime)] |= items.RealTime;
        values.Received[int(Cat::Demand)] |= items.Demand;
    } else if (DornixBlocks::Energy.Is(start, count) && items.Energy) {
        for (int i = 0; i < 8; ++i) {
            // Energy values take two words each, so value 2 is words 4 and 5; the second pair in
            // each group of four is reactive.
            const bool kvarh = i == 2 || i == 3 || i == 6 || i == 7;
            const QString text = kvarh ? DornixFormat::FormatEnergyKvarh(words[2 * i], words[2 * i + 1])
                                       : DornixFormat::FormatEnergyKWh(words[2 * i], words[2 * i + 1]);
            values[Cat::Energy][i] = LoggedValue(text);
        }
        values.Received[int(Cat::Energy)] = true;
    } else if (DornixBlocks::Thd.Is(start, count) && items.THD) {
        for (int i = 0; i < 8; ++i)
            values[Cat::THD][i] = LoggedValue(DornixFormat::FormatPercent2(words[i]));
        // Harmonic replies set this flag too, so it means that at least one source of THD values
        // arrived; columns of the others stay "no value".
        values.Received[int(Cat::THD)] = true;
    } else {
        const QList<HarmonicLogSection>& sections = HarmonicLogSections();
        // Sections and kHarmonicBlocks are matched by index, so they must grow together. The
        // length test keeps the word indexes of DecodeHarmonics inside the reply.
        for (int b = 0; b < sections.size(); ++b)
            if (start == kHarmonicBlocks[b].start && count == 3 * sections[b].sectionWords)
                DecodeHarmonics(values, items, sections[b], words, format);
    }
}

namespace {
// Indexed by DornixLogCategory, so the entries must keep the order of that enum.
constexpr TLogCategory kEngineCategory[DornixLogCategoryCount] = {lcRealTime, lcDemand, lcEnergy, lcTHD, lcVHS, lcIHS};
}  // namespace

TLogItems ToLogItems(const DornixLogItems& items)
{
    TLogItems result;
    result.RealTime = items.RealTime;
    result.Demand = items.Demand;
    result.THD = items.THD;
    result.Harmonics = items.Harmonics;
    result.Energy = items.Energy;
    return result;
}

DornixLogItems DornixLogItemsOf(const TLogItems& items)
{
    // Filled by position: as all members are bool, reordering DornixLogItems would swap switches
    // without a compile error.
    return {items.RealTime, items.Demand, items.THD, items.Harmonics, items.Energy};
}

void CopyDornixSample(const DornixLogValues& sample, TLogValueArrays& values, TLogReceivedFlags& received)
{
    for (int c = 0; c < DornixLogCategoryCount; ++c) {
        values[kEngineCategory[c]] = sample.Values[c];
        received[kEngineCategory[c]] = sample.Received[c];
    }
}
