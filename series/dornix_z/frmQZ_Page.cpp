/*
 * Builds the common parts of a Dornix-Z page and shows reply blocks in them. The row table of
 * PageId drives both halves: AddValuePanel makes a label for each row of its panel and files it in
 * m_values, and ShowKeptBlock later finds the label by the row's name and formats registers into
 * it. KeepsBlock answers from the same table. Without a Form, ShowRegisters and Queue do nothing.
 */
#include "series/dornix_z/frmQZ_Page.h"

#include "device/ValueLabel.h"

#include "device/RecordGraph.h"
#include "device/ZyTrend.h"
#include "series/dornix_z/DornixZPageRows.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// A null frame is accepted: the page host and Form then become null too, which is why later
// methods test Form.
TFrameQZ_Page::TFrameQZ_Page(TFormDornixZ* frame, int pageId)
    : TDevicePage(frame ? frame->PageHost : nullptr, frame ? frame->DornixZForm() : nullptr, {.Scrolls = true, .ColumnName = {}})
    , Frame(frame)
    , Form(frame ? frame->DornixZForm() : nullptr)
    , PageId(pageId)
{
    setObjectName(TFormDornixZ::PageClassName(pageId));
}

QFrame* TFrameQZ_Page::AddPanel(const QString& name, const QString& title)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(12);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, panel);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        grid->addWidget(heading, 0, 0, 1, -1);
    }
    AddToContent(panel);
    return panel;
}

QFrame* TFrameQZ_Page::AddValuePanel(const QString& name, int pairsPerLine, const QString& title)
{
    QFrame* panel = AddPanel(name, title);
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const int firstLine = title.isEmpty() ? 0 : 1;
    int cell = 0;
    for (const ZValueRow& row : DornixZValueRows(PageId)) {
        if (row.panel != name)
            continue;
        auto* caption = new QLabel(row.caption, panel);
        auto* value = new TValueLabel(panel, 110);
        value->setObjectName(row.name);
        SetColour(value, "blue");
        const int line = firstLine + cell / pairsPerLine;
        const int column = 2 * (cell % pairsPerLine);
        grid->addWidget(caption, line, column);
        grid->addWidget(value, line, column + 1, Qt::AlignLeft | Qt::AlignVCenter);
        m_values.insert(row.name, value);
        ++cell;
    }
    // Controls placed right of the values keep their size.
    grid->setColumnStretch(2 * pairsPerLine + 1, 1);
    return panel;
}

QPushButton* TFrameQZ_Page::AddCommand(QWidget* parent, const QString& name, const QString& caption)
{
    QPushButton* button = TDevicePage::AddCommand(parent, name, caption);
    // Only a button of the bottom panel is laid out here; for another parent the caller must add
    // the returned button to a layout.
    if (parent == PanelButtom)
        PanelButtom->layout()->addWidget(button);
    return button;
}

QPushButton* TFrameQZ_Page::AddCommand(QWidget* parent, const ZCommandRow& row)
{
    QPushButton* button = AddCommand(parent, QString::fromLatin1(row.name), tr(row.caption));
    // The row is captured by value, so the handler keeps its own list of requests after the
    // caller's row is gone.
    connect(button, &QPushButton::clicked, this, [this, row] {
        if (!AskCommand(tr(row.question)))
            return;
        for (const QString& request : row.requests) {
            if (row.broadcast && Form)
                Form->QueueBroadcast(CommandNow(), request);
            else
                Queue(request);
        }
    });
    return button;
}

QLabel* TFrameQZ_Page::AddRecordGraph(const QString& captionName, TZyCustomTrend* graph, const QString& graphName,
                                      int capacity)
{
    auto* caption = new QLabel(tr("Caption"), this);
    caption->setObjectName(captionName);
    AddToContent(caption);
    graph->setObjectName(graphName);
    SetUpRecordGraph(graph, capacity, font());
    graph->setMinimumHeight(325);
    AddToContent(graph, 1);
    caption->hide();
    graph->hide();
    return caption;
}

void TFrameQZ_Page::Queue(const QString& request)
{
    if (Form)
        QueueCommand({request});
}

void TFrameQZ_Page::SetColour(QWidget* widget, const char* colour) { SetStyleColour(widget, colour); }

void TFrameQZ_Page::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (Form)
        ReceiveBlock(start, values);
}

// The block's size plays no part: a start address that one of the page's rows reads is enough.
bool TFrameQZ_Page::KeepsBlock(uint16_t start, qsizetype) const
{
    for (const ZValueRow& row : DornixZValueRows(PageId))
        if (row.block == start)
            return true;
    return false;
}

// Form is dereferenced without a test, so a block must not get here without one; ShowRegisters
// stops it earlier.
void TFrameQZ_Page::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    for (const ZValueRow& row : DornixZValueRows(PageId)) {
        // A row without a format still has its label, but its text is left alone here.
        if (row.block != start || !row.format)
            continue;
        QLabel* label = Value(row.name);
        SetValue(label, row.format(*Form, values, row.word));
        if (row.colour)
            SetColour(label, row.colour(values, row.word));
    }
}
