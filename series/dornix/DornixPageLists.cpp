/*
 * Builds the grid-like lists of the max/min and alarm pages and fills their cells; a page creates
 * its list once with MakeReportList and then updates it through SetCell.
 */
#include "series/dornix/DornixPageLists.h"

#include "foundation/glbMain.h"
#include "device/ReportList.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace DornixPageList {

QTreeWidget* MakeReportList(QWidget* parent, const QString& name, const QStringList& columns,
                            const QStringList& rows)
{
    QTreeWidget* list = NewReportList(parent, name);
    list->setAlternatingRowColors(false);
    list->setStyleSheet(QStringLiteral("QTreeWidget::item { border-right: 1px solid #d0d0d0; "
                                       "border-bottom: 1px solid #d0d0d0; }"));
    list->setHeaderLabels(columns);
    list->header()->setSectionsClickable(false);
    for (const QString& caption : rows) {
        // Constructing the item with the list as parent appends it and gives the list ownership,
        // so row order follows the captions.
        auto* item = new QTreeWidgetItem(list, QStringList{caption, {}, {}, {}, {}});
        for (int c = 0; c < columns.size(); ++c)
            item->setForeground(c, Qt::blue);
    }
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->setMinimumWidth(620);
    return list;
}

void SetCell(QTreeWidgetItem* item, int column, const QString& text)
{
    if (item->text(column) != text)
        item->setText(column, text);
}

QString TimeStamp(const QList<uint16_t>& v, int first)
{
    // Uses v[first] to v[first + 5], so the caller must have checked that the block is long
    // enough.
    return FormatDateTimeParts(v[first], v[first + 1], v[first + 2], v[first + 3], v[first + 4], v[first + 5]);
}

}  // namespace DornixPageList
