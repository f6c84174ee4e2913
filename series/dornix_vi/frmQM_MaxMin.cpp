/*
 * Fills a table of maxima and minima from blocks of 7-word records: one value, then six words of
 * time stamp. kRows, kBlocks and the table share one row numbering, so a block's first row leads
 * to both the formatter and the table line of a record. ShowBlock hands the blocks listed in
 * kBlocks to FillMaxMinList and fills the demand currents of block 0x4606 itself. The two buttons
 * queue the reset command and save the list.
 */
#include "series/dornix_vi/frmQM_MaxMin.h"

#include "foundation/glbMain.h"
#include "device/ReportList.h"
#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using Formatter = QString (DornixVIFormat::*)(int) const;

// Each row's caption and the formatter of its value.
struct MaxMinRow {
    // Untranslated source text; it goes through tr() when the table is built.
    const char* caption;
    Formatter format;
};

// The order is that of the records in the blocks: rows 0 to 12 and 13 to 24 come from kBlocks,
// rows 25 to 27 from block 0x4606. A row put in between would shift the later ones against the
// meter's data.
const MaxMinRow kRows[] = {
    {"Volts AN", &DornixVIFormat::FormatVoltage},
    {"Volts BN", &DornixVIFormat::FormatVoltage},
    {"Volts CN", &DornixVIFormat::FormatVoltage},
    {"Volts AB", &DornixVIFormat::FormatVoltage},
    {"Volts BC", &DornixVIFormat::FormatVoltage},
    {"Volts CA", &DornixVIFormat::FormatVoltage},
    {"I A", &DornixVIFormat::FormatCurrent},
    {"I B", &DornixVIFormat::FormatCurrent},
    {"I C", &DornixVIFormat::FormatCurrent},
    {"Watt Total", &DornixVIFormat::FormatActivePower},
    {"VAR Total", &DornixVIFormat::FormatReactivePower},
    {"VA Total", &DornixVIFormat::FormatApparentPower},
    {"Pwr Factor Total", &DornixVIFormat::FormatPowerFactor},
    {"Frequency", &DornixVIFormat::FormatFrequency},
    {"Watt Total (Demand)", &DornixVIFormat::FormatActivePower},
    {"VAR Total (Demand)", &DornixVIFormat::FormatReactivePower},
    {"VA Total (Demand)", &DornixVIFormat::FormatApparentPower},
    {"Unbalance V", &DornixVIFormat::FormatPercent},
    {"Unbalance I", &DornixVIFormat::FormatPercent},
    {"THD Volts AN/AB", &DornixVIFormat::FormatPercent2},
    {"THD Volts BN/CA", &DornixVIFormat::FormatPercent2},
    {"THD Volts CN/BC", &DornixVIFormat::FormatPercent2},
    {"THD I A", &DornixVIFormat::FormatPercent2},
    {"THD I B", &DornixVIFormat::FormatPercent2},
    {"THD I C", &DornixVIFormat::FormatPercent2},
    {"I A (Demand)", &DornixVIFormat::FormatCurrent},
    {"I B (Demand)", &DornixVIFormat::FormatCurrent},
    {"I C (Demand)", &DornixVIFormat::FormatCurrent},
};
constexpr int kRowCount = int(std::size(kRows));
constexpr int kDemandRow = 25;

// Which block fills which rows: the first row and whether it holds minima.
struct MaxMinBlock {
    uint16_t start;
    int firstRow;
    bool minimum;
};
// The blocks follow one another without a gap: 13 records of 7 words are 91 = 0x5B, and 0x4136 +
// 0x5B = 0x4191; 12 records are 84 = 0x54, which leads on to 0x41E5.
constexpr MaxMinBlock kBlocks[] = {
    {0x4136, 0, false}, {0x4191, 13, false}, {0x41E5, 0, true}, {0x4240, 13, true}};

// Needs six words from index i on, the rest of a record after its value.
QString TimeStamp(const QList<uint16_t>& w, int i)
{
    return FormatDateTimeParts(w[i], w[i + 1], w[i + 2], w[i + 3], w[i + 4], w[i + 5]);
}

}  // namespace

TFrameQM_MaxMin::TFrameQM_MaxMin(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    ListViewMaxMin = AddReportList(this, QStringLiteral("ListViewMaxMin"),
                                   {"Channel", "Maximum", "Time Stamp", "Minimum", "Time Stamp"},
                                   {140, 110, 140, 110, 140},
                                   RowCaptions(kRows, [](const char* caption) { return tr(caption); }));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel118"));
    auto* buttons = new QHBoxLayout(panel);
    ButtonClearMaxMin = new QPushButton(tr("Reset Max and Min"), panel);
    ButtonClearMaxMin->setObjectName(QStringLiteral("ButtonClearMaxMin"));
    ButtonSave = new QPushButton(tr("Save"), panel);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(tr("Save to File"));
    buttons->addWidget(ButtonClearMaxMin);
    buttons->addWidget(ButtonSave);
    buttons->addStretch(1);
    Content->insertWidget(Content->count() - 2, panel);
    LimitToReferenceWidth(panel);
    LimitToReferenceWidth(ListViewMaxMin);
    connect(ButtonClearMaxMin, &QPushButton::clicked, this, &TFrameQM_MaxMin::ButtonClearMaxMinClick);
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameQM_MaxMin::ButtonSaveClick);
    // Older meters have no current demand maxima; the rows stay, without captions.
    if (!FirmwareFrom("1.40"))
        for (int r = kDemandRow; r < kRowCount; ++r)
            ListViewMaxMin->topLevelItem(r)->setText(0, QString());
}

void TFrameQM_MaxMin::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    for (const MaxMinBlock& block : kBlocks)
        if (block.start == start)
            FillMaxMinList(words, block.firstRow, block.minimum);
    if (start != 0x4606 || !Form())
        return;
    // Needs 21 words. The block brings maxima only, so the minimum columns get dashes.
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(kDemandRow + i);
        SetCellText(item, 1, Form()->Format().FormatCurrent(words[7 * i]));
        SetCellText(item, 2, TimeStamp(words, 7 * i + 1));
        SetCellText(item, 3, QStringLiteral("  --"));
        SetCellText(item, 4, QStringLiteral("  --"));
        for (int c = 1; c <= 4; ++c)
            item->setForeground(c, ValueColor());
    }
}

void TFrameQM_MaxMin::FillMaxMinList(const QList<uint16_t>& words, int firstRow, bool minimum)
{
    if (!Form())
        return;
    const int records = firstRow == 0 ? 13 : 12;
    const int column = minimum ? 3 : 1;
    // A short block fills just the rows whose records are complete: 20 words give two rows, for
    // the third record would need word 20 as well.
    for (int i = 0; i < records && 7 * i + 6 < words.size(); ++i) {
        const int r = firstRow + i;
        QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(r);
        // The formatter is a member pointer, called on the form's format object. Record 0 of block
        // 0x4240 goes through FormatFrequency into row 13, column 3.
        SetCellText(item, column, (Form()->Format().*kRows[r].format)(words[7 * i]));
        SetCellText(item, column + 1, TimeStamp(words, 7 * i + 1));
        item->setForeground(column, ValueColor());
        item->setForeground(column + 1, ValueColor());
    }
}

void TFrameQM_MaxMin::ButtonClearMaxMinClick()
{
    // Without the confirmation nothing is queued. The cells are not cleared here; they change when
    // ShowBlock gets new words.
    if (ConfirmCommand(tr("Are you sure you want to reset maximum and minimum registers?")))
        Queue({QStringLiteral("01,10,10,10,00,01,02,00,0A")});
}

void TFrameQM_MaxMin::ButtonSaveClick() { SaveList(*ListViewMaxMin); }
