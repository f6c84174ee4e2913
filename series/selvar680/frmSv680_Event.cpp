/*
 * Shows the meter's system-event log by reading records through the form's queue. A reply for
 * register 0x3807 brings the newest record number and starts a pass, which queues a pointer write
 * and a read per record; replies at 0x3800 then fill the list by the record number they carry. By
 * default the newest records are read again at each such start, while a full retrieval has to be
 * armed by the button first. The enabled state of the Stop button doubles as the armed flag, and
 * m_base, m_count and m_next describe the current pass.
 */
#include "series/selvar680/frmSv680_Event.h"

#include "foundation/glbMain.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

constexpr int kAllRecords = 100;
// The mark of the event retrieval's requests in the page queue.
const QString kEventReading = QStringLiteral("event retrieval");

// Looked up by event code less 1, so the order must follow codes 1 to 12.
const char* const kEventTexts[] = {
    "Restart", "DI Synchronization Demand", "Command Synchronization Demand", "Reset Energy",
    "Reset Device Run-Time", "Reset Battery Run-Time", "Modify System Parameters", "Set Initial Energy",
    "Modify TOU Settings", "Set Clock", "Reverse Power", "Reset DI Pulse Counter",
};

}  // namespace

TFrameSv680_Event::TFrameSv680_Event(TFormSelvar680* owner)
    : TFrameSv680_LogPage(owner, "ListViewEvent", {{"No.", 36}, {"Time Stamp", 126}, {"System Event ", 260, CellColor::Plain}},
                          "Newest Record No.", "LabelAlarmPointer", "ButtonClearEvent", "Clear Event",
                          tr("Are you sure you want to clear event log?"), ClearRequest(0x10))
{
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
    // The base bar holds caption, pointer, stretch, clear and save, so index 3 places these
    // controls between the stretch and the clear button.
    int at = 3;
    for (QWidget* w : std::initializer_list<QWidget*>{RadioNewest20, RadioAllRecords, ButtonReadEvent, StopReading})
        bar->insertWidget(at++, w);
    // The lambda is needed because the signal's own bool is the checked state, which is false for
    // a plain button.
    connect(ButtonReadEvent, &QPushButton::clicked, this, [this] { ButtonReadEventClick(true); });
    connect(StopReading, &QPushButton::clicked, this, &TFrameSv680_Event::StopReadingClick);
}

void TFrameSv680_Event::SetRetrieving(bool retrieving)
{
    ButtonReadEvent->setEnabled(!retrieving);
    RadioNewest20->setEnabled(!retrieving);
    RadioAllRecords->setEnabled(!retrieving);
    StopReading->setEnabled(retrieving);
}

void TFrameSv680_Event::ButtonReadEventClick(bool fromClick)
{
    int count = 0;
    if (RadioNewest20->isChecked()) {
        if (fromClick)
            return;
        // With newest 57 the base is 37 and records 38 to 57 are asked for; with newest 7 the base
        // becomes 0 and the count 7.
        m_base = m_newest - kListRows;
        count = kListRows;
        if (m_base < 0) {
            m_base = 0;
            count = m_newest;
        }
        // A pass shorter than the list, as after a log clear, would otherwise leave old rows at
        // the end.
        if (count < List->topLevelItemCount())
            List->clear();
    } else if (RadioAllRecords->isChecked()) {
        if (fromClick) {
            SetRetrieving(true);
            return;
        }
        if (!StopReading->isEnabled())
            return;
        m_base = 0;
        count = kAllRecords;
        List->clear();
    } else {
        return;
    }
    m_next = m_base + 1;
    m_count = count;
    QStringList requests;
    // The write to 0x3808 selects the record and must go ahead of its read, which fetches the nine
    // registers 0x3800 to 0x3808.
    for (int r = m_base + 1; r <= m_base + count; ++r)
        requests << QStringLiteral("01,10,38,08,00,01,02") + WordToQueryBytes(ProgramWord(r)) << QStringLiteral("01,03,38,00,00,09");
    if (Form())
        Form()->QueueReading(kEventReading, requests);
}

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
        // m_newest has to be set before this call, as the range of the pass is worked out from it.
        ButtonReadEventClick(false);
        return;
    }
    if (start != 0x3800 || words.size() < 9 || m_next > kAllRecords)
        return;
    // The record comes by the number the meter echoes (its record pointer): a reply whose
    // pointer write was lost holds another record, or one this pass did not ask for.
    const int record = words[8];
    const int row = record - (m_base + 1);
    if (row >= 0 && row < m_count) {
        // Keeps row index and record number in step when a record is skipped: with base 37 and an
        // empty list, record 40 is row 2, so rows 38 and 39 are added first.
        while (List->topLevelItemCount() < row)
            new QTreeWidgetItem(List, {QString::number(m_base + 1 + List->topLevelItemCount())});
        QTreeWidgetItem* item = row < List->topLevelItemCount() ? List->topLevelItem(row) : nullptr;
        if (item)
            item->setText(0, QString::number(record));
        else
            item = new QTreeWidgetItem(List, {QString::number(record)});
        const int code = words[6];
        SetCells(item, {TimeStamp(words, 0), code >= 1 && code <= 12 ? tr(kEventTexts[code - 1]) : QString()});
    }
    ++m_next;
    m_newest = words[7];
    SetText(LabelPointer, QString::number(m_newest));
    if (m_next > kAllRecords)
        SetRetrieving(false);
}
