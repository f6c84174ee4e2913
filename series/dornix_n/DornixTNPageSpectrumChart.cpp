#include "series/dornix_n/DornixTNPageSpectrumChart.h"

#include "series/dornix_n/frmQN_SpectrumPage.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QValueAxis>

#include <algorithm>

QNSpectrumChart::QNSpectrumChart(QWidget* parent, const QString& name, const QString& seriesName,
                                 const QString& title, int firstOrder, int lastOrder)
    : QChartView(new QChart, parent)
    , m_firstOrder(firstOrder)
{
    setObjectName(name);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(560, 177);
    QChart* c = chart();
    c->setTitle(title);
    c->legend()->hide();
    c->setMargins(QMargins(0, 2, 2, 2));
    c->setBackgroundBrush(Qt::white);
    auto* series = new QBarSeries(c);
    Series = new QBarSet(QString(), series);
    Series->setObjectName(seriesName);
    Series->setColor(Qt::red);
    Series->setBorderColor(Qt::red);
    series->append(Series);
    c->addSeries(series);
    // The orders below the first are zeros left of the axis.
    m_axisX = new QValueAxis(c);
    m_axisX->setRange(firstOrder - 0.5, lastOrder + 0.5);
    m_axisX->setTickType(QValueAxis::TicksDynamic);
    m_axisX->setTickAnchor(firstOrder);
    m_axisX->setTickInterval(lastOrder - firstOrder > 20 ? 2 : 1);
    m_axisX->setLabelFormat(QStringLiteral("%d"));
    m_axisX->setLineVisible(false);
    m_axisX->setMinorTickCount(0);
    m_axisX->setGridLineVisible(false);
    m_axisY = new QValueAxis(c);
    m_axisY->setRange(0, 10);
    m_axisY->setLabelFormat(QStringLiteral("%g%%"));
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    series->attachAxis(m_axisX);
    series->attachAxis(m_axisY);
    connect(c, &QChart::plotAreaChanged, this, &QNSpectrumChart::PlaceMarks);
}

void QNSpectrumChart::Fill(const QList<uint16_t>& words, int first, int count)
{
    QList<qreal> values(m_firstOrder, 0.0);
    for (int k = first; k < first + count && k < words.size(); ++k)
        values << words[k] / 100.0;
    Series->remove(0, Series->count());
    Series->append(values);
    PlaceMarks();
}

QList<double> QNSpectrumChart::Values() const
{
    QList<double> values;
    for (int i = 0; i < Series->count(); ++i)
        values << Series->at(i);
    return values;
}

double QNSpectrumChart::AxisMaximum() const { return m_axisY->max(); }

void QNSpectrumChart::SetAxisMaximum(double maximum)
{
    m_axisY->setMax(maximum);
    PlaceMarks();
}

void QNSpectrumChart::SetFontSize(int points)
{
    QFont title = chart()->titleFont();
    title.setFamily(QStringLiteral("Tahoma"));
    title.setPointSize(points);
    chart()->setTitleFont(title);
    for (QValueAxis* axis : {m_axisX, m_axisY}) {
        QFont font = axis->labelsFont();
        font.setPointSize(points);
        axis->setLabelsFont(font);
    }
}

QStringList QNSpectrumChart::MarkTexts() const
{
    QStringList texts;
    for (int i = m_firstOrder; i < Series->count(); ++i)
        texts << QNSpectrumPage::SeriesTHD_VaGetMarkText(Series->at(i));
    return texts;
}

void QNSpectrumChart::PlaceMarks()
{
    QChart* c = chart();
    while (m_marks.size() < Series->count()) {
        auto* mark = new QGraphicsSimpleTextItem(c);
        mark->setBrush(Qt::red);
        m_marks << mark;
    }
    const QRectF area = c->plotArea();
    for (int i = 0; i < m_marks.size(); ++i) {
        const bool bar = i >= m_firstOrder && i < Series->count();
        const double value = bar ? Series->at(i) : 0.0;
        const QString text = bar ? QNSpectrumPage::SeriesTHD_VaGetMarkText(value) : QString();
        QGraphicsSimpleTextItem* mark = m_marks[i];
        mark->setText(text);
        mark->setFont(m_axisY->labelsFont());
        const QPointF top = c->mapToPosition(QPointF(i, std::min(value, m_axisY->max())));
        const QRectF box = mark->boundingRect();
        mark->setPos(top.x() - box.width() / 2, top.y() - box.height() - 3);
        mark->setVisible(!text.isEmpty() && area.left() <= top.x() && top.x() <= area.right());
    }
}
