#pragma once

#include "foundation/WidgetsFwd.h"

// The text size pages are shown at: 8, 10, 12, 16, 20 or 24 points (Normal .. Extra Large 3).
// The main window owns the choice and sets it here; every start begins with 8.
int PageTextSize();
void SetPageTextSize(int points);

// Scales a newly created page by size/8 and sets its font to the size: positions and sizes of
// controls placed without a layout, fixed and minimum sizes, and explicitly set fonts. Nothing
// for a size that is not one of the six steps.
void ApplyTextSize(QWidget* page);
void ApplyTextSize(QWidget* page, int points);

// A page that keeps its own size (the trend-frame pages) sets this property to true.
inline constexpr const char* KeepTextSizeProperty = "keepTextSize";
