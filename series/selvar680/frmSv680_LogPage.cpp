// The report list, pointer bar and clear button of the event-log pages.
#include "series/selvar680/frmSv680_LogPage.h"

#include "foundation/glbMain.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lays out the list above the bar and keeps the question and request for ButtonClearClick. The
// captions are translated here, so callers pass them untranslated, while the clear question
// arrives ready to show.
TFrameSv680_LogPage::TFrameSv680_LogPage(TFormSelvar680* owner, const char* listName, const QList<Column>& columns,
                                         const char* pointerCaption, const char* pointerName, const char* clearName,
                                         const char* clearCaption, const QString& clearQuestion,
                                         const QString& clearRequest)
    : TFrameSv680_Page(owner)
    , m_clearQuestion(clearQuestion)
    , m_clearRequest(clearRequest)
{
    QWidget* panel = AddPanel(QStringLiteral("PanelList"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    List = new QTreeWidget(panel);
    List->setObjectName(QString::fromLatin1(listName));
    List->setRootIsDecorated(false);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->header()->setSectionsClickable(false);
    QStringList captions;
    for (const Column& c : columns)
        captions << tr(c.caption);
    List->setHeaderLabels(captions);
    // m_colors is filled in column order, so SetCells can look up a colour by column index.
    for (int i = 0; i < columns.size(); ++i) {
        List->setColumnWidth(i, columns[i].width);
        m_colors << columns[i].color;
    }
    column->addWidget(List, 1);
    Content->setStretchFactor(panel, 1);

    // TFrameSv680_Event inserts its controls at a fixed index of this bar, so the order caption,
    // pointer, stretch, clear, save must hold.
    ButtonBar = AddPanel(QStringLiteral("PanelButtons"));
    auto* bar = new QHBoxLayout(ButtonBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(new QLabel(tr(pointerCaption), ButtonBar));
    LabelPointer = ValueLabel(QString::fromLatin1(pointerName), ButtonBar);
    bar->addWidget(LabelPointer);
    bar->addStretch(1);
    auto* clear = new QPushButton(tr(clearCaption), ButtonBar);
    clear->setObjectName(QString::fromLatin1(clearName));
    connect(clear, &QPushButton::clicked, this, &TFrameSv680_LogPage::ButtonClearClick);
    bar->addWidget(clear);
    auto* save = new QPushButton(tr("Save"), ButtonBar);
    save->setObjectName(QStringLiteral("ButtonSave"));
    save->setToolTip(tr("Save to File"));
    connect(save, &QPushButton::clicked, this, &TFrameSv680_LogPage::ButtonSaveClick);
    bar->addWidget(save);
}

// The request is queued after a confirmed question; the rows on screen are not touched here.
void TFrameSv680_LogPage::ButtonClearClick()
{
    if (ConfirmCommand(m_clearQuestion))
        Queue({m_clearRequest});
}

void TFrameSv680_LogPage::ButtonSaveClick() { SaveList(*List); }

// cells[0] goes to column 1, as column 0 carries the record number set by the caller. Colours are
// set again for the whole row, because a state colour depends on the new text.
void TFrameSv680_LogPage::SetCells(QTreeWidgetItem* item, const QStringList& cells)
{
    for (int i = 0; i < cells.size(); ++i) {
        const int column = i + 1;
        if (item->text(column) != cells[i])
            item->setText(column, cells[i]);
    }
    for (int column = 0; column < List->columnCount(); ++column) {
        // A column beyond the table falls back to Value.
        switch (m_colors.value(column, CellColor::Value)) {
        case CellColor::Value: item->setForeground(column, ValueColor()); break;
        case CellColor::State: {
            const QString text = item->text(column);
            // The search is case-sensitive and the on words win over the off words. Text with none
            // of the four words, such as a number, gets the value colour.
            const bool on = text.contains(QLatin1String("ON")) || text.contains(QLatin1String("Alarm"));
            const bool off = text.contains(QLatin1String("OFF")) || text.contains(QLatin1String("Reset"));
            item->setForeground(column, on ? StateOnColor() : off ? StateOffColor() : ValueColor());
            break;
        }
        case CellColor::Plain: break;
        }
    }
}

// Reads words[first] to words[first + 5], so the caller must supply at least first + 6 words. A
// first word of 24 becomes the year 2024.
QString TFrameSv680_LogPage::TimeStamp(const QList<uint16_t>& words, int first)
{
    return FormatDateTimeParts(words[first] + 2000, words[first + 1], words[first + 2], words[first + 3],
                               words[first + 4], words[first + 5]);
}

QTreeWidgetItem* TFrameSv680_LogPage::EntryRow(QTreeWidget* list, int entry)
{
    // Entry 1 is index 0; the result is null for 0 or a number above the row count, so callers
    // must check it.
    return entry >= 1 && entry <= list->topLevelItemCount() ? list->topLevelItem(entry - 1) : nullptr;
}

// The argument is the mask to write, not a bit position: 0x10 stands for bit 4. It is appended as
// the data of a write to register 0x0837.
QString TFrameSv680_LogPage::ClearRequest(int bit)
{
    return QStringLiteral("01,10,08,37,00,01,02") + WordToQueryBytes(ProgramWord(bit));
}
