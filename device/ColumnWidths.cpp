#include "device/ColumnWidths.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr const char* PendingProperty = "widenColumnsPending";

void Widen(QTreeView* view)
{
    view->setProperty(PendingProperty, false);
    QHeaderView* header = view->header();
    const int last = header->count() - 1;
    for (int c = 0; c <= last; ++c) {
        if (header->isSectionHidden(c) || header->sectionResizeMode(c) != QHeaderView::Interactive
            || (c == last && header->stretchLastSection()))
            continue;
        // The tree's own measure of the column's rows (public through the base class).
        const int rows = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c);
        const int needed = std::max(rows, header->sectionSizeHint(c));
        if (header->sectionSize(c) < needed)
            header->resizeSection(c, needed);
    }
}

// Once per round of changes, after they are all in.
void Schedule(QTreeView* view)
{
    if (view->property(PendingProperty).toBool())
        return;
    view->setProperty(PendingProperty, true);
    QTimer::singleShot(0, view, [view] { Widen(view); });
}

} // namespace

void WidenColumnsToTexts(QTreeView* view)
{
    if (!view || !view->model())
        return;
    QAbstractItemModel* model = view->model();
    QObject::connect(model, &QAbstractItemModel::dataChanged, view, [view] { Schedule(view); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, [view] { Schedule(view); });
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, view, [view] { Schedule(view); });
    Widen(view);
}
