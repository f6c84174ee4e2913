#pragma once

#include "foundation/WidgetsFwd.h"

// List columns are given widths in pixels chosen for other fonts: from now on each column grows
// to what its header and its rows need whenever rows come or change (never narrower than given);
// a stretched last column takes what the view leaves it, but no less than its caption and rows
// need (the view scrolls instead).
void WidenColumnsToTexts(QTreeView* view);

// The view asks for the width its shown columns take now, beside its vertical scroll bar: the
// dialog it stands in is made wide enough to show every column.
void KeepShownColumnsInView(QTreeView* view);
