#include "series/dornix/DornixLogging.h"

namespace {

using C = DornixConversion;
using Cat = DornixLogCategory;

// One logged value of the real-time block: its column (from 0) and register word.
struct RealTimeColumn {
    Cat category;
    int column;
    int word;
    C conversion;
};

QList<RealTimeColumn> RealTimeColumns()
{
    QList<RealTimeColumn> columns;
    const auto run = [&](Cat category, int firstColumn, int firstWord, int count, C conversion) {
        for (int i = 0; i < count; ++i)
            columns.append({category, firstColumn + i, firstWord + i, conversion});
    };
    run(Cat::RealTime, 0, 1, 8, C::Voltage);
    run(Cat::RealTime, 8, 9, 4, C::Current);
    run(Cat::RealTime, 12, 14, 4, C::ActivePower);
    run(Cat::RealTime, 16, 18, 4, C::ReactivePower);
    run(Cat::RealTime, 20, 22, 4, C::ApparentPower);
    run(Cat::RealTime, 24, 26, 4, C::PowerFactor);
    run(Cat::RealTime, 28, 0, 1, C::Frequency);
    run(Cat::RealTime, 29, 13, 1, C::Current);
    run(Cat::RealTime, 30, 30, 2, C::Percent);
    run(Cat::Demand, 0, 33, 1, C::ActivePower);
    run(Cat::Demand, 1, 34, 1, C::ReactivePower);
    run(Cat::Demand, 2, 35, 1, C::ApparentPower);
    return columns;
}

// The harmonic blocks: one section per phase, 30 ratios then the section's THD words.
struct HarmonicBlock {
    uint16_t start;
    int count;
    int section;  // words per phase
    Cat ratios;
    int thdColumn;  // THD column of phase A (from 0)
    // The THD words of a phase in logged order, as word offset within the section and form.
    QList<QPair<int, QString (*)(quint16)>> totals;
};

const QList<HarmonicBlock>& HarmonicBlocks()
{
    static const QList<HarmonicBlock> blocks = {
        // odd THD, even THD, THFF (hundredths), then the crest factor (thousandths)
        {0x0170, 102, 34, Cat::VHS, 8,
         {{30, &DornixFormat::FormatPercent2}, {31, &DornixFormat::FormatPercent2},
          {33, &DornixFormat::FormatPercent2}, {32, &DornixFormat::FormatThousandths}}},
        // odd THD, even THD (hundredths), K-factor (tenths)
        {0x01D6, 99, 33, Cat::IHS, 20,
         {{30, &DornixFormat::FormatPercent2}, {31, &DornixFormat::FormatPercent2},
          {32, &DornixFormat::FormatTenths}}},
    };
    return blocks;
}

void DecodeHarmonics(DornixLogValues& values, const DornixLogItems& items, const HarmonicBlock& block,
                     const QList<uint16_t>& words)
{
    for (int phase = 0; phase < 3; ++phase) {
        const int base = phase * block.section;
        if (items.Harmonics)
            for (int h = 0; h < 30; ++h)
                values[block.ratios][phase * 30 + h] = words[base + h] / 100.0;
        if (items.THD)
            for (int t = 0; t < block.totals.size(); ++t)
                values[Cat::THD][block.thdColumn + phase * block.totals.size() + t] =
                    LoggedValue(block.totals[t].second(words[base + block.totals[t].first]));
    }
    if (items.Harmonics)
        values.Received[int(block.ratios)] = true;
    if (items.THD)
        values.Received[int(Cat::THD)] = true;
}

}  // namespace

DornixLogValues::DornixLogValues()
{
    for (int c = 0; c < DornixLogCategoryCount; ++c)
        Values[c] = QList<double>(Lengths[c], LogNoValue);
}

QStringList DornixLogRequests(const DornixLogItems& items, bool onlyLogThd)
{
    QStringList requests;
    if (items.RealTime || items.Demand)
        requests << QStringLiteral("01,03,01,30,00,24");
    if (items.Energy)
        requests << QStringLiteral("01,03,01,56,00,10");
    if (items.THD)
        requests << QStringLiteral("01,03,01,68,00,08");
    if (items.Harmonics || (items.THD && !onlyLogThd))
        requests << QStringLiteral("01,03,01,70,00,66") << QStringLiteral("01,03,01,D6,00,63");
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
    if (start == 0x0130 && count == 36) {
        static const QList<RealTimeColumn> columns = RealTimeColumns();
        for (const RealTimeColumn& c : columns) {
            if ((c.category == Cat::RealTime && items.RealTime) || (c.category == Cat::Demand && items.Demand))
                values[c.category][c.column] = LoggedValue(format.FormatConversion(c.conversion, words[c.word], true));
        }
        values.Received[int(Cat::RealTime)] |= items.RealTime;
        values.Received[int(Cat::Demand)] |= items.Demand;
    } else if (start == 0x0156 && count == 16 && items.Energy) {
        for (int i = 0; i < 8; ++i) {
            const bool kvarh = i == 2 || i == 3 || i == 6 || i == 7;
            const QString text = kvarh ? DornixFormat::FormatEnergyKvarh(words[2 * i], words[2 * i + 1])
                                       : DornixFormat::FormatEnergyKWh(words[2 * i], words[2 * i + 1]);
            values[Cat::Energy][i] = LoggedValue(text);
        }
        values.Received[int(Cat::Energy)] = true;
    } else if (start == 0x0168 && count == 8 && items.THD) {
        for (int i = 0; i < 8; ++i)
            values[Cat::THD][i] = LoggedValue(DornixFormat::FormatPercent2(words[i]));
        values.Received[int(Cat::THD)] = true;
    } else {
        for (const HarmonicBlock& block : HarmonicBlocks())
            if (start == block.start && count == block.count)
                DecodeHarmonics(values, items, block, words);
    }
}

namespace {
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
    return {items.RealTime, items.Demand, items.THD, items.Harmonics, items.Energy};
}

void CopyDornixSample(const DornixLogValues& sample, TLogValueArrays& values, TLogReceivedFlags& received)
{
    for (int c = 0; c < DornixLogCategoryCount; ++c) {
        values[kEngineCategory[c]] = sample.Values[c];
        received[kEngineCategory[c]] = sample.Received[c];
    }
}
