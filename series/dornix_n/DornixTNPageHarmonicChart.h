#pragma once

#include "device/HarmonicChart.h"

#include <QChartView>
#include <QList>

#include <cstdint>

class QBarSet;

// A bar chart of harmonic orders: the point added n-th lies at x = n, the bottom axis shows the
// chart's orders only, each bar carries its value as a mark (none for a zero bar).
class QNHarmonicChart : public QChartView {
    Q_OBJECT
public:
    QNHarmonicChart(QWidget* parent, const QString& name, const QString& seriesName, const QString& title,
                    int firstOrder, int lastOrder);

    // Clears the series, adds zeros up to the first order, then words[first..first+count) / 100.
    void Fill(const QList<uint16_t>& words, int first, int count);
    QList<double> Values() const;
    double AxisMaximum() const;
    void SetAxisMaximum(double maximum);
    void SetFontSize(int points);
    QStringList MarkTexts() const;

    QBarSet* Series = nullptr;

private:
    HarmonicChart m_chart;
};
