#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTreeWidget;

// Parts several Dornix-Z pages build on: the report lists of the demand and record pages.

// A report list of fixed rows: the columns' captions and widths, the rows' captions.
QTreeWidget* DornixZReportList(QWidget* parent, const QString& name, const QList<QPair<QString, int>>& columns,
                               const QStringList& rows);
