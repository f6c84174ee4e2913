#pragma once

// Pieces several Dornix-N pages build alike: the digital input rows, named buttons, and panels of
// clickable energy values that carry their register tag.

#include "foundation/WidgetsFwd.h"
#include "series/dornix_n/frmQN_Page.h"

#include <QList>
#include <QStringList>

class QNClickLabel;

namespace DornixTNPagePanels {

// The states of the four digital inputs, "DI 1:" to "DI 4:".
extern const QList<QNValueRow> kInputs;

// The parts of an energy kind, in the order of its registers.
extern const QStringList kEnergyParts;

// A push button under its object name.
QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption);

// A framed panel with a grid, its heading across the top when given.
QFrame* NewPanel(QWidget* parent, const QString& name, const QString& heading = {});
// A caption and a clickable value at a grid place; the value carries its register tag.
QNClickLabel* AddEnergy(QFrame* panel, int row, int column, const QString& caption, const QString& name, int tag);
// The register tag a value label carries (0 for none).
int Tag(const QLabel* label);

}  // namespace DornixTNPagePanels
