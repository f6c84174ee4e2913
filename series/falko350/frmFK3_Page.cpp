/*
 * Builds a page's value panels from row tables and reuses those rows to decide which reply blocks
 * concern the page and how their words become text. A reply enters through ShowRegisters, passes
 * the acceptance test and comes back through ShowKeptBlock, which finds each label by its row
 * name. Panels therefore have to be added before a reply can show in them or a control can be
 * placed beside a value. Commands run the other way, from a click through the question to Queue.
 */
#include "series/falko350/frmFK3_Page.h"

#include "device/ValueLabel.h"

#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// With a null frame both Frame and Form stay null, so Queue and ShowRegisters test Form first.
TFrameFK3_Page::TFrameFK3_Page(TFormFalko350* frame)
    : TDevicePage(frame ? frame->PageHost : nullptr, frame ? frame->FalkoForm() : nullptr, {.ColumnName = {}, .ContentMargins = 0})
    , Frame(frame)
    , Form(frame ? frame->FalkoForm() : nullptr)
{
}

QFrame* TFrameFK3_Page::AddPanel(const QString& name)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    AddToContent(panel);
    return panel;
}

QFrame* TFrameFK3_Page::AddValuePanel(const QString& name, const QList<FalkoValueRow>& rows)
{
    QFrame* panel = AddPanel(name);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(3, 1);
    int line = 0;
    for (const FalkoValueRow& row : rows) {
        if (name != QLatin1String(row.panel))
            continue;
        auto* caption = new QLabel(tr(row.caption), panel);
        auto* value = new TValueLabel(panel, 110);
        value->setObjectName(QString::fromLatin1(row.name));
        value->setStyleSheet(QStringLiteral("color: blue"));
        grid->addWidget(caption, line, 0);
        grid->addWidget(value, line, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++line;
        m_values.insert(value->objectName(), value);
        m_captions.insert(value->objectName(), caption);
        m_rows << row;
    }
    return panel;
}

void TFrameFK3_Page::PlaceBeside(const QString& valueName, QWidget* control)
{
    QLabel* value = Value(valueName);
    auto* grid = value ? qobject_cast<QGridLayout*>(value->parentWidget()->layout()) : nullptr;
    if (!grid)
        return;
    // The control goes one cell right of the label, which is column 2 in a value panel.
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(value), &row, &column, &rowSpan, &columnSpan);
    control->setParent(value->parentWidget());
    grid->addWidget(control, row, column + 1, Qt::AlignLeft);
}

QPushButton* TFrameFK3_Page::AddCommand(QWidget* parent, const FalkoCommandRow& row)
{
    QPushButton* button = AddCommand(parent, QString::fromLatin1(row.name), tr(row.caption));
    // The row is captured by value, but its texts are pointers and must outlive the button, as
    // literals do.
    connect(button, &QPushButton::clicked, this, [this, row] {
        if (AskCommand(tr(row.question)))
            Queue(QString::fromLatin1(row.request));
    });
    return button;
}

void TFrameFK3_Page::Queue(const QString& request)
{
    // During an address-change pause a command waits behind the held requests.
    if (Form)
        QueueCommand({request});
}

void TFrameFK3_Page::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (Form && Accepts(start, values.size()))
        ReceiveBlock(start, values);
}

bool TFrameFK3_Page::KeepsBlock(uint16_t start, qsizetype) const
{
    // A row without a formatter counts too; the block's size is not looked at here.
    for (const FalkoValueRow& row : m_rows)
        if (row.block == start)
            return true;
    return false;
}

void TFrameFK3_Page::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    // A block too short for a row leaves its label unchanged: with minCount 16, an 8-word reply
    // does not touch it. The formatter reads from row.word on, so minCount has to cover its words
    // where a block comes in several sizes.
    for (const FalkoValueRow& row : m_rows)
        if (row.block == start && row.format && values.size() >= row.minCount)
            SetValue(Value(QString::fromLatin1(row.name)), row.format(*Form, values, row.word));
}
