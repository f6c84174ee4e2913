/*
 * Shows the meter's voltage event records, either the newest ten, kept current by the polling, or
 * a read of up to 50 or 1000 records. Records come in windows of at most ten: WindowRequests
 * selects a window and reads it back, and ShowBlock hands the reply to ShowWindow. During a read
 * ShowWindow adds the rows, counts them and queues the next window. The counters and the stop flag
 * are kept in the form, and both a finished and a stopped read end through that flag and
 * EventLogReadDone.
 */
#include "series/dornix_vi/frmQMP_EventLog.h"

#include "foundation/glbMain.h"
#include "device/RetrievalGuard.h"
#include "device/frmPModbus.h"
#include "device/ValueLabel.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

using F = TFormDornixVIForm;

// The values are the indexes of the count combo box, so they must keep the order of its items.
enum Mode { NewestTen, NewestFifty, Thousand };

// A Modbus read of 0x53 = 83 registers from 0x8CFD: three leading words plus ten records of eight
// words. ShowBlock recognises a window by this length, so the numbers must change together.
const QString kWindowRead = QStringLiteral("01,03,8C,FD,00,53");
// Three words of packed time, then one each for milliseconds, reason, rating, threshold and
// half-cycles.
constexpr int kRecordWords = 8;
constexpr int kWindowRecords = 10;

// Sets a cell only when its text changes, so a list followed by the polling does not flicker.
void SetCell(QTreeWidgetItem* item, int column, const QString& text)
{
    if (item->text(column) != text)
        item->setText(column, text);
}

}  // namespace

TFrameQMP_EventLog::TFrameQMP_EventLog(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    ReadingName = F::EventLogRetrieval;
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelTop"));
    auto* grid = new QGridLayout(top);
    Label548 = new QLabel(tr("Newest Event Record No."), top);
    Label548->setObjectName(QStringLiteral("Label548"));
    LabelEventPointer = new TValueLabel(top);
    LabelEventPointer->setObjectName(QStringLiteral("LabelEventPointer"));
    SetTextColor(LabelEventPointer, ValueColor());
    ComboDataCount = new QComboBox(top);
    ComboDataCount->setObjectName(QStringLiteral("ComboDataCount"));
    // The order of these items defines the Mode values.
    ComboDataCount->addItems({tr("Read newest 10 records"), tr("Read newest 50 records"), tr("Read 1000 records")});
    Label31 = new QLabel(tr("Start Record No."), top);
    Label31->setObjectName(QStringLiteral("Label31"));
    EditStartRecord = new QLineEdit(QStringLiteral("1"), top);
    EditStartRecord->setObjectName(QStringLiteral("EditStartRecord"));
    EditStartRecord->setToolTip(tr("Range: 1~50000"));
    // The page starts with the newest ten, which need no start record.
    SetEditable(EditStartRecord, false);
    ButtonRead = new QPushButton(tr("Read"), top);
    ButtonRead->setObjectName(QStringLiteral("ButtonRead"));
    ButtonRead->setEnabled(false);
    ButtonStop = new QPushButton(tr("Stop"), top);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonStop->setEnabled(false);
    ButtonSave = new QPushButton(tr("Save"), top);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(tr("Save to File"));
    ButtonClearLog = new QPushButton(tr("Clear Log"), top);
    ButtonClearLog->setObjectName(QStringLiteral("ButtonClearLog"));
    ProgressBar1 = new QProgressBar(top);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    grid->addWidget(Label548, 0, 0);
    grid->addWidget(LabelEventPointer, 0, 1);
    grid->addWidget(ComboDataCount, 1, 0);
    grid->addWidget(Label31, 1, 1);
    grid->addWidget(EditStartRecord, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonRead, ButtonStop, ButtonSave, ButtonClearLog, ProgressBar1})
        buttons->addWidget(w);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    LimitToReferenceWidth(top);

    ListViewEvent = new QTreeWidget(this);
    ListViewEvent->setObjectName(QStringLiteral("ListViewEvent"));
    ListViewEvent->setRootIsDecorated(false);
    ListViewEvent->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewEvent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewEvent->header()->setSectionsClickable(false);
    // Seven columns, in the order in which ShowWindow builds the texts of a row.
    ListViewEvent->setHeaderLabels({tr("No."), tr("Time Stamp"), tr("ms"), tr("Reason"), tr("Rating (V)"),
                                    tr("Threshold (%)"), tr("Half-cycle")});
    const int widths[] = {48, 126, 48, 90, 80, 80, 66};
    for (int c = 0; c < 7; ++c)
        ListViewEvent->setColumnWidth(c, widths[c]);
    LimitToReferenceWidth(ListViewEvent);
    Content->insertWidget(0, top);
    Content->insertWidget(1, ListViewEvent, 1);

    // The activated signal comes from a user's choice, not from an index set by code.
    connect(ComboDataCount, &QComboBox::activated, this, &TFrameQMP_EventLog::ComboDataCountChange);
    connect(ButtonRead, &QPushButton::clicked, this, &TFrameQMP_EventLog::ButtonReadClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TFrameQMP_EventLog::ButtonStopClick);
    connect(ButtonClearLog, &QPushButton::clicked, this, &TFrameQMP_EventLog::ButtonClearLogClick);
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameQMP_EventLog::ButtonSaveClick);

    if (F* form = Form()) {
        // A read of a page left earlier has ended with it.
        form->EventLogRemaining = 0;
        form->EventLogStopRequested = false;
    }
    m_retrieval = new RetrievalGuard(Form(), F::EventLogRetrieval, this);
    // Ended may come from the guard itself, so the controls are restored here and not just after a
    // stop by the user.
    m_retrieval->Ended = [this](const QString&) { EventLogReadDone(); };
}

// Stop is the opposite of the others: it can be pressed exactly while a new read cannot be
// started.
void TFrameQMP_EventLog::SetReadControlsEnabled(bool enabled)
{
    ComboDataCount->setEnabled(enabled);
    EditStartRecord->setEnabled(enabled);
    ButtonRead->setEnabled(enabled);
    ButtonStop->setEnabled(!enabled);
}

// The order matters. The first request writes the first record and the count to 0x8CFE and 0x8CFF,
// the second reads the block from 0x8CFD. The two written words therefore lie at words 1 and 2 of
// the reply, where ShowWindow finds which records it received.
QStringList TFrameQMP_EventLog::WindowRequests(int first, int count)
{
    return {QStringLiteral("01,10,8C,FE,00,02,04") + WordToQueryBytes(ProgramWord(first)) + WordToQueryBytes(ProgramWord(count)), kWindowRead};
}

// Looks at the lowest three bits and ignores the rest, so callers can pass the whole reason word:
// binary 101 gives "A/C".
QString TFrameQMP_EventLog::PhaseList(int bits)
{
    QStringList phases;
    const char* const names[] = {"A", "B", "C"};
    for (int bit = 0; bit < 3; ++bit)
        if ((bits >> bit) & 1)
            phases << tr(names[bit]);
    return phases.join(u'/');
}

QString TFrameQMP_EventLog::EventReason(uint16_t word) const
{
    // Below 3.01 the word is a plain code, and codes other than 1 and 2 give an empty text.
    if (!FirmwareFrom("3.01"))
        return word == 1 ? tr("Voltage Sag") : word == 2 ? tr("Voltage Swell") : QString();
    // From 3.01 on, bits 0 to 2 are the phases of a sag and bits 3 to 5 those of a swell, and both
    // can occur in one event: 0x0B gives "Voltage Sag (A/B); Voltage Swell (A)".
    QStringList parts;
    if (word & 0x07)
        parts << tr("Voltage Sag") + QStringLiteral(" (") + PhaseList(word) + u')';
    if (word & 0x38)
        parts << tr("Voltage Swell") + QStringLiteral(" (") + PhaseList(word >> 3) + u')';
    return parts.join(QStringLiteral("; "));
}

void TFrameQMP_EventLog::ComboDataCountChange()
{
    ReadMode = ComboDataCount->currentIndex();
    // The polling refills the newest ten.
    if (ReadMode == NewestTen && ButtonRead->isEnabled())
        ListViewEvent->clear();
    SetEditable(EditStartRecord, ReadMode == Thousand);
}

void TFrameQMP_EventLog::ButtonReadClick()
{
    F* form = Form();
    // Before anything else, because ending an earlier read leads to EventLogReadDone, which sets
    // the remaining count to 0 and would wipe out the values set below.
    m_retrieval->End();
    ListViewEvent->clear();
    // The newest ten need no read: the next polled pointer fills the emptied list again.
    if (!form || ReadMode == NewestTen)
        return;
    // Right after a clear, or at another meter, the newest record is unknown (negative) until the
    // pointer is polled again.
    if (form->Meter.EventLogRecordCount < 0) {
        Prompt().message(ButtonRead->text(), TFormDeviceLogic::NotReportedText(tr("newest event record"),
                                                                                   form->Connection && form->Connection->IsPolling()),
                         UserPrompt::Icon::Information, UserPrompt::Buttons::Ok);
        return;
    }
    if (form->Meter.EventLogRecordCount == 0)
        return;
    const int newest = form->Meter.EventLogRecordCount;
    if (ReadMode == NewestFifty) {
        form->EventLogRemaining = 50;
        // With newest record 120 this starts at 71. With 30 it gives -19, which is raised to 1
        // below, and the count is then cut to the 30 records available.
        form->EventLogNextRecord = newest - 49;
    } else {
        bool ok = false;
        const int start = EditStartRecord->text().trimmed().toInt(&ok);
        form->EventLogRemaining = 1000;
        // Text that is not a number gives 0, which is raised to record 1 below.
        form->EventLogNextRecord = ok ? start : 0;
        // A start beyond the newest record has nothing to read; the remaining count goes back to 0
        // so that no read appears to be running.
        if (form->EventLogNextRecord > newest) {
            form->EventLogRemaining = 0;
            return;
        }
    }
    form->EventLogNextRecord = std::max(form->EventLogNextRecord, 1);
    // Both ends count: start 500 with newest 1200 leaves 701 records, so a read of 1000 is cut to
    // 701.
    const int available = newest - form->EventLogNextRecord + 1;
    form->EventLogRemaining = std::min(form->EventLogRemaining, available);
    m_retrieval->Start();
    // The request is built from the form's next record when the function is called, not from a
    // value fixed here.
    m_retrieval->Queue([form, available] { return WindowRequests(form->EventLogNextRecord, std::min(available, kWindowRecords)); });
    form->EventLogReadCount = 0;
    form->EventLogStopRequested = false;
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    SetReadControlsEnabled(false);
}

// Sets a flag only; the read ends when the next reply of the event block reaches ShowBlock.
void TFrameQMP_EventLog::ButtonStopClick()
{
    if (F* form = Form())
        form->EventLogStopRequested = true;
}

void TFrameQMP_EventLog::EventLogReadDone()
{
    // The read's end comes back here once its requests are dropped.
    if (m_retrieval->Running()) {
        m_retrieval->End();
        return;
    }
    // Reached once the retrieval no longer runs. With nothing remaining, ShowWindow does not take
    // later windows for part of a read.
    if (F* form = Form()) {
        form->EventLogStopRequested = false;
        form->EventLogRemaining = 0;
    }
    ProgressBar1->hide();
    SetReadControlsEnabled(true);
}

void TFrameQMP_EventLog::ButtonClearLogClick()
{
    if (ConfirmCommand(tr("Are you sure you want to clear all of the event record?")))
        QueueCommand({QStringLiteral("01,10,80,0F,00,01,02,00,55")});
}

// Saves the rows at present in the list, which may be those of a read that was stopped early.
void TFrameQMP_EventLog::ButtonSaveClick() { SaveList(*ListViewEvent); }

// --- replies ----------------------------------------------------------------------------------------

void TFrameQMP_EventLog::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    // The block comes in two lengths, one word for the polled pointer and 83 for a window. Both
    // begin with the number of the newest record.
    F* form = Form();
    if (start != 0x8CFD || !form)
        return;
    SetValue(LabelEventPointer, QString::number(words[0]));
    // A negative count means that the newest record was unknown, so the rows shown may belong to a
    // cleared log or another meter.
    if (form->Meter.EventLogRecordCount < 0)
        ListViewEvent->clear();
    form->Meter.EventLogRecordCount = words[0];
    // The newest ten are asked for again at every polled pointer, so the list follows the meter.
    if (words.size() == 1 && form->Meter.EventLogRecordCount > 0 && ReadMode == NewestTen) {
        const int first = std::max(1, form->Meter.EventLogRecordCount - 9);
        Queue(WindowRequests(first, form->Meter.EventLogRecordCount - first + 1));
    }
    if (words.size() == 83)
        ShowWindow(words);
    // Checked after the window is shown, so the records of the last reply still reach the list.
    // ShowWindow sets the same flag when a read is complete.
    if (form->EventLogStopRequested)
        EventLogReadDone();
}

void TFrameQMP_EventLog::ShowWindow(const QList<uint16_t>& w)
{
    F* form = Form();
    // The limit keeps the indexes inside the block whatever count the meter reports: the tenth
    // record ends at word 3 + 8 * 9 + 7 = 82, the last of 83.
    const int n = std::min<int>(w[2], kWindowRecords);
    const bool reading = ReadMode != NewestTen && form->EventLogRemaining > 0;
    // A read takes only the window asked for: one of other records (the newest ten asked for
    // before the read began, say) is asked for again, a few times.
    if (reading && !m_retrieval->Take(w[1] == form->EventLogNextRecord, [this, form] {
            m_retrieval->Queue([form] { return WindowRequests(form->EventLogNextRecord,
                                              std::min(kWindowRecords, form->EventLogRemaining - form->EventLogReadCount)); });
        }))
        return;
    for (int i = 0; i < n; ++i) {
        // Skips the three leading words: the third record, i = 2, starts at word 19.
        const int at = 3 + kRecordWords * i;
        const QStringList texts = {QString::number(w[1] + i), FormatPackedDateTime(w[at], w[at + 1], w[at + 2]),
                                   QString::number(w[at + 3]), EventReason(w[at + 4]), QString::number(w[at + 5]),
                                   QString::number(w[at + 6]), QString::number(w[at + 7])};
        QTreeWidgetItem* item = nullptr;
        if (ReadMode == NewestTen) {
            // The newest ten are written over the existing rows, and a row is added where there is
            // none yet.
            item = ListViewEvent->topLevelItem(i);
        } else if (!reading) {
            // Outside a read, a late window must not add rows to a list of 50 or 1000 records that
            // has already ended.
            continue;
        }
        if (!item) {
            // Giving the list as parent appends the row, so the records of a read stay in the
            // order in which they arrive.
            item = new QTreeWidgetItem(ListViewEvent, texts);
        } else {
            for (int c = 0; c < texts.size(); ++c)
                SetCell(item, c, texts[c]);
        }
        for (int c = 1; c < texts.size(); ++c)
            item->setForeground(c, ValueColor());
    }
    if (!reading)
        return;
    form->EventLogReadCount += n;
    // The remaining count holds the size of the whole read and is not reduced on the way: 20
    // records of 50 show 40 percent.
    ProgressBar1->setValue(int(std::lround(double(form->EventLogReadCount) / form->EventLogRemaining * 100)));
    // A window without records would ask for the same one forever.
    if (form->EventLogStopRequested || form->EventLogReadCount >= form->EventLogRemaining || n == 0) {
        // Completion uses the flag of the Stop button, and ShowBlock ends the read right after
        // this method returns.
        form->EventLogStopRequested = true;
        return;
    }
    // Moves on by the records received, not by those asked for, so a short window leaves no gap.
    // The next reply is compared with this number.
    form->EventLogNextRecord += n;
    // The last window asks for just what is left: after 700 of 701 records the count is 1.
    m_retrieval->Queue([form] { return WindowRequests(form->EventLogNextRecord,
                                      std::min(kWindowRecords, form->EventLogRemaining - form->EventLogReadCount)); });
}
