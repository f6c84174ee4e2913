/*
 * Shows meter records in a table with a row of controls below it: maximum and minimum values, SOE,
 * alarms or power quality events. A constant design gives each page its columns, row labels,
 * button texts, clear commands and cell colours, and the constructor builds the widgets from it.
 * ShowBlock picks a decoder by the block's start address, and the decoders write through SetCell,
 * which keeps a cell's colour in step with its text. The clear button queues a command after a
 * confirmation. The maximum and minimum page also removes rows for firmware below "3.01".
 */
#include "series/dornix_n/frmQN_ListPage.h"
#include "device/ValueLabel.h"

#include "foundation/glbMain.h"
#include "device/ListExport.h"
#include "device/PageColumn.h"
#include "device/ReportList.h"
#include "series/dornix_n/DornixTNDisplay.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace D = DornixTNDisplay;

namespace {

QColor Blue() { return TFrameQN_Page::ValueColor(); }

// The colour a cell is drawn in, by its column and text.
QColor MaxMinColor(int, const QString&) { return Blue(); }
// Columns 0 to 2 are number, time and milliseconds; from column 3 on the colour depends on the
// text. An empty cell has no "ON" and so gets the off colour.
QColor SOEColor(int column, const QString& text)
{
    if (column <= 2)
        return Blue();
    return text.contains(QLatin1String("ON")) ? TFrameQN_Page::StateOnColor() : TFrameQN_Page::StateOffColor();
}
QColor AlarmColor(int column, const QString& text)
{
    // Column 5 is "Status". Text with "Out" is red, any other text green, an empty cell included.
    if (column != 5)
        return Blue();
    return text.contains(QLatin1String("Out")) ? QColor(255, 0, 0) : QColor(0, 128, 0);
}
QColor PQEventColor(int, const QString&) { return Blue(); }

// The order is fixed by row numbers used elsewhere: 0 to 5 voltages, 6 to 8 phase currents, 9 to
// 23 the values removed below "3.01", 24 to 30 the demands. A row added or moved here needs
// changes in the TFrameQNT_MaxMin constructor and in ShowMaxMinBelow201.
QStringList MaxMinRows()
{
    return {"Volts AN",         "Volts BN",         "Volts CN",         "Volts AB",         "Volts BC",
            "Volts CA",         "I A",              "I B",              "I C",              "I N",
            "Watt Total",       "VAR Total",        "VA Total",         "Pwr Factor Total", "Frequency",
            "Unbalance V",      "Unbalance I",      "THD Volts AN/AB",  "THD Volts BN/CA",  "THD Volts CN/BC",
            "THD I A",          "THD I B",          "THD I C",          "THD I N",          "Watt Total (Demand)",
            "VAR Total (Demand)", "VA Total (Demand)", "I A (Demand)",  "I B (Demand)",     "I C (Demand)",
            "I N (Demand)"};
}

// Demands have a maximum only.
const QString kNoValue = QStringLiteral("  --");

}  // namespace

// The designs are initialised by position, so the order of the members counts. A null
// pointerCaption or clearName leaves out that control, and the texts that belong to it may then be
// null as well.
struct QNListDesign {
    const char* listName;
    QList<QPair<QString, int>> columns;
    QStringList rows;
    const char* pointerPanel;
    const char* pointerCaption;  // nullptr: no pointer
    const char* pointerName;
    const char* clearName;  // nullptr: no clear command
    const char* clearCaption;
    const char* clearQuestion;
    const char* clearBelow301;
    const char* clearFrom301;
    QColor (*cellColor)(int column, const QString& text);
    int designHeight;
};

namespace {

// The two clear commands differ, so the firmware decides which one is sent; this is the only
// design where that matters.
const QNListDesign kMaxMin = {
    "ListViewMaxMin",
    {{"Channel", 150}, {"Maximum", 80}, {"Time Stamp", 120}, {"Minimum", 80}, {"Time Stamp", 120}},
    MaxMinRows(),
    "Panel118",
    nullptr,
    nullptr,
    "ButtonClearMaxandMin",
    "Reset Max and Min ",
    "Are you sure you want to reset maximum and minimum and peak demand registers?",
    "01,10,01,0D,00,01,02,00,0A",
    "01,10,10,24,00,01,02,00,0A",
    MaxMinColor,
    481,
};

// Twenty rows, filled by two blocks of ten records each. This list has no clear command.
const QNListDesign kSOE = {
    "ListViewSOE",
    {{"No.", 36}, {"Time Stamp", 126}, {"ms", 50}, {"DI 1", 50}, {"DI 2", 48}, {"DI 3", 48}, {"DI 4", 48}},
    NumberedRows(20),
    "PanelPointer",
    "Newest SOE Record No.",
    "LabelSOEPointer",
    nullptr, nullptr, nullptr, nullptr, nullptr,
    SOEColor,
    330,
};

// Both clear commands are the same text, as ButtonClearLogClick picks one by firmware for every
// design.
const QNListDesign kAlarm = {
    "ListViewAlarm",
    {{"No.", 36}, {"Time Stamp", 126}, {"ms", 40}, {"Alarm Channel", 114}, {"Value", 102}, {"Status", 64},
     {"Limit ID", 64}},
    NumberedRows(16),
    "Panel19",
    "Newest Alarm Record No.",
    "LabelAlarmPointer",
    "ButtonClearLog",
    "Clear Log",
    "Are you sure you want to clear all of the alarm record?",
    "01,10,19,11,00,01,02,00,0A",
    "01,10,19,11,00,01,02,00,0A",
    AlarmColor,
    274,
};

const QNListDesign kPQEvent = {
    "ListViewPQEvent",
    {{"No.", 36}, {"Time Stamp", 126}, {"ms", 40}, {"Reason", 268}},
    NumberedRows(16),
    "Panel19",
    "Newest Event Record No.",
    "LabelPQEventPointer",
    "ButtonClearLog",
    "Clear Log",
    "Are you sure you want to clear all of the power quality event record?",
    "01,10,10,86,00,01,02,00,0A",
    "01,10,10,86,00,01,02,00,0A",
    PQEventColor,
    274,
};

}  // namespace

QNListPage::QNListPage(TFormDornixTN* owner, const QNListDesign& design)
    : QNViewPage(owner)
    , m_design(design)
{
    QList<QPair<QString, int>> columns;
    for (const auto& column : design.columns)
        columns << qMakePair(tr(column.first.toLatin1().constData()), column.second);
    QStringList rows;
    for (const QString& row : design.rows)
        rows << tr(row.toLatin1().constData());
    List = AddList(QLatin1String(design.listName), columns, rows);
    SetDesignHeight(List, design.designHeight);
    FillColumnWith(Content, List);
    // Colours the cells while they are still empty. Column 0 holds the row labels and is left out,
    // and the decoders do not write to it either.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 1; c < columns.size(); ++c)
            SetCellColor(List, r, c, design.cellColor(c, {}));

    auto* panel = new QWidget(this);
    panel->setObjectName(QLatin1String(design.pointerPanel));
    auto* line = new QHBoxLayout(panel);
    if (design.pointerCaption) {
        line->addWidget(new QLabel(tr(design.pointerCaption), panel));
        Pointer = new TValueLabel(panel);
        Pointer->setObjectName(QLatin1String(design.pointerName));
        SetTextColor(Pointer, ValueColor());
        Pointer->setMinimumWidth(60);
        line->addWidget(Pointer);
    }
    line->addStretch(1);
    if (design.clearName) {
        ButtonClear = AddButton(panel, QLatin1String(design.clearName), tr(design.clearCaption));
        connect(ButtonClear, &QPushButton::clicked, this, &QNListPage::ButtonClearLogClick);
        line->addWidget(ButtonClear);
    }
    ButtonSave = AddButton(panel, QStringLiteral("ButtonSave"), tr("Save"));
    ButtonSave->setToolTip(tr("Save to File"));
    connect(ButtonSave, &QPushButton::clicked, this, &QNListPage::ButtonSaveClick);
    line->addWidget(ButtonSave);
    AddToContent(panel);
}

// The colour is worked out again only when SetListCell returns true. Write cells through here,
// since a state that changes may need another colour.
void QNListPage::SetCell(int row, int column, const QString& text)
{
    if (SetListCell(List, row, column, text))
        SetCellColor(List, row, column, m_design.cellColor(column, text));
}

void QNListPage::ButtonClearLogClick()
{
    // The question comes before anything is queued; a refusal leaves the meter's records as they
    // are.
    if (!m_design.clearName || !ConfirmCommand(tr(m_design.clearQuestion)))
        return;
    Queue({QLatin1String(FirmwareFrom("3.01") ? m_design.clearFrom301 : m_design.clearBelow301)});
}

void QNListPage::ButtonSaveClick() { SaveListView(*List); }

void QNListPage::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    // The choice goes by address alone and does not look at the page's design, so a page should be
    // given only the blocks of its own list. Other addresses are ignored.
    switch (start) {
    case 0x0300:
    case 0x3200:
        FillSOEList(0, words);
        break;
    case 0x0332:
    // Second half of the SOE list: ten records of five words are 50 (0x32) words, so it follows
    // 0x0300 at 0x0332 and 0x3200 at 0x3232.
    case 0x3232:
        FillSOEList(10, words);
        break;
    case 0x3300:
        ShowAlarms(words);
        break;
    case 0x3400:
        ShowPQEvents(words);
        break;
    case 0x0460:
        ShowMaxMinBelow201(words);
        break;
    case 0x0385:
    case 0x32C5:
    case 0x22C3:
    case 0x22C4:
        // An empty block leaves the number shown before.
        if (!words.isEmpty())
            SetValue(Pointer, QString::number(words[0]));
        break;
    default:
        break;
    }
}

void QNListPage::FillSOEList(int firstRow, const QList<uint16_t>& w)
{
    // Stops before a record that is not complete, so a short block updates only the rows it fully
    // covers and the rest keep their text.
    for (int r = 0; r < 10 && 5 * r + 4 < w.size(); ++r) {
        const int i = 5 * r;
        SetCell(firstRow + r, 1, FormatPackedDateTime(w[i], w[i + 1], w[i + 2]));
        SetCell(firstRow + r, 2, QString::number(w[i + 3]));
        // Bit 0 is DI 1 and bit 3 is DI 4: a word of 5 (binary 0101) has DI 1 and DI 3 set.
        for (int di = 0; di < 4; ++di)
            SetCell(firstRow + r, 3 + di, D::StateText((w[i + 4] >> di) & 1));
    }
}

void QNListPage::ShowAlarms(const QList<uint16_t>& w)
{
    const DornixTNFormat format = Form()->Format();
    // A record has seven words: three for the time, then milliseconds, status with limit, channel
    // and value. Sixteen records take 112 words.
    for (int r = 0; r < 16 && 7 * r + 6 < w.size(); ++r) {
        const int i = 7 * r;
        SetCell(r, 1, FormatPackedDateTime(w[i], w[i + 1], w[i + 2]));
        SetCell(r, 2, QString::number(w[i + 3]));
        SetCell(r, 3, D::AlarmChannelName(w[i + 5]));
        // The channel number also selects how the value is scaled and which unit it gets, so both
        // words must come from the same record.
        SetCell(r, 4, format.FormatParameterWithUnit(w[i + 5], w[i + 6]));
        // One word holds two fields: the low byte is the status, the high byte the limit counted
        // from 0. 0x0201 shows "Out" and limit ID 3.
        SetCell(r, 5, (w[i + 4] & 0xFF) ? tr("Out") : tr("In"));
        SetCell(r, 6, QString::number((w[i + 4] >> 8) + 1));
    }
}

void QNListPage::ShowPQEvents(const QList<uint16_t>& w)
{
    // Five words a record like the SOE list, but the last word is a reason code instead of input
    // states.
    for (int r = 0; r < 16 && 5 * r + 4 < w.size(); ++r) {
        const int i = 5 * r;
        SetCell(r, 1, FormatPackedDateTime(w[i], w[i + 1], w[i + 2]));
        SetCell(r, 2, QString::number(w[i + 3]));
        SetCell(r, 3, D::PQEventReason(w[i + 4]));
    }
}

// Uses the row numbers of the shortened table that TFrameQNT_MaxMin leaves below "3.01", where the
// demands have moved up to rows 9 to 14. Maxima come from words 0 to 14 and minima from words 16
// to 24; word 15 is not used.
void QNListPage::ShowMaxMinBelow201(const QList<uint16_t>& w)
{
    using Text = QString (DornixTNFormat::*)(int) const;
    struct Entry {
        int word;
        int row;
        bool maximum;
        Text text;
    };
    static const QList<Entry> entries = [] {
        QList<Entry> e;
        for (int i = 0; i < 6; ++i)
            e << Entry{i, i, true, &DornixTNFormat::FormatVoltage} << Entry{16 + i, i, false, &DornixTNFormat::FormatVoltage};
        for (int i = 6; i < 9; ++i)
            e << Entry{i, i, true, &DornixTNFormat::FormatCurrent} << Entry{16 + i, i, false, &DornixTNFormat::FormatCurrent};
        // The block's order differs from the table's: the apparent power demand is the last word,
        // 14, but belongs in row 11, so the three current demands in words 11 to 13 go to rows 12
        // to 14.
        e << Entry{9, 9, true, &DornixTNFormat::FormatActivePower} << Entry{10, 10, true, &DornixTNFormat::FormatReactivePower}
          << Entry{11, 12, true, &DornixTNFormat::FormatCurrent} << Entry{12, 13, true, &DornixTNFormat::FormatCurrent}
          << Entry{13, 14, true, &DornixTNFormat::FormatCurrent}
          << Entry{14, 11, true, &DornixTNFormat::FormatApparentPower};
        return e;
    }();
    const DornixTNFormat format = Form()->Format();
    for (const Entry& entry : entries) {
        // Column 1 is the maximum and column 3 the minimum, each with its time stamp in the next
        // column.
        const int column = entry.maximum ? 1 : 3;
        // This firmware keeps no time stamps.
        SetCell(entry.row, column, (format.*entry.text)(w[entry.word]));
        SetCell(entry.row, column + 1, kNoValue);
    }
}

TFrameQNT_MaxMin::TFrameQNT_MaxMin(TFormDornixTN* owner)
    : QNListPage(owner, kMaxMin)
{
    // Must run before any rows are removed, as 24 to 30 are numbers of the full table. The cells
    // keep this text when their rows move up.
    for (int row = 24; row <= 30; ++row) {
        SetCell(row, 3, kNoValue);
        SetCell(row, 4, kNoValue);
    }
    if (!FirmwareFrom("3.01")) {
        // Rows go from the bottom up, so the numbers of those still to be removed stay valid.
        // takeTopLevelItem hands the item over to the caller, hence the delete.
        delete List->takeTopLevelItem(30);
        for (int row = 23; row >= 9; --row)
            delete List->takeTopLevelItem(row);
        // Sixteen of the 31 rows are gone, at 14 units of height each: 481 - 16 * 14 = 257.
        SetDesignHeight(List, 257);
    }
}

TFrameQNT_SOE::TFrameQNT_SOE(TFormDornixTN* owner)
    : QNListPage(owner, kSOE)
{
}

TFrameQN9_Alarm::TFrameQN9_Alarm(TFormDornixTN* owner)
    : QNListPage(owner, kAlarm)
{
}

TFrameQN9_PQEvent::TFrameQN9_PQEvent(TFormDornixTN* owner)
    : QNListPage(owner, kPQEvent)
{
}
