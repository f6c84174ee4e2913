/*
 * Wraps the shared harmonic-chart helpers in a chart view. The constructor describes the look, has
 * the chart built from it and keeps the result in m_chart, through which filling, scaling and
 * fonts then go; Series points at the same bars.
 */
#include "series/dornix_n/DornixTNPageHarmonicChart.h"

#include <QBarSet>
#include <QChart>
#include <QValueAxis>

QNHarmonicChart::QNHarmonicChart(QWidget* parent, const QString& name, const QString& seriesName,
                                 const QString& title, int firstOrder, int lastOrder)
    : QChartView(new QChart, parent)
{
    setObjectName(name);
    HarmonicChartLook look(title, seriesName, firstOrder, lastOrder);
    look.minimumSize = QSize(560, 177);
    look.margins = QMargins(0, 2, 2, 2);
    look.whiteBack = true;
    look.markLift = 3;
    m_chart = MakeHarmonicChart(this, look);
    Series = m_chart.bars;
}

void QNHarmonicChart::Fill(const QList<uint16_t>& words, int first, int count)
{
    FillSpectrum(m_chart, words, first, count);
}

QList<double> QNHarmonicChart::Values() const
{
    QList<double> values;
    for (int i = 0; i < Series->count(); ++i)
        values << Series->at(i);
    return values;
}

double QNHarmonicChart::AxisMaximum() const { return m_chart.axisY->max(); }

void QNHarmonicChart::SetAxisMaximum(double maximum)
{
    SetSpectrumAxisMaximum(m_chart, maximum);
}

// Sets one size for title and axis labels, but changes the family of the title only.
void QNHarmonicChart::SetFontSize(int points)
{
    QFont title = chart()->titleFont();
    title.setFamily(QStringLiteral("Tahoma"));
    title.setPointSize(points);
    QFont labels = m_chart.axisY->labelsFont();
    labels.setPointSize(points);
    SetSpectrumFonts(m_chart, title, labels);
}

// Skips the filler zeros below the first order, which Values includes: with first order 2 and
// three filled words, Values gives five numbers and this gives three texts.
QStringList QNHarmonicChart::MarkTexts() const
{
    QStringList texts;
    for (int i = m_chart.firstOrder; i < Series->count(); ++i)
        texts << m_chart.markText(Series->at(i));
    return texts;
}
