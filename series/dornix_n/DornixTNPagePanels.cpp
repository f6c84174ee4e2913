/*
 * Builds the small widgets that view pages are put together from: buttons, framed panels and
 * caption-value pairs. A panel comes first, since the pairs are placed in the grid it carries.
 */
#include "series/dornix_n/DornixTNPagePanels.h"

#include "series/dornix_n/frmQN_ViewPage.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace DornixTNPagePanels {

const QList<QNValueRow> kInputs = {{"DI 1:", "LabelDI1"}, {"DI 2:", "LabelDI2"}, {"DI 3:", "LabelDI3"},
                                   {"DI 4:", "LabelDI4"}};

const QStringList kEnergyParts = {"imp", "exp", "total", "net", "q1", "q2", "q3", "q4"};

// The parent owns the button, but no layout receives it here; placing it is the caller's task.
QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QFrame* NewPanel(QWidget* parent, const QString& name, const QString& heading)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    // The heading takes row 0 across eight columns, the width of four caption-value pairs.
    if (!heading.isEmpty())
        grid->addWidget(new QLabel(heading, panel), 0, 0, 1, 8);
    return panel;
}

// A caption and a clickable value at a grid place; the value carries its register tag.
QNClickLabel* AddEnergy(QFrame* panel, int row, int column, const QString& caption, const QString& name, int tag)
{
    // The unchecked cast needs a panel whose layout is a grid, as NewPanel makes it.
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    auto* captionLabel = new QLabel(caption, panel);
    captionLabel->setObjectName(QStringLiteral("Caption") + name);
    auto* value = new QNClickLabel(panel, 100);
    value->setObjectName(name);
    value->setProperty("tag", tag);
    TFrameQN_Page::SetTextColor(value, TFrameQN_Page::ValueColor());
    // Column counts pairs: column 1 puts the caption in grid column 2 and the value in 3.
    grid->addWidget(captionLabel, row, 2 * column);
    grid->addWidget(value, row, 2 * column + 1, Qt::AlignLeft | Qt::AlignVCenter);
    return value;
}

// A label without the property also gives 0, the same as a null label.
int Tag(const QLabel* label) { return label ? label->property("tag").toInt() : 0; }

}  // namespace DornixTNPagePanels
