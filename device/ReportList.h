#pragma once

#include "foundation/WidgetsFwd.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The report lists of the record and max/min pages of every series.

// A report list: no tree lines, whole rows selected, read-only.
QTreeWidget* NewReportList(QWidget* parent, const QString& name);
// A report list with fixed headers (not clickable), the columns with their widths and a row per
// caption; emptyCells gives each row an empty text in every column after its caption.
QTreeWidget* NewFixedReportList(QWidget* parent, const QString& name, const QList<QPair<QString, int>>& columns,
                                const QStringList& rows, bool emptyCells = false);
// A list's design height at the normal text size: the least height it shows (the page's text
// size scales it with the page), taking more where the window leaves room.
void SetDesignHeight(QTreeWidget* list, int height);
// The design height of a report list that shows its header and count rows whole at the normal
// text size.
int RowsDesignHeight(int count);
// Row captions "1".."count".
QStringList NumberedRows(int count);
// The captions of a table of rows that have one, in table order, each through translate (the
// page's tr).
template <class Rows, class Translate>
QStringList RowCaptions(const Rows& rows, Translate translate)
{
    QStringList captions;
    for (const auto& row : rows)
        captions << translate(row.caption);
    return captions;
}
