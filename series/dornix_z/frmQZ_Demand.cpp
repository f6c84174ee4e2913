/*
 * Shows demand values in a fixed list and offers three demand commands. Tables map the words of
 * two register blocks to list rows and conversions, and ShowKeptBlock() walks the table that
 * belongs to the block received. Other blocks are left to the base page, which is also asked first
 * whether to keep or show its own values.
 */
#include "series/dornix_z/frmQZ_Demand.h"

#include "device/ReportList.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"
#include "series/dornix_z/frmQZ_ListPage.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// A caption's position is its list row, and the tables below refer to rows by number. Moving or
// inserting a caption therefore means changing the row numbers in all three tables.
const char* const kDemandRows[] = {
    "Delivered Watt A",      "Received Watt A",       "Delivered VAR A",      "Received VAR A",
    "Delivered Watt B",      "Received Watt B",       "Delivered VAR B",      "Received VAR B",
    "Delivered Watt C",      "Received Watt C",       "Delivered VAR C",      "Received VAR C",
    "Delivered Watt Total",  "Received Watt Total",   "Delivered VAR Total",  "Received VAR Total",
    "VA Total",              "Pred. Del. Watt Total", "Pred. Rec. Watt Total", "Pred. Del. VAR Total",
    "Pred. Rec. VAR Total",  "Pred. VA Total",        "I A",                  "I B",
    "I C",                   "I Average",
};

using Conversion = QString (DornixZFormat::*)(quint16) const;
// Member pointers let a table name its conversion while the form that carries it out is chosen
// only when values are shown.
constexpr Conversion P = &DornixZFormat::FormatActivePower;
constexpr Conversion Q = &DornixZFormat::FormatReactivePower;
constexpr Conversion S = &DornixZFormat::FormatApparentPower;
constexpr Conversion I = &DornixZFormat::FormatCurrent;

// Where each demand record of a block goes: its first word, its row and its conversion.
struct DemandRecord {
    // An offset within the block, counted in words from its start and not a register address.
    int word;
    int row;
    Conversion convert;
};

// Block 4124: delivered watt A, B, C, received watt A, B, C, then the same for var; the list
// groups the four of each phase.
const DemandRecord kPhaseDemands[] = {
    {0, 0, P}, {9, 4, P}, {18, 8, P}, {27, 1, P}, {36, 5, P},  {45, 9, P},
    {54, 2, Q}, {63, 6, Q}, {72, 10, Q}, {81, 3, Q}, {90, 7, Q}, {99, 11, Q},
};
// Block 4190 holds the totals and then the currents, nine words to a record. Rows jump from 16 to
// 22 because the predicted demands stand between them in the list. The last record starts at word
// 72 and ends at 80, so the predicted demands begin at 81.
const DemandRecord kTotalDemands[] = {
    {0, 12, P}, {9, 13, P}, {18, 14, Q}, {27, 15, Q}, {36, 16, S}, {45, 22, I}, {54, 23, I}, {63, 24, I}, {72, 25, I},
};
// The predicted demands, one word each, shown as the current value only.
const DemandRecord kPredictedDemands[] = {{81, 17, P}, {82, 18, P}, {83, 19, Q}, {84, 20, Q}, {85, 21, S}};

// Each request writes one register: 00,10,10,16,00,01,02,00,01 puts 0001 into register 1016 hex.
// The order matters, since the constructor assigns the buttons to its members by position.
const ZCommandRow kDemandCommands[] = {
    {"ButtonClearDemandMemory", "Reset Demands (inc. Peak)",
     "Are you sure you want to reset all demand registers, including peak demand registers?",
     {"00,10,10,16,00,01,02,00,01"}},
    {"ButtonClearDemandPeak", "Reset Peak Demand", "Are you sure you want to reset peak demand registers?",
     {"00,10,10,17,00,01,02,00,01"}},
    {"ButtonSyncDemand", "Synchronize Demand",
     "Are you sure you want to synchronize demand calculation of all the devices on the bus?",
     {"00,10,80,00,00,01,02,FF,00"}, true},
};

} // namespace

TFrameQZ_Demand::TFrameQZ_Demand(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 2)
{
    QStringList rows;
    for (const char* caption : kDemandRows)
        rows << tr(caption);
    ListViewDemand = NewFixedReportList(this, QStringLiteral("ListViewDemand"),
                                    {{tr("Channel"), 126}, {tr("Prior Period"), 102}, {tr("Current"), 102},
                                     {tr("Peak"), 102}, {tr("Time Stamp"), 102}},
                                    rows);
    // The height follows from the number of captions, 26 at present, so a changed table needs no
    // change here.
    SetDesignHeight(ListViewDemand, RowsDesignHeight(int(rows.size())));
    AddToContent(ListViewDemand, 1);
    QFrame* panel = AddValuePanel(QStringLiteral("PanelDemandTime"), 1);
    auto* buttons = new QHBoxLayout;
    static_cast<QGridLayout*>(panel->layout())->addLayout(buttons, 1, 0, 1, -1);
    QPushButton* created[3];
    for (int i = 0; i < 3; ++i) {
        created[i] = AddCommand(panel, kDemandCommands[i]);
        buttons->addWidget(created[i]);
    }
    ButtonClearDemandMemory = created[0];
    ButtonClearDemandPeak = created[1];
    ButtonSyncDemand = created[2];
}

bool TFrameQZ_Demand::KeepsBlock(uint16_t start, qsizetype count) const
{
    // Both list blocks must be accepted here as well as handled in ShowKeptBlock(); a new one
    // needs an entry in each place.
    return start == 0x4124 || start == 0x4190 || TFrameQZ_Page::KeepsBlock(start, count);
}

void TFrameQZ_Demand::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    TFrameQZ_Page::ShowKeptBlock(start, values);
    // A record starts with prior period, current and peak, followed by the time stamp. For the
    // record at word 9 of block 4124, words 9, 10 and 11 go to the value columns of row 4,
    // "Delivered Watt B", and the time is read from word 12. Sub-item 0 is the column after the
    // channel name.
    auto show = [&](const DemandRecord& r) {
        QTreeWidgetItem* item = ListViewDemand->topLevelItem(r.row);
        SetListSubItem(item, 0, (Form->*r.convert)(values[r.word]));
        SetListSubItem(item, 1, (Form->*r.convert)(values[r.word + 1]));
        SetListSubItem(item, 2, (Form->*r.convert)(values[r.word + 2]));
        SetListSubItem(item, 3, DornixZFormat::FormatMeterDateTime(values, r.word + 3));
    };
    if (start == 0x4124) {
        for (const DemandRecord& r : kPhaseDemands)
            show(r);
    } else if (start == 0x4190) {
        for (const DemandRecord& r : kTotalDemands)
            show(r);
        // Each of these is a single word without history, so the other three columns get dashes.
        // Word 85 is the last one read, which means the block must bring at least 86 words.
        for (const DemandRecord& r : kPredictedDemands) {
            QTreeWidgetItem* item = ListViewDemand->topLevelItem(r.row);
            SetListSubItem(item, 0, QStringLiteral("  --"));
            SetListSubItem(item, 1, (Form->*r.convert)(values[r.word]));
            SetListSubItem(item, 2, QStringLiteral("  --"));
            SetListSubItem(item, 3, QStringLiteral("  --"));
        }
    }
}
