#pragma once

#include "foundation/WidgetsFwd.h"

// The limit of device windows that are not minimized: when more than maxVisible are shown,
// the given window is minimized.
void EnforceWindowLimit(QMdiArea& area, QMdiSubWindow* window, int maxVisible);
// The check for every window, from the last child (the back) to the first (the front): all but
// the front maxVisible windows end minimized.
void EnforceWindowLimitOnAll(QMdiArea& area, int maxVisible);
