#pragma once

#include "foundation/glbMain.h"

#include <QString>

// Texts of what a meter reports, as the pages, logs and exports show them.

// The release date of an identity text, its year, month and day in the six characters from
// first: "20yy-mm-dd" of their printable characters; empty when none is printable (a module that
// holds no date sends zero bytes).
QString ReleaseDateText(const QString& identity, qsizetype first);
