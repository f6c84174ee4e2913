#pragma once

#include "device/HarmonicChart.h"
#include "series/dornix_vi/frmQM_Page.h"

#include <QHash>
#include <QList>
#include <QString>

class QBarSet;
class QChartView;

// The two spectrum pages are twins: per phase three bar charts stacked in one place (the
// orders 2..31 of older Dornix VI meters, and of the others 2..31 and 32..63), a vertical zoom
// and a switch between the two ranges.
// Serves the page units TFrameQM_THD_V and TFrameQM_THD_I, declared below.
class TFrameQM_HarmonicsPage : public TFrameQM_Page {
    Q_OBJECT
public:
    // The reference width of the spectrum pages.
    static constexpr int SpectrumReferenceWidth = 809;

    struct Phase {
        const char* suffix;       // "Va" ...
        const char* title;        // "Volts AN/AB" ...
        const char* rSeriesName;  // the series of the "R" 2..31 chart when it is named otherwise
    };
    struct Layout {
        const char* panel;        // "Panel17"
        uint16_t lowBlock;        // orders 2..31
        int phaseWords;           // words per phase in the low block
        uint16_t highBlock;       // orders 32..63
        QList<Phase> phases;
    };

    TFrameQM_HarmonicsPage(TFormDornixVI* owner, const Layout& layout);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    // The handlers of one phase's buttons (phase 0..2).
    void SpBtnUpClick(int phase);
    void SpBtnDownClick(int phase);
    void SpBtnCycClick(int phase);
    // The mark of a bar: none for a zero bar.
    static QString SeriesTHD_VaGetMarkText(double value);
    // The left axis maximum after one zoom step in or out.
    static double ZoomStep(double maximum, bool in);

    // By object name ("ChartTHD_RVa", "SeriesTHD_RVa"), for the page's own use and its tests.
    QChartView* ChartView(const QString& name) const { return m_views.value(name); }
    QBarSet* Series(const QString& name) const { return m_series.value(name); }
    double AxisMaximum(const QString& chartName) const;

private:
    void AddChart(QWidget* place, const QString& name, const QString& seriesName, const QString& title,
                  int firstOrder, int lastOrder);
    // The three charts of a phase: old 2..31, R 2..31, R 32..63.
    QList<HarmonicChart> PhaseCharts(int phase) const;

    Layout m_layout;
    QList<HarmonicChart> m_charts;
    QHash<QString, QChartView*> m_views;
    QHash<QString, QBarSet*> m_series;
};

// The harmonic spectra of the voltages, per phase.
class TFrameQM_THD_V : public TFrameQM_HarmonicsPage {
    Q_OBJECT
public:
    explicit TFrameQM_THD_V(TFormDornixVI* owner);
};

// The harmonic spectra of the currents, per phase.
class TFrameQM_THD_I : public TFrameQM_HarmonicsPage {
    Q_OBJECT
public:
    explicit TFrameQM_THD_I(TFormDornixVI* owner);
};
