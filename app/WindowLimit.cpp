/*
 * Counts the subwindows that are not minimized and minimizes a given one when they exceed the
 * limit.
 */
#include "app/WindowLimit.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

void EnforceWindowLimit(QMdiArea& area, QMdiSubWindow* window, int maxVisible)
{
    if (!window)
        return;
    const auto windows = area.subWindowList();
    const auto shown = std::count_if(windows.cbegin(), windows.cend(),
                                     [](const QMdiSubWindow* child) { return !child->isMinimized(); });
    if (shown > maxVisible)
        window->showMinimized();
}

void EnforceWindowLimitOnAll(QMdiArea& area, int maxVisible)
{
    // Stacking order runs from the back to the front.
    const auto windows = area.subWindowList(QMdiArea::StackingOrder);
    // Each pass counts again: with five shown and a limit of three, the two at the back are
    // minimized, then the rest stay.
    for (QMdiSubWindow* window : windows)
        EnforceWindowLimit(area, window, maxVisible);
}
