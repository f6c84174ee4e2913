#pragma once

#include "foundation/WidgetsFwd.h"

// A dialog whose body can be taller (or wider) than a small screen: the body sits in a
// frameless scroll area that asks for the body's whole size, above what the dialog keeps in
// view (its buttons), so on a screen with room nothing scrolls and on a lower one the body
// scrolls while the buttons stay visible.

// Adds the scroll area to outer (taking its stretch) and returns the widget the body goes in.
QWidget* AddScrollingBody(QDialog* dialog, QBoxLayout* outer);

// Sizes the dialog as its layout asks, but no larger than the free area of its screen (less
// a title bar).
void FitToScreen(QDialog* dialog);
