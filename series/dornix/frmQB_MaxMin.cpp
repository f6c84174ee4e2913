/*
 * Lists 17 recorded quantities with their maximum, minimum and the time stamp of each. Maxima and
 * minima arrive as two separate blocks, and each fills its own pair of columns, so their order of
 * arrival does not matter. The order of kMaxMinRows ties everything together: it sets the list
 * row, the conversion and the place of the record in a block. The reset button queues a fixed
 * request after a confirmation.
 */
#include "series/dornix/frmQB_MaxMin.h"

#include "device/ListExport.h"
#include "device/ReportList.h"
#include "series/dornix/DornixPageLists.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Max/min records in record order, with their conversion.
struct MaxMinRow {
    const char* caption;
    DornixConversion conversion;
};

// Row i describes the record that starts at word 7 * i, so inserting or moving a row shifts what
// the later rows show. The fill loop counts to 17, the number of rows here.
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

}  // namespace

TFrameQB_MaxMin::TFrameQB_MaxMin(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    ListViewMaxMin = DornixPageList::MakeReportList(
        this, QStringLiteral("ListViewMaxMin"),
        {tr("Channel"), tr("Maximum"), tr("Time Stamp"), tr("Minimum"), tr("Time Stamp")},
        RowCaptions(kMaxMinRows, [](const char* caption) { return tr(caption); }));
    Content->insertWidget(0, ListViewMaxMin, 1);
    ButtonClearMaxMin = AddCommand(PanelButtom, QStringLiteral("ButtonClearMaxMin"), tr("Reset Max and Min"));
    ButtonSave = new QPushButton(tr("Save"), PanelButtom);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(tr("Save to File"));
    PanelButtom->layout()->addWidget(ButtonClearMaxMin);
    PanelButtom->layout()->addWidget(ButtonSave);
    connect(ButtonClearMaxMin, &QPushButton::clicked, this, &TFrameQB_MaxMin::ButtonClearMaxMinClick);
    connect(ButtonSave, &QPushButton::clicked, this, [this] { SaveListView(*ListViewMaxMin); });
}

bool TFrameQB_MaxMin::KeepsBlock(uint16_t start, qsizetype count) const
{
    // The 17 records of seven words need 119 words. The first block has 120, from 0x0239 to
    // 0x02B0, so its last word is the one at which the second block begins.
    return (start == 0x0239 && count == 120) || (start == 0x02B0 && count == 119);
}

void TFrameQB_MaxMin::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    // Tests the same starts and sizes as KeepsBlock; change them together.
    if (start == 0x0239 && values.size() == 120)
        FillMaxMinList(true, values);
    else if (start == 0x02B0 && values.size() == 119)
        FillMaxMinList(false, values);
}

void TFrameQB_MaxMin::FillMaxMinList(bool maximum, const QList<uint16_t>& values)
{
    if (!Form)
        return;
    // Column 0 holds the caption. Maxima use columns 1 and 2, minima 3 and 4.
    const int column = maximum ? 1 : 3;
    // A record is the value followed by its time stamp: for "Watt Total", row 9, the value is word
    // 63 and the stamp starts at word 64.
    for (int i = 0; i < 17; ++i) {
        QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(i);
        DornixPageList::SetCell(item, column, Form->FormatConversion(kMaxMinRows[i].conversion, values[7 * i], true));
        DornixPageList::SetCell(item, column + 1, DornixPageList::TimeStamp(values, 7 * i + 1));
    }
}

void TFrameQB_MaxMin::ButtonClearMaxMinClick()
{
    if (!AskCommand(tr("Are you sure you want to reset maximum and minimum registers?"), QStringLiteral("Prompt")))
        return;
    // Laid out like the clock request of the meter info page: start 01,14, one word, two bytes,
    // then the word 00,0A.
    Queue(QStringLiteral("01,10,01,14,00,01,02,00,0A"));
}
