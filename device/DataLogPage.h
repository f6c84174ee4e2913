#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimeEdit;
class QWidget;
class TStringGrid;
class UserPrompt;

// The records one window read asks for from record first on, read up to lastRecord: as many as
// 240 bytes hold, at least one, and never past the end of the 64-KiB sector the first lies in.
qint64 DataLogWindowRecords(qint64 first, qint64 lastRecord, qint64 recordSize);

// The widgets and the shared handling of a reader page of a meter's three on-board data logs:
// their state, the choice of log and range, read/stop/save, progress and the grid. The series'
// page derives from its own page class and from this; what differs between the series (rounding,
// time stamps, the order of the buttons, the readers behind) comes in as arguments.
class TDataLogPage {
public:
    // The count choices, in the order of ComboDataCount.
    enum CountItem { NewestFifty, Thousand, SixtyFourThousand, ThousandFromTime, SixtyFourThousandFromTime };
    using Rounding = qint64 (*)(double);
    using TimestampFormat = QString (*)(quint16, quint16, quint16);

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
    // The share of the read done in the bar and the time the windows still to come take (each
    // windowMs) as "Remaining hh:mm:ss"; a negative estimate shows no time left.
    static void ShowReadProgress(QProgressBar* bar, QLabel* remaining, qint64 total, qint64 done, qint64 windowRecords,
                                 int windowMs, Rounding round);

    // The start record or start time shown for the count choice (the series' handler).
    virtual void ComboDataCountChange() = 0;

protected:
    TDataLogPage() = default;
    virtual ~TDataLogPage() = default;

    // The three log boxes (Panel6), the choice and button row (Panel2; saveFirst puts "Save to
    // File" before "Read" and "Stop") and the grid (PanelGrid), each into its own panel.
    void BuildLogBoxes(QWidget* panel);
    void BuildReadRow(QWidget* panel, bool saveFirst);
    void BuildGrid(QWidget* panel);

    void SetChoicesEnabled(bool enabled);
    void SetReadingShown(bool shown);
    // The page ready for the next read: no Stop, the choices and the start record open again.
    void ShowReadingDone();

    // The checks and question before a read, the time choice turned into a start record, and the
    // page set for reading. settingErrorCheck: a log whose window status says "Setting Error" is
    // not read. False when the read does not go.
    bool BeginRead(UserPrompt& prompt, bool settingErrorCheck);
    bool ConfirmStop(UserPrompt& prompt) const;
    // The grid's header row for a read of the listed registers into rows data rows.
    void StartGrid(const QStringList& registers, int rows, const QString& timeCaption);
    // Start record or start time shown for the count choice, each computed from the other by
    // the log's first record time and interval (minutes).
    void ShowStartChoice(int log, qint64 interval, Rounding round);
    // A window state other than normal on every log and the choices open; false for a normal window.
    bool ShowWindowState(int status);
    // The range read so far in the description and the progress and remaining time of the read.
    void ShowWindowRange(int lastRow);
    void ShowProgress(qint64 total, qint64 done, qint64 windowRecords, int windowMs, Rounding round);
    // The information block of a log (12 registers) in its labels.
    void ShowLogInformation(int log, const QList<uint16_t>& w, TimestampFormat stamp);
};
