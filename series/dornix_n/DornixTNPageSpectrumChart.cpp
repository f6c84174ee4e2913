/*
 * Sets up a spectrum chart view through shared chart helpers and gives its bar values, axis
 * maximum and mark texts back as plain data. The constructor has to fill m_chart first, since the
 * other methods work on it or on Series, the bar set it holds.
 */
#include "series/dornix_n/DornixTNPageSpectrumChart.h"

#include <QBarSet>
#include <QChart>
#include <QValueAxis>

QNSpectrumChart::QNSpectrumChart(QWidget* parent, const QString& name, const QString& seriesName,
                                 const QString& title, int firstOrder, int lastOrder)
    : QChartView(new QChart, parent)
{
    setObjectName(name);
    SpectrumChartLook look(title, seriesName, firstOrder, lastOrder);
    look.minimumSize = QSize(560, 177);
    look.margins = QMargins(0, 2, 2, 2);
    look.whiteBack = true;
    look.markLift = 3;
    m_chart = MakeSpectrumChart(this, look);
    Series = m_chart.bars;
}

void QNSpectrumChart::Fill(const QList<uint16_t>& words, int first, int count)
{
    FillSpectrum(m_chart, words, first, count);
}

QList<double> QNSpectrumChart::Values() const
{
    QList<double> values;
    for (int i = 0; i < Series->count(); ++i)
        values << Series->at(i);
    return values;
}

double QNSpectrumChart::AxisMaximum() const { return m_chart.axisY->max(); }

void QNSpectrumChart::SetAxisMaximum(double maximum)
{
    SetSpectrumAxisMaximum(m_chart, maximum);
}

void QNSpectrumChart::SetFontSize(int points)
{
    QFont title = chart()->titleFont();
    title.setFamily(QStringLiteral("Tahoma"));
    title.setPointSize(points);
    // The labels keep their own family; only their size follows the title's.
    QFont labels = m_chart.axisY->labelsFont();
    labels.setPointSize(points);
    SetSpectrumFonts(m_chart, title, labels);
}

QStringList QNSpectrumChart::MarkTexts() const
{
    QStringList texts;
    // Bars are indexed by order, so those below firstOrder get no text: with firstOrder 2, the
    // first text belongs to bar 2.
    for (int i = m_chart.firstOrder; i < Series->count(); ++i)
        texts << m_chart.markText(Series->at(i));
    return texts;
}
