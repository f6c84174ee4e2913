#pragma once

#include <QString>

class QLineEdit;

// An edit too narrow for its value shows the value's start with "…" at its end and holds the
// whole value in its tool tip (before a hint the edit has of its own), instead of showing the
// value's tail with no sign that anything is hidden. An edit being typed into (it has the focus)
// shows its text as usual; a date or time picker's edit is its picker's.
//
// Installed once for the whole program (the pages and the dialogs of the shell): every edit,
// whoever made it, follows the rule.
void InstallEditElision();

// Whether the edit is too narrow for its value and shows it elided, by the rule above.
bool EditElides(const QLineEdit* edit);
// What the edit shows of its value: the value, or its start and "…".
QString ElidedEditText(const QLineEdit* edit);
// The tool tip the edit shows: the whole value while it elides it, then the edit's own tip.
QString EditToolTipText(const QLineEdit* edit);

// The text the edit last drew elided, kept on it for whoever checks what a user saw.
inline constexpr const char* ElidedTextProperty = "elidedText";
