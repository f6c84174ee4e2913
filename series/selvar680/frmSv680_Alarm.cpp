/*
 * Shows alarm records in a list whose numbered rows are made in advance. A block read at 0x3700
 * carries one record, which ShowBlock either passes straight to ShowKeptBlock or leaves waiting
 * while the page is out of view.
 */
#include "series/selvar680/frmSv680_Alarm.h"

#include "series/selvar680/frmSelvar680Form.h"

#include <QTreeWidget>

TFrameSv680_Alarm::TFrameSv680_Alarm(TFormSelvar680* owner)
    : TFrameSv680_LogPage(owner, "ListViewAlarm",
                          {{"No.", 36}, {"Time Stamp", 126}, {"ms", 40}, {"Alarm Channel", 138}, {"Value", 90},
                           {"Status", 64, CellColor::State}, {"Limit ID", 52}},
                          "Newest Alarm Record No.", "LabelAlarmPointer", "ButtonClearAlarm", "Clear Alarm",
                          tr("Are you sure you want to clear alarm log?"), ClearRequest(0x08))
{
    for (int n = 1; n <= kListRows; ++n)
        new QTreeWidgetItem(List, {QString::number(n)});
}

void TFrameSv680_Alarm::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    // Records share one start address, so the entry number in word 11 is passed on instead;
    // ShowKeptBlock needs it to find the row.
    if (start == 0x3700 && Form() && !KeepWhileOutOfView(words[11], words))
        ShowKeptBlock(words[11], words);
}

void TFrameSv680_Alarm::ShowKeptBlock(uint16_t entry, const QList<uint16_t>& words)
{
    QTreeWidgetItem* row = EntryRow(List, entry);
    if (!row)
        return;
    const int parameter = words[1];
    // Word 0 packs two values: 0x0301 has bit 0 set, giving "Alarm", and high byte 3 as the limit
    // ID.
    SetCells(row, {TimeStamp(words, 3), QString::number(words[9]), Form()->AlarmParameterName(parameter, true),
                   Form()->FormatAlarmSetpoint(parameter, words[2]),
                   words[0] & 1 ? QStringLiteral("Alarm") : QStringLiteral("Reset"), QString::number(words[0] >> 8)});
    SetText(LabelPointer, QString::number(words[10]));
}
