/*
 * Shows the log of input state changes, one record per reply, in a list whose numbered rows are
 * created in advance. A reply that arrives while the page is out of view is kept instead of drawn,
 * and both ways lead to ShowKeptBlock.
 */
#include "series/selvar680/frmSv680_SOE.h"

#include <QTreeWidget>

TFrameSv680_SOE::TFrameSv680_SOE(TFormSelvar680* owner)
    : TFrameSv680_LogPage(owner, "ListViewSOE",
                          {{"No.", 36}, {"Time Stamp", 126}, {"ms", 40, CellColor::State},
                           {"DI 1", 48, CellColor::State}, {"DI 2", 48, CellColor::State}, {"DI 3", 48, CellColor::State},
                           {"DI 4", 48, CellColor::State}, {"DI 5", 48, CellColor::State}, {"DI 6", 48, CellColor::State},
                           {"DI 7", 48, CellColor::State}, {"DI 8", 48, CellColor::State}},
                          "Newest SOE Record No.", "LabelSOENewestPointer", "ButtonClearSOE", "Clear SOE",
                          tr("Are you sure you want to clear SOE log?"), ClearRequest(0x04))
{
    for (int n = 1; n <= kListRows; ++n)
        new QTreeWidgetItem(List, {QString::number(n)});
}

void TFrameSv680_SOE::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == 0x3900 && !KeepWhileOutOfView(words[10], words))
        ShowKeptBlock(words[10], words);
}

void TFrameSv680_SOE::ShowKeptBlock(uint16_t entry, const QList<uint16_t>& words)
{
    QTreeWidgetItem* row = EntryRow(List, entry);
    // An entry without a row in the list is dropped, and the newest-record label is then left
    // alone too.
    if (!row)
        return;
    // The milliseconds come in two words, high part first: 3 and 231 give 3 * 256 + 231 = 999.
    QStringList cells = {TimeStamp(words, 0), QString::number(words[6] * 256 + words[7])};
    // Bit 0 is DI 1, so a state word of 5 shows DI 1 and DI 3 as ON and the rest as OFF.
    for (int di = 0; di < 8; ++di)
        cells << ((words[8] >> di) & 1 ? QStringLiteral("ON") : QStringLiteral("OFF"));
    SetCells(row, cells);
    SetText(LabelPointer, QString::number(words[9]));
}
