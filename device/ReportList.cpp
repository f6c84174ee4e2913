#include "device/ReportList.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItem>

QTreeWidget* NewReportList(QWidget* parent, const QString& name)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

QTreeWidget* NewFixedReportList(QWidget* parent, const QString& name, const QList<QPair<QString, int>>& columns,
                                const QStringList& rows, bool emptyCells)
{
    QTreeWidget* list = NewReportList(parent, name);
    list->header()->setSectionsClickable(false);
    QStringList headers;
    for (const auto& column : columns)
        headers << column.first;
    list->setHeaderLabels(headers);
    for (int c = 0; c < columns.size(); ++c)
        list->setColumnWidth(c, columns[c].second);
    for (const QString& caption : rows) {
        auto* item = new QTreeWidgetItem(list, QStringList{caption});
        for (int c = 1; emptyCells && c < columns.size(); ++c)
            item->setText(c, QString());
    }
    return list;
}

void SetDesignHeight(QTreeWidget* list, int height)
{
    list->setMinimumHeight(height);
    list->setSizePolicy(list->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // Shown at its rows' height, the list scrolls with the page: it is as wide as its columns, so
    // that no sideways scroll bar of its own lies below them, out of view.
    const auto fitColumns = [list] {
        const int width = list->header()->length() + 2 * list->frameWidth();
        if (list->minimumWidth() < width)
            list->setMinimumWidth(width);
    };
    QObject::connect(list->header(), &QHeaderView::sectionResized, list, fitColumns);
    QObject::connect(list->header(), &QHeaderView::sectionCountChanged, list, fitColumns);
    fitColumns();
}

int RowsDesignHeight(int count)
{
    // An 8-point row and header with their margins, and the list's frame.
    constexpr int HeaderHeight = 21;
    constexpr int RowHeight = 17;
    return HeaderHeight + count * RowHeight + 4;
}

QStringList NumberedRows(int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QString::number(i);
    return rows;
}
