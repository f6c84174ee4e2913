/*
 * Builds the data log controls of a meter page and carries a read of one log from the button to
 * the filled grid. BeginRead checks the meter's state, fetches the log's information and locks the
 * choices. TakeWindow then decides whether a reply belongs to the read, FillWindowRows writes its
 * records into the grid, and ShowWindowRead and GoOnAfterInformation show the progress and go on
 * or finish. The build methods and GuardReads have to run before a read, as the rest uses their
 * controls, the logic form and the retrieval guard.
 */
#include "device/DataLogPage.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/PageTextSize.h"
#include "device/RegisterEntries.h"
#include "device/RetrievalGuard.h"
#include "device/SettingsControls.h"
#include "device/StringGrid.h"
#include "device/frmDeviceLogic.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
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

QString tr(const char* text) { return QCoreApplication::translate("TDataLogPage", text); }

const QDateTime kEarliestStart(QDate(2000, 1, 1), QTime(0, 0));

// The blue of the page's values.
void PaintValue(QWidget* control)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    control->setPalette(palette);
}

}  // namespace

// How many records one window asks for: as many whole ones as fit 240 bytes, cut at lastRecord,
// which is inclusive, and at the sector's end. The record size must not be 0, as both sizes are
// divided by it.
qint64 DataLogWindowRecords(qint64 first, qint64 lastRecord, qint64 recordSize)
{
    constexpr qint64 windowBytes = 240;
    constexpr qint64 sectorBytes = 65536;
    qint64 m = windowBytes / recordSize;
    if (lastRecord + 1 < first + m)
        m = lastRecord + 1 - first;
    // A window never crosses a sector: it ends with the last record of its first one's.
    const qint64 r = (first + m - 1) % (sectorBytes / recordSize);
    // r is the last record's place in its sector; below m - 1 it means the window ran over by r +
    // 1 records. With 24-byte records a sector holds 2730: from record 2725, 10 records would end
    // at place 4, so 5 go and 2725 to 2729 remain.
    if (r < m - 1)
        m -= r + 1;
    // Records larger than 240 bytes, or a first past lastRecord, leave 0 or less here.
    return std::max<qint64>(m, 1);
}

qint64 BoundedDataLogRecords(qint64 reported) { return std::clamp<qint64>(reported, 0, DataLogMostRecords); }

// Turns the registers of a record into grid columns, in their order. A register without a name,
// with a size other than 1 or 2, or without its second half still gets a column of one word, so
// the values after it keep their place in the record.
QList<DataLogColumn> DataLogColumns(const QList<uint16_t>& registers, const std::function<QString(uint16_t)>& name,
                                    const std::function<int(uint16_t)>& size)
{
    QList<DataLogColumn> columns;
    for (qsizetype i = 0; i < registers.size();) {
        DataLogColumn column;
        column.Register = registers[i];
        const QString known = name(column.Register);
        const int words = size(column.Register);
        // A two-word value counts only with its second register listed after it.
        const bool whole = words == 1 || (i + 1 < registers.size() && registers[i + 1] == column.Register + 1);
        // Registers 0x0102 and 0x0103 with size 2 make one column of two words; 0x0102 and 0x0105
        // make a raw column headed 0102, and the loop goes on at 0x0105.
        column.Known = !known.isEmpty() && (words == 1 || words == 2) && whole;
        column.Words = column.Known ? words : 1;
        column.Heading = column.Known ? known : QStringLiteral("%1").arg(column.Register, 4, 16, QLatin1Char('0')).toUpper();
        i += column.Words;
        columns << column;
    }
    return columns;
}

// Lists each entry's registers one after another: an entry at 0x0200 taking two gives 0x0200 and
// 0x0201. Entries that name no register are skipped.
QList<uint16_t> DataLogEntryRegisters(const QStringList& entries, const std::function<int(uint16_t)>& size)
{
    QList<uint16_t> registers;
    for (const QString& entry : entries) {
        const std::optional<uint16_t> reg = RegisterOfEntry(entry);
        if (!reg)
            continue;
        // The sum is an int, so an entry at the end of the address range stops at 0xFFFF rather
        // than wrapping to 0.
        for (int k = 0; k < EntryRegisterCount(entry, size) && int(*reg) + k <= 0xFFFF; ++k)
            registers << uint16_t(*reg + k);
    }
    return registers;
}

const QString TDataLogPage::Erasing = QStringLiteral("Memory is being erased");

qint64 TDataLogPage::RoundHalfAway(double value) { return std::llround(value); }

// Text that is empty, no whole number or too large for 64 bits gives 0.
qint64 TDataLogPage::NumberOrZero(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// High word first: 0x0001, 0x0002 give 65538. A word past the end of the list counts as 0, and the
// 64-bit shift keeps a set top bit from making the value negative.
qint64 TDataLogPage::DWord(const QList<uint16_t>& w, int first)
{
    return (qint64(w.value(first)) << 16) | w.value(first + 1);
}

// ShowWindowState takes the empty text to mean that the window reports no special state.
QString TDataLogPage::StatusText(int status)
{
    switch (status) {
    case 0xFF: return QStringLiteral("Fault");
    case 0xAA: return Erasing;
    case 0xBB: return QStringLiteral("Memory is ready");
    default: return {};
    }
}

// --- building ---------------------------------------------------------------------------------------

void TDataLogPage::BuildLogBoxes(QWidget* panel)
{
    auto* logs = new QHBoxLayout(panel);
    const char* const captions[] = {"Max Records", "Used Records", "Record Size", "Window Status",
                                    "First Record Time Stamp", "Last Record Time Stamp"};
    const char* const names[] = {"LabelMaxRecords", "LabelUsedRecord", "LabelRecordSize", "LabelWindowStatus",
                                 "LabelFirstRecord", "LabelLastRecord"};
    for (int log = 0; log < 3; ++log) {
        const QString n = QString::number(log + 1);
        DataLog[log] = new QGroupBox(tr("Data Log %1").arg(log + 1), panel);
        DataLog[log]->setObjectName(QStringLiteral("DataLog") + n);
        auto* grid = new QGridLayout(DataLog[log]);
        std::array<QLabel**, 6> values = {&LabelMaxRecords[log], &LabelUsedRecord[log], &LabelRecordSize[log],
                                          &LabelWindowStatus[log], &LabelFirstRecord[log], &LabelLastRecord[log]};
        for (int row = 0; row < 6; ++row) {
            grid->addWidget(new QLabel(tr(captions[row]), DataLog[log]), 2 * row, 0);
            auto* value = new QLabel(DataLog[log]);
            value->setObjectName(QLatin1String(names[row]) + n);
            PaintValue(value);
            grid->addWidget(value, 2 * row + 1, 0);
            *values[row] = value;
        }
        logs->addWidget(DataLog[log]);
    }
}

void TDataLogPage::BuildReadRow(QWidget* panel, bool saveFirst)
{
    auto* read = new QGridLayout(panel);
    ComboDataLog = new QComboBox(panel);
    ComboDataLog->setObjectName(QStringLiteral("ComboDataLog"));
    ComboDataLog->addItems({tr("Data Log 1 "), tr("Data Log 2 "), tr("Data Log 3 ")});
    ComboDataCount = new QComboBox(panel);
    ComboDataCount->setObjectName(QStringLiteral("ComboDataCount"));
    // The items' indexes are compared with Thousand, SixtyFourThousand and ThousandFromTime, so
    // their order has to match those values.
    ComboDataCount->addItems({tr("Read newest 50 records"), tr("Read 1000 records"), tr("Read 64000 records"),
                              tr("Read 1000 records (Select Time)"), tr("Read 64000 records (Select Time)")});
    Label31 = new QLabel(tr("Start Record Num"), panel);
    Label31->setObjectName(QStringLiteral("Label31"));
    EditStartRecord = new QLineEdit(QStringLiteral("1"), panel);
    EditStartRecord->setObjectName(QStringLiteral("EditStartRecord"));
    EditStartRecord->setToolTip(tr("Range: 1~Used"));
    EditStartRecord->setReadOnly(true);
    Label10 = new QLabel(tr("Start"), panel);
    Label10->setObjectName(QStringLiteral("Label10"));
    DatePickerStartTime = NewDatePicker(panel, QStringLiteral("DatePickerStartTime"));
    TimePickerStartTime = NewTimePicker(panel, QStringLiteral("TimePickerStartTime"));
    for (QWidget* w : std::initializer_list<QWidget*>{Label10, DatePickerStartTime, TimePickerStartTime})
        w->hide();
    // The buttons are made in the order they stand, which is also their tab order.
    auto makeSave = [&] {
        ButtonSave = new QPushButton(tr("Save to File"), panel);
        ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    };
    if (saveFirst)
        makeSave();
    ButtonReadAll = new QPushButton(tr("Read"), panel);
    ButtonReadAll->setObjectName(QStringLiteral("ButtonReadAll"));
    ButtonReadAll->setEnabled(false);
    ButtonStopReading = new QPushButton(tr("Stop"), panel);
    ButtonStopReading->setObjectName(QStringLiteral("ButtonStopReading"));
    ButtonStopReading->setEnabled(false);
    if (!saveFirst)
        makeSave();
    ProgressRead = new QProgressBar(panel);
    ProgressRead->setObjectName(QStringLiteral("ProgressRead"));
    ProgressRead->setRange(0, 100);
    LabelRemainingTime = new QLabel(panel);
    LabelRemainingTime->setObjectName(QStringLiteral("LabelRemainingTime"));
    LabelDescription = new QLabel(panel);
    LabelDescription->setObjectName(QStringLiteral("LabelDescription"));
    SetReadingShown(false);
    int column = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboDataLog, ComboDataCount, Label31, EditStartRecord, Label10,
                                                      DatePickerStartTime, TimePickerStartTime})
        read->addWidget(w, 0, column++);
    auto* buttons = new QHBoxLayout;
    if (saveFirst)
        buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonReadAll);
    buttons->addWidget(ButtonStopReading);
    if (!saveFirst)
        buttons->addWidget(ButtonSave);
    for (QWidget* w : std::initializer_list<QWidget*>{ProgressRead, LabelRemainingTime, LabelDescription})
        buttons->addWidget(w);
    buttons->addStretch(1);
    read->addLayout(buttons, 1, 0, 1, column);
}

void TDataLogPage::BuildGrid(QWidget* panel)
{
    auto* gridLayout = new QVBoxLayout(panel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    StringGridDataLog = new TStringGrid(panel);
    StringGridDataLog->setObjectName(QStringLiteral("StringGridDataLog"));
    StringGridDataLog->SetFontColor(QColor(0, 0, 255));
    // The cells grow with the text size.
    const int growth = std::max(PageTextSize(), 8) - 8;
    StringGridDataLog->SetDefaultColWidth(50 + 6 * growth);
    StringGridDataLog->SetDefaultRowHeight(18 + growth);
    StringGridDataLog->SetColCount(18);
    StringGridDataLog->SetRowCount(101);
    gridLayout->addWidget(StringGridDataLog);
}

void TDataLogPage::ConnectReadRow(QObject* page)
{
    QObject::connect(ButtonReadAll, &QPushButton::clicked, page, [this] { ButtonReadAllClick(); });
    QObject::connect(ButtonStopReading, &QPushButton::clicked, page, [this] { ButtonStopReadingClick(true); });
    QObject::connect(ButtonSave, &QPushButton::clicked, page, [this] { ButtonSaveClick(); });
    // The activated signal comes only from the user's choice, not from setCurrentIndex.
    QObject::connect(ComboDataCount, &QComboBox::activated, page, [this] { ComboDataCountChange(); });
}

// The start record entry is not among them: BeginRead and ShowReadingDone switch it themselves.
void TDataLogPage::SetChoicesEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonReadAll, ComboDataLog, ComboDataCount})
        w->setEnabled(enabled);
}

void TDataLogPage::SetReadingShown(bool shown)
{
    ProgressRead->setVisible(shown);
    LabelRemainingTime->setVisible(shown);
}

void TDataLogPage::ShowReadingDone()
{
    ButtonStopReading->setEnabled(false);
    SetChoicesEnabled(true);
    EditStartRecord->setEnabled(true);
    SetReadingShown(false);
}

// --- reading ----------------------------------------------------------------------------------------

std::optional<int> TDataLogPage::ReportedWindowStatus() const
{
    // The status is the low byte: a word of 0x01AA gives 0xAA, memory being erased. Without a
    // logic form or a reported word there is no status.
    const std::optional<uint16_t> word = m_logic ? m_logic->ReportedWord(uint16_t(m_blocks.window + 1)) : std::nullopt;
    return word ? std::optional<int>(*word & 0xFF) : std::nullopt;
}

namespace {

// The logs' information blocks stand 0x100 registers apart: word 6 of the third log, log 2, is at
// firstInformation + 0x206.
uint16_t InformationWord(uint16_t firstInformation, int log, int word)
{
    return uint16_t(firstInformation + 0x100 * log + word);
}

}  // namespace

QDateTime TDataLogPage::ReportedFirstRecordTime(int log) const
{
    const std::optional<QList<uint16_t>> stamp = m_logic && log >= 0 && m_blocks.stamp
        ? m_logic->ReportedWords(InformationWord(m_blocks.firstInformation, log, 6), 3)
        : std::nullopt;
    // Read back from its text as the log's label shows it, so a stamp reads as it is shown.
    return ParseDateTimeText(stamp ? m_blocks.stamp((*stamp)[0], (*stamp)[1], (*stamp)[2]) : QString());
}

// Everything that can refuse the read comes first, so a nullopt return leaves the choices and the
// grid as they were. A status that is not reported does not refuse it.
std::optional<QList<uint16_t>> TDataLogPage::BeginRead(UserPrompt& prompt,
                                                       const std::function<bool(int log, int status)>& settingError)
{
    const int log = std::max(ComboDataLog->currentIndex(), 0);
    const std::optional<int> status = ReportedWindowStatus();
    if (status && StatusText(*status) == Erasing) {
        prompt.info(tr("Memory is being erased, please wait and try later."));
        return std::nullopt;
    }
    if (status && settingError && settingError(log, *status)) {
        prompt.info(tr("The value of Record Size is wrong. Please set Data Log %1 Settings again.").arg(log + 1));
        return std::nullopt;
    }
    if (!m_logic || !prompt.confirm(tr("Are you sure you want to read the data log?")))
        return std::nullopt;
    std::optional<QList<uint16_t>> information =
        DataLogInformationFor(*m_logic, InformationWord(m_blocks.firstInformation, log, 0), InformationWords);
    if (!information)
        return std::nullopt;
    // A read still running ends first: nothing of it is taken into this one.
    Retrieval().Start();
    // A chosen start time becomes a start record number.
    if (ComboDataCount->currentIndex() >= ThousandFromTime) {
        // As setCurrentIndex does not emit activated, the change handler has to be called by hand.
        ComboDataCount->setCurrentIndex(ComboDataCount->currentIndex() == ThousandFromTime ? Thousand : SixtyFourThousand);
        ComboDataCountChange();
    }
    LabelDescription->setText(ComboDataLog->currentText());
    ProgressRead->setValue(0);
    LabelRemainingTime->clear();
    ButtonStopReading->setEnabled(true);
    // The locking has to follow Start: the guard's Ended callback enables the choices again.
    SetChoicesEnabled(false);
    EditStartRecord->setEnabled(false);
    StringGridDataLog->ClearCells();
    return information;
}

bool TDataLogPage::ConfirmStop(UserPrompt& prompt) const
{
    return prompt.confirm(tr("Are you sure you want to stop reading the data log?"));
}

// asked is true for the user's button; the page passes false when it stops a read by itself, as
// after the last window.
void TDataLogPage::ButtonStopReadingClick(bool asked)
{
    if (asked && !ConfirmStop(Prompt()))
        return;
    // A running read ends through the guard, whose Ended callback stops the readers and restores
    // the controls; without one the same two steps are done here.
    if (Retrieval().Running()) {
        Retrieval().End();
        return;
    }
    StopReaders();
    ShowReadingDone();
}

// Has to run before a read: it sets the logic form and register blocks that the Reported methods
// use, and the guard's callback that frees the page when a read ends.
void TDataLogPage::GuardReads(TFormDeviceLogic* logic, const QString& reading, QObject* page, const ReportBlocks& blocks)
{
    m_logic = logic;
    m_blocks = blocks;
    m_retrieval = new RetrievalGuard(logic, reading, page);
    m_retrieval->Ended = [this](const QString&) {
        StopReaders();
        ShowReadingDone();
    };
}

// False means the read is over and no window may be asked for.
bool TDataLogPage::TakeRecordWindow()
{
    try {
        SetRecordWindow(ComboDataCount->currentIndex());
    } catch (const ConversionError& error) {
        // A start record that is no number: said so, and the page is ready again.
        Prompt().error(error.message());
        ButtonStopReadingClick(false);
        return false;
    }
    return true;
}

std::optional<QString> TDataLogPage::ChooseGridFile(QString& selectedFilter, SaveFormat preselected) const
{
    return ChooseSaveFile(LabelDescription->text(), selectedFilter, preselected, QStringLiteral("xlsx"));
}

// Row 0 holds the headings and columns 0 and 1 the record number and time, so values start at
// column 2 and records at row 1.
void TDataLogPage::StartGrid(const QList<DataLogColumn>& columns, qint64 rows, const QString& timeCaption)
{
    TStringGrid* grid = StringGridDataLog;
    grid->SetColCount(int(columns.size()) + 2);
    grid->SetRowCount(int(std::clamp<qint64>(rows, 0, DataLogMostRecords)) + 1);
    // From a default of 62 the time column gets 155 and each value column 93.
    const int width = grid->DefaultColWidth();
    grid->SetColWidth(1, width * 5 / 2);
    grid->SetCell(0, 0, tr("No."));
    grid->SetCell(1, 0, timeCaption);
    for (int i = 0; i < columns.size(); ++i) {
        grid->SetColWidth(i + 2, width * 3 / 2);
        grid->SetCell(i + 2, 0, columns[i].Heading);
    }
    SetReadingShown(true);
}

bool TDataLogPage::ReadRuns() const { return Retrieval().Running(); }

// True means the window may be drawn. With no read running the match alone decides; otherwise the
// guard does, given the match and the way to ask again.
bool TDataLogPage::TakeWindow(int log, bool firstAskedFor, const std::function<void()>& askAgain)
{
    // A window of another log, or of none, is never drawn under the headings of the log read.
    const bool askedFor = log >= 0 && log == ComboDataLog->currentIndex() && firstAskedFor;
    if (!ReadRuns())
        return askedFor;
    return Retrieval().Take(askedFor, askAgain);
}

void TDataLogPage::EndRead(const QString& reason) { Retrieval().End(reason); }

void TDataLogPage::EndReadInState(const QString& state)
{
    if (ReadRuns())
        EndRead(tr("Reading the data log stopped: %1.").arg(state));
}

// Writes a window's records into their rows and returns the last row written, or -1 for none. w
// holds 4 leading words, then the records: a 2-word number, a 3-word time stamp, the values and
// one word not shown in the grid.
int TDataLogPage::FillWindowRows(const QList<uint16_t>& w, qint64 records, qint64 firstRecord, qint64 readStart,
                                 const QList<DataLogColumn>& columns, TimestampFormat stamp, const ValueText& value)
{
    int valueWords = 0;
    for (const DataLogColumn& column : columns)
        valueWords += column.Words;
    // Three value words make records of 9 words: the first starts at word 4, the second at 13, and
    // 13 of them fit a window of 124 words.
    const int recordWords = 5 + valueWords + 1;
    TStringGrid* grid = StringGridDataLog;
    int lastRow = -1;
    for (qint64 k = 0; k < records; ++k) {
        const qint64 at = 4 + k * recordWords;
        // A reply shorter than the record count needs ends the loop before anything past its end
        // is read.
        if (at + recordWords > w.size())
            break;
        // The row follows from the distance to the read's start: a window from record 110 in a
        // read from 100 begins at row 11. The same window received twice so fills the same rows.
        const qint64 row = k + firstRecord - readStart + 1;
        if (row < 1 || row >= grid->RowCount())
            continue;
        const int r = int(row);
        const int first = int(at);
        grid->SetCell(0, r, QString::number(DWord(w, first)));
        grid->SetCell(1, r, stamp(w[first + 2], w[first + 3], w[first + 4]));
        int word = first + 5;
        for (int i = 0; i < columns.size(); ++i) {
            const DataLogColumn& column = columns[i];
            grid->SetCell(i + 2, r, column.Known ? value(column.Register, w, word) : QString::number(w[word]));
            word += column.Words;
        }
        lastRow = r;
    }
    return lastRow;
}

// Swaps the start record number and the start time when the choice moves from one kind to the
// other, carrying the value over. interval is the number of minutes between records.
void TDataLogPage::ShowStartChoice(int log, qint64 interval, Rounding round)
{
    const int item = ComboDataCount->currentIndex();
    const QDateTime first = ReportedFirstRecordTime(log);
    // isHidden tells the control's own state; isVisible would also be false while the page itself
    // is not shown.
    const bool timeShown = !DatePickerStartTime->isHidden();
    if (item <= SixtyFourThousand && timeShown) {
        Label31->show();
        EditStartRecord->show();
        Label10->hide();
        DatePickerStartTime->hide();
        TimePickerStartTime->hide();
        qint64 start = 1;
        if (interval != 0) {
            const QDateTime picked(DatePickerStartTime->date(), TimePickerStartTime->time());
            // With records every 15 minutes, a time 150 minutes after the first gives b = 10 and
            // record 11. A time between two records takes the earlier one, and one before the
            // first record gives 1.
            const qint64 b = round(first.secsTo(picked) / 60.0) / interval;
            start = b < 0 ? 1 : b + 1;
        }
        EditStartRecord->setText(QString::number(start));
    } else if (item >= ThousandFromTime && !timeShown) {
        Label31->hide();
        EditStartRecord->hide();
        Label10->show();
        DatePickerStartTime->show();
        TimePickerStartTime->show();
        // The way back: record 11 gives b = 10, so 150 minutes after the first. A text that is no
        // number counts as record 1.
        const qint64 b = std::max<qint64>(NumberOrZero(EditStartRecord->text()) - 1, 0);
        QDateTime start = first.addSecs(b * interval * 60);
        // Qt orders an invalid date and time before every valid one, so an invalid first time ends
        // up here too.
        if (start < kEarliestStart)
            start = kEarliestStart;
        DatePickerStartTime->setDate(start.date());
        TimePickerStartTime->setTime(start.time());
    }
}

// --- replies ----------------------------------------------------------------------------------------

bool TDataLogPage::ShowWindowState(int status)
{
    // A false return tells the caller that the status names no state; true means the state is
    // shown and a running read has been ended.
    const QString text = StatusText(status);
    if (text.isEmpty())
        return false;
    for (QLabel* label : LabelWindowStatus)
        label->setText(text);
    SetChoicesEnabled(true);
    EndReadInState(text);
    return true;
}

// The Read button is only ever enabled here: headersRead false leaves it as it is.
void TDataLogPage::ShowNormalWindow(bool headersRead)
{
    for (QLabel* label : LabelWindowStatus)
        label->setText(tr("Normal"));
    if (headersRead)
        ButtonReadAll->setEnabled(true);
}

// The log a window belongs to, from the high byte of its first word: 0x0105 gives 1. The size is 4
// leading words and the 120 words that 240 bytes make; another size or a log above 2 gives -1,
// which TakeWindow refuses.
int TDataLogPage::WindowLog(const QList<uint16_t>& w)
{
    if (w.size() != 124)
        return -1;
    const int log = w[0] >> 8;
    return log > 2 ? -1 : log;
}

void TDataLogPage::ShowWindowRead(int lastRow, qint64 windowFirst, qint64 windowRecords, qint64 readStart,
                                  qint64 lastRecord, int windowMs, Rounding round)
{
    // FillWindowRows returns -1 when it wrote nothing; range and progress then stay as they were.
    if (windowRecords < 1 || lastRow < 1)
        return;
    ShowWindowRange(lastRow);
    // lastRecord is inclusive, and the lower limit of 1 keeps the progress from dividing by 0.
    const qint64 total = std::max<qint64>(lastRecord + 1 - readStart, 1);
    ShowProgress(total, windowFirst + windowRecords - readStart, windowRecords, windowMs, round);
}

void TDataLogPage::ShowWindowRange(int lastRow)
{
    const TStringGrid* grid = StringGridDataLog;
    LabelDescription->setText(ComboDataLog->currentText() + QStringLiteral(" (") + grid->Cell(0, 1) + u'~'
                              + grid->Cell(0, lastRow) + u')');
}

void TDataLogPage::ShowProgress(qint64 total, qint64 done, qint64 windowRecords, int windowMs, Rounding round)
{
    ShowReadProgress(ProgressRead, LabelRemainingTime, total, done, windowRecords, windowMs, round);
}

void TDataLogPage::ShowReadProgress(QProgressBar* bar, QLabel* remaining, qint64 total, qint64 done,
                                    qint64 windowRecords, int windowMs, Rounding round)
{
    // 250 of 1000 records done show 25 percent. With 10 records a window and 200 ms for each
    // window, 75 windows remain: 15 s, shown as 00:00:15.
    bar->setValue(int(std::clamp<qint64>(round(double(done) / double(total) * 100), 0, 100)));
    const double windows = double(total - done) / double(std::max<qint64>(windowRecords, 1));
    const qint64 s = std::max<qint64>(round(windows * windowMs / 1000.0), 0);
    remaining->setText(tr("Remaining") + QString::asprintf(" %.2lld:%.2lld:%.2lld", s / 3600, (s / 60) % 60, s % 60));
}

// log indexes the label arrays, so it must be 0 to 2, and w must hold at least 5 words. Stamp
// words past its end count as 0.
void TDataLogPage::ShowLogInformation(int log, const QList<uint16_t>& w, TimestampFormat stamp)
{
    LabelMaxRecords[log]->setText(QString::number(DWord(w, 0)));
    LabelUsedRecord[log]->setText(QString::number(DWord(w, 2)));
    LabelRecordSize[log]->setText(QString::number(w[4]));
    LabelFirstRecord[log]->setText(stamp(w.value(6), w.value(7), w.value(8)));
    LabelLastRecord[log]->setText(stamp(w.value(9), w.value(10), w.value(11)));
}

// Goes on while the next window's first record is not past lastRecord: after a window at 990 with
// an advance of 10 and a last record of 999, the next would start at 1000, so the read finishes.
void TDataLogPage::GoOnAfterInformation(qint64 windowFirst, qint64 windowRecords, qint64 lastRecord,
                                        const std::function<void()>& next)
{
    if (windowFirst + WindowAdvance(windowRecords) <= lastRecord) {
        next();
        return;
    }
    // Finished: no window of this read is asked for again.
    ButtonStopReadingClick(false);
}

QString DataLogReadCaption() { return tr("Read"); }

QString DataLogInformationWhat() { return tr("data log information"); }

std::optional<QList<uint16_t>> DataLogInformationFor(TFormDeviceLogic& logic, uint16_t first, int count)
{
    return logic.ReportedWordsFor(DataLogReadCaption(), first, count, DataLogInformationWhat());
}

// First and last record of a read, counted from 0 and both inclusive. An empty log gives 0 and -1,
// a range without records.
DataLogRecordWindow DataLogRecordWindowOf(int kind, qint64 usedRecords, qint64 startRecord)
{
    if (kind == TDataLogPage::NewestFifty) {
        // 200 used records give 150 to 199; 30 give 0 to 29.
        const qint64 first = usedRecords < 50 ? 0 : usedRecords - 50;
        return {first, usedRecords < 50 ? usedRecords - 1 : first + 49};
    }
    // startRecord counts from 1, and one past the used records moves to the last of them. For
    // Thousand, start 501 gives 500 to 1499 with 5000 records used, and 500 to 1199 with 1200.
    const qint64 first = std::clamp<qint64>(startRecord - 1, 0, std::max<qint64>(usedRecords - 1, 0));
    const qint64 span = kind == TDataLogPage::Thousand ? 1000 : 64000;
    return {first, usedRecords - first < span ? usedRecords - 1 : first + span - 1};
}
