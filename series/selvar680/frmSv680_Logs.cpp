// The SOE, alarm and system-event log pages.
#include "series/selvar680/frmSv680_Pages.h"

#include "app/glbMain.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sets the fixed row count of the SOE and alarm lists and the length of a newest-events pass.
constexpr int kListRows = 20;
// Serves as the size of a full event pass and as the bound that ShowBlock holds m_next against.
constexpr int kAllRecords = 100;
// The mark of the event retrieval's requests in the page queue.
const QString kEventReading = QStringLiteral("event retrieval");

// Takes six words in a row, year first; the year word counts from 2000, so 24 gives 2024. The
// caller must make sure that words[first + 5] exists.
QString TimeStamp(const QList<uint16_t>& words, int first)
{
    return FormatDateTimeParts(words[first] + 2000, words[first + 1], words[first + 2], words[first + 3],
                               words[first + 4], words[first + 5]);
}

// The row of an entry number 1..20; none for a number the list has no row for.
QTreeWidgetItem* EntryRow(QTreeWidget* list, int entry)
{
    // The meter's entry numbers start at 1 and list indexes at 0. Null tells ShowBlock to drop a
    // reply that fits no row.
    return entry >= 1 && entry <= list->topLevelItemCount() ? list->topLevelItem(entry - 1) : nullptr;
}

// Position follows the event code: code 1 is the first text and code 12 the last, so a new text
// belongs at the end.
const char* const kEventTexts[] = {
    "Restart", "DI Synchronization Demand", "Command Synchronization Demand", "Reset Energy",
    "Reset Device Run-Time", "Reset Battery Run-Time", "Modify System Parameters", "Set Initial Energy",
    "Modify TOU Settings", "Set Clock", "Reverse Power", "Reset DI Pulse Counter",
};

// Takes the mask itself: the SOE page passes 0x04, the alarm page 0x08 and the event page 0x10,
// each written to register 0x0837.
QString ClearRequest(int bit) { return QStringLiteral("01,10,08,37,00,01,02") + WordToQueryBytes(bit); }

} // namespace

// Builds the parts the three log pages share. The derived constructors run afterwards and rely on
// List and ButtonBar being set here.
TFrameSv680_LogPage::TFrameSv680_LogPage(TFormSelvar680* owner, const char* listName, const QList<Column>& columns,
                                         const char* pointerCaption, const char* pointerName, const char* clearName,
                                         const char* clearCaption, const QString& clearQuestion,
                                         const QString& clearRequest)
    : TFrameSv680_Page(owner)
    , m_clearQuestion(clearQuestion)
    , m_clearRequest(clearRequest)
{
    QWidget* panel = AddPanel(QStringLiteral("PanelList"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    List = new QTreeWidget(panel);
    List->setObjectName(QString::fromLatin1(listName));
    List->setRootIsDecorated(false);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->header()->setSectionsClickable(false);
    QStringList captions;
    for (const Column& c : columns)
        captions << tr(c.caption);
    List->setHeaderLabels(captions);
    // Column indexes follow the page's table, and each page's ColorOf uses the same indexes, so
    // moving a column means changing both.
    for (int i = 0; i < columns.size(); ++i)
        List->setColumnWidth(i, columns[i].width);
    column->addWidget(List, 1);
    // Gives the spare height to the list panel.
    Content->setStretchFactor(panel, 1);

    // The order of items in this bar matters to the event page, which inserts its own controls by
    // index after the stretch.
    ButtonBar = AddPanel(QStringLiteral("PanelButtons"));
    auto* bar = new QHBoxLayout(ButtonBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(new QLabel(tr(pointerCaption), ButtonBar));
    LabelPointer = ValueLabel(QString::fromLatin1(pointerName), ButtonBar);
    bar->addWidget(LabelPointer);
    bar->addStretch(1);
    auto* clear = new QPushButton(tr(clearCaption), ButtonBar);
    clear->setObjectName(QString::fromLatin1(clearName));
    connect(clear, &QPushButton::clicked, this, &TFrameSv680_LogPage::ButtonClearClick);
    bar->addWidget(clear);
    auto* save = new QPushButton(tr("Save"), ButtonBar);
    save->setObjectName(QStringLiteral("ButtonSave"));
    save->setToolTip(tr("Save to File"));
    connect(save, &QPushButton::clicked, this, &TFrameSv680_LogPage::ButtonSaveClick);
    bar->addWidget(save);
}

// Nothing is queued unless the question is confirmed. The list is left alone; new rows come
// through ShowBlock.
void TFrameSv680_LogPage::ButtonClearClick()
{
    if (ConfirmCommand(m_clearQuestion))
        Queue({m_clearRequest});
}

void TFrameSv680_LogPage::ButtonSaveClick() { SaveList(*List); }

// Writes from column 1 on and leaves the number in column 0 to the caller. Text is compared first
// to avoid needless item changes, then the colours are set from the text now in the row.
void TFrameSv680_LogPage::SetCells(QTreeWidgetItem* item, const QStringList& cells)
{
    for (int i = 0; i < cells.size(); ++i) {
        const int column = i + 1;
        if (item->text(column) != cells[i])
            item->setText(column, cells[i]);
    }
    for (int column = 0; column < List->columnCount(); ++column) {
        // ColorOf is answered by the derived page, which keeps the colour rule next to the page's
        // columns.
        switch (ColorOf(column)) {
        case CellColor::Value: item->setForeground(column, ValueColor()); break;
        case CellColor::State: {
            const QString text = item->text(column);
            // An on word is tested ahead of an off word, so it decides when both occur; with
            // neither, the cell gets the value colour.
            const bool on = text.contains(QLatin1String("ON")) || text.contains(QLatin1String("Alarm"));
            const bool off = text.contains(QLatin1String("OFF")) || text.contains(QLatin1String("Reset"));
            item->setForeground(column, on ? StateOnColor() : off ? StateOffColor() : ValueColor());
            break;
        }
        case CellColor::Plain: break;
        }
    }
}

// --- SOE ------------------------------------------------------------------------------------------

TFrameSv680_SOE::TFrameSv680_SOE(TFormSelvar680* owner)
    : TFrameSv680_LogPage(owner, "ListViewSOE",
                          {{"No.", 36}, {"Time Stamp", 126}, {"ms", 40}, {"DI 1", 48}, {"DI 2", 48}, {"DI 3", 48},
                           {"DI 4", 48}, {"DI 5", 48}, {"DI 6", 48}, {"DI 7", 48}, {"DI 8", 48}},
                          "Newest SOE Record No.", "LabelSOENewestPointer", "ButtonClearSOE", "Clear SOE",
                          tr("Are you sure you want to clear SOE log?"), ClearRequest(0x04))
{
    // The rows are made up front because ShowBlock fills existing rows by entry number and does
    // not add new ones.
    for (int n = 1; n <= kListRows; ++n)
        new QTreeWidgetItem(List, {QString::number(n)});
}

// The ms column falls under State too, but its digits match no state word, so it still gets the
// value colour.
TFrameSv680_LogPage::CellColor TFrameSv680_SOE::ColorOf(int column) const
{
    return column <= 1 ? CellColor::Value : CellColor::State;
}

// One reply at 0x3900 carries one record, in this order: time stamp in words 0 to 5, milliseconds
// in 6 and 7, input states in 8, newest number in 9 and entry number in 10. At least 11 words are
// needed.
void TFrameSv680_SOE::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start != 0x3900)
        return;
    QTreeWidgetItem* row = EntryRow(List, words[10]);
    if (!row)
        return;
    // The milliseconds come as high and low part: 3 and 231 give 3 * 256 + 231 = 999.
    QStringList cells = {TimeStamp(words, 0), QString::number(words[6] * 256 + words[7])};
    // Bit 0 is DI 1 and bit 7 is DI 8, so a word of 5 shows DI 1 and DI 3 as ON and the others as
    // OFF.
    for (int di = 0; di < 8; ++di)
        cells << ((words[8] >> di) & 1 ? QStringLiteral("ON") : QStringLiteral("OFF"));
    SetCells(row, cells);
    // Reached after a valid entry number, so a dropped reply does not change the pointer either.
    SetText(LabelPointer, QString::number(words[9]));
}

// --- alarm ----------------------------------------------------------------------------------------

TFrameSv680_Alarm::TFrameSv680_Alarm(TFormSelvar680* owner)
    : TFrameSv680_LogPage(owner, "ListViewAlarm",
                          {{"No.", 36}, {"Time Stamp", 126}, {"ms", 40}, {"Alarm Channel", 138}, {"Value", 90},
                           {"Status", 64}, {"Limit ID", 52}},
                          "Newest Alarm Record No.", "LabelAlarmPointer", "ButtonClearAlarm", "Clear Alarm",
                          tr("Are you sure you want to clear alarm log?"), ClearRequest(0x08))
{
    // As on the SOE page, the list has its full set of rows from the start, and a reply just picks
    // one.
    for (int n = 1; n <= kListRows; ++n)
        new QTreeWidgetItem(List, {QString::number(n)});
}

// Column 5 is Status, the one column whose text is Alarm or Reset.
TFrameSv680_LogPage::CellColor TFrameSv680_Alarm::ColorOf(int column) const
{
    return column == 5 ? CellColor::State : CellColor::Value;
}

// Handles the reply at 0x3700, which must hold at least 12 words since the entry number is
// words[11]. The form is required because it names the alarm parameter and formats the value.
void TFrameSv680_Alarm::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start != 0x3700 || !Form())
        return;
    QTreeWidgetItem* row = EntryRow(List, words[11]);
    if (!row)
        return;
    // The parameter number serves twice: it picks the channel name, and it tells
    // FormatAlarmSetpoint how to present words[2].
    const int parameter = words[1];
    // words[0] packs two things: bit 0 is the state and the high byte the limit number. 0x0301
    // shows Alarm and 3, while 0x0300 shows Reset and 3.
    SetCells(row, {TimeStamp(words, 3), QString::number(words[9]), Form()->AlarmParameterName(parameter, true),
                   Form()->FormatAlarmSetpoint(parameter, words[2]),
                   words[0] & 1 ? QStringLiteral("Alarm") : QStringLiteral("Reset"), QString::number(words[0] >> 8)});
    SetText(LabelPointer, QString::number(words[10]));
}

// --- system events --------------------------------------------------------------------------------

TFrameSv680_Event::TFrameSv680_Event(TFormSelvar680* owner)
    : TFrameSv680_LogPage(owner, "ListViewEvent", {{"No.", 36}, {"Time Stamp", 126}, {"System Event ", 260}},
                          "Newest Record No.", "LabelAlarmPointer", "ButtonClearEvent", "Clear Event",
                          tr("Are you sure you want to clear event log?"), ClearRequest(0x10))
{
    // The base constructor has given ButtonBar a QHBoxLayout, which makes this cast valid.
    auto* bar = static_cast<QHBoxLayout*>(ButtonBar->layout());
    RadioNewest20 = new QRadioButton(tr("Newest 20 Records"), ButtonBar);
    RadioNewest20->setObjectName(QStringLiteral("RadioNewest20"));
    RadioNewest20->setChecked(true);
    RadioAllRecords = new QRadioButton(tr("All Records"), ButtonBar);
    RadioAllRecords->setObjectName(QStringLiteral("RadioAllRecords"));
    ButtonReadEvent = new QPushButton(tr("Retrieve Event"), ButtonBar);
    ButtonReadEvent->setObjectName(QStringLiteral("ButtonReadEvent"));
    StopReading = new QPushButton(tr("Stop"), ButtonBar);
    StopReading->setObjectName(QStringLiteral("StopReading"));
    StopReading->setEnabled(false);
    // Items 0 to 2 are the caption, the pointer and the stretch, so counting up from 3 keeps the
    // four controls in order ahead of the clear button.
    int at = 3;
    for (QWidget* w : std::initializer_list<QWidget*>{RadioNewest20, RadioAllRecords, ButtonReadEvent, StopReading})
        bar->insertWidget(at++, w);
    // Passing true marks a user's click; ShowBlock calls the same method with false.
    connect(ButtonReadEvent, &QPushButton::clicked, this, [this] { ButtonReadEventClick(true); });
    connect(StopReading, &QPushButton::clicked, this, &TFrameSv680_Event::StopReadingClick);
}

// The event text stays Plain, so words such as Reset in it do not pick up a state colour.
TFrameSv680_LogPage::CellColor TFrameSv680_Event::ColorOf(int column) const
{
    return column <= 1 ? CellColor::Value : CellColor::Plain;
}

// Swaps the controls between idle and retrieving. The Stop button's enabled state is read back in
// ButtonReadEventClick as the sign that a full pass is armed.
void TFrameSv680_Event::SetRetrieving(bool retrieving)
{
    ButtonReadEvent->setEnabled(!retrieving);
    RadioNewest20->setEnabled(!retrieving);
    RadioAllRecords->setEnabled(!retrieving);
    StopReading->setEnabled(retrieving);
}

// Two calls work together: a click arms a full retrieval and returns, and the next reply for
// 0x3807 calls again with false and queues the requests. In newest mode a click does nothing, as
// passes start from those replies anyway.
void TFrameSv680_Event::ButtonReadEventClick(bool fromClick)
{
    int count = 0;
    if (RadioNewest20->isChecked()) {
        if (fromClick)
            return;
        // Example: newest 100 gives base 80 and records 81 to 100. With newest 0 the base is set
        // to 0 and the count to 0, so the list is emptied and no record is asked for.
        m_base = m_newest - kListRows;
        count = kListRows;
        if (m_base < 0) {
            m_base = 0;
            count = m_newest;
        }
        if (count < List->topLevelItemCount())
            List->clear();
    } else if (RadioAllRecords->isChecked()) {
        if (fromClick) {
            SetRetrieving(true);
            return;
        }
        // With full retrieval chosen but not armed, a newest-number reply must not start a pass.
        if (!StopReading->isEnabled())
            return;
        m_base = 0;
        count = kAllRecords;
        List->clear();
    } else {
        return;
    }
    // m_next starts at the first record number, which is 1 for a full pass, and m_count limits the
    // records ShowBlock accepts.
    m_next = m_base + 1;
    m_count = count;
    QStringList requests;
    // Two requests per record, in this order: set the record pointer at 0x3808, then read the nine
    // registers from 0x3800. Swapped, the read would return the record chosen before.
    for (int r = m_base + 1; r <= m_base + count; ++r)
        requests << QStringLiteral("01,10,38,08,00,01,02") + WordToQueryBytes(r) << QStringLiteral("01,03,38,00,00,09");
    if (Form())
        Form()->QueueReading(kEventReading, requests);
}

// Disarms first, then withdraws the waiting requests by their mark. Rows already filled stay on
// screen.
void TFrameSv680_Event::StopReadingClick()
{
    SetRetrieving(false);
    // Only the retrieval's own requests go; a confirmed "Clear Event" or setting stays queued.
    if (Form())
        Form()->DropReading(kEventReading);
}

void TFrameSv680_Event::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == 0x3807) {
        m_newest = words[0];
        SetText(LabelPointer, QString::number(m_newest));
        // Uses the m_newest stored just above, so the assignment must stay ahead of this call.
        ButtonReadEventClick(false);
        return;
    }
    // A full pass leaves m_next at 101 after its hundredth reply, and further record replies are
    // dropped from then on.
    if (start != 0x3800 || words.size() < 9 || m_next > kAllRecords)
        return;
    // The record comes by the number the meter echoes (its record pointer): a reply whose
    // pointer write was lost holds another record, or one this pass did not ask for.
    const int record = words[8];
    // Turns a record number into a list index: with base 80, record 81 is row 0 and record 100 is
    // row 19.
    const int row = record - (m_base + 1);
    if (row >= 0 && row < m_count) {
        // Rows for records not received yet are added with their number alone, so that a later
        // record lands at its proper index.
        while (List->topLevelItemCount() < row)
            new QTreeWidgetItem(List, {QString::number(m_base + 1 + List->topLevelItemCount())});
        QTreeWidgetItem* item = row < List->topLevelItemCount() ? List->topLevelItem(row) : nullptr;
        if (item)
            item->setText(0, QString::number(record));
        else
            item = new QTreeWidgetItem(List, {QString::number(record)});
        // A code outside 1 to 12 leaves the event cell empty, while the time stamp is still shown.
        const int code = words[6];
        SetCells(item, {TimeStamp(words, 0), code >= 1 && code <= 12 ? tr(kEventTexts[code - 1]) : QString()});
    }
    // Counts replies, not accepted records, so a full retrieval can end even if one of them held
    // an unwanted record.
    ++m_next;
    // words[7] is register 0x3807 read as part of the record block, so the newest number is also
    // refreshed during a pass.
    m_newest = words[7];
    SetText(LabelPointer, QString::number(m_newest));
    if (m_next > kAllRecords)
        SetRetrieving(false);
}
