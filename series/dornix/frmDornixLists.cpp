/*
 * Builds and fills two report pages, one for recorded maxima and minima and one for alarm events,
 * each a read-only list whose rows are created up front. A reply enters through ShowRegisters,
 * which accepts only an exact start address and word count; the fill methods index the words
 * without further checks and rely on that. They rewrite cells of the existing rows and add none.
 * Values are formatted by Form, and without it the lists stay as they are.
 */
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"
#include "series/dornix/frmDornixPages.h"

#include "app/glbMain.h"
#include "device/ListExport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Max/min records in record order, with their conversion.
struct MaxMinRow {
    const char* caption;
    DornixConversion conversion;
};

// The index ties entry i here to record i of the reply and row i of the list. Adding, removing or
// moving an entry must match the record order and the count of 17 in FillMaxMinList.
const MaxMinRow kMaxMinRows[] = {
    {"Volts AN", DornixConversion::Voltage},
    {"Volts BN", DornixConversion::Voltage},
    {"Volts CN", DornixConversion::Voltage},
    {"Volts AB", DornixConversion::Voltage},
    {"Volts BC", DornixConversion::Voltage},
    {"Volts CA", DornixConversion::Voltage},
    {"I A", DornixConversion::Current},
    {"I B", DornixConversion::Current},
    {"I C", DornixConversion::Current},
    {"Watt Total", DornixConversion::ActivePower},
    {"VAR Total", DornixConversion::ReactivePower},
    {"VA Total", DornixConversion::ApparentPower},
    {"Pwr Factor Total", DornixConversion::PowerFactor},
    {"Frequency", DornixConversion::Frequency},
    {"Watt Total (Demand)", DornixConversion::ActivePower},
    {"VAR Total (Demand)", DornixConversion::ReactivePower},
    {"VA Total (Demand)", DornixConversion::ApparentPower},
};

QTreeWidget* MakeReportList(QWidget* parent, const QString& name, const QStringList& columns,
                            const QStringList& rows)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAlternatingRowColors(false);
    list->setStyleSheet(QStringLiteral("QTreeWidget::item { border-right: 1px solid #d0d0d0; "
                                       "border-bottom: 1px solid #d0d0d0; }"));
    list->setHeaderLabels(columns);
    list->header()->setSectionsClickable(false);
    for (const QString& caption : rows) {
        // The item belongs to the list it is constructed with, and its position follows rows, so
        // the fill methods can find it again by index.
        auto* item = new QTreeWidgetItem(list, QStringList{caption, {}, {}, {}, {}});
        for (int c = 0; c < columns.size(); ++c)
            item->setForeground(c, Qt::blue);
    }
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->setMinimumWidth(620);
    return list;
}

// Assigns a cell only when its text changes, so unchanged rows do not flicker.
void SetCell(QTreeWidgetItem* item, int column, const QString& text)
{
    if (item->text(column) != text)
        item->setText(column, text);
}

// Reads six consecutive words starting at first; the caller must make sure they exist.
QString TimeStamp(const QList<uint16_t>& v, int first)
{
    return FormatDateTimeParts(v[first], v[first + 1], v[first + 2], v[first + 3], v[first + 4], v[first + 5]);
}

}  // namespace

TFrameQB_MaxMin::TFrameQB_MaxMin(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    QStringList rows;
    for (const MaxMinRow& row : kMaxMinRows)
        rows << tr(row.caption);
    ListViewMaxMin = MakeReportList(this, QStringLiteral("ListViewMaxMin"),
                                    {tr("Channel"), tr("Maximum"), tr("Time Stamp"), tr("Minimum"), tr("Time Stamp")},
                                    rows);
    Content->insertWidget(0, ListViewMaxMin, 1);
    // AddCommand registers the button for SetCommandsEnabled; Save is created directly and is not
    // switched with the commands.
    ButtonClearMaxMin = AddCommand(PanelButtom, QStringLiteral("ButtonClearMaxMin"), tr("Reset Max and Min"));
    ButtonSave = new QPushButton(tr("Save"), PanelButtom);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(tr("Save to File"));
    PanelButtom->layout()->addWidget(ButtonClearMaxMin);
    PanelButtom->layout()->addWidget(ButtonSave);
    connect(ButtonClearMaxMin, &QPushButton::clicked, this, &TFrameQB_MaxMin::ButtonClearMaxMinClick);
    connect(ButtonSave, &QPushButton::clicked, this, [this] { SaveListView(*ListViewMaxMin); });
}

void TFrameQB_MaxMin::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    // Both blocks hold 17 records of seven words, 119 in all; the block of maxima has one more
    // word, which is not read. Another size is ignored and the old values stay.
    if (start == 0x0239 && values.size() == 120)
        FillMaxMinList(true, values);
    else if (start == 0x02B0 && values.size() == 119)
        FillMaxMinList(false, values);
}

void TFrameQB_MaxMin::FillMaxMinList(bool maximum, const QList<uint16_t>& values)
{
    if (!Form)
        return;
    const int column = maximum ? 1 : 3;
    for (int i = 0; i < 17; ++i) {
        QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(i);
        // A record is its value followed by six time words. For i = 2 the value is word 14 and the
        // time is words 15 to 20; for i = 16 the last word read is 118.
        SetCell(item, column, Form->FormatConversion(kMaxMinRows[i].conversion, values[7 * i], true));
        SetCell(item, column + 1, TimeStamp(values, 7 * i + 1));
    }
}

void TFrameQB_MaxMin::ButtonClearMaxMinClick()
{
    if (!AskCommand(tr("Are you sure you want to reset maximum and minimum registers?"), QStringLiteral("Prompt")))
        return;
    // A Modbus write of one register at 0x0114: two data bytes, value 0x000A.
    Queue(QStringLiteral("01,10,01,14,00,01,02,00,0A"));
}

TFrameQB_Alarm::TFrameQB_Alarm(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    QStringList rows;
    for (int i = 1; i <= 9; ++i)
        rows << QString::number(i);
    ListViewAlarm = MakeReportList(this, QStringLiteral("ListViewAlarm"),
                                   {tr("No."), tr("Time Stamp"), tr("Alarm Channel"), tr("Value"), tr("Status")}, rows);
    Content->insertWidget(0, ListViewAlarm, 1);
    ButtonSave = new QPushButton(tr("Save"), PanelButtom);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(tr("Save to File"));
    PanelButtom->layout()->addWidget(ButtonSave);
    connect(ButtonSave, &QPushButton::clicked, this, [this] { SaveListView(*ListViewAlarm); });
}

void TFrameQB_Alarm::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (start == 0x0354 && values.size() == 73)
        FillAlarmList(values);
}

void TFrameQB_Alarm::FillAlarmList(const QList<uint16_t>& values)
{
    if (!Form)
        return;
    for (int i = 0; i < 9; ++i) {
        QTreeWidgetItem* item = ListViewAlarm->topLevelItem(i);
        // Word 0 of the block is not used; each record then takes eight words: parameter, value
        // and six time words. For i = 8 these are words 65, 66 and 67 to 72, the end of the
        // 73-word block.
        const uint16_t parameter = values[8 * i + 1];
        // The top bit holds the In/Out state and the lower 15 bits the type, so 0x8003 means type
        // 3 with status In.
        const int type = parameter & 0x7FFF;
        const DornixParameterType* row = DornixFormat::ParameterType(type);
        const QString status = (parameter & 0x8000) ? tr("In") : tr("Out");
        SetCell(item, 1, TimeStamp(values, 8 * i + 3));
        // ParameterType can yield null, which leaves the channel cell empty.
        SetCell(item, 2, row ? tr(row->name) : QString());
        SetCell(item, 3, Form->FormatParameterWithUnit(type, values[8 * i + 2]));
        SetCell(item, 4, status);
        item->setForeground(4, status.contains(tr("Out")) ? QColor(Qt::red) : QColor(0, 255, 0));
    }
}
