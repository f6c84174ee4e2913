#include "device/ColumnWidths.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr const char* PendingProperty = "widenColumnsPending";
constexpr const char* StretchProperty = "widenColumnsStretchLast";

// The column the header stretches: the last one shown (-1 for none).
int LastShownColumn(const QHeaderView* header)
{
    for (int v = header->count() - 1; v >= 0; --v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            return header->logicalIndex(v);
    return -1;
}

// A stretched last column takes the room the view leaves it, but never less than its caption
// and its rows need: where the others leave too little it stops stretching and the view scrolls.
void FitLastColumn(QTreeView* view)
{
    if (!view->property(StretchProperty).toBool())
        return;
    QHeaderView* header = view->header();
    const int last = LastShownColumn(header);
    if (last < 0)
        return;
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != last && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    // Its rows as much as its caption (a time stamp at a large text size).
    const int needed = std::max(header->sectionSizeHint(last),
                                static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(last));
    if (view->viewport()->width() - others >= needed) {
        if (!header->stretchLastSection())
            header->setStretchLastSection(true);
    } else {
        header->setStretchLastSection(false);
        if (header->sectionSize(last) < needed)
            header->resizeSection(last, needed);
    }
}

void Widen(QTreeView* view)
{
    view->setProperty(PendingProperty, false);
    QHeaderView* header = view->header();
    const int last = LastShownColumn(header);
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || header->sectionResizeMode(c) != QHeaderView::Interactive
            || (c == last && view->property(StretchProperty).toBool()))
            continue;
        // The tree's own measure of the column's rows (public through the base class).
        const int rows = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c);
        const int needed = std::max(rows, header->sectionSizeHint(c));
        if (header->sectionSize(c) < needed)
            header->resizeSection(c, needed);
    }
    FitLastColumn(view);
}

// The view's width changed: the stretched column is fitted again.
class LastColumnFollower final : public QObject {
public:
    explicit LastColumnFollower(QTreeView* view)
        : QObject(view)
        , m_view(view)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            FitLastColumn(m_view);
        return false;
    }

private:
    QTreeView* m_view;
};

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
    if (view->header()->stretchLastSection() && !view->property(StretchProperty).toBool()) {
        view->setProperty(StretchProperty, true);
        view->viewport()->installEventFilter(new LastColumnFollower(view));
    }
    Widen(view);
}

void KeepShownColumnsInView(QTreeView* view)
{
    const QHeaderView* header = view->header();
    int shown = 0;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            shown += header->sectionSize(c);
    view->setMinimumWidth(shown + 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width());
}
