/*
 * Shows, presets, clears and saves the time-of-use energies and demands. A QNTOUDesign describes a
 * page as data: its tables of controls, and the register blocks whose values go to those controls.
 * The page constructor builds the widgets from the tables, and ShowBlock later finds the block by
 * start register and fills the labels by name. Block labels are copied from the table rows, so a
 * table has to be complete before its blocks are made. Clicks and clear buttons turn a tag or a
 * tariff index back into a register or a prepared request.
 */
#include "series/dornix_n/frmQN_TOUPage.h"

#include "foundation/glbMain.h"
#include "device/ListExport.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/DornixTNPagePanels.h"
#include "series/dornix_n/DornixTNTOU.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using DornixTNPagePanels::kEnergyParts;
using DornixTNPagePanels::Tag;

namespace {

// The three energies take two registers each, the other units one.
enum class Unit { KWh, Kvarh, KVAh, Active, Reactive, Apparent, Current, Neutral };

// Formats the value that starts at register index i of the reply. It does no range check: the
// caller must make sure that w[i], and for energies w[i + 1], exist. The fine flag matters to
// energies alone.
QString FormatValue(const DornixTNFormat& f, Unit unit, const QList<uint16_t>& w, int i, bool fine)
{
    switch (unit) {
    case Unit::KWh:
        return fine ? f.FormatFineEnergyKWh(w[i], w[i + 1]) : f.FormatEnergyKWh(w[i], w[i + 1]);
    case Unit::Kvarh:
        return fine ? f.FormatFineEnergyKvarh(w[i], w[i + 1]) : f.FormatEnergyKvarh(w[i], w[i + 1]);
    case Unit::KVAh:
        return fine ? f.FormatFineEnergyKVAh(w[i], w[i + 1]) : f.FormatEnergyKVAh(w[i], w[i + 1]);
    case Unit::Active:
        return f.FormatActivePower(w[i]);
    case Unit::Reactive:
        return f.FormatReactivePower(w[i]);
    case Unit::Apparent:
        return f.FormatApparentPower(w[i]);
    case Unit::Current:
        return f.FormatCurrent(w[i]);
    case Unit::Neutral:
        return f.FormatNeutralCurrent(w[i]);
    }
    return {};
}

// Where a block's values lie: energies of two registers each; demands of four registers, the
// value before its time stamp (older map) or after it.
enum class Layout { Energy, DemandValueFirst, DemandStampFirst };

// A block: its values in order, each with the label it goes to and its unit.
struct TOUBlock {
    // Must equal the start register of the reply, since ShowBlock finds the block by it. Labels
    // and units run in parallel, one entry of each per value.
    uint16_t start;
    Layout layout;
    QStringList labels;
    QList<Unit> units;
};

// One group box with a row per quantity and a column per tariff. A stamped table also has date and
// time labels for each value, and only a stamped table can get clear buttons.
struct TOUTable {
    QString group;
    QString caption;
    QStringList headings;
    QList<QNTariffRow> rows;
    bool stamped;
    bool clickable;
};

// Endings of the 3.01 control names, in column order, which is also the order of the tariffs in
// the registers.
const QStringList kTariffKeys = {"t1", "t2", "t3", "t4", "total"};

}  // namespace

// Everything that sets one page apart from another. A presetBase below 0 turns presets off, and an
// empty clearRequests means no clear buttons.
struct QNTOUDesign {
    QList<TOUTable> tables;
    QList<TOUBlock> blocks;
    bool shortStamps;    // date and time labels end in "d" and "t", not "Date" and "Time"
    bool fineByReading;  // energies by the energy reading type (3.01 map)
    // Presets of the clickable values: register = presetBase + tagScale x tag.
    int presetBase;
    // Registers per tag step: 1 where tags already count registers (older map), 2 where they count
    // two-register energies (3.01 map).
    int tagScale;
    QString presetReadBack;
    // Demand clears by tariff, with their read-back (none when empty).
    QStringList clearRequests;
    QString clearReadBack;
};

namespace {

// --- older map ---

QNTariffRow OldEnergyRow(int row, const char* captionName, const char* caption, const char* stem, const QString& suffix)
{
    // Makes one energy row with its five tariff cells. A tariff takes ten registers, five energies
    // of two each, so the tag is the cell's register offset. Row 3 in the trough column (c = 2)
    // has tag 10 * 2 + 2 * 3 = 26, which is register 0x021A in the current month.
    QNTariffRow r{QLatin1String(captionName), QLatin1String(caption), {}, {}};
    const char* const tariffs[] = {"sharp", "peak", "trough", "even", "total"};
    for (int c = 0; c < 5; ++c) {
        r.valueNames << QLatin1String(stem) + QLatin1String(tariffs[c]) + suffix;
        r.tags << 10 * c + 2 * row;
    }
    return r;
}

TOUTable OldEnergyTable(bool prior)
{
    // The prior month's value controls carry the same names as the current month's plus this
    // suffix.
    const QString suffix = prior ? QStringLiteral("_last") : QString();
    const char* const captions[] = {prior ? "Label10" : "Label6", prior ? "Label11" : "Label7",
                                    prior ? "Label12" : "Label8", prior ? "Label14" : "Label9",
                                    prior ? "Label18" : "Label17"};
    const char* const texts[] = {"Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp", "Es"};
    const char* const stems[] = {"LabelEp_pos_", "LabelEp_neg_", "Eq_L_", "Eq_C_", "LabelEs_"};
    TOUTable table{prior ? QStringLiteral("GroupBox2") : QStringLiteral("GroupBox1"),
                   prior ? QStringLiteral("Prior Month TOU") : QStringLiteral("Current Month TOU"),
                   prior ? QStringList{"Label32", "Label33", "Label34", "Label35", "Label36"}
                         : QStringList{"Label19", "Label20", "Label22", "Label25", "Label26"},
                   {},
                   false,
                   true};
    for (int r = 0; r < 5; ++r)
        table.rows << OldEnergyRow(r, captions[r], texts[r], stems[r], suffix);
    return table;
}

// Lists the labels in register order, tariff by tariff, while the table is stored quantity by
// quantity, hence the swapped indices. The 25 values fill 50 registers (0x32), so the prior
// month's block at 0x0232 follows directly on the current month's at 0x0200.
TOUBlock OldEnergyBlock(uint16_t start, const TOUTable& table)
{
    TOUBlock block{start, Layout::Energy, {}, {}};
    const Unit units[] = {Unit::KWh, Unit::KWh, Unit::Kvarh, Unit::Kvarh, Unit::KVAh};
    for (int t = 0; t < 5; ++t)
        for (int q = 0; q < 5; ++q) {
            block.labels << table.rows[q].valueNames[t];
            block.units << units[q];
        }
    return block;
}

// The names are spelled out because their case varies from cell to cell (labelVarSharp beside
// labelVARValley), so no common stem could build them.
TOUTable OldDemandTable()
{
    const struct {
        const char* captionName;
        const char* caption;
        QStringList names;
    } rows[] = {
        {"Label28", "Watt Total", {"labelWattSharp", "labelWattPeak", "labelWattValley", "labelWattNormal", "labelWattTotal"}},
        {"Label29", "VAR Total", {"labelVarSharp", "labelVarPeak", "labelVARValley", "labelVARNormal", "labelVARTotal"}},
        {"Label30", "VA Total", {"labelVaSharp", "labelVAPeak", "labelVAValley", "labelVANormal", "labelVATotal"}},
        {"Label31", "I A ", {"labelIaSharp", "labelIaPeak", "labelIaValley", "labelIaNormal", "labelIATotal"}},
        {"Label41", "I B", {"labelIbSharp", "labelIbPeak", "labelIbValley", "labelIbNormal", "labelIbTotal"}},
        {"Label64", "I C", {"labelIcSharp", "labelIcPeak", "labelIcValley", "labelIcNormal", "labelIcTotal"}},
    };
    TOUTable table{QStringLiteral("GroupBox3"), QStringLiteral("Demand"),
                   {"Label1", "Label2", "Label3", "Label4", "Label5"}, {}, true, false};
    for (const auto& r : rows)
        table.rows << QNTariffRow{QLatin1String(r.captionName), QLatin1String(r.caption), r.names, {}};
    return table;
}

// Records tariff by tariff, six quantities each.
TOUBlock OldDemandBlock(const TOUTable& table)
{
    // Value k = 6 * t + q starts at register 4 * k of the block. Peak VA (t = 1, q = 2) is value 8
    // and takes registers 0x0520 to 0x0523. All 30 values make 120 registers, the 0x78 of the
    // read-back request.
    TOUBlock block{0x0500, Layout::DemandValueFirst, {}, {}};
    const Unit units[] = {Unit::Active, Unit::Reactive, Unit::Apparent, Unit::Current, Unit::Current, Unit::Current};
    for (int t = 0; t < 5; ++t)
        for (int q = 0; q < 6; ++q) {
            block.labels << table.rows[q].valueNames[t];
            block.units << units[q];
        }
    return block;
}

// The prior month has the energy table alone; the current month adds the demands and their clears.
QNTOUDesign OldDesign(bool prior)
{
    QNTOUDesign design;
    design.tables << OldEnergyTable(prior);
    design.blocks << OldEnergyBlock(prior ? 0x0232 : 0x0200, design.tables[0]);
    design.shortStamps = false;
    design.fineByReading = false;
    // Must match the start of the energy block above, because a cell's tag is its offset from
    // there. The read-back covers the whole block of 0x32 registers.
    design.presetBase = prior ? 0x0232 : 0x0200;
    design.tagScale = 1;
    design.presetReadBack = prior ? QStringLiteral("01,03,02,32,00,32") : QStringLiteral("01,03,02,00,00,32");
    if (!prior) {
        design.tables << OldDemandTable();
        design.blocks << OldDemandBlock(design.tables[1]);
        // One clear register per tariff, in column order: ClearDemand picks the request by column
        // index.
        for (int reg = 0x0114; reg <= 0x0118; ++reg)
            design.clearRequests << DornixTNWriteRequest(0x10, uint16_t(reg), 1, WordToQueryBytes(ProgramWord(10)));
        design.clearReadBack = QStringLiteral("01,03,05,00,00,78");
    }
    return design;
}

// --- 3.01 map ---

TOUTable EnergyTable301(bool incremental, const QString& month, bool clickable)
{
    // Both tables stand on the same page, so the incremental one adds "2" to its control names to
    // keep them distinct.
    const QString two = incremental ? QStringLiteral("2") : QString();
    TOUTable table{incremental ? QStringLiteral("GroupBoxIncTOU") : QStringLiteral("GroupBoxAccTOU"),
                   month + (incremental ? QStringLiteral(" (Incremental)") : QStringLiteral(" (Accumulated)")),
                   {},
                   {},
                   false,
                   clickable};
    for (const char* heading : {"LabelT1", "LabelT2", "LabelT3", "LabelT4", "LabelTtotal"})
        table.headings << QLatin1String(heading) + two;
    int row = 0;
    for (const char* kind : {"Ep", "Eq", "Es"})
        for (const QString& part : kEnergyParts) {
            const QString caption = QLatin1String(kind) + u'_' + part;
            QNTariffRow r{QStringLiteral("Label_") + caption + two, caption, {}, {}};
            for (int c = 0; c < 5; ++c) {
                r.valueNames << QStringLiteral("Label") + caption + two + u'_' + kTariffKeys[c];
                // Counts cells row by row over all three kinds. Row 9, column 3 has tag 48, and
                // with a scale of 2 its register is 0x3800 + 96 = 0x3860. EnergyBlocks301 reaches
                // the same cell as value 8 of the second block: 0x3850 + 16.
                r.tags << 5 * row + c;
            }
            table.rows << r;
            ++row;
        }
    return table;
}

// Three blocks of 80 registers per table, one per energy kind: value k goes to row k / 5 of the
// kind, column k % 5.
QList<TOUBlock> EnergyBlocks301(uint16_t base, const TOUTable& table)
{
    QList<TOUBlock> blocks;
    const Unit units[] = {Unit::KWh, Unit::Kvarh, Unit::KVAh};
    for (int kind = 0; kind < 3; ++kind) {
        TOUBlock block{uint16_t(base + 0x50 * kind), Layout::Energy, {}, {}};
        for (int k = 0; k < 40; ++k) {
            // The factor 8 relies on kEnergyParts having eight entries; with another count the
            // kinds would land in the wrong rows.
            block.labels << table.rows[8 * kind + k / 5].valueNames[k % 5];
            block.units << units[kind];
        }
        blocks << block;
    }
    return blocks;
}

QNTOUDesign Design301(bool prior)
{
    const QString month = prior ? QStringLiteral("Prior Month TOU") : QStringLiteral("Current Month TOU");
    QNTOUDesign design;
    design.tables << EnergyTable301(false, month, false) << EnergyTable301(true, month, !prior);
    // A table's three blocks span 0xF0 registers, so the prior month starts 0xF0 after the current
    // one.
    design.blocks << EnergyBlocks301(prior ? 0x35F0 : 0x3500, design.tables[0])
                  << EnergyBlocks301(prior ? 0x38F0 : 0x3800, design.tables[1]);
    design.shortStamps = false;
    design.fineByReading = true;
    // The first register of the current month's incremental table, the only one built as
    // clickable.
    design.presetBase = 0x3800;
    design.tagScale = 2;
    return design;
}

// Here the records run quantity by quantity, five tariffs each, and are split over two blocks of
// 25 values, 100 registers (0x64) each. I A for T3 (q = 6, t = 2) is value 7 of the second block:
// its stamp starts at 0x3B64 + 28 = 0x3B80 and its value is at 0x3B83.
QNTOUDesign DemandDesign301()
{
    const struct {
        const char* key;
        const char* caption;
        Unit unit;
    } quantities[] = {{"Watt_imp", "Watt (imp)", Unit::Active},  {"Watt_exp", "Watt (exp)", Unit::Active},
                      {"VAR_imp", "VAR (imp)", Unit::Reactive},  {"VAR_exp", "VAR (exp)", Unit::Reactive},
                      {"VA_imp", "VA (imp)", Unit::Apparent},    {"VA_exp", "VA (exp)", Unit::Apparent},
                      {"Ia", "I A", Unit::Current},              {"Ib", "I B", Unit::Current},
                      {"Ic", "I C", Unit::Current},              {"I4", "I N", Unit::Neutral}};
    TOUTable table{QStringLiteral("GroupBoxDmdTOU"), QStringLiteral("Maximum Demand of TOU"),
                   {"LabelT1", "LabelT2", "LabelT3", "LabelT4", "LabelTtotal"}, {}, true, false};
    TOUBlock first{0x3B00, Layout::DemandStampFirst, {}, {}};
    TOUBlock second{0x3B64, Layout::DemandStampFirst, {}, {}};
    for (int q = 0; q < 10; ++q) {
        const QString key = QLatin1String(quantities[q].key);
        QNTariffRow row{QStringLiteral("Label_") + key, QLatin1String(quantities[q].caption), {}, {}};
        for (const QString& column : kTariffKeys)
            row.valueNames << QStringLiteral("label") + key + u'_' + column;
        table.rows << row;
        // Has to be a reference, or the labels and units would go to a copy and be lost.
        TOUBlock& block = q < 5 ? first : second;
        block.labels << row.valueNames;
        for (int t = 0; t < 5; ++t)
            block.units << quantities[q].unit;
    }
    QNTOUDesign design;
    design.tables << table;
    design.blocks << first << second;
    design.shortStamps = true;
    design.fineByReading = false;
    // No presets for demands: ValueClicked returns at once on a negative base.
    design.presetBase = -1;
    design.tagScale = 0;
    // One register per tariff again, T1 to total. clearReadBack stays empty, so a clear is queued
    // without a read after it.
    for (int reg = 0x101F; reg <= 0x1023; ++reg)
        design.clearRequests << DornixTNWriteRequest(0x10, uint16_t(reg), 1, WordToQueryBytes(ProgramWord(10)));
    return design;
}

// Each of these accessors builds its design on first use and keeps it until the program ends, so
// every page of a kind is given the same object.
const QNTOUDesign& CurrentMonthOld()
{
    static const QNTOUDesign design = OldDesign(false);
    return design;
}
const QNTOUDesign& PriorMonthOld()
{
    static const QNTOUDesign design = OldDesign(true);
    return design;
}
const QNTOUDesign& CurrentMonth301()
{
    static const QNTOUDesign design = Design301(false);
    return design;
}
const QNTOUDesign& PriorMonth301()
{
    static const QNTOUDesign design = Design301(true);
    return design;
}
const QNTOUDesign& Demand301()
{
    static const QNTOUDesign design = DemandDesign301();
    return design;
}

// Names, captions and questions share the tariff index with clearRequests, so the lists must keep
// the same order.
const char* const kClearButtons[] = {"ButtonClearSharp", "ButtonClearPeak", "ButtonClearValley", "ButtonClearNormal",
                                     "ButtonClearTotal"};
const char* const kClearCaptions[] = {"Clear Sharp", "Clear Peak", "Clear Valley", "Clear Normal", "Clear Total"};
const char* const kClearQuestions[] = {
    "Are you sure you want to reset the sharp demand?",  "Are you sure you want to reset the peak demand?",
    "Are you sure you want to reset the valley demand?", "Are you sure you want to reset the normal demand?",
    "Are you sure you want to reset the total demand?"};

}  // namespace

QNTOUPage::QNTOUPage(TFormDornixTN* owner, const QNTOUDesign& design)
    : QNViewPage(owner)
    , m_design(design)
{
    for (const TOUTable& table : design.tables) {
        QGroupBox* group = AddTariffTable(table.group, tr(table.caption.toLatin1().constData()), table.headings,
                                          table.rows, table.stamped, design.shortStamps, table.clickable);
        if (!table.stamped || design.clearRequests.isEmpty())
            continue;
        // The demand clears stand under their columns.
        auto* grid = static_cast<QGridLayout*>(group->layout());
        // Taken once before the loop: adding the first button makes the grid a row longer, and
        // asking again would put each button a line lower than the last.
        const int line = grid->rowCount();
        for (int t = 0; t < 5; ++t) {
            QPushButton* button = AddButton(group, QLatin1String(kClearButtons[t]), tr(kClearCaptions[t]));
            connect(button, &QPushButton::clicked, this, [this, t] { ClearDemand(t); });
            grid->addWidget(button, line, t + 1);
        }
    }
    QPushButton* save = AddBottomButton(QStringLiteral("ButtonSave"), tr("Save"));
    save->setToolTip(tr("Save to File"));
    connect(save, &QPushButton::clicked, this, &QNTOUPage::ButtonSaveClick);
}

// Fills the labels of the block that starts at the given register; a start that no block has is
// ignored. A reply that is too short leaves the remaining labels as they were.
void QNTOUPage::ShowBlock(uint16_t start, const QList<uint16_t>& w)
{
    const DornixTNFormat format = Form()->Format();
    // The energy reading type is read afresh for every block.
    // A page of the meter's reading shows no energy before the meter reported it.
    const std::optional<bool> reading = m_design.fineByReading ? Form()->FineEnergy() : std::optional<bool>(false);
    // The fallback is not seen on screen: while reading is empty, the energy labels are blanked
    // below instead of formatted. Pages that do not depend on the reading type hold a set false
    // and so always show their energies.
    const bool fine = reading.value_or(false);
    const QString date = m_design.shortStamps ? QStringLiteral("d") : QStringLiteral("Date");
    const QString time = m_design.shortStamps ? QStringLiteral("t") : QStringLiteral("Time");
    for (const TOUBlock& block : m_design.blocks) {
        if (block.start != start)
            continue;
        for (int k = 0; k < block.labels.size(); ++k) {
            const QString& label = block.labels[k];
            switch (block.layout) {
            case Layout::Energy:
                if (2 * k + 1 < w.size())
                    Frame()->SetLabel(label, reading ? FormatValue(format, block.units[k], w, 2 * k, fine) : QString());
                break;
            case Layout::DemandValueFirst:
                if (4 * k + 3 < w.size()) {
                    // The stamp's middle register serves both date and time. For value 8 the value
                    // is w[32], the date w[33] and w[34], the time w[34] and w[35].
                    Frame()->SetLabel(label, FormatValue(format, block.units[k], w, 4 * k, false));
                    Frame()->SetLabel(label + date, DornixTNFormat::FormatRegisterDate(w[4 * k + 1], w[4 * k + 2]));
                    Frame()->SetLabel(label + time, DornixTNFormat::FormatRegisterTime(w[4 * k + 2], w[4 * k + 3]));
                }
                break;
            case Layout::DemandStampFirst:
                if (4 * k + 3 < w.size()) {
                    // Same record with the stamp moved to the front: date from the first two
                    // registers, time from the second and third, value in the fourth.
                    Frame()->SetLabel(label + date, DornixTNFormat::FormatRegisterDate(w[4 * k], w[4 * k + 1]));
                    Frame()->SetLabel(label + time, DornixTNFormat::FormatRegisterTime(w[4 * k + 1], w[4 * k + 2]));
                    Frame()->SetLabel(label, FormatValue(format, block.units[k], w, 4 * k + 3, false));
                }
                break;
            }
        }
        // Start registers are unique within a design, so no later block can match.
        return;
    }
}

// Turns the clicked cell into its register through the tag set when the row was made, and hands it
// to PresetEnergy. Disabled labels are ignored.
void QNTOUPage::ValueClicked(QNClickLabel* label)
{
    if (m_design.presetBase < 0 || !label->isEnabled())
        return;
    const int reg = m_design.presetBase + m_design.tagScale * Tag(label);
    PresetEnergy(label, uint16_t(reg), m_design.fineByReading,
                 m_design.presetReadBack);
}

void QNTOUPage::ClearDemand(int tariff)
{
    // The range check comes first, so an index outside the list neither picks a question nor opens
    // the dialog.
    if (tariff < 0 || tariff >= m_design.clearRequests.size() || !ConfirmCommand(tr(kClearQuestions[tariff])))
        return;
    QStringList requests{m_design.clearRequests[tariff]};
    // The read goes behind the clear in the same list, so that the values read are those after it.
    if (!m_design.clearReadBack.isEmpty())
        requests << m_design.clearReadBack;
    Queue(requests);
}

// Collects the rows of every table on the page, in the order of the design, by group box name.
QList<QStringList> QNTOUPage::SavedRows() const
{
    QStringList groups;
    for (const TOUTable& table : m_design.tables)
        groups << table.group;
    return TableRows(groups);
}

void QNTOUPage::ButtonSaveClick() const { SaveRows(SavedRows()); }

// The page classes differ in nothing but the design they pass on.
TFrameQNT_SumTimeEnergy::TFrameQNT_SumTimeEnergy(TFormDornixTN* owner)
    : QNTOUPage(owner, CurrentMonthOld())
{
}

TFrameQNT_UltimoTimeEnergy::TFrameQNT_UltimoTimeEnergy(TFormDornixTN* owner)
    : QNTOUPage(owner, PriorMonthOld())
{
}

TFrameQN9_SumTimeEnergy::TFrameQN9_SumTimeEnergy(TFormDornixTN* owner)
    : QNTOUPage(owner, CurrentMonth301())
{
}

TFrameQN9_UltimoTimeEnergy::TFrameQN9_UltimoTimeEnergy(TFormDornixTN* owner)
    : QNTOUPage(owner, PriorMonth301())
{
}

TFrameQN9_TouDemand::TFrameQN9_TouDemand(TFormDornixTN* owner)
    : QNTOUPage(owner, Demand301())
{
}
