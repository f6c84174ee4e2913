/*
 * Draws the harmonic spectrum of three phases as bar charts, one chart for each entry of the table
 * a derived page passes in. The constructor builds each chart with its axes, text marks and scale
 * buttons. ShowRegisters copies the words of the page's block into the bars, and PlaceMarks then
 * writes each value above its bar. The marks are separate text items that do not follow the axes,
 * so PlaceMarks must run again after each change of values, scale or plot area.
 */
#include "series/dornix/frmQB_Spectrum.h"

#include "device/PageTextSize.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// Both starts must be blocks that DornixBlockCount lists, or ShowRegisters would drop their
// replies.
constexpr uint16_t kVoltageHarmonics = 0x0170;
constexpr uint16_t kCurrentHarmonics = 0x01D6;

}  // namespace

// The m_rows set here is this class's own chart table and hides the page's list of value rows.
TFrameQB_Spectrum::TFrameQB_Spectrum(TFormDornix* frame, uint16_t block, const QList<ChartRow>& charts)
    : TFrameQB_Page(frame)
    , m_block(block)
    , m_rows(charts)
{
    QFont font = this->font();
    font.setPointSize(PageTextSize());
    for (const ChartRow& row : charts) {
        const QString suffix = QString::fromLatin1(row.suffix);
        Chart c;
        c.chart = new QChart;
        c.chart->setObjectName(QStringLiteral("ChartTHD_") + suffix);
        c.chart->setTitle(tr(row.title));
        c.chart->setTitleFont(font);
        c.chart->legend()->hide();
        c.chart->setMargins(QMargins(2, 2, 2, 2));
        auto* series = new QBarSeries;
        series->setObjectName(QStringLiteral("SeriesTHD_") + suffix);
        series->setBarWidth(0.6);
        c.bars = new QBarSet(QString());
        c.bars->setColor(Qt::red);
        c.bars->setBorderColor(Qt::red);
        series->append(c.bars);
        c.chart->addSeries(series);
        auto* axisX = new QValueAxis;
        // The range reaches half a step beyond 2 and 31, so the first and last bars are shown at
        // full width.
        axisX->setRange(1.5, 31.5);
        axisX->setTickType(QValueAxis::TicksDynamic);
        // Ticks counted from 2 in steps of 2 number the harmonics 2, 4 and so on up to 30.
        axisX->setTickAnchor(2);
        // Every other harmonic is numbered: thirty two-digit numbers do not fit the chart's
        // width and the chart would elide them all.
        axisX->setTickInterval(2);
        axisX->setLabelFormat(QStringLiteral("%d"));
        axisX->setLineVisible(false);
        axisX->setMinorTickCount(0);
        axisX->setGridLineVisible(false);
        axisX->setLabelsFont(font);
        c.axisY = new QValueAxis;
        c.axisY->setRange(0, 10);
        c.axisY->setLabelFormat(QStringLiteral("%g%%"));
        c.axisY->setLabelsFont(font);
        c.chart->addAxis(axisX, Qt::AlignBottom);
        c.chart->addAxis(c.axisY, Qt::AlignLeft);
        // A series can be attached only to axes already added to its chart, so this follows both
        // addAxis calls.
        series->attachAxis(axisX);
        series->attachAxis(c.axisY);
        // There are 32 bars so that a bar's index is its harmonic order. Each mark shares the
        // index of its bar and, as a child of the chart, is deleted with it.
        for (int i = 0; i < 32; ++i) {
            *c.bars << 0.0;
            auto* mark = new QGraphicsSimpleTextItem(c.chart);
            mark->setFont(font);
            mark->setBrush(Qt::red);
            c.marks << mark;
        }
        c.view = new QChartView(c.chart, this);
        c.view->setObjectName(QStringLiteral("ChartViewTHD_") + suffix);
        c.view->setRenderHint(QPainter::Antialiasing);
        c.view->setMinimumSize(560, 200);

        auto* row_ = new QFrame(this);
        auto* h = new QHBoxLayout(row_);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(c.view, 1);
        auto* buttons = new QVBoxLayout;
        auto* up = new QToolButton(row_);
        up->setObjectName(QStringLiteral("SpBtnUp_") + suffix);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(row_);
        down->setObjectName(QStringLiteral("SpBtnDown_") + suffix);
        down->setArrowType(Qt::DownArrow);
        buttons->addStretch(1);
        buttons->addWidget(up);
        buttons->addWidget(down);
        buttons->addStretch(1);
        h->addLayout(buttons);
        // The row goes in before the last two items of the column, which keeps the charts in table
        // order above them.
        Content->insertWidget(Content->count() - 2, row_, 1);

        const int index = int(Charts.size());
        Charts << c;
        // The lambdas hold the index and not a reference, because Charts may move its elements as
        // later charts are added.
        auto step = [this, index](bool up) {
            QValueAxis* axis = Charts[index].axisY;
            axis->setMax(AxisStep(axis->max(), up));
            PlaceMarks(Charts[index]);
        };
        connect(up, &QToolButton::clicked, this, [step] { step(true); });
        connect(down, &QToolButton::clicked, this, [step] { step(false); });
        // A resize moves the bars, so the marks have to be placed again.
        connect(c.chart, &QChart::plotAreaChanged, this, [this, index] { PlaceMarks(Charts[index]); });
    }
}

// Returns the next axis maximum. Starting from 10, up gives 15, 20, 30, 40, 50, 100 and then steps
// of 50 to 400; down goes back through the same values and ends at 5. At either end the value is
// returned unchanged.
double TFrameQB_Spectrum::AxisStep(double m, bool up)
{
    if (up) {
        if (m < 20)
            return m + 5;
        if (m < 50)
            return m + 10;
        if (m < 400)
            return m + 50;
        return m;
    }
    if (m > 50)
        return m - 50;
    if (m > 20)
        return m - 10;
    if (m > 5)
        return m - 5;
    return m;
}

QString TFrameQB_Spectrum::MarkText(double value)
{
    const QLocale locale;
    const QString text = locale.toString(value, 'f', 1);
    // Comparing the rounded texts leaves small bars unmarked: 0.04 reads "0.0" and gives an empty
    // text, while 0.06 gives "0.1".
    return text == locale.toString(0.0, 'f', 1) ? QString() : text;
}

void TFrameQB_Spectrum::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    // This override shows the block at once and does not pass it to ReceiveBlock. The size check
    // keeps the word indexes below within the reply.
    if (start != m_block || DornixBlockCount(start) != values.size())
        return;
    for (int c = 0; c < Charts.size(); ++c) {
        // Points 0 and 1 lie left of the visible axis; 2..31 are the harmonics.
        Chart& chart = Charts[c];
        chart.bars->replace(0, 0.0);
        chart.bars->replace(1, 0.0);
        // Words are hundredths of a percent: 1234 becomes a bar of 12.34. Word firstWord holds the
        // 2nd harmonic and firstWord + 29 the 31st.
        for (int h = 0; h < 30; ++h)
            chart.bars->replace(2 + h, values[m_rows[c].firstWord + h] / 100.0);
        PlaceMarks(chart);
    }
}

void TFrameQB_Spectrum::PlaceMarks(Chart& c)
{
    const QRectF area = c.chart->plotArea();
    for (int i = 0; i < c.marks.size(); ++i) {
        QGraphicsSimpleTextItem* mark = c.marks[i];
        const double value = c.bars->at(i);
        const QString text = i < 2 ? QString() : MarkText(value);
        mark->setText(text);
        // A value above the scale is capped at the axis maximum, so its mark stays at the top of
        // the plot with the true number.
        const QPointF top = c.chart->mapToPosition(QPointF(i, std::min(value, c.axisY->max())));
        // The box is measured after setText, because its size centres the mark over the bar.
        const QRectF box = mark->boundingRect();
        mark->setPos(top.x() - box.width() / 2, top.y() - box.height());
        // Only the horizontal position is tested against the plot area, since the centre's y
        // always lies inside it.
        mark->setVisible(!text.isEmpty() && area.contains(QPointF(top.x(), area.center().y())));
    }
}

// Each voltage phase takes 34 words, 30 harmonics and 4 factors, so the phases start at 0, 34 and
// 68. The last bar reads word 68 + 29 = 97 of 102.
TFrameQB_THD_V::TFrameQB_THD_V(TFormDornix* frame)
    : TFrameQB_Spectrum(frame, kVoltageHarmonics,
                        {{"Va", "Harmonic Spectrum Volts AN/AB (2nd~31st)", 0},
                         {"Vb", "Harmonic Spectrum Volts BN/CA (2nd~31st)", 34},
                         {"Vc", "Harmonic Spectrum Volts CN/BC (2nd~31st)", 68}})
{
}

// A current phase has 3 factors after its harmonics, which makes 33 words and starts at 0, 33 and
// 66.
TFrameQB_THD_I::TFrameQB_THD_I(TFormDornix* frame)
    : TFrameQB_Spectrum(frame, kCurrentHarmonics,
                        {{"Ia", "Harmonic Spectrum I A (2nd~31st)", 0},
                         {"Ib", "Harmonic Spectrum I B (2nd~31st)", 33},
                         {"Ic", "Harmonic Spectrum I C (2nd~31st)", 66}})
{
}
