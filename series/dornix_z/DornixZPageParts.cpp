/*
 * Builds a tree widget that serves as a flat table, with captions and widths taken from the same
 * column pairs.
 */
#include "series/dornix_z/DornixZPageParts.h"

#include <QHeaderView>
#include <QTreeWidget>

// A report list with fixed rows: read-only, whole rows selected, headers not clickable.
QTreeWidget* DornixZReportList(QWidget* parent, const QString& name, const QList<QPair<QString, int>>& columns,
                            const QStringList& rows)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(false);
    list->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const auto& column : columns)
        captions << column.first;
    list->setHeaderLabels(captions);
    for (int c = 0; c < columns.size(); ++c)
        list->setColumnWidth(c, columns[c].second);
    // Constructing an item with the list as parent adds it and gives the list ownership. Just
    // column 0 gets a text; the other cells stay empty until a caller fills them.
    for (const QString& caption : rows)
        new QTreeWidgetItem(list, {caption});
    return list;
}
