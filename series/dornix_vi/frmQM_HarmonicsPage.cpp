/*
 * Draws harmonic spectra for the phases of a Layout and gives each phase its own zoom and range
 * buttons. The voltage and current pages differ only in the Layout they pass: block addresses,
 * words per phase and names. Each phase gets three charts whatever the meter, and firmware and
 * model then decide which can be seen. ShowBlock makes the same choice when it fills them, and
 * PhaseCharts finds them by the order in which they were added.
 */
#include "series/dornix_vi/frmQM_HarmonicsPage.h"

#include "device/PageTextSize.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

TFrameQM_HarmonicsPage::TFrameQM_HarmonicsPage(TFormDornixVI* owner, const Layout& layout)
    : TFrameQM_Page(owner, SpectrumReferenceWidth)
    , m_layout(layout)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QLatin1String(layout.panel));
    auto* column = new QVBoxLayout(panel);
    // Without a form this is false, and the page takes the layout with two ranges.
    const bool oldCharts = Form() && Form()->FirmwareBelow("3.01") && ModelIndex() == 0;
    for (int p = 0; p < layout.phases.size(); ++p) {
        const Phase& phase = layout.phases[p];
        const QString suffix = QLatin1String(phase.suffix);
        const QString title = tr("Harmonic Spectrum %1").arg(tr(phase.title));
        auto* place = new QWidget(panel);
        auto* stack = new QGridLayout(place);
        stack->setContentsMargins(0, 0, 0, 0);
        // The Ic phase names its series "SeriesTHD_RIC", where the general pattern would give
        // "SeriesTHD_RIc".
        const QString rSeries =
            phase.rSeriesName ? QLatin1String(phase.rSeriesName) : QStringLiteral("SeriesTHD_R") + suffix;
        // These three calls must keep their order, because PhaseCharts and its callers pick charts
        // by position. The order ranges must also agree with the counts in ShowBlock: 2 to 31 is
        // 30 bars, 32 to 63 is 32.
        AddChart(place, "ChartTHD_" + suffix, "SeriesTHD_" + suffix, title + " (2nd~31st)", 2, 31);
        AddChart(place, "ChartTHD_R" + suffix, rSeries, title + "  (2nd~31st)", 2, 31);
        AddChart(place, "ChartTHD_R" + suffix + "2", "SeriesTHD_R" + suffix + "2", title + "  (32nd~63st)", 32, 63);
        // The orders 2..31 lie in front of the high orders.
        m_views.value("ChartTHD_R" + suffix)->raise();
        SpectrumButtons buttons;
        column->addWidget(MakeSpectrumRow(panel, place, suffix, true, &buttons), 1);
        connect(buttons.up, &QToolButton::clicked, this, [this, p] { SpBtnUpClick(p); });
        connect(buttons.down, &QToolButton::clicked, this, [this, p] { SpBtnDownClick(p); });
        connect(buttons.cycle, &QToolButton::clicked, this, [this, p] { SpBtnCycClick(p); });

        // Older Dornix VI meters have the orders 2..31 only; the others have both ranges, and
        // the range switch unless their option word says they have the low range only.
        const QList<HarmonicChart> charts = PhaseCharts(p);
        if (oldCharts) {
            charts[1].view->hide();
            charts[2].view->hide();
            buttons.cycle->hide();
        } else {
            charts[0].view->hide();
            if (Form() && Form()->Meter.FrequencyOption == 2)
                buttons.cycle->hide();
        }
    }
    // The last two items of Content stay below the charts.
    Content->insertWidget(Content->count() - 2, panel, 1);
    LimitToReferenceWidth(panel);
}

void TFrameQM_HarmonicsPage::AddChart(QWidget* place, const QString& name, const QString& seriesName,
                                     const QString& title, int firstOrder, int lastOrder)
{
    QFont font = this->font();
    font.setPointSize(PageTextSize());
    auto* view = new QChartView(new QChart, place);
    view->setObjectName(name);
    HarmonicChartLook look(title, seriesName, firstOrder, lastOrder);
    look.whiteBack = true;
    look.barWidth = 0.6;
    const HarmonicChart c = MakeHarmonicChart(view, look);
    SetSpectrumFonts(c, font, font);
    // All charts of a phase share this one grid cell, so visibility and stacking order decide
    // which one is seen.
    static_cast<QGridLayout*>(place->layout())->addWidget(view, 0, 0);
    m_charts << c;
    m_views.insert(name, view);
    m_series.insert(seriesName, c.bars);
}

QList<HarmonicChart> TFrameQM_HarmonicsPage::PhaseCharts(int phase) const
{
    // Phase 2, for example, takes the charts at 6, 7 and 8.
    return m_charts.mid(3 * phase, 3);
}

double TFrameQM_HarmonicsPage::AxisMaximum(const QString& chartName) const
{
    for (const HarmonicChart& c : m_charts)
        if (c.view->objectName() == chartName)
            return c.axisY->max();
    // A name that no chart has gives 0.
    return 0;
}

void TFrameQM_HarmonicsPage::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == m_layout.lowBlock) {
        // One set of series for older Dornix VI meters, the "R" set otherwise.
        const bool oldCharts = Form() && Form()->FirmwareBelow("3.01") && ModelIndex() == 0;
        // The chart index must agree with what the constructor left visible, or the words would go
        // to a hidden chart. Phases start phaseWords apart, which is more than the 30 words shown:
        // for the voltages, phase 1 starts at word 34 (register 0x4084), and words 30 to 33 are
        // passed over.
        for (int p = 0; p < m_layout.phases.size(); ++p)
            FillSpectrum(PhaseCharts(p)[oldCharts ? 0 : 1], words, m_layout.phaseWords * p, 30);
    } else if (start == m_layout.highBlock) {
        // Here the phases follow each other without a gap, 32 words each. The three voltage phases
        // take 96 words from 0x4500 and so end just before 0x4560, where the high block of the
        // currents starts.
        for (int p = 0; p < m_layout.phases.size(); ++p)
            FillSpectrum(PhaseCharts(p)[2], words, 32 * p, 32);
    }
}

QString TFrameQM_HarmonicsPage::SeriesTHD_VaGetMarkText(double value)
{
    return SpectrumMarkText(value);
}

double TFrameQM_HarmonicsPage::ZoomStep(double maximum, bool in)
{
    return SpectrumZoomStep(maximum, in);
}

void TFrameQM_HarmonicsPage::SpBtnUpClick(int phase)
{
    // All three charts of the phase, hidden ones too, so they stay in step.
    for (const HarmonicChart& c : PhaseCharts(phase))
        ZoomSpectrum(c, true);
}

void TFrameQM_HarmonicsPage::SpBtnDownClick(int phase)
{
    for (const HarmonicChart& c : PhaseCharts(phase))
        ZoomSpectrum(c, false);
}

void TFrameQM_HarmonicsPage::SpBtnCycClick(int phase)
{
    const QList<HarmonicChart> charts = PhaseCharts(phase);
    // Only the two "R" charts take part. Where the older chart is the one shown, the button is
    // hidden, so no click leads here.
    SwitchSpectrumRange(charts[1].view, charts[2].view);
}

TFrameQM_THD_V::TFrameQM_THD_V(TFormDornixVI* owner)
    : TFrameQM_HarmonicsPage(owner, {"Panel17", 0x4062, 34, 0x4500, {{"Va", "Volts AN/AB", nullptr}, {"Vb", "Volts BN/CA", nullptr}, {"Vc", "Volts CN/BC", nullptr}}})
{
}

TFrameQM_THD_I::TFrameQM_THD_I(TFormDornixVI* owner)
    : TFrameQM_HarmonicsPage(owner, {"Panel18", 0x40C8, 33, 0x4560, {{"Ia", "I A", nullptr}, {"Ib", "I B", nullptr}, {"Ic", "I C", "SeriesTHD_RIC"}}})
{
}
