/*
 * Shows the digital inputs' event log as a list of 20 rows that are created once and overwritten
 * as blocks arrive. ShowBlock sorts the blocks by start address: two of them carry ten records
 * each for the upper and lower half, and a third carries the number of the newest record. No
 * records are kept besides the cell texts, so saving works on the list widget itself.
 */
#include "series/dornix_vi/frmQM_SOE.h"

#include "foundation/glbMain.h"
#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The module the records come from, by the last word of the second block.
QString ModuleName(uint16_t code)
{
    static const char* const names[] = {"ZRQ-IO11", "ZRQ-IO21", "ZRQ-IO31", "ZRQ-IO12", "ZRQ-IO22", "ZRQ-IO32"};
    return code >= 1 && code <= 6 ? QLatin1String(names[code - 1]) : QStringLiteral("??");
}

}  // namespace

TFrameQM_SOE::TFrameQM_SOE(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    // The captions "1" to "20" create the rows that FillSOEList later looks up by index.
    QStringList captions;
    for (int r = 1; r <= 20; ++r)
        captions << QString::number(r);
    ListViewSOE = AddReportList(this, QStringLiteral("ListViewSOE"),
                                {"No.", "Time Stamp", "ms", "DI 1", "DI 2", "DI 3", "DI 4", "DI 5", "DI 6"},
                                {36, 126, 40, 48, 48, 48, 48, 48, 48}, captions);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelPointer"));
    auto* row = new QHBoxLayout(panel);
    LabelSOEPointer = new TValueLabel(panel);
    LabelSOEPointer->setObjectName(QStringLiteral("LabelSOEPointer"));
    LabelSOEModule = new TValueLabel(panel);
    LabelSOEModule->setObjectName(QStringLiteral("LabelSOEModule"));
    SetTextColor(LabelSOEModule, ValueColor());
    ButtonSave = new QPushButton(tr("Save"), panel);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(tr("Save to File"));
    row->addWidget(new QLabel(tr("Newest SOE Record No."), panel));
    row->addWidget(LabelSOEPointer);
    row->addWidget(new QLabel(tr("SOE Records from"), panel));
    row->addWidget(LabelSOEModule);
    row->addStretch(1);
    row->addWidget(ButtonSave);
    // Goes in ahead of the last two items that Content already holds.
    Content->insertWidget(Content->count() - 2, panel);
    LimitToReferenceWidth(ListViewSOE);
    LimitToReferenceWidth(panel);
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameQM_SOE::ButtonSaveClick);
}

void TFrameQM_SOE::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    switch (start) {
    case 0x4399:
        FillSOEList(words, 0);
        break;
    // The second half starts 80 words after the first (0x4399 + 0x50), which is ten records of 8
    // words.
    case 0x43E9:
        FillSOEList(words, 10);
        // Words 0 to 79 are the ten records; word 80 after them is the module code.
        SetValue(LabelSOEModule, ModuleName(words[80]));
        break;
    case 0x102E: {
        // Older firmware counts the newest record from 1 to 20 and reports the 20th as 0.
        const bool wrapped = words[5] == 0 && Form() && Form()->FirmwareBelow("3.01");
        // A reported 0 shows as 20 on firmware 2.99 but as 0 on 3.01, or when there is no form to
        // ask.
        SetValue(LabelSOEPointer, QString::number(wrapped ? 20 : words[5]));
        break;
    }
    default:
        break;
    }
}

void TFrameQM_SOE::FillSOEList(const QList<uint16_t>& words, int firstRow)
{
    // Stops at the first incomplete record, so rows beyond a short block keep their former texts:
    // 20 words fill two rows. The limit of ten also keeps the module code in word 80 from being
    // taken as a record.
    for (int i = 0; i < 10 && 8 * i + 7 < words.size(); ++i) {
        const QList<uint16_t> w = words.mid(8 * i, 8);
        QTreeWidgetItem* item = ListViewSOE->topLevelItem(firstRow + i);
        SetCellText(item, 1, FormatDateTimeParts(w[0], w[1], w[2], w[3], w[4], w[5]));
        SetCellText(item, 2, QString::number(w[6]));
        item->setForeground(1, ValueColor());
        item->setForeground(2, ValueColor());
        for (int di = 0; di < 6; ++di) {
            // Bit 0 is DI 1 in column 3. A word of 5 (binary 101) shows DI 1 and DI 3 as ON and
            // the other four as OFF.
            const bool on = (w[7] >> di) & 1;
            SetCellText(item, 3 + di, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
            item->setForeground(3 + di, on ? StateOnColor() : StateOffColor());
        }
    }
}

void TFrameQM_SOE::ButtonSaveClick() { SaveList(*ListViewSOE); }
