#pragma once

#include "foundation/WidgetsFwd.h"

#include <functional>

// Tests put a runner here that works in the dialog instead of showing it; empty, the dialog is
// shown modally.
inline std::function<int(QDialog&)> PageDialogRunner;

// Runs a dialog a page owns (created with the page or one of its widgets as parent) modally,
// counted as an open box, and frees it afterwards: once, also when its parent went first.
// Returns the dialog's result (QDialog::Rejected when it is gone).
int RunPageDialog(QDialog* dialog);
