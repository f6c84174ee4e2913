#pragma once

// The bars of every chart of a page, as texts ("ChartViewTHD_Va=0 1.5 ..."), for tests that
// compare what pages show.

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QString>
#include <QStringList>
#include <QWidget>

inline QStringList ChartBars(const QWidget* page)
{
    QStringList bars;
    for (const QChartView* view : page->findChildren<QChartView*>())
        for (const QAbstractSeries* series : view->chart()->series())
            if (const auto* barSeries = qobject_cast<const QBarSeries*>(series))
                for (const QBarSet* set : barSeries->barSets()) {
                    QStringList values;
                    for (int i = 0; i < set->count(); ++i)
                        values << QString::number(set->at(i));
                    bars << view->objectName() + u'=' + values.join(u' ');
                }
    return bars;
}
