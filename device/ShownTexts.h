#pragma once

#include <QString>

// Texts of what a meter reports, as the pages, logs and exports show them.

// Up to 15 significant digits in the user's decimal form, never with group separators: the texts
// of readings computed from the meter's words and of values logged or exported, which a column
// or a file would split at a separator.
QString RegionalNumberText(double value);

// The release date of an identity text, its year, month and day in the six characters from
// first: "20yy-mm-dd" of their printable characters; empty when none is printable (a module that
// holds no date sends zero bytes).
QString ReleaseDateText(const QString& identity, qsizetype first);
