/*
 * Draws one bar per harmonic order and keeps a text over each bar that shows its value. A
 * HarmonicChart is a handle of pointers into one Qt chart, so copies of it, such as those held by
 * the signal handlers, act on the same bars and axes. Data comes in as register words, is scaled
 * and replaces the bars. The mark texts are separate graphics items that Qt Charts does not move,
 * so every change of values, axis maximum, fonts or plot area has to end in PlaceSpectrumMarks.
 */
#include "device/HarmonicChart.h"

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

QString SpectrumMarkText(double value)
{
    const QLocale locale;
    const QString text = locale.toString(value, 'f', 1);
    return text == locale.toString(0.0, 'f', 1) ? QString() : text;
}

// Both directions walk the same ladder: 5, 10, 15, 20, 30, 40, 50, 100 and on by 50 to 400, where
// the ends stay put. The down limits use > where the up limits use <, so 50 goes up to 100 and 100
// comes back to 50. A maximum off the ladder need not return: 60 goes down to 10.
double SpectrumZoomStep(double m, bool up)
{
    if (up)
        return m < 20 ? m + 5 : m < 50 ? m + 10 : m < 400 ? m + 50 : m;
    return m > 50 ? m - 50 : m > 20 ? m - 10 : m > 5 ? m - 5 : m;
}

HarmonicChart MakeHarmonicChart(QChartView* view, const HarmonicChartLook& look)
{
    HarmonicChart c;
    c.view = view;
    c.firstOrder = look.firstOrder;
    c.markLift = look.markLift;
    c.markText = look.markText;
    c.chart = view->chart();
    c.chart->setObjectName(look.chartName);
    c.chart->setTitle(look.title);
    if (look.blackTitle)
        c.chart->setTitleBrush(Qt::black);
    c.chart->legend()->hide();
    c.chart->setMargins(look.margins);
    if (look.whiteBack)
        c.chart->setBackgroundBrush(Qt::white);
    auto* series = new QBarSeries;
    series->setObjectName(look.seriesName);
    if (look.barWidth > 0)
        series->setBarWidth(look.barWidth);
    c.bars = new QBarSet(QString());
    c.bars->setObjectName(look.seriesName);
    c.bars->setColor(Qt::red);
    c.bars->setBorderColor(Qt::red);
    series->append(c.bars);
    c.chart->addSeries(series);
    c.axisX = new QValueAxis;
    // Half an order of room at each end keeps the outer bars whole: orders 2 to 31 give an axis
    // from 1.5 to 31.5.
    c.axisX->setRange(look.firstOrder - 0.5, look.lastOrder + 0.5);
    // Ticks are counted from the first order, not from the axis minimum, which lies between two
    // orders; the labels so fall on whole numbers.
    c.axisX->setTickType(QValueAxis::TicksDynamic);
    c.axisX->setTickAnchor(look.firstOrder);
    // Every other order is numbered on wide ranges: thirty two-digit numbers do not fit the
    // chart's width and the chart would elide them all.
    c.axisX->setTickInterval(look.lastOrder - look.firstOrder > 20 ? 2 : 1);
    c.axisX->setLabelFormat(QStringLiteral("%d"));
    c.axisX->setLineVisible(false);
    c.axisX->setMinorTickCount(0);
    c.axisX->setGridLineVisible(look.gridX);
    c.axisY = new QValueAxis;
    c.axisY->setRange(0, 10);
    c.axisY->setLabelFormat(QStringLiteral("%g%%"));
    // The chart must hold the series and both axes before attachAxis can join them; the chart owns
    // them from then on.
    c.chart->addAxis(c.axisX, Qt::AlignBottom);
    c.chart->addAxis(c.axisY, Qt::AlignLeft);
    series->attachAxis(c.axisX);
    series->attachAxis(c.axisY);
    // Starts at 0, not at the first order, so that an order is also the index of its mark and of
    // its bar.
    for (int i = 0; i <= look.lastOrder; ++i) {
        if (look.zeroBars)
            *c.bars << 0.0;
        auto* mark = new QGraphicsSimpleTextItem(c.chart);
        mark->setBrush(Qt::red);
        c.marks << mark;
    }
    if (look.antialiased)
        view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(look.minimumSize);
    // The handler keeps a copy of c, so it must be connected after the loop has filled c.marks; an
    // earlier copy would have no marks to place.
    QObject::connect(c.chart, &QChart::plotAreaChanged, c.chart, [c] { PlaceSpectrumMarks(c); });
    return c;
}

void FillSpectrum(const HarmonicChart& c, const QList<uint16_t>& words, int first, int count)
{
    // The zeros in front make a value's index its order: with firstOrder 2, a first word of 350
    // becomes 3.5 at index 2.
    QList<qreal> values(c.firstOrder, 0.0);
    for (int k = first; k < first + count && k < words.size(); ++k)
        values << words[k] / 100.0;
    // The whole set is replaced because the number of values may differ from the last call; marks
    // beyond the new count are hidden by PlaceSpectrumMarks.
    c.bars->remove(0, c.bars->count());
    c.bars->append(values);
    PlaceSpectrumMarks(c);
}

void SetSpectrumAxisMaximum(const HarmonicChart& c, double maximum)
{
    c.axisY->setMax(maximum);
    // A new maximum moves the bar tops even when the plot area keeps its size and plotAreaChanged
    // stays silent.
    PlaceSpectrumMarks(c);
}

void ZoomSpectrum(const HarmonicChart& c, bool up)
{
    SetSpectrumAxisMaximum(c, SpectrumZoomStep(c.axisY->max(), up));
}

void SetSpectrumFonts(const HarmonicChart& c, const QFont& title, const QFont& labels)
{
    c.chart->setTitleFont(title);
    c.axisX->setLabelsFont(labels);
    c.axisY->setLabelsFont(labels);
    PlaceSpectrumMarks(c);
}

// Recomputes each mark from the bars and axes as they are now, so it can be called at any time and
// repeated without harm. Orders below the first or without a bar get an empty text and are hidden.
void PlaceSpectrumMarks(const HarmonicChart& c)
{
    const QRectF area = c.chart->plotArea();
    for (int i = 0; i < c.marks.size(); ++i) {
        const bool bar = i >= c.firstOrder && i < c.bars->count();
        const double value = bar ? c.bars->at(i) : 0.0;
        const QString text = bar ? c.markText(value) : QString();
        QGraphicsSimpleTextItem* mark = c.marks[i];
        mark->setText(text);
        mark->setFont(c.axisY->labelsFont());
        // A bar taller than the axis has its mark at the axis maximum, still with its real value:
        // 25 on an axis to 10 is placed at 10 and reads 25.
        const QPointF top = c.chart->mapToPosition(QPointF(i, std::min(value, c.axisY->max())));
        // Text and font must be set before this, as the box is measured from them to centre the
        // mark and lift it above the bar.
        const QRectF box = mark->boundingRect();
        mark->setPos(top.x() - box.width() / 2, top.y() - box.height() - c.markLift);
        // Only the horizontal position is tested, by taking the area's middle height: a mark over
        // a full-height bar lies above the plot area and must still show.
        mark->setVisible(!text.isEmpty() && area.contains(QPointF(top.x(), area.center().y())));
    }
}

// isHidden reads the widget's own state, so the switch also works while the page itself is not on
// screen. When both are hidden, nothing changes.
void SwitchSpectrumRange(QWidget* low, QWidget* high)
{
    if (!low->isHidden()) {
        low->setVisible(false);
        high->setVisible(true);
    } else if (!high->isHidden()) {
        low->setVisible(true);
        high->setVisible(false);
    }
}

SpectrumButtons MakeSpectrumButtons(QWidget* parent, const QString& suffix, bool rangeSwitch)
{
    auto button = [&](const char* prefix, Qt::ArrowType arrow) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QLatin1String(prefix) + suffix);
        b->setArrowType(arrow);
        return b;
    };
    SpectrumButtons buttons;
    buttons.up = button("SpBtnUp_", Qt::UpArrow);
    buttons.down = button("SpBtnDown_", Qt::DownArrow);
    if (rangeSwitch)
        buttons.cycle = button("SpBtnCyc_", Qt::RightArrow);
    return buttons;
}

QWidget* MakeSpectrumRow(QWidget* parent, QWidget* chart, const QString& suffix, bool rangeSwitch,
                         SpectrumButtons* buttons)
{
    auto* row = new QFrame(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // The layout moves the chart under the row, whatever parent it was made with; its stretch of 1
    // gives it the width the buttons leave.
    h->addWidget(chart, 1);
    *buttons = MakeSpectrumButtons(row, suffix, rangeSwitch);
    auto* column = new QVBoxLayout;
    column->addStretch(1);
    column->addWidget(buttons->up);
    column->addWidget(buttons->down);
    if (buttons->cycle)
        column->addWidget(buttons->cycle);
    column->addStretch(1);
    h->addLayout(column);
    return row;
}

void FillPhaseSpectra(const QList<HarmonicChart>& charts, const QList<SpectrumPhaseRow>& rows,
                      const QList<uint16_t>& words)
{
    // Charts and rows are paired by position, and the shorter list ends the loop. A firstWord of
    // 34 puts words 34 to 63 on that phase's chart.
    for (int c = 0; c < charts.size() && c < rows.size(); ++c)
        FillSpectrum(charts[c], words, rows[c].firstWord, 30);
}

HarmonicChart MakePhaseSpectrum(QWidget* page, const QString& suffix, HarmonicChartLook look, QWidget** row)
{
    auto* view = new QChartView(new QChart, page);
    view->setObjectName(QStringLiteral("ChartViewTHD_") + suffix);
    // look is this function's own copy, so the names set here replace the caller's without
    // changing the caller's look.
    look.chartName = QStringLiteral("ChartTHD_") + suffix;
    look.seriesName = QStringLiteral("SeriesTHD_") + suffix;
    const HarmonicChart c = MakeHarmonicChart(view, look);
    SpectrumButtons buttons;
    *row = MakeSpectrumRow(page, view, suffix, false, &buttons);
    QObject::connect(buttons.up, &QToolButton::clicked, c.chart, [c] { ZoomSpectrum(c, true); });
    QObject::connect(buttons.down, &QToolButton::clicked, c.chart, [c] { ZoomSpectrum(c, false); });
    return c;
}
