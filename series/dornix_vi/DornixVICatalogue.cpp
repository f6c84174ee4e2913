/*
 * Maps the quantities of a Dornix VI meter between category and item, register address, display
 * name, register width and energy kind. Two static catalogues, one for data logs and one for
 * custom reads, are built on first use from blocks of evenly spaced registers; both draw their
 * names from one shared set of lists. Looking up an address goes from category and item through
 * the blocks, while looking up a name goes back through a hash filled at construction. Widths and
 * energy kinds are worked out from the address alone, so their ranges must be kept in step with
 * the blocks. An unknown pair gives address 0 and an unknown address gives an empty name.
 */
#include "series/dornix_vi/DornixVICatalogue.h"

#include "device/ReadingRows.h"

#include <QHash>

#include <vector>

namespace {

using C = DornixVIConversion;

// The position of a row is its parameter code, so inserting or moving a row renumbers every code
// after it. The digital inputs must also stay together from code 52 to the end, because NameLists
// copies their names from there.
const DornixVIParameterCode kParameterCodes[DornixVICatalogue::ParameterCodeCount] = {
    {"Frequency", C::Frequency, ""},
    {"Volts AN", C::Voltage, ""},
    {"Volts BN", C::Voltage, ""},
    {"Volts CN", C::Voltage, ""},
    {"Volts LN Average", C::Voltage, ""},
    {"Volts AB", C::Voltage, ""},
    {"Volts BC", C::Voltage, ""},
    {"Volts CA", C::Voltage, ""},
    {"Volts LL Average", C::Voltage, ""},
    {"I A", C::Current, ""},
    {"I B", C::Current, ""},
    {"I C", C::Current, ""},
    {"I Average", C::Current, ""},
    {"I N", C::Current, ""},
    {"Watt A", C::ActivePower, ""},
    {"Watt B", C::ActivePower, ""},
    {"Watt C", C::ActivePower, ""},
    {"Watt Total", C::ActivePower, ""},
    {"VAR A", C::ReactivePower, ""},
    {"VAR B", C::ReactivePower, ""},
    {"VAR C", C::ReactivePower, ""},
    {"VAR Total", C::ReactivePower, ""},
    {"VA A", C::ApparentPower, ""},
    {"VA B", C::ApparentPower, ""},
    {"VA C", C::ApparentPower, ""},
    {"VA Total", C::ApparentPower, ""},
    {"Pwr Factor A", C::PowerFactor, ""},
    {"Pwr Factor B", C::PowerFactor, ""},
    {"Pwr Factor C", C::PowerFactor, ""},
    {"Pwr Factor Total", C::PowerFactor, ""},
    {"Unbalance V", C::Percent, ""},
    {"Unbalance I", C::Percent, ""},
    {"Load Type", C::CharCode, ""},
    {"THD Volts AN/AB", C::Percent2, ""},
    {"THD Volts BN/CA", C::Percent2, ""},
    {"THD Volts CN/BC", C::Percent2, ""},
    {"THD Volts Average", C::Percent2, ""},
    {"THD I A", C::Percent2, ""},
    {"THD I B", C::Percent2, ""},
    {"THD I C", C::Percent2, ""},
    {"THD I Average", C::Percent2, ""},
    {"AI 311", C::Integer, ""},
    {"AI 312", C::Integer, ""},
    {"AI 321", C::Integer, ""},
    {"AI 322", C::Integer, ""},
    {"Watt Demand", C::ActivePower, ""},
    {"VAR Demand", C::ReactivePower, ""},
    {"VA Demand", C::ApparentPower, ""},
    {"Dmd I A", C::Current, "1.40"},
    {"Dmd I B", C::Current, "1.40"},
    {"Dmd I C", C::Current, "1.40"},
    {"Reverse Phase Sequence", C::Angle, "3.01"},
    {"DI 111", C::OnOff, "3.01"},
    {"DI 112", C::OnOff, "3.01"},
    {"DI 113", C::OnOff, "3.01"},
    {"DI 114", C::OnOff, "3.01"},
    {"DI 115", C::OnOff, "3.01"},
    {"DI 116", C::OnOff, "3.01"},
    {"DI 211", C::OnOff, "3.01"},
    {"DI 212", C::OnOff, "3.01"},
    {"DI 213", C::OnOff, "3.01"},
    {"DI 214", C::OnOff, "3.01"},
    {"DI 311", C::OnOff, "3.01"},
    {"DI 312", C::OnOff, "3.01"},
    {"DI 313", C::OnOff, "3.01"},
    {"DI 314", C::OnOff, "3.01"},
    {"DI 121", C::OnOff, "3.01"},
    {"DI 122", C::OnOff, "3.01"},
    {"DI 123", C::OnOff, "3.01"},
    {"DI 124", C::OnOff, "3.01"},
    {"DI 125", C::OnOff, "3.01"},
    {"DI 126", C::OnOff, "3.01"},
    {"DI 221", C::OnOff, "3.01"},
    {"DI 222", C::OnOff, "3.01"},
    {"DI 223", C::OnOff, "3.01"},
    {"DI 224", C::OnOff, "3.01"},
    {"DI 321", C::OnOff, "3.01"},
    {"DI 322", C::OnOff, "3.01"},
    {"DI 323", C::OnOff, "3.01"},
    {"DI 324", C::OnOff, "3.01"},
};

QStringList Texts(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromLatin1(text));
    return list;
}

// The name lists the catalogues share; the harmonic and time-of-use names follow a pattern.
struct NameLists {
    // The order in each list matters: blocks point into these lists by index, so a name inserted
    // in the middle shifts the names of all later registers without any error.
    QStringList realTime = Texts({
        "Frequency", "Volts AN", "Volts BN", "Volts CN", "Volts LN Average", "Volts AB", "Volts BC",
        "Volts CA", "Volts LL Average", "I A", "I B", "I C", "I Average", "I N", "Watt A", "Watt B",
        "Watt C", "Watt Total", "VAR A", "VAR B", "VAR C", "VAR Total", "VA A", "VA B", "VA C",
        "VA Total", "Pwr Factor A", "Pwr Factor B", "Pwr Factor C", "Pwr Factor Total",
        "Unbalance V", "Unbalance I", "Load Type"});
    QStringList demand = Texts({"Dmd Watt Total", "Dmd VAR Total", "Dmd VA Total", "Dmd I A", "Dmd I B", "Dmd I C"});
    QStringList energy = Texts({
        "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp", "Ep_total", "Ep_net", "Eq_total", "Eq_net", "Es",
        "Ep_imp_a", "Ep_exp_a", "Ep_imp_b", "Ep_exp_b", "Ep_imp_c", "Ep_exp_c", "Eq_imp_a",
        "Eq_exp_a", "Eq_imp_b", "Eq_exp_b", "Eq_imp_c", "Eq_exp_c", "Es_a", "Es_b", "Es_c"});
    // Eight overall values come first, then four per voltage channel and three per current
    // channel. ThdBlocks cuts the list at 8, 12, 16, 20, 23 and 26.
    QStringList thd = Texts({
        "THD Volts AN/AB", "THD Volts BN/CA", "THD Volts CN/BC", "THD Volts Average", "THD I A",
        "THD I B", "THD I C", "THD I Average", "Odd THD V A", "Even THD V A", "Crest Factor V A",
        "THFF V A", "Odd THD V B", "Even THD V B", "Crest Factor V B", "THFF V B", "Odd THD V C",
        "Even THD V C", "Crest Factor V C", "THFF V C", "Odd THD I A", "Even THD I A",
        "K Factor I A", "Odd THD I B", "Even THD I B", "K Factor I B", "Odd THD I C",
        "Even THD I C", "K Factor I C"});
    QStringList sequence = Texts({
        "Pos. Sequence Ua_R", "Pos. Sequence Ua_I", "Neg. Sequence Ua_R", "Neg. Sequence Ua_I",
        "Zero Sequence Ua_R", "Zero Sequence Ua_I", "Pos. Sequence Ia_R", "Pos. Sequence Ia_I",
        "Neg. Sequence Ia_R", "Neg. Sequence Ia_I", "Zero Sequence Ia_R", "Zero Sequence Ia_I"});
    QStringList phaseAngles = Texts({
        "Ph Angle V BN (V AN)", "Ph Angle V CN (V AN)", "Ph Angle I A (V AN)", "Ph Angle I B (V AN)",
        "Ph Angle I C (V AN)", "Ph Angle V BC (V AB)", "Ph Angle I A (V AB)", "Ph Angle I B (V AB)",
        "Ph Angle I C (V AB)"});
    QStringList digitalInputs;
    QStringList rawValues = Texts({
        "AO 211 Raw Value", "AO 212 Raw Value", "AO 221 Raw Value", "AO 222 Raw Value",
        "AI 311 Raw Value", "AI 312 Raw Value", "AI 321 Raw Value", "AI 322 Raw Value"});
    QStringList values = Texts({
        "AO 211 Value", "AO 212 Value", "AO 221 Value", "AO 222 Value", "AI 311 Value",
        "AI 312 Value", "AI 321 Value", "AI 322 Value"});
    QStringList tou;
    // One list per channel, in the order V A, V B, V C, I A, I B, I C. Each holds 62 names, and
    // the name of order n is at index n - 2.
    QStringList harmonics[6];

    NameLists()
    {
        // The digital inputs are the tail of the parameter-code table, in the same order.
        for (int code = 52; code < DornixVICatalogue::ParameterCodeCount; ++code)
            digitalInputs.append(QString::fromLatin1(kParameterCodes[code].name));
        static const char* const quantities[] = {"Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp", "Es"};
        static const char* const tariffs[] = {"Sharp", "Peak", "Valley", "Normal", "Total"};
        // The tariff is the outer loop, so the five quantities of one tariff are adjacent: index
        // 12 is Eq_imp_Valley (12 = 2 * 5 + 2). EnergyCounterAt relies on this same layout.
        for (const char* tariff : tariffs)
            for (const char* quantity : quantities)
                tou.append(QStringLiteral("%1_%2").arg(QLatin1String(quantity), QLatin1String(tariff)));
        static const char* const channels[] = {"V A", "V B", "V C", "I A", "I B", "I C"};
        for (int channel = 0; channel < 6; ++channel) {
            for (int order = 2; order <= 63; ++order) {
                // Only the last digit picks the suffix, so 11 reads "11st" as the meter's tools print it.
                const int last = order % 10;
                const char* suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
                harmonics[channel].append(QStringLiteral("Harmonic %1 %2%3")
                                              .arg(QLatin1String(channels[channel]))
                                              .arg(order)
                                              .arg(QLatin1String(suffix)));
            }
        }
    }
};

// The lists live until the program ends, which the catalogues need because their blocks keep plain
// pointers into them.
const NameLists& Names()
{
    static const NameLists lists;
    return lists;
}

// A run of items of one category at evenly spaced registers.
struct Block {
    int category;
    int firstItem;
    int count;
    // Item firstItem + i of the block starts at firstRegister + step * i.
    int firstRegister;
    int step;               // registers per item
    const QStringList* names;
    int nameOffset;         // index in names of the block's first item
    // Appended to each name of the block, so that blocks sharing a list still yield different
    // names, such as "Frequency (int)" and "Frequency (float)".
    const char* suffix;
};

// A catalogue is its blocks in category and item order. One category (THD) has no registers
// past its last item; every other one extends the rule of its last block.
class Catalogue {
public:
    Catalogue(QStringList captions, std::vector<Block> blocks, int boundedCategory)
        : m_captions(std::move(captions)), m_blocks(std::move(blocks)), m_boundedCategory(boundedCategory)
    {
        // Reads m_blocks because the parameter has already been moved from. Only the first
        // register of each item becomes a key, and if two blocks gave the same register, the later
        // name would replace the earlier one.
        for (const Block& block : m_blocks)
            for (int i = 0; i < block.count; ++i)
                m_names.insert(block.firstRegister + block.step * i, ItemName(block, i));
    }

    // A category outside the list gives an empty string.
    QString Caption(int category) const { return m_captions.value(category); }

    QStringList ParameterNames(int category) const
    {
        // The position of a name in the result serves as the item number for Address. That holds
        // only while the blocks of a category follow each other in item order with no gap, since
        // firstItem is not looked at here.
        QStringList names;
        for (const Block& block : m_blocks)
            if (block.category == category)
                for (int i = 0; i < block.count; ++i)
                    names.append(ItemName(block, i));
        return names;
    }

    int Address(int category, int item) const
    {
        if (item < 0)
            return 0;
        const Block* found = nullptr;
        // The last block that starts at or before the item wins, which is why blocks of one
        // category must be in ascending item order. In the data-log demands, item 4 passes the
        // block starting at 0 and settles on the one starting at 3, giving 0x4600 + 2 * 1 =
        // 0x4602.
        for (const Block& block : m_blocks)
            if (block.category == category && (!found || block.firstItem <= item))
                found = &block;
        if (!found)
            return 0;
        const int offset = item - found->firstItem;
        // Outside the bounded category an item past the end still gets an address: data-log
        // category 0 has 33 items, and item 33 yields 0x4000 + 66 = 0x4042. Such an address need
        // not have a name of its own in the hash.
        if (category == m_boundedCategory && offset >= found->count)
            return 0;
        return found->firstRegister + found->step * offset;
    }

    QString Name(int address) const { return m_names.value(address); }

private:
    static QString ItemName(const Block& block, int i)
    {
        // QStringList::at needs a valid index, so nameOffset + count of a block must not exceed
        // the length of its list.
        return block.names->at(block.nameOffset + i) + QLatin1String(block.suffix);
    }

    QStringList m_captions;
    std::vector<Block> m_blocks;
    int m_boundedCategory;
    QHash<int, QString> m_names;
};

std::vector<Block> ThdBlocks(int category, const NameLists& n)
{
    // The channel blocks sit in the gaps between the low-order harmonic registers, hence the
    // uneven starts. Item 13 falls in the block starting at 12 and gives 0x40A2 + 1 = 0x40A3,
    // "Even THD V B".
    return {
        {category, 0, 8, 0x405A, 1, &n.thd, 0, ""},
        {category, 8, 4, 0x4080, 1, &n.thd, 8, ""},
        {category, 12, 4, 0x40A2, 1, &n.thd, 12, ""},
        {category, 16, 4, 0x40C4, 1, &n.thd, 16, ""},
        {category, 20, 3, 0x40E6, 1, &n.thd, 20, ""},
        {category, 23, 3, 0x4107, 1, &n.thd, 23, ""},
        {category, 26, 3, 0x4128, 1, &n.thd, 26, ""},
    };
}

// The float demands: the total powers at 0x4042, the currents at 0x4600.
std::vector<Block> FloatDemandBlocks(int category, const char* suffix, const NameLists& n)
{
    return {
        {category, 0, 3, 0x4042, 2, &n.demand, 0, suffix},
        {category, 3, 3, 0x4600, 2, &n.demand, 3, suffix},
    };
}

// The energies: the totals at 0x4048, the per-phase ones at 0x4620.
std::vector<Block> EnergyBlocks(int category, const NameLists& n)
{
    return {
        {category, 0, 9, 0x4048, 2, &n.energy, 0, ""},
        {category, 9, 15, 0x4620, 2, &n.energy, 9, ""},
    };
}

// Sequence components, phase angles, DI counters, AO/AI raw values and AO/AI values: the five
// categories that close both catalogues, from category first on.
std::vector<Block> ComponentAndIOBlocks(int first, const NameLists& n)
{
    // The DI counters and the AO/AI values take two registers per item, the other three categories
    // one. The 28 counters therefore fill 0x4349 to 0x4380, and the raw values start right after
    // them at 0x4381.
    return {
        {first, 0, 12, 0x4294, 1, &n.sequence, 0, ""},
        {first + 1, 0, 9, 0x42A0, 1, &n.phaseAngles, 0, ""},
        {first + 2, 0, 28, 0x4349, 2, &n.digitalInputs, 0, ""},
        {first + 3, 0, 8, 0x4381, 1, &n.rawValues, 0, ""},
        {first + 4, 0, 8, 0x4389, 2, &n.values, 0, ""},
    };
}

// Keeps the order of the parts and of the blocks within them, on which both Address and
// ParameterNames depend.
std::vector<Block> Joined(std::initializer_list<std::vector<Block>> parts)
{
    std::vector<Block> blocks;
    for (const std::vector<Block>& part : parts)
        blocks.insert(blocks.end(), part.begin(), part.end());
    return blocks;
}

const Catalogue& DataLogCatalogue()
{
    static const Catalogue catalogue = [] {
        const NameLists& n = Names();
        const std::vector<Block> realTime = {{0, 0, 33, 0x4000, 2, &n.realTime, 0, ""}};
        // Orders 2..31 and 32..63 of each harmonic channel lie in two register ranges.
        static const int lowBase[] = {0x4060, 0x4082, 0x40A4, 0x40C6, 0x40E7, 0x4108};
        static const int highBase[] = {0x44E0, 0x4500, 0x4520, 0x4540, 0x4560, 0x4580};
        std::vector<Block> harmonics;
        for (int channel = 0; channel < 6; ++channel) {
            // The bases are where order 0 would lie, so order n is at base + n. Item 0 is order 2:
            // for V A that is 0x4060 + 2 = 0x4062.
            harmonics.push_back({4 + channel, 0, 30, lowBase[channel] + 2, 1, &n.harmonics[channel], 0, ""});
            // Item 30 is order 32, so the first register used for V A is 0x44E0 + 32 = 0x4500 and
            // its last, for order 63, is 0x451F. The base of V B is also 0x4500, but its own items
            // only begin at 0x4520, so the channels do not overlap.
            harmonics.push_back({4 + channel, 30, 32, highBase[channel] + 32, 1, &n.harmonics[channel], 30, ""});
        }
        // The position of a caption is its category number and must match the numbers given to the
        // blocks below. The closing argument 3 marks THD as the bounded category.
        const QStringList captions = Texts({
            "Real-Time Metering", "Demand", "Energy", "THD", "Harmonic Volts AN/AB",
            "Harmonic Volts BN/CA", "Harmonic Volts CN/BC", "Harmonic I A", "Harmonic I B",
            "Harmonic I C", "Sequence Component", "Phase Angles", "DI Counter", "AO/AI Raw Value",
            "AO/AI Value"});
        return Catalogue(captions,
                         Joined({realTime, FloatDemandBlocks(1, "", n), EnergyBlocks(2, n), ThdBlocks(3, n), harmonics,
                                 ComponentAndIOBlocks(10, n)}),
                         3);
    }();
    return catalogue;
}

const Catalogue& CustomReadCatalogue()
{
    static const Catalogue catalogue = [] {
        const NameLists& n = Names();
        // The same 33 real-time quantities appear twice: as integers in one register each from
        // 0x3200, and as floats in two registers each from 0x4000.
        const std::vector<Block> head = {
            {0, 0, 33, 0x3200, 1, &n.realTime, 0, " (int)"},
            {1, 0, 33, 0x4000, 2, &n.realTime, 0, " (float)"},
            {2, 0, 6, 0x3221, 1, &n.demand, 0, " (int)"},
        };
        // Each month category holds 50 items, two runs over the same 25 names told apart by their
        // suffix. Item 25 of category 5 is thus Ep_imp_Sharp again, now at 0x7300 with " (CMI)".
        const std::vector<Block> timeOfUse = {
            {5, 0, 25, 0x7200, 2, &n.tou, 0, " (CMA)"},
            {5, 25, 25, 0x7300, 2, &n.tou, 0, " (CMI)"},
            {6, 0, 25, 0x7232, 2, &n.tou, 0, " (PMA)"},
            {6, 25, 25, 0x7332, 2, &n.tou, 0, " (PMI)"},
        };
        const QStringList captions = Texts({
            "Real-Time Metering (int)", "Real-Time Metering (float)", "Demand (int)", "Demand (float)",
            "Energy", "Current Month TOU", "Prior Month TOU", "THD", "Sequence Component",
            "Phase Angles", "DI Counter", "AO/AI Raw Value", "AO/AI Value"});
        // THD is category 7 here, so the bounded category differs from the data-log catalogue and
        // must follow if categories are renumbered.
        return Catalogue(captions,
                         Joined({head, FloatDemandBlocks(3, " (float)", n), EnergyBlocks(4, n), timeOfUse,
                                 ThdBlocks(7, n), ComponentAndIOBlocks(8, n)}),
                         7);
    }();
    return catalogue;
}

struct RegisterRange {
    int first;
    int last;
};

// Floats, 32-bit energies and counters; each range ends with the second register of its last item.
constexpr RegisterRange kTwoRegisterRanges[] = {
    {0x4000, 0x4059}, {0x4349, 0x4380}, {0x4389, 0x4398}, {0x4600, 0x463D}, {0x7200, 0x7362},
};

// Checks just the first rangeCount ranges, so the time-of-use range has to stay last in the table
// and rangeCount must not exceed its length. Either register of a two-register item gives 2, and
// an address outside the checked ranges gives 1.
int RegisterSize(int address, int rangeCount)
{
    for (int i = 0; i < rangeCount; ++i)
        if (address >= kTwoRegisterRanges[i].first && address <= kTwoRegisterRanges[i].last)
            return 2;
    return 1;
}

}  // namespace

const DornixVIParameterCode* DornixVICatalogue::ParameterCode(int code)
{
    // The null result must be checked by callers; a valid code gives a pointer into the static
    // table, which needs no freeing.
    if (code < 0 || code >= ParameterCodeCount)
        return nullptr;
    return &kParameterCodes[code];
}

QString DornixVICatalogue::DataLogCategoryCaption(int category) { return DataLogCatalogue().Caption(category); }
QStringList DornixVICatalogue::DataLogParameterNames(int category) { return DataLogCatalogue().ParameterNames(category); }
int DornixVICatalogue::DataLogRegisterAddress(int category, int item) { return DataLogCatalogue().Address(category, item); }
QString DornixVICatalogue::DataLogRegisterName(int address) { return DataLogCatalogue().Name(address); }
// The data logs have no time-of-use quantities: the last range is the custom-read map's alone.
int DornixVICatalogue::DataLogRegisterSize(int address) { return RegisterSize(address, 4); }

QString DornixVICatalogue::CustomReadCategoryCaption(int category) { return CustomReadCatalogue().Caption(category); }
QStringList DornixVICatalogue::CustomReadParameterNames(int category) { return CustomReadCatalogue().ParameterNames(category); }
int DornixVICatalogue::CustomReadRegisterAddress(int category, int item) { return CustomReadCatalogue().Address(category, item); }
QString DornixVICatalogue::CustomReadRegisterName(int address) { return CustomReadCatalogue().Name(address); }
int DornixVICatalogue::CustomReadRegisterSize(int address) { return RegisterSize(address, 5); }

std::optional<MeterEnergy> DornixVICatalogue::RealTimeEnergyAt(int address)
{
    for (const EnergyBlockRow& row : EnergyBlockRows())
        if (address == 0x4048 + row.word)
            return row.kind;
    // Ep_imp and Ep_exp of phases A, B and C, then Eq_imp and Eq_exp of each, then Es of each.
    const int phase = address - 0x4620;
    // Odd offsets are the second registers of a value and are refused. The sign is tested before
    // the remainder, so addresses below 0x4620 drop out first.
    if (phase < 0 || phase >= 30 || phase % 2)
        return std::nullopt;
    // Twelve registers hold the six active energies, the next twelve the six reactive ones and the
    // last six the apparent ones. For 0x4638 the offset is 24, which is Es_a and gives KVAh.
    return phase < 12 ? MeterEnergy::KWh : phase < 24 ? MeterEnergy::Kvarh : MeterEnergy::KVAh;
}

std::optional<MeterEnergy> DornixVICatalogue::EnergyCounterAt(int address)
{
    if (const std::optional<MeterEnergy> energy = RealTimeEnergyAt(address))
        return energy;
    // One entry per quantity in the order of the time-of-use names: Ep_imp, Ep_exp, Eq_imp,
    // Eq_exp, Es.
    static constexpr MeterEnergy kTariffRows[] = {MeterEnergy::KWh, MeterEnergy::KWh, MeterEnergy::Kvarh,
                                                  MeterEnergy::Kvarh, MeterEnergy::KVAh};
    for (const int table : {0x7200, 0x7232, 0x7300, 0x7332}) {
        const int offset = address - table;
        // Each table has 25 two-register values, 50 registers in all, with ten registers per
        // tariff. The remainder drops the tariff and the halving gives the quantity: 0x7218 has
        // offset 24, 24 % 10 / 2 = 2, so Kvarh.
        if (offset >= 0 && offset < 50 && offset % 2 == 0)
            return kTariffRows[offset % 10 / 2];
    }
    return std::nullopt;
}
