#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/ListExport.h"

#include <QDateTime>
#include <QList>
#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QObject;
class RetrievalGuard;
class TFormDeviceLogic;
class TStringGrid;
class UserPrompt;

// The records one window read asks for from record first on, read up to lastRecord: as many as
// 240 bytes hold, at least one, and never past the end of the 64-KiB sector the first lies in.
qint64 DataLogWindowRecords(qint64 first, qint64 lastRecord, qint64 recordSize);

// The most records a log can hold (the whole memory in records of 14 bytes): a count the meter
// reports beyond it is taken as this many, before it sizes anything.
constexpr qint64 DataLogMostRecords = 468100;
qint64 BoundedDataLogRecords(qint64 reported);

// The first and last record (from 0) of a read by the count choice (TDataLogPage::CountItem) of
// a log of used records: the newest 50, or up to 1000 or 64000 from startRecord (from 1; a start
// outside 1..used reads from the nearest record there is). Last is below first for an empty log.
struct DataLogRecordWindow {
    qint64 first = 0;
    qint64 last = -1;
};
DataLogRecordWindow DataLogRecordWindowOf(int kind, qint64 usedRecords, qint64 startRecord);

// The words of a log's information block (count registers from first: its used records, record
// size, first and last record) that a Read of the log decides from, as the meter the window talks
// to reported them (TFormDeviceLogic::ReportedWordsFor). Known neither from before nor since the
// window may talk to another meter, they are read where polling runs and the user is told under
// the Read's caption what it waits for: none then, and the Read does not go. Every on-board
// data-log Read asks here once its question is answered, before it empties anything.
std::optional<QList<uint16_t>> DataLogInformationFor(TFormDeviceLogic& logic, uint16_t first, int count);
QString DataLogReadCaption();
QString DataLogInformationWhat();

// One value of a logged record: the register it starts at, the words it takes and its heading.
// Known is false for a register the catalogue does not name: its word is shown as it is.
struct DataLogColumn {
    uint16_t Register = 0;
    int Words = 1;
    QString Heading;
    bool Known = false;
};

// The values of a record by position, from the registers the log records, one word each (a
// two-word item listed as its register and the next): a named two-word register followed by
// the next takes both words; every other register its one word, an unnamed one under its
// register number. name gives the catalogue name ("" for none), size the words of a register.
QList<DataLogColumn> DataLogColumns(const QList<uint16_t>& registers, const std::function<QString(uint16_t)>& name,
                                    const std::function<int(uint16_t)>& size);
// The registers a list of entries ("4000: Frequency") stands for, a two-word item as its
// register and the next, an entry of no name ("4001: ") its one register; what the names say
// plays no part.
QList<uint16_t> DataLogEntryRegisters(const QStringList& entries, const std::function<int(uint16_t)>& size);

// The widgets and the shared handling of a reader page of a meter's three on-board data logs:
// their state, the choice of log and range, read/stop/save, progress and the grid. The series'
// page derives from its own page class and from this; what differs between the series (rounding,
// time stamps, the order of the buttons, the readers behind) comes in as arguments.
class TDataLogPage {
public:
    // The words of a log's information block.
    static constexpr int InformationWords = 12;
    // The count choices, in the order of ComboDataCount.
    enum CountItem { NewestFifty, Thousand, SixtyFourThousand, ThousandFromTime, SixtyFourThousandFromTime };
    using Rounding = qint64 (*)(double);
    using TimestampFormat = QString (*)(quint16, quint16, quint16);
    // The text of a known value whose words start at first.
    using ValueText = std::function<QString(uint16_t reg, const QList<uint16_t>& words, int first)>;

    static const QString Erasing;

    std::array<QGroupBox*, 3> DataLog{};
    std::array<QLabel*, 3> LabelMaxRecords{};
    std::array<QLabel*, 3> LabelUsedRecord{};
    std::array<QLabel*, 3> LabelRecordSize{};
    std::array<QLabel*, 3> LabelWindowStatus{};
    std::array<QLabel*, 3> LabelFirstRecord{};
    std::array<QLabel*, 3> LabelLastRecord{};
    QComboBox* ComboDataLog = nullptr;
    QComboBox* ComboDataCount = nullptr;
    QLabel* Label31 = nullptr;
    QLineEdit* EditStartRecord = nullptr;
    QLabel* Label10 = nullptr;
    QDateEdit* DatePickerStartTime = nullptr;
    QTimeEdit* TimePickerStartTime = nullptr;
    QPushButton* ButtonReadAll = nullptr;
    QPushButton* ButtonStopReading = nullptr;
    QPushButton* ButtonSave = nullptr;
    QProgressBar* ProgressRead = nullptr;
    QLabel* LabelRemainingTime = nullptr;
    QLabel* LabelDescription = nullptr;
    TStringGrid* StringGridDataLog = nullptr;

    // Halves away from zero (std::llround), the rounding of the pages that do not round to even.
    static qint64 RoundHalfAway(double value);
    // A text's number, 0 for no number.
    static qint64 NumberOrZero(const QString& text);
    // Two registers, high word first.
    static qint64 DWord(const QList<uint16_t>& w, int first);
    // The state of the logs in words of a window status; empty for a normal window.
    static QString StatusText(int status);
    // A read goes on from a window by the records it held, and by at least one.
    static qint64 WindowAdvance(qint64 windowRecords) { return std::max<qint64>(windowRecords, 1); }
    // The share of the read done in the bar and the time the windows still to come take (each
    // windowMs) as "Remaining hh:mm:ss"; a negative estimate shows no time left.
    static void ShowReadProgress(QProgressBar* bar, QLabel* remaining, qint64 total, qint64 done, qint64 windowRecords,
                                 int windowMs, Rounding round);

    // The start record or start time shown for the count choice (the series' handler).
    virtual void ComboDataCountChange() = 0;
    // Read and Save (the series' handlers).
    virtual void ButtonReadAllClick() = 0;
    virtual void ButtonSaveClick() = 0;
    // Stop: asked, the user clicked it and the question comes first; the page stops without it.
    void ButtonStopReadingClick(bool asked = true);
    // The records of the read by the count choice (NewestFifty, Thousand, SixtyFourThousand).
    virtual void SetRecordWindow(int kind) = 0;

protected:
    TDataLogPage() = default;
    virtual ~TDataLogPage() = default;

    // Where the series' meter reports its logs (function-03 starts): the window block, whose
    // word 1 holds the window status in its low byte, and the information block of log 1 (each
    // next log's 0x100 on), whose word 4 is the record size and words 6-8 the first record's time
    // stamp (in the series' stamp format).
    struct ReportBlocks {
        uint16_t window = 0;
        uint16_t firstInformation = 0;
        TimestampFormat stamp = nullptr;
    };

    // The read's requests go out under reading (the page's object owns the guard of the read),
    // so that a refused or lost window request ends the read; a read decides from what logic
    // reported last in blocks. The series' page calls this once.
    void GuardReads(TFormDeviceLogic* logic, const QString& reading, QObject* page, const ReportBlocks& blocks);
    RetrievalGuard& Retrieval() const { return *m_retrieval; }

    // The three log boxes (Panel6), the choice and button row (Panel2; saveFirst puts "Save to
    // File" before "Read" and "Stop") and the grid (PanelGrid), each into its own panel.
    void BuildLogBoxes(QWidget* panel);
    void BuildReadRow(QWidget* panel, bool saveFirst);
    void BuildGrid(QWidget* panel);
    // Read, Stop, Save and the count choice call their handlers (page: the page's object).
    void ConnectReadRow(QObject* page);

    void SetChoicesEnabled(bool enabled);
    void SetReadingShown(bool shown);
    // The page ready for the next read: no Stop, the choices and the start record open again.
    void ShowReadingDone();

    // The checks and question before a read, the time choice turned into a start record, and the
    // page set for reading: memory being erased, and where the series has it a setting error of
    // the log by the window status (settingError(log, status)), end it. The checks decide from
    // the window status the meter reported last (ReportedWindowStatus), never from a label's
    // text. Once the question is answered, the read decides from the information block of the
    // log chosen (InformationWords: used records at words 2-3, record size at word 4) as the
    // meter the window talks to reported it: not known, it is read and the user told what the
    // read waits for, and nothing on the page changes (DataLogInformationFor). The information
    // block when the read goes, none when it does not.
    std::optional<QList<uint16_t>> BeginRead(UserPrompt& prompt,
                                             const std::function<bool(int log, int status)>& settingError = {});
    // What the meter reported last in the blocks of GuardReads (TFormDeviceLogic::ReportedWords),
    // also where the labels show another text: the window status (none before any window) and a
    // log's first record's time (invalid before its information).
    std::optional<int> ReportedWindowStatus() const;
    QDateTime ReportedFirstRecordTime(int log) const;
    bool ConfirmStop(UserPrompt& prompt) const;
    // The readers of every log stopped (their state lives in the logic form).
    virtual void StopReaders() = 0;
    // The record window of the count choice taken for the read; a start record that is no number
    // is said so and the page is ready again (false).
    bool TakeRecordWindow();
    // The grid's save dialog, the read's description proposed; none when cancelled.
    std::optional<QString> ChooseGridFile(QString& selectedFilter, SaveFormat preselected) const;
    // The grid's header row for a read of these values into rows data rows (one per record read).
    void StartGrid(const QList<DataLogColumn>& columns, qint64 rows, const QString& timeCaption);
    // A read runs from Read until it ends (its Stop button enabled).
    bool ReadRuns() const;
    // A window reply: one of the log read (log of the reply, -1 for none) whose first record is
    // the one asked for is taken (true: it is drawn); while a read runs, another is asked for
    // again (askAgain) up to RetrievalGuard::WindowRetries times, then the read ends with a
    // message. Without a read, only the window asked for last (on its way at Stop) is drawn.
    bool TakeWindow(int log, bool firstAskedFor, const std::function<void()>& askAgain);
    // Ends the read that runs (the series' Stop without its question) and says why, after the
    // reply being handled.
    void EndRead(const QString& reason);
    // A log state (in words) that hands out no windows ends a read that runs, saying so.
    void EndReadInState(const QString& state);
    // The records of a window reply (from word 4: number, time stamp, values, closing word) into
    // the grid rows of their numbers (row 1 is readStart); a record past the reply ends the
    // window. The last row written, -1 for none.
    int FillWindowRows(const QList<uint16_t>& w, qint64 records, qint64 firstRecord, qint64 readStart,
                       const QList<DataLogColumn>& columns, TimestampFormat stamp, const ValueText& value);
    // Start record or start time shown for the count choice, each computed from the other by
    // the log's first record time (ReportedFirstRecordTime) and interval (minutes).
    void ShowStartChoice(int log, qint64 interval, Rounding round);
    // A window state other than normal on every log, the choices open and a read that runs
    // ended; false for a normal window.
    bool ShowWindowState(int status);
    // A normal window: "Normal" on every log, and Read open once the logs' headers are read.
    void ShowNormalWindow(bool headersRead);
    // The log a full window (124 words) holds, -1 for a short window or no known log.
    static int WindowLog(const QList<uint16_t>& w);
    // After a window's rows up to lastRow: the range read so far and the progress of the read of
    // readStart..lastRecord; nothing for an empty window.
    void ShowWindowRead(int lastRow, qint64 windowFirst, qint64 windowRecords, qint64 readStart, qint64 lastRecord,
                        int windowMs, Rounding round);
    // The range read so far in the description and the progress and remaining time of the read.
    void ShowWindowRange(int lastRow);
    void ShowProgress(qint64 total, qint64 done, qint64 windowRecords, int windowMs, Rounding round);
    // The information block of a log (12 registers) in its labels.
    void ShowLogInformation(int log, const QList<uint16_t>& w, TimestampFormat stamp);
    // After the information block a read waited for: the next window (next) while the read goes
    // on past the window of windowRecords at windowFirst, else every reader stopped and the page
    // ready for the next read.
    void GoOnAfterInformation(qint64 windowFirst, qint64 windowRecords, qint64 lastRecord,
                              const std::function<void()>& next);

private:
    RetrievalGuard* m_retrieval = nullptr;
    TFormDeviceLogic* m_logic = nullptr;
    ReportBlocks m_blocks;
};
