#include "device/PageTextSize.h"

#include <QFont>
#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <array>
#include <algorithm>

namespace {

int g_textSize = 8;

bool IsTextSizeStep(int points)
{
    static constexpr std::array<int, 6> steps{8, 10, 12, 16, 20, 24};
    return std::find(steps.begin(), steps.end(), points) != steps.end();
}

int Scaled(int value, int points) { return value * points / 8; }

QSize ScaledSize(const QSize& size, int points)
{
    auto scale = [points](int v) { return v >= QWIDGETSIZE_MAX ? v : Scaled(v, points); };
    return {scale(size.width()), scale(size.height())};
}

void ScaleWidget(QWidget* w, int points, bool isPage)
{
    if (w->minimumSize() != QSize(0, 0))
        w->setMinimumSize(ScaledSize(w->minimumSize(), points));
    if (w->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        w->setMaximumSize(ScaledSize(w->maximumSize(), points));
    // Controls placed by hand keep their proportions; a layout places the others.
    QWidget* parent = w->parentWidget();
    if (!isPage && parent && !parent->layout()) {
        const QRect g = w->geometry();
        w->setGeometry(Scaled(g.x(), points), Scaled(g.y(), points), Scaled(g.width(), points),
                       Scaled(g.height(), points));
    }
    if (!isPage && w->testAttribute(Qt::WA_SetFont)) {
        QFont f = w->font();
        if (f.pointSize() > 0) {
            f.setPointSize(Scaled(f.pointSize(), points));
            w->setFont(f);
        }
    }
}

} // namespace

int PageTextSize() { return g_textSize; }

void SetPageTextSize(int points)
{
    if (IsTextSizeStep(points))
        g_textSize = points;
}

void ApplyTextSize(QWidget* page) { ApplyTextSize(page, g_textSize); }

void ApplyTextSize(QWidget* page, int points)
{
    if (!page || !IsTextSizeStep(points) || page->property(KeepTextSizeProperty).toBool())
        return;
    if (points != 8) {
        const QList<QWidget*> children = page->findChildren<QWidget*>();
        for (QWidget* child : children)
            ScaleWidget(child, points, false);
        ScaleWidget(page, points, true);
    }
    QFont f = page->font();
    f.setPointSize(points);
    page->setFont(f);
    // A control styled by a style sheet keeps the font it had when it was first polished (often
    // while the page was being built, before it had its size): it takes the size of the box it
    // sits in, as the others do, keeping its own family and weight. Boxes come before their
    // controls in the list.
    for (QWidget* child : page->findChildren<QWidget*>()) {
        QWidget* parent = child->parentWidget();
        if (child->styleSheet().isEmpty() || child->testAttribute(Qt::WA_SetFont) || !parent)
            continue;
        const int size = parent->font().pointSize();
        if (size > 0 && child->font().pointSize() != size) {
            QFont own = child->font();
            own.setPointSize(size);
            child->setFont(own);
        }
    }
}
