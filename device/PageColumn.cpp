#include "device/PageColumn.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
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

} // namespace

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
