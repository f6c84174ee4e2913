/*
 * Draws harmonic spectra as bar charts, one row per phase, with buttons that rescale or switch the
 * charts. The constructor stacks three charts per phase through AddChart and hides those the meter
 * does not use. Register blocks arrive in ShowBlock, which picks the chart by start address and
 * hands the words to FillSeries, and PlaceMarks then puts the value labels over the bars. The flat
 * list m_charts ties it together: PhaseCharts cuts it into threes, so the order in which charts
 * are added matters everywhere.
 */
#include "series/dornix_vi/DornixVIHarmonicChartPage.h"

#include "device/PageTextSize.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

TFrameQM_SpectrumPage::TFrameQM_SpectrumPage(TFormDornixVI* owner, const Layout& layout)
    : TFrameQM_Page(owner, SpectrumReferenceWidth)
    , m_layout(layout)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QLatin1String(layout.panel));
    auto* column = new QVBoxLayout(panel);
    // Without a form the meter counts as a newer one. ShowBlock repeats this test to choose the
    // chart it fills, so the two must agree or the readings land in a hidden chart.
    const bool oldCharts = Form() && Form()->FirmwareBelow("3.01") && ModelIndex() == 0;
    for (int p = 0; p < layout.phases.size(); ++p) {
        const Phase& phase = layout.phases[p];
        const QString suffix = QLatin1String(phase.suffix);
        const QString title = tr("Harmonic Spectrum %1").arg(tr(phase.title));
        auto* row = new QWidget(panel);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* place = new QWidget(row);
        auto* stack = new QGridLayout(place);
        stack->setContentsMargins(0, 0, 0, 0);
        // The suffix must differ between phases, since the views and series are stored under names
        // built from it.
        const QString rSeries =
            phase.rSeriesName ? QLatin1String(phase.rSeriesName) : QStringLiteral("SeriesTHD_R") + suffix;
        // Keep these three in this order: index 0 is the single chart of older meters, 1 the low
        // range and 2 the high range, and the other methods address them by those numbers.
        m_charts << &AddChart(place, "ChartTHD_" + suffix, "SeriesTHD_" + suffix, title + " (2nd~31st)", 2, 31);
        m_charts << &AddChart(place, "ChartTHD_R" + suffix, rSeries, title + "  (2nd~31st)", 2, 31);
        m_charts << &AddChart(place, "ChartTHD_R" + suffix + "2", "SeriesTHD_R" + suffix + "2",
                              title + "  (32nd~63st)", 32, 63);
        // The orders 2..31 lie in front of the high orders.
        m_views.value("ChartTHD_R" + suffix)->raise();
        h->addWidget(place, 1);

        auto* buttons = new QVBoxLayout;
        const struct {
            const char* prefix;
            Qt::ArrowType arrow;
            void (TFrameQM_SpectrumPage::*click)(int);
        } kinds[] = {{"SpBtnUp_", Qt::UpArrow, &TFrameQM_SpectrumPage::SpBtnUpClick},
                     {"SpBtnDown_", Qt::DownArrow, &TFrameQM_SpectrumPage::SpBtnDownClick},
                     {"SpBtnCyc_", Qt::RightArrow, &TFrameQM_SpectrumPage::SpBtnCycClick}};
        buttons->addStretch(1);
        for (const auto& kind : kinds) {
            auto* button = new QToolButton(row);
            button->setObjectName(QLatin1String(kind.prefix) + suffix);
            button->setArrowType(kind.arrow);
            connect(button, &QToolButton::clicked, this, [this, p, click = kind.click] { (this->*click)(p); });
            buttons->addWidget(button);
        }
        buttons->addStretch(1);
        h->addLayout(buttons);
        column->addWidget(row, 1);

        // Older Dornix VI meters have the orders 2..31 only; the others have both ranges, and
        // the range switch unless their option word says they have the low range only.
        QList<Chart*> charts = PhaseCharts(p);
        // Found by the object name given in the loop above, so the "SpBtnCyc_" prefix must be the
        // same in both places.
        QToolButton* cycle = findChild<QToolButton*>("SpBtnCyc_" + suffix);
        if (oldCharts) {
            charts[1]->view->hide();
            charts[2]->view->hide();
            cycle->hide();
        } else {
            // Charts 1 and 2 both stay unhidden here; the raised low range simply covers the high
            // one until the first click on the switch.
            charts[0]->view->hide();
            if (Form() && Form()->FrequencyOption == 2)
                cycle->hide();
        }
    }
    Content->insertWidget(Content->count() - 2, panel, 1);
    LimitToReferenceWidth(panel);
}

TFrameQM_SpectrumPage::Chart& TFrameQM_SpectrumPage::AddChart(QWidget* place, const QString& name,
                                                              const QString& seriesName, const QString& title,
                                                              int firstOrder, int lastOrder)
{
    QFont font = this->font();
    font.setPointSize(PageTextSize());
    auto* c = new Chart;
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(font);
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundBrush(Qt::white);
    auto* series = new QBarSeries;
    series->setObjectName(seriesName);
    series->setBarWidth(0.6);
    c->bars = new QBarSet(QString());
    c->bars->setObjectName(seriesName);
    c->bars->setColor(Qt::red);
    c->bars->setBorderColor(Qt::red);
    series->append(c->bars);
    chart->addSeries(series);
    auto* axisX = new QValueAxis;
    // Half an order of room at each end keeps the outer bars whole: orders 2 to 31 give an axis
    // from 1.5 to 31.5.
    axisX->setRange(firstOrder - 0.5, lastOrder + 0.5);
    // The anchor and interval take effect only with dynamic ticks; the numbers then run 2, 4 ...
    // 30, or 32, 34 ... 62.
    axisX->setTickType(QValueAxis::TicksDynamic);
    axisX->setTickAnchor(firstOrder);
    // Every other order is numbered: thirty two-digit numbers do not fit the width.
    axisX->setTickInterval(2);
    axisX->setLabelFormat(QStringLiteral("%d"));
    axisX->setLineVisible(false);
    axisX->setMinorTickCount(0);
    axisX->setGridLineVisible(false);
    axisX->setLabelsFont(font);
    c->axisY = new QValueAxis;
    c->axisY->setRange(0, 10);
    c->axisY->setLabelFormat(QStringLiteral("%g%%"));
    c->axisY->setLabelsFont(font);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(c->axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(c->axisY);
    c->view = new QChartView(chart, place);
    c->view->setObjectName(name);
    c->view->setRenderHint(QPainter::Antialiasing);
    c->view->setMinimumSize(560, 200);
    static_cast<QGridLayout*>(place->layout())->addWidget(c->view, 0, 0);
    // The marks are placed in chart coordinates and do not follow the bars by themselves, so a
    // resize has to place them again.
    connect(chart, &QChart::plotAreaChanged, this, [this, c] { PlaceMarks(*c); });
    // The Chart record has no parent and is freed with its view, while m_charts keeps the bare
    // pointer; a view must therefore not be deleted while the page still uses its charts.
    connect(c->view, &QObject::destroyed, this, [c] { delete c; });
    m_views.insert(name, c->view);
    m_series.insert(seriesName, c->bars);
    return *c;
}

QList<TFrameQM_SpectrumPage::Chart*> TFrameQM_SpectrumPage::PhaseCharts(int phase)
{
    return m_charts.mid(3 * phase, 3);
}

// Gives 0 for a name that matches no chart; the zoom buttons never bring a real maximum below 5.
double TFrameQM_SpectrumPage::AxisMaximum(const QString& chartName) const
{
    for (const Chart* c : m_charts)
        if (c->view->objectName() == chartName)
            return c->axisY->max();
    return 0;
}

void TFrameQM_SpectrumPage::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == m_layout.lowBlock) {
        // One set of series for older Dornix VI meters, the "R" set otherwise.
        const bool oldCharts = Form() && Form()->FirmwareBelow("3.01") && ModelIndex() == 0;
        // Phases lie phaseWords apart in the low block, of which 30 words are drawn; in the high
        // block they follow each other every 32 words, so the third phase starts at word 64.
        for (int p = 0; p < m_layout.phases.size(); ++p)
            FillSeries(*PhaseCharts(p)[oldCharts ? 0 : 1], 2, words, m_layout.phaseWords * p, 30);
    } else if (start == m_layout.highBlock) {
        for (int p = 0; p < m_layout.phases.size(); ++p)
            FillSeries(*PhaseCharts(p)[2], 32, words, 32 * p, 32);
    }
}

// Registers hold hundredths of a percent: 1234 becomes 12.34. The caller must supply at least
// first + count words, as the length is not checked here.
void TFrameQM_SpectrumPage::FillSeries(Chart& chart, int zeros, const QList<uint16_t>& words, int first, int count)
{
    // Point n is order n: the orders below the chart's range are zeros.
    QList<qreal> values(zeros, 0.0);
    for (int k = 0; k < count; ++k)
        values << words[first + k] / 100.0;
    chart.bars->remove(0, chart.bars->count());
    chart.bars->append(values);
    // New values need not change the plot area, so the marks are placed explicitly.
    PlaceMarks(chart);
}

void TFrameQM_SpectrumPage::PlaceMarks(Chart& c)
{
    QChart* chart = c.view->chart();
    // Marks are only added, never removed; any beyond the current bar count get an empty text
    // below and are hidden.
    while (c.marks.size() < c.bars->count()) {
        auto* mark = new QGraphicsSimpleTextItem(chart);
        mark->setFont(c.axisY->labelsFont());
        mark->setBrush(Qt::red);
        c.marks << mark;
    }
    const QRectF area = chart->plotArea();
    for (int i = 0; i < c.marks.size(); ++i) {
        QGraphicsSimpleTextItem* mark = c.marks[i];
        const double value = i < c.bars->count() ? c.bars->at(i) : 0.0;
        const QString text = i < c.bars->count() ? SeriesTHD_VaGetMarkText(value) : QString();
        mark->setText(text);
        // A bar taller than the axis keeps its label at the top edge: 12.34 on an axis up to 10 is
        // placed at 10 but still shows its true value.
        const QPointF top = chart->mapToPosition(QPointF(i, std::min(value, c.axisY->max())));
        const QRectF box = mark->boundingRect();
        mark->setPos(top.x() - box.width() / 2, top.y() - box.height());
        // Testing at the vertical centre makes only the horizontal position count, which hides
        // marks of the filler orders left of the axis range.
        mark->setVisible(!text.isEmpty() && area.contains(QPointF(top.x(), area.center().y())));
    }
}

QString TFrameQM_SpectrumPage::SeriesTHD_VaGetMarkText(double value)
{
    const QString text = QLocale().toString(value, 'f', 1);
    return text == QLatin1String("0.0") ? QString() : text;
}

// Going in raises the maximum: 5, 10, 15, 20, 30, 40, 50, 100 and on by 50 to 400. Going out takes
// the same steps back and stops at 5, so one click undoes the other.
double TFrameQM_SpectrumPage::ZoomStep(double m, bool in)
{
    if (in)
        return m < 20 ? m + 5 : m < 50 ? m + 10 : m < 400 ? m + 50 : m;
    return m > 50 ? m - 50 : m > 20 ? m - 10 : m > 5 ? m - 5 : m;
}

void TFrameQM_SpectrumPage::SpBtnUpClick(int phase)
{
    // All three charts of the phase, hidden ones too, so they stay in step.
    for (Chart* c : PhaseCharts(phase)) {
        c->axisY->setMax(ZoomStep(c->axisY->max(), true));
        PlaceMarks(*c);
    }
}

void TFrameQM_SpectrumPage::SpBtnDownClick(int phase)
{
    for (Chart* c : PhaseCharts(phase)) {
        c->axisY->setMax(ZoomStep(c->axisY->max(), false));
        PlaceMarks(*c);
    }
}

void TFrameQM_SpectrumPage::SpBtnCycClick(int phase)
{
    const QList<Chart*> charts = PhaseCharts(phase);
    QWidget* low = charts[1]->view;
    QWidget* high = charts[2]->view;
    // The low range is tested first because both may be unhidden at the start. isVisibleTo also
    // answers correctly while the page itself is not on screen.
    if (low->isVisibleTo(this)) {
        low->hide();
        high->show();
    } else if (high->isVisibleTo(this)) {
        low->show();
        high->hide();
    }
}
