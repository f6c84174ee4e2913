/*
 * Draws harmonic spectra as red bar charts, one chart per phase, with a percentage printed above
 * each bar. The constructor builds a chart, its axes and two zoom buttons for each row it is
 * given; the derived pages at the end supply the rows and the register block. ShowRegisters turns
 * a reply for that block into bars, and PlaceMarks then sets the labels over them. Labels are
 * separate scene items that don't follow the bars, so new values, a zoom step and a resized plot
 * area each lead to PlaceMarks.
 */
#include "series/dornix_z/frmQZ_Spectrum.h"

#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

TFrameQZ_Spectrum::TFrameQZ_Spectrum(TFormDornixZ* frame, int pageId, uint16_t block, const QList<ChartRow>& charts)
    : TFrameQZ_Page(frame, pageId)
    , m_block(block)
    , m_rows(charts)
{
    for (const ChartRow& row : charts) {
        const QString suffix = QString::fromLatin1(row.suffix);
        Chart c;
        c.chart = new QChart;
        c.chart->setObjectName(QStringLiteral("ChartTHD_") + suffix);
        c.chart->setTitle(tr(row.title));
        c.chart->setTitleBrush(Qt::black);
        c.chart->legend()->hide();
        c.chart->setMargins(QMargins(2, 2, 2, 2));
        auto* series = new QBarSeries;
        c.bars = new QBarSet(QString());
        c.bars->setObjectName(QStringLiteral("SeriesTHD_") + suffix);
        c.bars->setColor(Qt::red);
        c.bars->setBorderColor(Qt::red);
        series->append(c.bars);
        c.chart->addSeries(series);
        c.axisX = new QValueAxis;
        // Half a unit of room on both sides keeps the bars of orders 2 and 31 whole; the ticks
        // start at 2 and label the even orders up to 30.
        c.axisX->setRange(1.5, 31.5);
        c.axisX->setTickType(QValueAxis::TicksDynamic);
        c.axisX->setTickAnchor(2);
        c.axisX->setTickInterval(2);
        c.axisX->setLabelFormat(QStringLiteral("%d"));
        c.axisX->setLineVisible(false);
        c.axisX->setMinorTickCount(0);
        c.axisY = new QValueAxis;
        c.axisY->setRange(0, 10);
        c.axisY->setLabelFormat(QStringLiteral("%g%%"));
        c.chart->addAxis(c.axisX, Qt::AlignBottom);
        c.chart->addAxis(c.axisY, Qt::AlignLeft);
        // A series can only be attached to axes its chart already holds, so both addAxis calls
        // must come first.
        series->attachAxis(c.axisX);
        series->attachAxis(c.axisY);
        auto* view = new QChartView(c.chart, this);
        view->setObjectName(QStringLiteral("ChartViewTHD_") + suffix);
        view->setMinimumSize(480, 180);

        auto* line = new QFrame(this);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(view, 1);
        auto* buttons = new QVBoxLayout;
        auto* up = new QToolButton(line);
        up->setObjectName(QStringLiteral("SpBtnUp_") + suffix);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(line);
        down->setObjectName(QStringLiteral("SpBtnDown_") + suffix);
        down->setArrowType(Qt::DownArrow);
        buttons->addStretch(1);
        buttons->addWidget(up);
        buttons->addWidget(down);
        buttons->addStretch(1);
        h->addLayout(buttons);
        AddToContent(line, 1);

        // The handlers keep the index, not a pointer or the local c: appending further charts may
        // move the list's elements. Charts and m_rows thus share one order, which ShowRegisters
        // relies on.
        const int index = int(Charts.size());
        Charts << c;
        auto zoom = [this, index](bool up) {
            Chart& chart = Charts[index];
            chart.axisY->setMax(AxisStep(chart.axisY->max(), up));
            // A new maximum moves the bar tops even when the plot area keeps its size, so
            // plotAreaChanged can't be relied on here.
            PlaceMarks(chart);
        };
        connect(up, &QToolButton::clicked, this, [zoom] { zoom(true); });
        connect(down, &QToolButton::clicked, this, [zoom] { zoom(false); });
        connect(c.chart, &QChart::plotAreaChanged, this, [this, index] { PlaceMarks(Charts[index]); });
    }
    SetChartFontSizes();
}

void TFrameQZ_Spectrum::SetChartFontSizes()
{
    QFont font = this->font();
    for (Chart& c : Charts) {
        c.chart->setTitleFont(font);
        c.axisX->setLabelsFont(font);
        c.axisY->setLabelsFont(font);
    }
}

// Finds a chart by the object name set in the constructor, nullptr if none matches. The pointer
// refers into Charts and holds only while that list is unchanged.
TFrameQZ_Spectrum::Chart* TFrameQZ_Spectrum::ChartOf(const QString& suffix)
{
    for (Chart& c : Charts)
        if (c.chart->objectName() == QStringLiteral("ChartTHD_") + suffix)
            return &c;
    return nullptr;
}

// Zoom ladder for the axis maximum: 5, 10, 15, 20, 30, 40, 50, 100, then by 50 to 400. The bounds
// differ between up and down so that steps reverse: 20 goes up to 30, and 30 comes back to 20. At
// either end m is returned unchanged, so the axis never shrinks to nothing.
double TFrameQZ_Spectrum::AxisStep(double m, bool up)
{
    if (up) {
        if (m < 20)
            return m + 5;
        if (m < 50)
            return m + 10;
        return m < 400 ? m + 50 : m;
    }
    if (m > 50)
        return m - 50;
    if (m > 20)
        return m - 10;
    return m > 5 ? m - 5 : m;
}

// Compares the formatted texts, so whatever rounds to zero gets no label: 0.04 gives an empty
// string, 0.06 gives 0.1 in the locale's notation.
QString TFrameQZ_Spectrum::SeriesTHD_VaGetMarkText(double value)
{
    const QString text = QLocale().toString(value, 'f', 1);
    return text == QLocale().toString(0.0, 'f', 1) ? QString() : text;
}

// Replies for other blocks are ignored. A matching one must reach the last row's firstWord + 29,
// which means at least 98 words for the voltage page and 96 for the current page.
void TFrameQZ_Spectrum::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (start != m_block)
        return;
    for (int c = 0; c < Charts.size(); ++c) {
        // Orders 0 and 1 lie left of the axis, so that order n is point n.
        QBarSet* bars = Charts[c].bars;
        bars->remove(0, bars->count());
        QList<qreal> points = {0.0, 0.0};
        // Word h holds order h + 2 in hundredths of a percent: a raw 1234 at h = 3 becomes 12.34
        // at point 5.
        for (int h = 0; h < 30; ++h)
            points << values[m_rows[c].firstWord + h] / 100.0;
        bars->append(points);
        PlaceMarks(Charts[c]);
    }
}

void TFrameQZ_Spectrum::PlaceMarks(Chart& c)
{
    // Labels are created on demand and reused, one per point including the two padding points;
    // before the first reply there are no bars and so no labels.
    while (c.marks.size() < c.bars->count()) {
        auto* mark = new QGraphicsSimpleTextItem(c.chart);
        mark->setBrush(Qt::red);
        c.marks << mark;
    }
    const QRectF area = c.chart->plotArea();
    for (int i = 0; i < c.marks.size(); ++i) {
        QGraphicsSimpleTextItem* mark = c.marks[i];
        const double value = i < c.bars->count() ? c.bars->at(i) : 0.0;
        const QString text = i < 2 || i >= c.bars->count() ? QString() : SeriesTHD_VaGetMarkText(value);
        mark->setText(text);
        mark->setFont(font());
        // A bar taller than the axis gets its label at the top edge of the plot: with a maximum of
        // 10, a value of 12.3 is placed at 10 but still reads 12.3.
        const QPointF top = c.chart->mapToPosition(QPointF(i, std::min(value, c.axisY->max())));
        const QRectF box = mark->boundingRect();
        mark->setPos(top.x() - box.width() / 2, top.y() - box.height());
        // Only the horizontal position is tested, by taking the plot's middle height, since a
        // label at full scale sits above the plot area.
        mark->setVisible(!text.isEmpty() && area.contains(QPointF(top.x(), area.center().y())));
    }
}

// Voltage page: its rows start 34 words apart while 30 are read from each, so the second chart
// takes words 34 to 63 of the block.
TFrameQZ_THD_V::TFrameQZ_THD_V(TFormDornixZ* frame)
    : TFrameQZ_Spectrum(frame, 4, 0x404A,
                        {{"Va", "Harmonic Spectrum Volts AN/AB (2nd~31st)", 0},
                         {"Vb", "Harmonic Spectrum Volts BN/CA (2nd~31st)", 34},
                         {"Vc", "Harmonic Spectrum Volts CN/BC (2nd~31st)", 68}})
{
}

// Current page: works like the voltage page, but its rows are 33 words apart, so the offsets of
// the two pages aren't interchangeable.
TFrameQZ_THD_I::TFrameQZ_THD_I(TFormDornixZ* frame)
    : TFrameQZ_Spectrum(frame, 5, 0x40B0,
                        {{"Ia", "Harmonic Spectrum I A (2nd~31st)", 0},
                         {"Ib", "Harmonic Spectrum I B (2nd~31st)", 33},
                         {"Ic", "Harmonic Spectrum I C (2nd~31st)", 66}})
{
}
