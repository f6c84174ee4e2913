/*
 * Reads the meter's data log into a grid and shows the log's status. A read starts in
 * ButtonReadClick, which queues the column block and the first window; replies arrive through
 * ShowRegisters, and SetUpColumns must have run before TakeWindow can decode records. TakeWindow
 * adds rows and queues the next window until the wanted records are in, the log runs out or the
 * meter reports a state that ends the read. The position is kept in Form (StartRecordNumber,
 * NextRecordNumber, LastRecordNumber), and the guard's Ended callback leads to StopReading, which
 * releases the controls.
 */
#include "series/falko350/frmFK38_DataLog.h"

#include "device/SettingsControls.h"
#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "device/DataLogPage.h"
#include "device/ListExport.h"
#include "device/PageTextSize.h"
#include "device/RetrievalGuard.h"
#include "device/StringGrid.h"
#include "device/frmPModbus.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kStatusRead = QStringLiteral("01,03,07,00,00,10");
// The status block (kStatusRead): the used records at words 2-3, the records a window holds at
// word 4, the last and first record numbers at words 5-6 and 7-8, the first record's time stamp
// at words 12-14.
constexpr uint16_t kStatusBlock = 0x0700;
constexpr int kStatusWords = 16;
// 0x7C asks for 124 registers: four header words, then 120 words of records.
const QString kWindowRead = QStringLiteral("01,03,06,00,00,7C");
const QString kColumnsRead = QStringLiteral("01,03,05,00,00,25");
const QDateTime kEarliestStart(QDate(2000, 1, 1), QTime(0, 0));

// The values are positions in ComboReadRecordsCount, so their order has to match the addItems call
// in the constructor.
enum ReadItem { NewestFifty, Thousand, AllRecords, ThousandFromTime, AllFromTime };

// Takes three registers from index first on, so v must hold at least first + 3 words.
QString TimeStamp(const QList<uint16_t>& v, int first)
{
    return FormatPackedDateTime(v[first], v[first + 1], v[first + 2]);
}

}  // namespace

TFrameFK38_DataLog::TFrameFK38_DataLog(TFormFalko350* frame)
    : TFrameFK3_Page(frame)
{
    // The lengths equal the register counts in kStatusRead (0x10), kColumnsRead (0x25) and
    // kWindowRead (0x7C); a changed request needs its length changed here too.
    m_blocks = {{0x0700, {16}}, {0x0500, {37}}, {0x0600, {124}}};
    static const QList<FalkoValueRow> statusRows = {
        {"Panel6", "LabelMaxRecords", "Max Records", 0, 0, nullptr},
        {"Panel6", "LabelUsedRecords", "Used Records", 0, 0, nullptr},
        {"Panel6", "LabelDataLogStatus", "Data Log Status", 0, 0, nullptr},
        {"Panel6", "LabelFirstRecordNum", "First Record Number", 0, 0, nullptr},
        {"Panel6", "LabelLastRecordNum", "Last Record Number", 0, 0, nullptr},
        {"Panel6", "LabelFirstRecordTime", "First Record Time", 0, 0, nullptr},
        {"Panel6", "LabelLastRecordTime", "Last Record Time", 0, 0, nullptr},
    };
    QFrame* status = AddValuePanel(QStringLiteral("Panel6"), statusRows);
    ButtonClearDataLog = AddCommand(status, QStringLiteral("ButtonClearDataLog"), tr("Clear Data Log"));
    PlaceBeside(QStringLiteral("LabelLastRecordNum"), ButtonClearDataLog);

    QFrame* reading = AddPanel(QStringLiteral("Panel2"));
    auto* grid = new QGridLayout(reading);
    ComboReadRecordsCount = new QComboBox(reading);
    ComboReadRecordsCount->setObjectName(QStringLiteral("ComboReadRecordsCount"));
    ComboReadRecordsCount->addItems({tr("Read newest 50 records"), tr("Read 1000 records"), tr("Read 64000 records"),
                                     tr("Read 1000 records (Select Time)"), tr("Read 64000 records (Select Time)")});
    ComboReadRecordsCount->setCurrentIndex(NewestFifty);
    Label31 = new QLabel(tr("Start Record Number"), reading);
    Label31->setObjectName(QStringLiteral("Label31"));
    EditStartRecordNum = new QLineEdit(QStringLiteral("1"), reading);
    EditStartRecordNum->setObjectName(QStringLiteral("EditStartRecordNum"));
    EditStartRecordNum->setToolTip(tr("Range: 1~2147483647"));
    // Matches the initial choice, NewestFifty, whose start number is computed from the last record
    // and not typed.
    EditStartRecordNum->setReadOnly(true);
    Label10 = new QLabel(tr("Start"), reading);
    Label10->setObjectName(QStringLiteral("Label10"));
    DatePickerStartTime = NewDatePicker(reading, QStringLiteral("DatePickerStartTime"));
    TimePickerStartTime = NewTimePicker(reading, QStringLiteral("TimePickerStartTime"));
    for (QWidget* w : {static_cast<QWidget*>(Label10), static_cast<QWidget*>(DatePickerStartTime),
                       static_cast<QWidget*>(TimePickerStartTime)})
        w->hide();
    ButtonRead = new QPushButton(tr("Read"), reading);
    ButtonRead->setObjectName(QStringLiteral("ButtonRead"));
    ButtonStop = new QPushButton(tr("Stop"), reading);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonStop->setEnabled(false);
    ButtonSaveToFile = new QPushButton(tr("Save to File"), reading);
    ButtonSaveToFile->setObjectName(QStringLiteral("ButtonSaveToFile"));
    LabelDescription = new QLabel(reading);
    LabelDescription->setObjectName(QStringLiteral("LabelDescription"));
    ProgressRead = new QProgressBar(reading);
    ProgressRead->setObjectName(QStringLiteral("ProgressRead"));
    ProgressRead->setRange(0, 100);
    ProgressRead->hide();
    LabelRemainingTime = new QLabel(reading);
    LabelRemainingTime->setObjectName(QStringLiteral("LabelRemainingTime"));
    LabelRemainingTime->hide();
    grid->addWidget(ComboReadRecordsCount, 0, 0, 1, 2);
    grid->addWidget(Label31, 0, 2);
    grid->addWidget(EditStartRecordNum, 0, 3);
    grid->addWidget(Label10, 0, 4);
    grid->addWidget(DatePickerStartTime, 0, 5);
    grid->addWidget(TimePickerStartTime, 0, 6);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(ButtonRead), static_cast<QWidget*>(ButtonStop),
                       static_cast<QWidget*>(ButtonSaveToFile), static_cast<QWidget*>(LabelDescription),
                       static_cast<QWidget*>(ProgressRead), static_cast<QWidget*>(LabelRemainingTime)})
        buttons->addWidget(w);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 7);
    grid->setColumnStretch(7, 1);

    QFrame* gridPanel = AddPanel(QStringLiteral("PanelGrid"));
    auto* gridLayout = new QVBoxLayout(gridPanel);
    StringGridDataLog = new TStringGrid(gridPanel);
    StringGridDataLog->setObjectName(QStringLiteral("StringGridDataLog"));
    StringGridDataLog->SetFontColor(Qt::blue);
    // Column widths and row heights grow with the text size.
    const int growth = std::max(PageTextSize(), 8) - 8;
    // A text size below 8 counts as 8. At size 10 growth is 2, which gives columns of 62 and rows
    // of 20.
    StringGridDataLog->SetDefaultColWidth(50 + 6 * growth);
    StringGridDataLog->SetDefaultRowHeight(18 + growth);
    StringGridDataLog->SetColCount(10);
    StringGridDataLog->SetRowCount(30);
    gridLayout->addWidget(StringGridDataLog);
    Content->setStretchFactor(gridPanel, 1);

    // Ending the retrieval through the guard comes back to StopReading, so the code below calls
    // m_retrieval->End() and does not reset the buttons itself.
    m_retrieval = new RetrievalGuard(Form, TFormFalko350Form::DataLogRetrieval, this);
    m_retrieval->Ended = [this](const QString&) { StopReading(); };

    // The activated signal comes from the user's choice only, not from setCurrentIndex, so code
    // that sets the index has to call the handler itself.
    connect(ComboReadRecordsCount, &QComboBox::activated, this, &TFrameFK38_DataLog::ComboReadRecordsCountChange);
    connect(ButtonRead, &QPushButton::clicked, this, &TFrameFK38_DataLog::ButtonReadClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TFrameFK38_DataLog::ButtonStopClick);
    connect(ButtonClearDataLog, &QPushButton::clicked, this, &TFrameFK38_DataLog::ButtonClearDataLogClick);
    connect(ButtonSaveToFile, &QPushButton::clicked, this, &TFrameFK38_DataLog::ButtonSaveToFileClick);
}

// Only the clear button follows the flag directly; the read controls depend on polling and on a
// running read, so they are worked out again.
void TFrameFK38_DataLog::SetCommandsEnabled(bool enabled)
{
    ButtonClearDataLog->setEnabled(enabled);
    UpdateReadState();
}

// Status is shown at any time, but columns and windows are taken only during a read, so a reply
// that arrives after Stop changes nothing. The length check comes first because the handlers index
// the words without checking.
void TFrameFK38_DataLog::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (!Form || !Accepts(start, values.size()))
        return;
    if (start == 0x0700)
        ShowStatus(values);
    else if (start == 0x0500 && Form->DataLogReading)
        SetUpColumns(values);
    else if (start == 0x0600 && Form->DataLogReading)
        TakeWindow(values);
}

void TFrameFK38_DataLog::ShowStatus(const QList<uint16_t>& v)
{
    SetValue(Value(QStringLiteral("LabelMaxRecords")), QString::number(Form->RegistersToUInt32(v[0], v[1])));
    SetValue(Value(QStringLiteral("LabelUsedRecords")), QString::number(Form->RegistersToUInt32(v[2], v[3])));
    // These two fields also steer a running read: the window size goes into the requests, and the
    // last record number decides the progress total and when the status is read again.
    Form->RecordsPerWindow = v[4];
    Form->LastRecordNumber = Form->RegistersToInt32(v[5], v[6]);
    SetValue(Value(QStringLiteral("LabelLastRecordNum")), QString::number(Form->LastRecordNumber));
    SetValue(Value(QStringLiteral("LabelFirstRecordNum")), QString::number(Form->RegistersToInt32(v[7], v[8])));
    SetValue(Value(QStringLiteral("LabelLastRecordTime")), TimeStamp(v, 9));
    SetValue(Value(QStringLiteral("LabelFirstRecordTime")), TimeStamp(v, 12));
    // Only the low byte of the word counts; the high byte is masked off.
    SetValue(Value(QStringLiteral("LabelDataLogStatus")), (v[15] & 0xFF) == 0xFE ? tr("Being erased") : tr("Normal"));
}

int TFrameFK38_DataLog::WantedRecords() const
{
    switch (ComboReadRecordsCount->currentIndex()) {
    case NewestFifty:
        return 50;
    case AllRecords:
    case AllFromTime:
        return 64000;
    // Both 1000-record choices come here, and so does an index of -1.
    default:
        return 1000;
    }
}

// The result can be 0, so a caller that divides by it has to test it first, as ToRecordNumber
// does.
int TFrameFK38_DataLog::LoggingIntervalMinutes() const
{
    return Form ? int(TDataLogPage::NumberOrZero(Form->LoggingInterval)) : 0;
}

// Swaps between the record-number field and the date and time fields when the choice needs the
// other kind. It also runs from UpdateReadState, so it converts only while the wrong fields are
// still showing; a repeated call leaves the user's entry alone.
void TFrameFK38_DataLog::ComboReadRecordsCountChange()
{
    enum { None, ToNumber, ToTime } mode = None;
    const bool reading = Form && Form->DataLogReading;
    auto setEditable = [this](bool editable) {
        EditStartRecordNum->setReadOnly(!editable);
        EditStartRecordNum->setBackgroundRole(editable ? QPalette::Base : QPalette::Button);
    };
    switch (ComboReadRecordsCount->currentIndex()) {
    case NewestFifty:
        setEditable(false);
        // isHidden tells whether the field itself was hidden. isVisible would also be false while
        // the whole page is off screen, and the swap would be missed.
        if (!DatePickerStartTime->isHidden())
            mode = ToNumber;
        break;
    case Thousand:
    case AllRecords:
        setEditable(!reading);
        // During a read the number field shows the position of the retrieval, so it is locked and
        // not recalculated from the date fields.
        if (!reading && !DatePickerStartTime->isHidden())
            mode = ToNumber;
        break;
    case ThousandFromTime:
    case AllFromTime:
        setEditable(true);
        if (!EditStartRecordNum->isHidden())
            mode = ToTime;
        break;
    default:
        break;
    }
    if (mode == ToNumber)
        ToRecordNumber();
    else if (mode == ToTime)
        ToStartTime();
}

// Gives 0 while the status words have not been reported, so conversions then count from record 0.
qint32 TFrameFK38_DataLog::ReportedFirstRecordNumber() const
{
    const std::optional<QList<uint16_t>> first = Form ? Form->ReportedWords(kStatusBlock + 7, 2) : std::nullopt;
    return first ? Form->RegistersToInt32((*first)[0], (*first)[1]) : 0;
}

QDateTime TFrameFK38_DataLog::ReportedFirstRecordTime() const
{
    // Read back from its text as the label shows it, so a stamp reads as it is shown.
    const std::optional<QList<uint16_t>> stamp = Form ? Form->ReportedWords(kStatusBlock + 12, 3) : std::nullopt;
    return ParseDateTimeText(stamp ? TimeStamp(*stamp, 0) : QString());
}

// Turns the chosen time into a record number by counting whole logging intervals since the first
// record. With first record 101 at 08:00, an interval of 15 minutes and a start of 09:10, 70 / 15
// gives 4 and the number is 105, the record at or before that time.
void TFrameFK38_DataLog::ToRecordNumber()
{
    Label31->show();
    EditStartRecordNum->show();
    Label10->hide();
    DatePickerStartTime->hide();
    TimePickerStartTime->hide();
    const QDateTime start(DatePickerStartTime->date(), TimePickerStartTime->time());
    const QDateTime first = ReportedFirstRecordTime();
    const int interval = LoggingIntervalMinutes();
    qint64 k = 0;
    // Without an interval the division is impossible, and the first record's number is used.
    if (interval != 0) {
        const qint64 minutes = std::llround(first.secsTo(start) / 60.0);
        k = minutes / interval;
    }
    // A start before the first record gives a negative count; it begins at the first record
    // instead.
    k = std::max<qint64>(k, 0);
    EditStartRecordNum->setText(QString::number(ReportedFirstRecordNumber() + k));
}

// The reverse of ToRecordNumber: record 105, with 101 logged at 08:00 every 15 minutes, gives
// 09:00. Going there and back can therefore move a chosen time down to the start of its interval.
void TFrameFK38_DataLog::ToStartTime()
{
    Label31->hide();
    EditStartRecordNum->hide();
    Label10->show();
    DatePickerStartTime->show();
    TimePickerStartTime->show();
    const qint64 k = std::max<qint64>(TDataLogPage::NumberOrZero(EditStartRecordNum->text()) - ReportedFirstRecordNumber(), 0);
    QDateTime start = ReportedFirstRecordTime().addSecs(k * LoggingIntervalMinutes() * 60);
    // An invalid QDateTime also compares as earlier than a valid one, so the pickers get a usable
    // date in that case too.
    if (start < kEarliestStart)
        start = kEarliestStart;
    DatePickerStartTime->setDate(start.date());
    TimePickerStartTime->setTime(start.time());
}

// Derives the state of the read controls from polling and DataLogReading, so it has to be called
// after either changes. The description and the progress display take turns: one shows while the
// other is hidden.
void TFrameFK38_DataLog::UpdateReadState()
{
    const bool polling = Frame && Frame->IsPolling();
    const bool reading = Form && Form->DataLogReading;
    ButtonRead->setEnabled(polling && !reading);
    ButtonStop->setEnabled(polling && reading);
    ButtonSaveToFile->setEnabled(!reading);
    ComboReadRecordsCount->setEnabled(!reading);
    ComboReadRecordsCountChange();
    LabelDescription->setVisible(!reading);
    ProgressRead->setVisible(reading);
    LabelRemainingTime->setVisible(reading);
}

// Gives two requests whose order matters: the first writes four registers from 0x0600 (a zero
// word, the 32-bit record number, the window size in the high byte), the second reads the window
// back. A window size of 10 is sent as 2560, or 0x0A00, and TakeWindow expects that 10 in the high
// byte of the reply's word 3.
QStringList TFrameFK38_DataLog::WindowRequests(qint64 firstRecord) const
{
    return {QStringLiteral("01,10,06,00,00,04,08") + WordToQueryBytes(ProgramWord(0)) + PairToQueryBytes(ProgramPair(firstRecord))
                + WordToQueryBytes(ProgramWord(qint64(Form->RecordsPerWindow) * 256)),
            kWindowRead};
}

// The record number is copied into the function, while the window size is read from Form when the
// function runs.
void TFrameFK38_DataLog::QueueWindow(qint64 firstRecord)
{
    m_retrieval->Queue([this, firstRecord] { return WindowRequests(firstRecord); });
}

void TFrameFK38_DataLog::ButtonReadClick()
{
    if (!Form || !Prompt().confirm(tr("Are you sure you want to start reading it?")))
        return;
    // The read decides from the status the meter the window talks to reported: not known, it is
    // read and the user told what the read waits for, and nothing on the page changes.
    const std::optional<QList<uint16_t>> status = DataLogInformationFor(*Form, kStatusBlock, kStatusWords);
    if (!status)
        return;
    const QList<uint16_t>& v = *status;
    Form->RecordsPerWindow = v[4];
    Form->LastRecordNumber = Form->RegistersToInt32(v[5], v[6]);
    // A chosen start time becomes the start record number.
    const int item = ComboReadRecordsCount->currentIndex();
    // This has to happen before DataLogReading is set, because the handler does not convert the
    // start time during a read. The plain item chosen here asks for the same number of records.
    if (item == ThousandFromTime || item == AllFromTime) {
        ComboReadRecordsCount->setCurrentIndex(item == ThousandFromTime ? Thousand : AllRecords);
        ComboReadRecordsCountChange();
    }
    // A retrieval still running ends first: nothing of it is taken into this one.
    m_retrieval->Start();
    LabelDescription->clear();
    ProgressRead->setValue(0);
    LabelRemainingTime->clear();
    StringGridDataLog->ClearCells();
    // With no used records the retrieval ends here, leaving the grid cleared and no request queued
    // by this method.
    if (Form->RegistersToUInt32(v[2], v[3]) == 0) {
        m_retrieval->End();
        return;
    }

    Form->DataLogReading = true;
    // The items may have changed since the last retrieval: its columns decode nothing of this one.
    Form->LoggedRegisters.clear();
    Form->DataLogColumnsRead = false;
    UpdateReadState();
    // Queued ahead of the first window, since records cannot be split into values until the logged
    // registers are known.
    m_retrieval->Queue({kColumnsRead});
    // The newest fifty end at the last record: with 1200 as the last, the start is 1151. With only
    // 30 records the result is -19, which the clamp raises to 1. The upper bound keeps the number
    // within the signed 32 bits in which replies are decoded.
    qint64 start = ComboReadRecordsCount->currentIndex() == NewestFifty ? qint64(Form->LastRecordNumber) - 49
                                                                        : TDataLogPage::NumberOrZero(EditStartRecordNum->text());
    start = std::clamp<qint64>(start, 1, std::numeric_limits<qint32>::max());
    EditStartRecordNum->setText(QString::number(start));
    // StartRecordNumber stays fixed for the whole read, as the wanted range and the progress are
    // measured from it; NextRecordNumber moves on with the windows taken.
    Form->StartRecordNumber = start;
    Form->NextRecordNumber = start;
    QueueWindow(Form->StartRecordNumber);
}

void TFrameFK38_DataLog::SetUpColumns(const QList<uint16_t>& v)
{
    // Word 10 counts the logged registers, listed from word 11. The cap of 26 keeps the last index
    // at 36, the end of the 37-word block.
    const int used = std::min<int>(v[10], 26);
    Form->LoggedRegisters.clear();
    for (int i = 0; i < used; ++i)
        Form->LoggedRegisters << v[11 + i];
    Form->DataLogColumnsRead = true;
    TStringGrid* grid = StringGridDataLog;
    // Each value takes two registers, and two columns go to the number and the time: 6 registers
    // make 5 columns.
    grid->SetColCount(used / 2 + 2);
    // One heading row and one empty row; TakeWindow recognises the empty row and fills it first.
    grid->SetRowCount(2);
    grid->ClearCells();
    grid->SetCell(0, 0, tr("Record Number"));
    grid->SetCell(1, 0, tr("Time"));
    const int width = grid->DefaultColWidth();
    grid->SetColWidth(1, 5 * width / 2);
    for (int c = 2; c < grid->ColCount(); ++c) {
        grid->SetCell(c, 0, Form->DataLogColumnCaption(Form->LoggedRegisters[2 * (c - 2)]));
        grid->SetColWidth(c, 3 * width / 2);
    }
}

// Word 1-2 hold the first record number, word 3 the echoed window size (high byte) and a record
// count or state code (low byte), and records start at word 4. State codes are handled before the
// position check, so a reply with 0xFD or 0xFE ends the read whatever record number it carries.
void TFrameFK38_DataLog::TakeWindow(const QList<uint16_t>& v)
{
    // The column read went first: a window without its columns means that read was given up.
    if (!Form->DataLogColumnsRead) {
        m_retrieval->End();
        Prompt().error(tr("The logged items could not be read. Please try again!"));
        return;
    }
    const qint32 first = Form->RegistersToInt32(v[1], v[2]);
    const int echo = v[3] >> 8;
    int count = v[3] & 0xFF;
    // Counts from 0xFD up are state codes handled below, so they are kept out of this size check.
    if (Form->RecordsPerWindow < count && count < 0xFD) {
        Prompt().error(tr("Undefined status. Please try again!"));
        m_retrieval->End();
        return;
    }
    if (count == 0xFE) {
        Prompt().info(tr("The data log is being erased. Please try again later!"));
        m_retrieval->End();
        return;
    }
    if (count == 0xFD) {
        Prompt().info(tr("Invalid start record number. Please try again!"));
        m_retrieval->End();
        return;
    }
    // Not the window that continues the retrieval: asked for again, a few times.
    if (!m_retrieval->Take(first == Form->NextRecordNumber && echo == Form->RecordsPerWindow,
                           [this] { QueueWindow(Form->NextRecordNumber); }))
        return;
    // No row is added for this reply: the read moves on by one record and writes the new start
    // number. The sum is made in 64 bits so the largest record number cannot overflow.
    if (count == 0xFF) {
        Form->NextRecordNumber = qint64(first) + 1;
        QueueWindow(Form->NextRecordNumber);
        return;
    }
    const qint64 startRecord = Form->StartRecordNumber;
    const qint64 lastWanted = startRecord + WantedRecords() - 1;
    // An empty window means there is nothing further to fetch, so the read counts as complete even
    // if fewer records came than were chosen.
    if (count == 0) {
        ProgressRead->setValue(100);
        LabelRemainingTime->setText(tr("Remaining") + QStringLiteral(" 00:00:00"));
        m_retrieval->End();
        return;
    }
    // Only records that lie wholly inside the reply are taken; the next window request then
    // asks again from the first record not taken.
    const int size = int(Form->LoggedRegisters.size()) + 3;
    count = std::min(count, int((v.size() - 4) / size));

    TStringGrid* grid = StringGridDataLog;
    int taken = 0;
    // Rows stop at the last wanted record even when the window holds more.
    while (taken < count && first + taken <= lastWanted)
        ++taken;
    int row = grid->RowCount();
    if (taken > 0) {
        // Row 1 is still the empty one left by SetUpColumns, so the first record overwrites it
        // instead of being added after it.
        if (grid->RowCount() == 2 && grid->Cell(0, 1).isEmpty())
            row = 1;
        grid->SetRowCount(row + taken);
    }
    for (int i = 0; i < taken; ++i, ++row) {
        const int at = 4 + i * size;
        grid->SetCell(0, row, QString::number(qint64(first) + i));
        grid->SetCell(1, row, TimeStamp(v, at));
        const int columns = std::min<int>(grid->ColCount() - 2, int(Form->LoggedRegisters.size()) / 2);
        for (int item = 0; item < columns; ++item) {
            const int word = at + 3 + 2 * item;
            grid->SetCell(item + 2, row,
                          Form->FormatDataLogValue(Form->LoggedRegisters[2 * item], v.value(word), v.value(word + 1)));
        }
    }

    const qint64 lastInWindow = qint64(first) + count - 1;
    bool more = false;
    if (lastWanted > lastInWindow) {
        Form->NextRecordNumber += count;
        // The known end of the log has been reached while more is wanted; a fresh status updates
        // LastRecordNumber in case the meter has logged on.
        if (lastInWindow >= Form->LastRecordNumber)
            m_retrieval->Queue({kStatusRead});
        // This read sends no start number. If the reply does not begin at NextRecordNumber, the
        // check through Take fails and its retry writes the number again.
        m_retrieval->Queue({kWindowRead});
        more = true;
    } else {
        // Starting at 101 with 50 wanted, the last is 150. A window of 141 to 160 passes it, so
        // the next number becomes 151 and not 161.
        Form->NextRecordNumber = lastWanted == lastInWindow ? Form->NextRecordNumber + count : lastWanted + 1;
    }
    LabelDescription->setText(QStringLiteral("(%1~%2)").arg(startRecord).arg(Form->NextRecordNumber - 1));
    // Leaves the next number in the field, so a following read by record number carries on where
    // this one stopped.
    EditStartRecordNum->setText(QString::number(Form->NextRecordNumber));
    if (more) {
        ShowProgress();
    } else {
        ProgressRead->setValue(100);
        LabelRemainingTime->setText(tr("Remaining") + QStringLiteral(" 00:00:00"));
        m_retrieval->End();
    }
}

void TFrameFK38_DataLog::ShowProgress()
{
    const qint64 start = Form->StartRecordNumber;
    // The total is what the log can still give, up to the chosen amount: start 1, last 300 and
    // 1000 wanted make 300. The lower bound of 1 holds when the start lies beyond the last record.
    const qint64 total = std::clamp<qint64>(qint64(Form->LastRecordNumber) + 1 - start, 1, WantedRecords());
    const qint64 done = Form->NextRecordNumber - start;
    int perWindowMs = 0;
    if (TFormPModbus* connection = Form->Connection) {
        // The estimate allows at least 425 ms per window on a network and 300 ms on a serial line,
        // even if the query interval is shorter.
        perWindowMs = connection->IsNetwork ? std::max(connection->ModbusTcp->QueryInterval(), 425)
                                            : std::max(connection->ModbusRtu->QueryInterval(), 300);
    }
    // An estimate that turns negative (the meter logged on since its status) shows no time left.
    TDataLogPage::ShowReadProgress(ProgressRead, LabelRemainingTime, total, done, Form->RecordsPerWindow, perWindowMs,
                                   &TDataLogPage::RoundHalfAway);
}

// Uses Form without a check, so callers must have one. Rows already in the grid stay.
void TFrameFK38_DataLog::StopReading()
{
    Form->DataLogReading = false;
    UpdateReadState();
}

void TFrameFK38_DataLog::ButtonStopClick()
{
    if (!Form)
        return;
    // Only the retrieval's own requests go; a confirmed command or setting stays queued.
    if (m_retrieval->Running())
        m_retrieval->End();
    else
        StopReading();
}

// After the confirmation, 0x00AA is written to register 0x0129. The grid keeps its rows; the
// status label follows when the status block is next shown.
void TFrameFK38_DataLog::ButtonClearDataLogClick()
{
    if (AskCommand(tr("Are you sure you want to clear data log?")))
        Queue(QStringLiteral("01,10,01,29,00,01,02,00,AA"));
}

// Saves the grid as it stands, including the partial result of a stopped read. The record range in
// the description is passed to the file dialog, and without a chosen file nothing is written.
void TFrameFK38_DataLog::ButtonSaveToFileClick()
{
    QString selectedFilter;
    if (const auto fileName = ChooseSaveFile(LabelDescription->text(), selectedFilter, SaveFormat::Workbook,
                                             QStringLiteral("xlsx")))
        SaveGridToFile(*StringGridDataLog, *fileName, selectedFilter);
}
