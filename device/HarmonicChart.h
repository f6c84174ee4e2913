#pragma once

#include "foundation/WidgetsFwd.h"

// The harmonic spectrum charts of the series' pages: one red bar per harmonic order (point n lies
// at x = n, the orders below the chart's first are zeros left of the axis), the left axis zoomed in
// fixed steps, each bar's value as a mark over it, and the row of zoom and range buttons beside it.

#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>

#include <cstdint>

class QBarSet;
class QChart;
class QChartView;
class QFont;
class QValueAxis;

// A bar's mark: one decimal with the regional separator, none for a bar that shows as zero.
QString SpectrumMarkText(double value);
// The left axis maximum after one press of the up or down button.
double SpectrumZoomStep(double maximum, bool up);

// What a series' chart looks like; the names are the object names its pages and tests look for.
struct HarmonicChartLook {
    explicit HarmonicChartLook(const QString& title, const QString& seriesName = {}, int firstOrder = 2,
                               int lastOrder = 31)
        : seriesName(seriesName), title(title), firstOrder(firstOrder), lastOrder(lastOrder)
    {
    }
    QString chartName;   // the QChart's name, empty for none
    QString seriesName;  // the bar series and its bar set
    QString title;
    int firstOrder = 2;
    int lastOrder = 31;
    QSize minimumSize{560, 200};
    QMargins margins{2, 2, 2, 2};
    bool antialiased = true;
    bool whiteBack = false;
    bool blackTitle = false;
    double barWidth = 0;      // 0 keeps the chart's own
    bool gridX = false;       // vertical grid lines
    int markLift = 0;         // pixels between a bar's top and its mark
    bool zeroBars = false;    // a zero bar per order before the first reply
    QString (*markText)(double) = SpectrumMarkText;
};

// The parts of one chart. A copy works on the same chart: the marks are made with it.
struct HarmonicChart {
    QChartView* view = nullptr;
    QChart* chart = nullptr;
    QBarSet* bars = nullptr;
    QValueAxis* axisX = nullptr;
    QValueAxis* axisY = nullptr;
    QList<QGraphicsSimpleTextItem*> marks;  // one over each order 0..last
    int firstOrder = 2;
    int markLift = 0;
    QString (*markText)(double) = SpectrumMarkText;
};

// Builds the chart in the view (made with its own QChart, named by the caller) and keeps the
// marks over their bars.
HarmonicChart MakeHarmonicChart(QChartView* view, const HarmonicChartLook& look);
// Zeros up to the first order, then words[first..first+count) / 100 (as far as the words go).
void FillSpectrum(const HarmonicChart& chart, const QList<uint16_t>& words, int first, int count);
void SetSpectrumAxisMaximum(const HarmonicChart& chart, double maximum);
void ZoomSpectrum(const HarmonicChart& chart, bool up);
// Title and axis labels; the marks take the labels' font.
void SetSpectrumFonts(const HarmonicChart& chart, const QFont& title, const QFont& labels);
void PlaceSpectrumMarks(const HarmonicChart& chart);
// Shows the high-order chart in place of the low-order one, or back.
void SwitchSpectrumRange(QWidget* low, QWidget* high);

// The buttons of one row, named after it ("SpBtnUp_Va", "SpBtnDown_Va", "SpBtnCyc_Va").
struct SpectrumButtons {
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    QToolButton* cycle = nullptr;  // only with a range switch
};
SpectrumButtons MakeSpectrumButtons(QWidget* parent, const QString& suffix, bool rangeSwitch);
// One row of a page: the chart (or the place stacking a row's charts) and, at its right, the
// buttons centred one under the other.
QWidget* MakeSpectrumRow(QWidget* parent, QWidget* chart, const QString& suffix, bool rangeSwitch,
                         SpectrumButtons* buttons);
// A page of one chart per phase: the phase's suffix ("Va" ... names the chart, the series and its
// buttons), the chart's title and the phase's first word in the page's block.
struct SpectrumPhaseRow {
    const char* suffix;
    const char* title;
    int firstWord;
};
// Fills each phase's chart with the 30 orders from 2 of its words.
void FillPhaseSpectra(const QList<HarmonicChart>& charts, const QList<SpectrumPhaseRow>& rows,
                      const QList<uint16_t>& words);
// One phase's chart in its row with working zoom buttons: the view "ChartViewTHD_<suffix>", the
// chart "ChartTHD_<suffix>", the series "SeriesTHD_<suffix>".
HarmonicChart MakePhaseSpectrum(QWidget* page, const QString& suffix, HarmonicChartLook look, QWidget** row);
