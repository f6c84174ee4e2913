#include "device/PageColumn.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QLayout>
#include <QMargins>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace {

// The content's layout tells its parent, the area's viewport, that it needs another size.
class ContentSizeFollower final : public QObject {
public:
    explicit ContentSizeFollower(QScrollArea* area)
        : QObject(area)
        , m_area(area)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            Fit();
        return false;
    }

    // As the area sizes a resizable content: the viewport's size, but no less than the content's
    // least size nor more than its largest.
    void Fit()
    {
        QWidget* content = m_area->widget();
        if (!content)
            return;
        QSize least = content->minimumSizeHint();
        if (content->minimumWidth() > 0)
            least.setWidth(content->minimumWidth());
        if (content->minimumHeight() > 0)
            least.setHeight(content->minimumHeight());
        QSize size = m_area->viewport()->size().expandedTo(least).boundedTo(content->maximumSize());
        // Rows that wrap at this width (a long caption above its field) take their height.
        if (content->hasHeightForWidth())
            size.setHeight(std::max(size.height(), content->heightForWidth(size.width())));
        if (size != content->size())
            content->resize(size);
    }

private:
    QScrollArea* m_area;
};

// Moves its notice to the top of the part of its parent in view, never above the place the
// column's layout gave it.
class InViewKeeper final : public QObject {
public:
    explicit InViewKeeper(QWidget* notice)
        : QObject(notice)
        , m_notice(notice)
    {
        notice->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // The layout placed it: that is its place in the column.
            if (!m_moving) {
                m_place = m_notice->geometry();
                Follow();
            }
            break;
        case QEvent::Show:
            m_place = m_notice->geometry();
            Watch();
            Follow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Every scroll area the notice lies in moves it; so does a change of their size.
    void Watch()
    {
        for (QWidget* w = m_notice->parentWidget(); w; w = w->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(w);
            if (!area || m_watched.contains(area))
                continue;
            m_watched << area;
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                connect(bar, &QScrollBar::valueChanged, this, &InViewKeeper::Follow);
            area->viewport()->installEventFilter(new ResizeFollower(this));
        }
    }

    void Follow()
    {
        QWidget* parent = m_notice->parentWidget();
        if (!parent || m_notice->isHidden() || !m_place.isValid())
            return;
        // The part of the parent every enclosing widget leaves in view.
        QRect shown = parent->rect();
        for (QWidget* w = parent->parentWidget(); w; w = w->parentWidget()) {
            shown &= QRect(parent->mapFrom(w, QPoint(0, 0)), w->size());
            if (w->isWindow())
                break;
        }
        QRect place = m_place;
        if (!shown.isEmpty()) {
            place.moveLeft(std::max(m_place.left(), shown.left()));
            place.setWidth(std::max(std::min(m_place.right(), shown.right()) - place.left() + 1, 1));
            const int height = m_notice->hasHeightForWidth()
                                   ? std::max(m_place.height(), m_notice->heightForWidth(place.width()))
                                   : m_place.height();
            place.setHeight(height);
            place.moveTop(std::clamp(shown.top(), m_place.top(), std::max(parent->height() - height, m_place.top())));
        }
        m_moving = true;
        m_notice->setGeometry(place);
        m_moving = false;
        if (place.top() != m_place.top())
            m_notice->raise();
    }

    class ResizeFollower final : public QObject {
    public:
        explicit ResizeFollower(InViewKeeper* keeper)
            : QObject(keeper)
            , m_keeper(keeper)
        {
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            // After the area has placed its content for the new size.
            if (event->type() == QEvent::Resize)
                QMetaObject::invokeMethod(m_keeper, &InViewKeeper::Follow, Qt::QueuedConnection);
            return false;
        }

    private:
        InViewKeeper* m_keeper;
    };

    QWidget* m_notice;
    QRect m_place;
    bool m_moving = false;
    QList<QPointer<QObject>> m_watched;
};

// Keeps a scroll box as wide as its content needs, and every box it stands in as wide as that.
// While the page is wider than the window's view of it (the window scrolls it sideways), the box
// would put its scroll bar out of view: it then scrolls with the page instead, as tall as its
// content, and the page scrolls as one area.
class ContentWidthFollower final : public QObject {
public:
    explicit ContentWidthFollower(QScrollArea* area)
        : QObject(area)
        , m_area(area)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize
            || event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
            Fit();
        return false;
    }

    // The scroll area of the window the box's page stands in, watched for its size.
    QScrollArea* Outer()
    {
        QScrollArea* outer = nullptr;
        for (QWidget* w = m_area->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w))
                outer = area;
        if (outer != m_outer) {
            if (auto* old = qobject_cast<QScrollArea*>(m_outer.data()))
                old->viewport()->removeEventFilter(this);
            m_outer = outer;
            if (outer)
                outer->viewport()->installEventFilter(this);
        }
        return outer;
    }

    // Whether the page is wider than the window shows it: a scroll bar of the box would lie out of view.
    bool PageWiderThanView()
    {
        QScrollArea* outer = Outer();
        QWidget* page = outer ? outer->widget() : nullptr;
        if (!page)
            return false;
        const int least = std::max(page->minimumSizeHint().width(), page->minimumWidth());
        return least > outer->maximumViewportSize().width();
    }

    void FitHeight()
    {
        QWidget* content = m_area->widget();
        const bool oneArea = PageWiderThanView();
        m_area->setVerticalScrollBarPolicy(oneArea ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        const int height = oneArea ? std::max(content->sizeHint().height(), content->minimumSizeHint().height())
                                         + 2 * m_area->frameWidth()
                                   : 0;
        if (m_area->minimumHeight() != height)
            m_area->setMinimumHeight(height);
    }

    void Fit()
    {
        QWidget* content = m_area->widget();
        if (!content)
            return;
        FitHeight();
        int needed = std::max(content->minimumSizeHint().width(), content->minimumWidth())
                     + m_area->verticalScrollBar()->sizeHint().width() + 2 * m_area->frameWidth();
        if (m_area->minimumWidth() >= needed)
            return;
        m_area->setMinimumWidth(needed);
        // The boxes it stands in, up to the page, let it have that width.
        for (QWidget* box = m_area->parentWidget(); box && !box->isWindow(); box = box->parentWidget()) {
            if (qobject_cast<QAbstractScrollArea*>(box->parentWidget()))
                break;
            const QMargins margins = box->layout() ? box->layout()->contentsMargins() : QMargins();
            needed += margins.left() + margins.right();
            if (box->maximumWidth() < needed)
                box->setMaximumWidth(needed);
        }
    }

private:
    QScrollArea* m_area;
    // Held as an object: its viewport's events reach the filter also while the area is being
    // destroyed, when it is no scroll area any more and looking at it as one is undefined.
    QPointer<QObject> m_outer;
};

// Keeps the lists of a window's page inside the part of the page in view while the page is wider
// than the window shows it: each list ends at the view's right edge (its columns scroll in it), so
// its own scroll bar is in view without scrolling the page sideways first. A list as high as the
// view or higher shows all its rows and columns and scrolls with the page.
class ListsInView final : public QObject {
public:
    explicit ListsInView(QScrollArea* area)
        : QObject(area)
        , m_area(area)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            QMetaObject::invokeMethod(this, [this] { Fit(); }, Qt::QueuedConnection);
        return false;
    }

    void Fit()
    {
        QWidget* page = m_area->widget();
        if (!page || m_fitting)
            return;
        m_fitting = true;
        const int view = m_area->maximumViewportSize().width();
        const int viewHeight = m_area->maximumViewportSize().height();
        const bool wider = std::max(page->minimumSizeHint().width(), page->minimumWidth()) > view;
        for (QAbstractItemView* list : page->findChildren<QAbstractItemView*>()) {
            // A list at least as high as the view shows its rows with the page, and its columns too.
            if (!list->isVisibleTo(page) || NearestArea(list) != m_area || list->minimumHeight() >= viewHeight)
                continue;
            const int room = std::max(view - list->mapTo(page, QPoint(0, 0)).x() - 4, 0);
            // A least width of its own (scaled with the text size) is no more than the room in view.
            if (!list->property(kOwnLeastWidth).isValid())
                list->setProperty(kOwnLeastWidth, list->minimumWidth());
            const int least = std::min(list->property(kOwnLeastWidth).toInt(), room);
            const int most = wider ? std::max(room, least) : QWIDGETSIZE_MAX;
            if (list->maximumWidth() == most && list->minimumWidth() == least)
                continue;
            if (wider)
                AlignLeft(list);
            list->setMinimumWidth(least);
            list->setMaximumWidth(most);
        }
        m_fitting = false;
    }

private:
    static constexpr const char* kOwnLeastWidth = "ownLeastWidth";

    QAbstractScrollArea* NearestArea(QWidget* w) const
    {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
                return area;
        return nullptr;
    }

    // The list keeps to the left of its place, not centred in it, once it is narrower than it.
    static bool AlignIn(QLayout* layout, QWidget* list)
    {
        if (layout->indexOf(list) >= 0)
            return layout->setAlignment(list, Qt::AlignLeft);
        for (int i = 0; i < layout->count(); ++i)
            if (QLayout* inner = layout->itemAt(i)->layout(); inner && AlignIn(inner, list))
                return true;
        return false;
    }
    static void AlignLeft(QWidget* list)
    {
        if (QWidget* parent = list->parentWidget(); parent && parent->layout())
            AlignIn(parent->layout(), list);
    }

    QScrollArea* m_area;
    bool m_fitting = false;
};

} // namespace

void KeepListsInView(QScrollArea* area)
{
    if (!area)
        return;
    auto* keeper = new ListsInView(area);
    area->viewport()->installEventFilter(keeper);
    if (area->widget())
        area->widget()->installEventFilter(keeper);
}

void ScrollOnlyDown(QScrollArea* area)
{
    if (!area || !area->widget())
        return;
    auto* follower = new ContentWidthFollower(area);
    area->widget()->installEventFilter(follower);
    area->installEventFilter(follower);
    follower->Fit();
}

void FillColumnWith(QBoxLayout* column, QWidget* widget)
{
    const int index = column ? column->indexOf(widget) : -1;
    if (index < 0)
        return;
    for (int i = 0; i < column->count(); ++i)
        column->setStretch(i, i == index ? 1 : 0);
}

void KeepFittedToContent(QScrollArea* area)
{
    if (area && area->widgetResizable())
        area->viewport()->installEventFilter(new ContentSizeFollower(area));
}

void KeepInView(QWidget* notice)
{
    if (notice)
        new InViewKeeper(notice);
}
