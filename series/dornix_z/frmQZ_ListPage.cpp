/*
 * Provides the pages that show records in a list with fixed rows: maximum and minimum values,
 * input events and alarms. The list's name selects its columns and rows on creation and later the
 * colours of its cells. Blocks arrive through ShowKeptBlock(), which lets the base page act first
 * and then hands the values to the frame to fill the list. The cell writer and the colour rule are
 * free functions, and the demand page uses the writer too.
 */
#include "series/dornix_z/frmQZ_ListPage.h"

#include "device/ListExport.h"
#include "device/ReportList.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

QStringList MaxMinRows()
{
    // The position of a caption is its row in the list, so code that fills the rows by number
    // depends on this order.
    static const char* const captions[] = {
        "Volts AN",   "Volts BN",  "Volts CN",         "Volts AB",                 "Volts BC",
        "Volts CA",   "I A",       "I B",              "I C",                      "Watt Total",
        "VAR Total",  "VA Total",  "Pwr Factor Total", "Frequency",                "Del. Watt Total (Demand)",
        "Del. VAR Total (Demand)", "VA Total (Demand)", "Unbalance V",             "Unbalance I",
        "THD Volts AN/AB",         "THD Volts BN/CA",  "THD Volts CN/BC",          "THD I A",
        "THD I B",    "THD I C",
    };
    QStringList rows;
    for (const char* caption : captions)
        rows << TFrameQZ_Page::tr(caption);
    return rows;
}

// The lists of the record pages: columns with their widths and the fixed rows.
struct ListLayout {
    const char* name;
    QList<QPair<QString, int>> columns;
    QStringList rows;
};

// A name that matches none of the tests gets the maximum and minimum layout. ListViewLastMaxMin
// relies on this: it shares columns and rows with ListViewMaxMin, while the widget keeps the name
// passed to the page.
ListLayout LayoutOf(const QString& name)
{
    // A free function has no tr() of its own; this one looks the texts up in the context of the
    // page class.
    const auto tr = [](const char* text) { return TFrameQZ_Page::tr(text); };
    if (name == QLatin1String("ListViewSOE"))
        return {"ListViewSOE",
                {{tr("No."), 36}, {tr("Time Stamp"), 126}, {tr("ms"), 48}, {tr("DI 1"), 48}, {tr("DI 2"), 48},
                 {tr("DI 3"), 48}, {tr("DI 4"), 48}},
                NumberedRows(20)};
    if (name == QLatin1String("ListViewAlarm"))
        return {"ListViewAlarm",
                {{tr("No."), 36}, {tr("Time Stamp"), 126}, {tr("ms"), 40}, {tr("Alarm Channel"), 114},
                 {tr("Value"), 102}, {tr("Status"), 64}, {tr("Limit ID"), 64}},
                NumberedRows(16)};
    if (name == QLatin1String("ListViewWave"))
        return {"ListViewWave",
                {{tr("No."), 36}, {tr("Time Stamp"), 126}, {tr("ms"), 48}, {tr("Reason"), 258}, {tr("Data"), 48}},
                NumberedRows(5)};
    return {"ListViewMaxMin",
            {{tr("Channel"), 114}, {tr("Maximum"), 90}, {tr("Time Stamp"), 126}, {tr("Minimum"), 90},
             {tr("Time Stamp"), 126}},
            MaxMinRows()};
}

} // namespace

// Returns the colour name for a cell, or null for the first column, which keeps its default
// colour.
const char* DornixZListColour(const QString& listName, int column, const QString& text)
{
    if (column < 1)
        return nullptr;
    // Columns 3 to 6 are DI 1 to DI 4. The test looks for the translated word, so the cells must
    // be filled with the same translation or an input that is on would appear lime.
    if (listName == QLatin1String("ListViewSOE") && column >= 3)
        return text.contains(QObject::tr("ON")) ? "red" : "lime";
    // Column 5 is the alarm's status; the value and the limit ID beside it stay blue.
    if (listName == QLatin1String("ListViewAlarm") && column == 5)
        return text.contains(QObject::tr("Out")) ? "red" : "lime";
    return "blue";
}

void SetListSubItem(QTreeWidgetItem* item, int subItem, const QString& text)
{
    if (!item)
        return;
    // Sub-items count from the column after the first, so sub-item 0 is column 1 and the row's
    // caption is never overwritten.
    const int column = subItem + 1;
    // Colour depends only on list, column and text, so an unchanged text needs no new colour and
    // the cell is not redrawn on every poll.
    if (item->text(column) == text)
        return;
    item->setText(column, text);
    const QString list = item->treeWidget() ? item->treeWidget()->objectName() : QString();
    if (const char* colour = DornixZListColour(list, column, text))
        item->setForeground(column, QBrush(QColor(QLatin1String(colour))));
}

TFrameQZ_ListPage::TFrameQZ_ListPage(TFormDornixZ* frame, int pageId, const QString& listName)
    : TFrameQZ_Page(frame, pageId)
{
    const ListLayout layout = LayoutOf(listName);
    List = NewFixedReportList(this, listName, layout.columns, layout.rows);
    // The height is taken from the rows of the chosen layout, for example 20 for the events and 16
    // for the alarms.
    SetDesignHeight(List, RowsDesignHeight(int(layout.rows.size())));
    AddToContent(List, 1);
    ButtonSave = new QPushButton(tr("Save"), PanelButtom);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(tr("Save to File"));
    PanelButtom->layout()->addWidget(ButtonSave);
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameQZ_ListPage::ButtonSaveClick);
}

void TFrameQZ_ListPage::ButtonSaveClick() { SaveListView(*List); }

bool TFrameQZ_ListPage::KeepsBlock(uint16_t start, qsizetype count) const
{
    // The frame's class decides by page number which blocks belong to a list, and the base page
    // adds those of its own values.
    return TFormDornixZ::ListBlock(PageId, start) || TFrameQZ_Page::KeepsBlock(start, count);
}

void TFrameQZ_ListPage::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    TFrameQZ_Page::ShowKeptBlock(start, values);
    // The frame fills the list; without one only the base page's part is shown.
    if (Frame)
        Frame->ShowListBlock(PageId, start, values);
}

TFrameQZ_MaxMin::TFrameQZ_MaxMin(TFormDornixZ* frame, int pageId)
    : TFrameQZ_ListPage(frame, pageId, pageId == 30 ? QStringLiteral("ListViewMaxMin") : QStringLiteral("ListViewLastMaxMin"))
{
    // Only page 30 can be reset, so the other page ends here without the button.
    if (pageId != 30)
        return;
    ButtonClearMaxMin = AddCommand(PanelButtom, QStringLiteral("ButtonClearMaxMin"), tr("Reset Max and Min"));
    // The button is taken out of the layout and put back at index 0 to stand before the Save
    // button. The cast requires the bottom panel to have a horizontal box layout.
    PanelButtom->layout()->removeWidget(ButtonClearMaxMin);
    static_cast<QHBoxLayout*>(PanelButtom->layout())->insertWidget(0, ButtonClearMaxMin);
    connect(ButtonClearMaxMin, &QPushButton::clicked, this, &TFrameQZ_MaxMin::ButtonClearMaxMinClick);
}

void TFrameQZ_MaxMin::ButtonClearMaxMinClick()
{
    // Nothing is queued unless the user agrees. The request writes 000A to register 1014 hex.
    if (AskCommand(tr("Are you sure you want to reset all Maximum and Minimum registers?")))
        Queue(QStringLiteral("00,10,10,14,00,01,02,00,0A"));
}

// Page number 31 alone makes the difference: it selects the other list name and leaves out the
// reset button.
TFrameQZ_LastMaxMin::TFrameQZ_LastMaxMin(TFormDornixZ* frame)
    : TFrameQZ_MaxMin(frame, 31)
{
}

TFrameQZ_SOE::TFrameQZ_SOE(TFormDornixZ* frame)
    : TFrameQZ_ListPage(frame, 37, QStringLiteral("ListViewSOE"))
{
}

TFrameQZ_Alarm::TFrameQZ_Alarm(TFormDornixZ* frame)
    : TFrameQZ_ListPage(frame, 38, QStringLiteral("ListViewAlarm"))
{
}
