/*
 * Shows the last nine alarm events in a list that can be saved to a file. KeepsBlock names the one
 * register block the page wants, ShowKeptBlock passes that block on, and FillAlarmList decodes it
 * into the rows made by the constructor.
 */
#include "series/dornix/frmQB_Alarm.h"

#include "device/ListExport.h"
#include "device/ReportList.h"
#include "series/dornix/DornixPageLists.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QLayout>
#include <QPushButton>
#include <QTreeWidget>

TFrameQB_Alarm::TFrameQB_Alarm(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    ListViewAlarm = DornixPageList::MakeReportList(
        this, QStringLiteral("ListViewAlarm"),
        {tr("No."), tr("Time Stamp"), tr("Alarm Channel"), tr("Value"), tr("Status")}, NumberedRows(9));
    Content->insertWidget(0, ListViewAlarm, 1);
    ButtonSave = new QPushButton(tr("Save"), PanelButtom);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(tr("Save to File"));
    PanelButtom->layout()->addWidget(ButtonSave);
    connect(ButtonSave, &QPushButton::clicked, this, [this] { SaveListView(*ListViewAlarm); });
}

// Has to agree with the test in ShowKeptBlock, or a kept block would never be shown.
bool TFrameQB_Alarm::KeepsBlock(uint16_t start, qsizetype count) const { return start == 0x0354 && count == 73; }

void TFrameQB_Alarm::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    if (start == 0x0354 && values.size() == 73)
        FillAlarmList(values);
}

// Expects all 73 registers: one leading register that is skipped, then nine events of eight. Event
// 0 starts at index 1 and event 8 at 65, ending at 72.
void TFrameQB_Alarm::FillAlarmList(const QList<uint16_t>& values)
{
    if (!Form)
        return;
    for (int i = 0; i < 9; ++i) {
        QTreeWidgetItem* item = ListViewAlarm->topLevelItem(i);
        const uint16_t parameter = values[8 * i + 1];
        // The top bit is the status and the lower 15 bits are the type: 0x8003 means type 3, In.
        const int type = parameter & 0x7FFF;
        const DornixParameterType* row = DornixFormat::ParameterType(type);
        const QString status = (parameter & 0x8000) ? tr("In") : tr("Out");
        DornixPageList::SetCell(item, 1, DornixPageList::TimeStamp(values, 8 * i + 3));
        // The type comes from the device and may be unknown, in which case the channel cell is
        // left empty.
        DornixPageList::SetCell(item, 2, row ? tr(row->name) : QString());
        DornixPageList::SetCell(item, 3, Form->FormatParameterWithUnit(type, values[8 * i + 2]));
        DornixPageList::SetCell(item, 4, status);
        item->setForeground(4, status.contains(tr("Out")) ? QColor(Qt::red) : QColor(0, 255, 0));
    }
}
