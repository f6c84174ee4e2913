/*
 * Builds a page of harmonic bar charts, one row per phase, from a design table that names the
 * charts and says which words of which meter block feed them. Three functions make the designs,
 * each for voltages or currents. The constructor turns a design into widgets and buttons; later
 * ShowBlock compares each incoming block with the design's fill list, and the buttons change a
 * row's axes or swap its ranges. Buttons find charts by chart name and data finds them by series
 * name, so the names within a design must agree.
 */
#include "series/dornix_n/frmQN_HarmonicsPage.h"

#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QBarSet>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Which models show a chart when the page is made; Later charts are shown by the range switch.
enum class ShownFor { All, ModelOne, NotModelOne, ModelZero, NotModelZero, Later };

// The chart name is the key in m_charts and must be unique on a page, as a second insert under the
// same key replaces the first. The series name is what a BlockFill refers to.
struct ChartSpec {
    QString chart;
    QString series;
    QString title;
    int firstOrder;
    int lastOrder;
    ShownFor shown;
};

struct SpectrumRow {
    QString suffix;
    QList<ChartSpec> charts;
};

// A block's words into a series: model -1 any model, 0 model index 0 only, 1 every other.
struct BlockFill {
    uint16_t start;
    int count;
    // Not the same test as ShownFor::ModelOne, which wants model index 1 exactly: here 1 takes
    // every index except 0.
    int model;
    QString series;
    // Zero-based offset into the block's words; in each design first + words stays within count.
    int first;
    int words;
};

}  // namespace

// The design functions initialise this by position, so a change in the order of the members must
// be made in their initialisers too.
struct QNHarmonicsDesign {
    QString panel;
    QList<SpectrumRow> rows;
    bool thdValues;
    bool rangeSwitch;
    QList<BlockFill> fills;
};

namespace {

struct Phase {
    const char* suffix;
    const char* title;
};

const QList<Phase> kVoltages = {{"Va", "Volts AN/AB"}, {"Vb", "Volts BN/CA"}, {"Vc", "Volts CN/BC"}};
const QList<Phase> kCurrents = {{"Ia", "I A"}, {"Ib", "I B"}, {"Ic", "I C"}};

QString Title(const Phase& p, const char* range, bool twoBlanks = false)
{
    return QStringLiteral("Harmonic Spectrum ") + QLatin1String(p.title) + (twoBlanks ? "  (" : " (")
           + QLatin1String(range) + u')';
}

// Below "2.01": a 2nd-25th chart (Dornix-SN) and a 2nd-15th one at the same place.
QNHarmonicsDesign OldestDesign(bool voltages)
{
    QNHarmonicsDesign d{voltages ? QStringLiteral("Panel17") : QStringLiteral("Panel18"), {}, false, false, {}};
    const QList<Phase>& phases = voltages ? kVoltages : kCurrents;
    for (int p = 0; p < phases.size(); ++p) {
        const QString s = QLatin1String(phases[p].suffix);
        // The two charts of a phase need different names: the voltage page marks the wide one (DVa
        // beside Va), the current page the narrow one (CIa beside Ia).
        const QString wide = voltages ? QStringLiteral("D") + s : s;
        const QString narrow = voltages ? s : QStringLiteral("C") + s;
        d.rows << SpectrumRow{s,
                              {{"ChartTHD_" + wide, "SeriesTHD_" + wide, Title(phases[p], "2nd~25th"), 2, 25,
                                ShownFor::ModelOne},
                               {"ChartTHD_" + narrow, "SeriesTHD_" + narrow, Title(phases[p], "2nd~15th"), 2, 15,
                                ShownFor::NotModelOne}}};
        // Both voltage fills start at 0x0406, so only the block length tells them apart: with 73
        // words phase B takes words 24 to 47 of the wide chart, with 43 words it takes 14 to 27 of
        // the narrow one. Three phases use 72 or 42 words; the last word of a voltage block goes
        // to no chart.
        d.fills << BlockFill{uint16_t(voltages ? 0x0406 : 0x044E), voltages ? 73 : 72, -1, "SeriesTHD_" + wide, 24 * p, 24}
                << BlockFill{uint16_t(voltages ? 0x0406 : 0x0430), voltages ? 43 : 42, -1, "SeriesTHD_" + narrow, 14 * p, 14};
    }
    return d;
}

QNHarmonicsDesign MidDesign(bool voltages)
{
    QNHarmonicsDesign d{voltages ? QStringLiteral("Panel17") : QStringLiteral("Panel18"), {}, true, false, {}};
    const QList<Phase>& phases = voltages ? kVoltages : kCurrents;
    for (int p = 0; p < phases.size(); ++p) {
        const QString s = QLatin1String(phases[p].suffix);
        d.rows << SpectrumRow{s, {{"ChartTHD_" + s, "SeriesTHD_" + s, Title(phases[p], "2nd~31st"), 2, 31, ShownFor::All}}};
        // All three phases share one block, 30 words each for orders 2 to 31: the third phase
        // starts at word 60 and ends at word 89.
        d.fills << BlockFill{uint16_t(voltages ? 0x0406 : 0x0460), voltages ? 91 : 90, -1, "SeriesTHD_" + s, 30 * p, 30};
    }
    return d;
}

QNHarmonicsDesign Design301(bool voltages)
{
    QNHarmonicsDesign d{voltages ? QStringLiteral("Panel17") : QStringLiteral("Panel18"), {}, false, true, {}};
    QList<Phase> phases = voltages ? kVoltages : kCurrents;
    if (!voltages)
        phases << Phase{"I4", "I N"};
    const uint16_t firstBlock = voltages ? 0x23E1 : 0x249B;
    for (int p = 0; p < phases.size(); ++p) {
        const QString s = QLatin1String(phases[p].suffix);
        // The current page names the low series of phase C in capitals.
        const QString low = s == QLatin1String("Ic") ? QStringLiteral("SeriesTHD_RIC") : "SeriesTHD_R" + s;
        // The order of the three charts matters: SpBtnCycClick swaps the entries at index 1 and 2.
        d.rows << SpectrumRow{s,
                              {{"ChartTHD_" + s, "SeriesTHD_" + s, Title(phases[p], "2nd~31st"), 2, 31, ShownFor::ModelZero},
                               {"ChartTHD_R" + s, low, Title(phases[p], "2nd~31st", voltages), 2, 31,
                                ShownFor::NotModelZero},
                               {"ChartTHD_R" + s + "2", "SeriesTHD_R" + s + "2", Title(phases[p], "32nd~63st", voltages),
                                32, 63, ShownFor::Later}}};
        // Here each phase has its own block of 62 (0x3E) words. The voltage blocks start at
        // 0x23E1, 0x241F and 0x245D, and the next step, 0x249B, is the first current block.
        const uint16_t start = uint16_t(firstBlock + 0x3E * p);
        // Model index 0 gets the first 30 words only. For the others the same block feeds two
        // charts: words 0 to 29 are orders 2 to 31, words 30 to 61 are orders 32 to 63.
        d.fills << BlockFill{start, 62, 0, "SeriesTHD_" + s, 0, 30} << BlockFill{start, 62, 1, low, 0, 30}
                << BlockFill{start, 62, 1, "SeriesTHD_R" + s + "2", 30, 32};
    }
    return d;
}

// Exactly one chart of a row passes this test for a given model, which lets the charts of a row
// share one place in the layout.
bool ShownAtStart(ShownFor shown, int model)
{
    switch (shown) {
    case ShownFor::All:
        return true;
    case ShownFor::ModelOne:
        return model == 1;
    case ShownFor::NotModelOne:
        return model != 1;
    case ShownFor::ModelZero:
        return model == 0;
    case ShownFor::NotModelZero:
        return model != 0;
    case ShownFor::Later:
        return false;
    }
    return false;
}

// Each pair of template arguments has its own static design, made on the first call. Pages keep a
// reference to it, so it has to outlive them; a local object would not do.
template <QNHarmonicsDesign (*Make)(bool), bool Voltages>
const QNHarmonicsDesign& Design()
{
    static const QNHarmonicsDesign design = Make(Voltages);
    return design;
}

}  // namespace

QNHarmonicsPage::QNHarmonicsPage(TFormDornixTN* owner, const QNHarmonicsDesign& design)
    : QNViewPage(owner)
    , m_design(design)
{
    if (design.thdValues)
        AddTHDValues();
    auto* panel = new QFrame(this);
    panel->setObjectName(design.panel);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(panel);
    // Read once here, so the visible charts and the range button follow the model known when the
    // page is made.
    const int model = ModelIndex();
    for (int r = 0; r < design.rows.size(); ++r) {
        const SpectrumRow& row = design.rows[r];
        auto* line = new QHBoxLayout;
        const SpectrumButtons made = MakeSpectrumButtons(panel, row.suffix, design.rangeSwitch);
        connect(made.up, &QToolButton::clicked, this, [this, r] { SpBtnUpClick(r); });
        connect(made.down, &QToolButton::clicked, this, [this, r] { SpBtnDownClick(r); });
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(made.up);
        buttons->addWidget(made.down);
        if (made.cycle) {
            connect(made.cycle, &QToolButton::clicked, this, [this, r] { SpBtnCycClick(r); });
            buttons->addStretch(1);
            // Only the meters with the high orders switch ranges.
            made.cycle->setVisible(model != 0);
            buttons->addWidget(made.cycle);
        }
        line->addLayout(buttons);
        auto* place = new QWidget(panel);
        auto* stack = new QGridLayout(place);
        stack->setContentsMargins(0, 0, 0, 0);
        // All charts of a row go into the same grid cell and are told apart by visibility alone.
        for (const ChartSpec& spec : row.charts) {
            // The title is also the lookup key for its translation, so a changed wording in the
            // design needs the same change in the translations.
            auto* chart = new QNHarmonicChart(place, spec.chart, spec.series, tr(spec.title.toLatin1().constData()),
                                              spec.firstOrder, spec.lastOrder);
            chart->SetFontSize(font().pointSize());
            chart->setVisible(ShownAtStart(spec.shown, model));
            stack->addWidget(chart, 0, 0);
            m_charts.insert(spec.chart, chart);
        }
        line->addWidget(place, 1);
        column->addLayout(line);
    }
    AddToContent(panel);
}

void QNHarmonicsPage::changeEvent(QEvent* event)
{
    QNViewPage::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        for (QNHarmonicChart* chart : std::as_const(m_charts))
            chart->SetFontSize(font().pointSize());
}

// Gives the charts in design order, hidden ones included. A row outside the design gives an empty
// list, so the button handlers then do nothing.
QList<QNHarmonicChart*> QNHarmonicsPage::RowCharts(int row) const
{
    QList<QNHarmonicChart*> charts;
    if (row >= 0 && row < m_design.rows.size())
        for (const ChartSpec& spec : m_design.rows[row].charts)
            charts << m_charts.value(spec.chart);
    return charts;
}

// Compares with the object name of the bar set, not of the chart, and gives nullptr when no series
// matches.
QNHarmonicChart* QNHarmonicsPage::ChartOfSeries(const QString& seriesName) const
{
    for (QNHarmonicChart* chart : m_charts)
        if (chart->Series->objectName() == seriesName)
            return chart;
    return nullptr;
}

void QNHarmonicsPage::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == 0x0400 && m_design.thdValues) {
        ShowTHDValues(words);
        return;
    }
    // The model index decides which series a block feeds, read afresh for every block.
    const bool modelZero = ModelIndex() == 0;
    // Start address and length must both match exactly, so a block of another length changes no
    // chart. The loop runs on after a match because one block can feed several series.
    for (const BlockFill& fill : m_design.fills) {
        if (fill.start != start || fill.count != words.size() || (fill.model == 0 && !modelZero)
            || (fill.model == 1 && modelZero))
            continue;
        if (QNHarmonicChart* chart = ChartOfSeries(fill.series))
            chart->Fill(words, fill.first, fill.words);
    }
}

double QNHarmonicsPage::ZoomStep(double maximum, bool up)
{
    return SpectrumZoomStep(maximum, up);
}

QString QNHarmonicsPage::SeriesTHD_VaGetMarkText(double value)
{
    return SpectrumMarkText(value);
}

// Each chart steps from its own maximum, and the hidden charts of the row step as well, so the
// other range has also moved when it is switched in.
void QNHarmonicsPage::SpBtnUpClick(int row)
{
    for (QNHarmonicChart* chart : RowCharts(row))
        chart->SetAxisMaximum(ZoomStep(chart->AxisMaximum(), true));
}

void QNHarmonicsPage::SpBtnDownClick(int row)
{
    for (QNHarmonicChart* chart : RowCharts(row))
        chart->SetAxisMaximum(ZoomStep(chart->AxisMaximum(), false));
}

void QNHarmonicsPage::SpBtnCycClick(int row)
{
    const QList<QNHarmonicChart*> charts = RowCharts(row);
    // Only rows with three charts have a second range. The chart at index 0, shown for model index
    // 0, takes no part in the switch.
    if (charts.size() >= 3)
        SwitchSpectrumRange(charts[1], charts[2]);
}

// The page classes differ only in the design they pass; true selects the voltage phases, false the
// current phases.
TFrameQN_THD_V::TFrameQN_THD_V(TFormDornixTN* owner)
    : QNHarmonicsPage(owner, Design<OldestDesign, true>())
{
}

TFrameQN_THD_I::TFrameQN_THD_I(TFormDornixTN* owner)
    : QNHarmonicsPage(owner, Design<OldestDesign, false>())
{
}

TFrameQNB_THD_V::TFrameQNB_THD_V(TFormDornixTN* owner)
    : QNHarmonicsPage(owner, Design<MidDesign, true>())
{
}

TFrameQNB_THD_I::TFrameQNB_THD_I(TFormDornixTN* owner)
    : QNHarmonicsPage(owner, Design<MidDesign, false>())
{
}

TFrameQN9_THD_V::TFrameQN9_THD_V(TFormDornixTN* owner)
    : QNHarmonicsPage(owner, Design<Design301, true>())
{
}

// Has four rows instead of three, as Design301 adds "I N" for currents.
TFrameQN9_THD_I::TFrameQN9_THD_I(TFormDornixTN* owner)
    : QNHarmonicsPage(owner, Design<Design301, false>())
{
}
