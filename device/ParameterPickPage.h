#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

#include <optional>

class TDevicePage;
class TSectorBar;

// A page that composes a register list from a meter's parameter catalogue (the Dornix VI
// custom-read map, the on-board data-log settings of Dornix VI and Selvar 680): the category
// box, the names of the category, "Add >>", "<< Remove" and "Clear All", the list of entries
// ("HHHH: name") and the space they take. The series' page derives from it beside its page class,
// lays the controls out its own way and says through the hooks what a name stands for and how
// the space is counted.
class TParameterPickPage {
public:
    // The names of the chosen category in the catalogue list (the series' handler).
    virtual void ComboDataTypeChange() = 0;
    // The selected names not listed yet become entries while they fit; one that does not fit
    // says the list is full and ends the adding.
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonClearAllClick();

    QComboBox* ComboDataType = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonRemove = nullptr;
    QPushButton* ButtonClearAll = nullptr;
    QLineEdit* EditBytesUsed = nullptr;
    QLineEdit* EditBytesRemaining = nullptr;

protected:
    // What a name of the catalogue becomes: the name that is listed already where an entry's
    // text after ": " is it, the entry's register and name, and the units of the count it takes.
    struct Pick {
        QString name;
        int address = 0;
        QString entryName;
        int units = 1;
    };
    // The messages of a full list and of a list that takes more than the space.
    struct PickTexts {
        const char* full;
        const char* tooMany;
    };

    // capacity: the most units the entries take; registerUnits: the units of one register (the
    // count of an entry of no name, one register the meter listed that no name stands for).
    TParameterPickPage(TDevicePage* page, int capacity, PickTexts texts, int registerUnits = 1);
    virtual ~TParameterPickPage() = default;

    // The category box with the captions, the catalogue list and the entry list (both of many
    // selections, under their object names) and the three buttons, made in parent and calling
    // their handlers.
    void MakePickControls(QWidget* parent, const QStringList& categories, const QString& catalogueName,
                          const QString& entriesName);
    // The category box over the catalogue list, and Add and Remove (with Clear All where
    // withClearAll) between stretches: the columns left of the entry list.
    QVBoxLayout* CatalogueColumn() const;
    QVBoxLayout* PickButtonColumn(bool withClearAll) const;
    QListWidget* PickCatalogue() const { return m_catalogue; }
    QListWidget* PickEntries() const { return m_entries; }

    // Before a write: an entry list beyond the space says so (false).
    bool EntriesFit() const;
    // The counts of the entries the list holds now (a list the user changed: after a reply, or
    // given back after a moment), never a count the meter or another list had.
    void CountEntriesAnew();

    // Whether the page can change its entries (its logic form is there).
    virtual bool CanPick() const { return true; }
    // The name in row of the catalogue list of category; none for no name.
    virtual std::optional<Pick> PickOf(int category, int row) const = 0;
    // The units an entry of a name takes.
    virtual int EntryUnits(const QString& entry) const = 0;
    // The units any entry takes: one register's for an entry of no name.
    int UnitsOf(const QString& entry) const;
    // The units the entries take, and the bytes left (negative: beyond the space).
    virtual int PickedUnits() const = 0;
    virtual int RemainingBytes() const = 0;
    // The entries take units now: the counts and their edits follow.
    virtual void SetPickedUnits(int units) = 0;

private:
    TDevicePage* m_page;
    int m_capacity;
    PickTexts m_texts;
    int m_registerUnits;
    QListWidget* m_catalogue = nullptr;
    QListWidget* m_entries = nullptr;
};

// What a data log's settings page shows beside its entries: its register and sector counts, its
// interval and the logging mode with its times. The settings models of the series keep them.
struct DataLogSettingsValues {
    QString Registers;       // registers per record
    QString Sectors;         // 64 KB sectors given to the log
    QString Interval;        // minutes
    QString BytesUsed;
    QString BytesRemaining;
    int LoggingMode = -1;    // 0 at once, no stop; 1 between two date-times; -1 none chosen
    QDate StartDate;
    QTime StartTime;
    QDate EndDate;
    QTime EndTime;
    bool ScheduledMode = false;  // a daily start at an hour and minute, no stop
    QString ScheduledHour;
    QString ScheduledMinute;
};

// The settings page of one on-board data log (Dornix VI, Selvar 680): its entries from the
// catalogue, counted in registers (two bytes each of a record's 228 value bytes), its share of
// the memory sectors on a bar, the interval and the logging mode.
class TDataLogSettingsPage : public TParameterPickPage {
public:
    static constexpr int MaxRegisters = 114;
    static constexpr int RecordBytes = 228;

    // Records that fit the log: sectors x (65536 div (2 x registers + 12)), registers that are no
    // number or below 1 taken as 1; -1 for sectors that are no number.
    static qint64 MaxRecords(const QString& registers, const QString& sectors);

    // The log the page edits, 0..2.
    int Log() const { return m_log; }

    QListWidget* ListDataLog = nullptr;
    QListWidget* ListDataLogSet = nullptr;
    QLineEdit* EditRegisters = nullptr;
    QLineEdit* EditSectors = nullptr;
    QLineEdit* EditInterval = nullptr;
    QLabel* LabelMaxRecords = nullptr;
    QSlider* TrackBar = nullptr;
    // The same bar, drawing the sectors of this log as its selection.
    TSectorBar* Bar = nullptr;
    QRadioButton* RadioContinuousMode = nullptr;
    QRadioButton* RadioIntervalMode = nullptr;
    QRadioButton* RadioScheduledMode = nullptr;
    QDateEdit* DatePickerStartTime = nullptr;
    QTimeEdit* TimePickerStartTime = nullptr;
    QDateEdit* DatePickerEndTime = nullptr;
    QTimeEdit* TimePickerEndTime = nullptr;
    QLineEdit* EditScheduledHour = nullptr;
    QLineEdit* EditScheduledMinute = nullptr;

protected:
    // canPick: the page has a logic form to pick for.
    TDataLogSettingsPage(TDevicePage* page, int log, bool canPick);

    // The catalogue and entry lists (ListDataLog, ListDataLogSet) with the category box and buttons.
    void MakeLogPickControls(QWidget* parent, const QStringList& categories);

    // The values in the controls (a time that is none shows as 00:00:00) and back.
    void ShowDataLogValues(const DataLogSettingsValues& values);
    DataLogSettingsValues DataLogValuesShown() const;
    // The entries of the log's register list.
    void ShowEntries(const QStringList& entries);
    QStringList EntriesShown() const;
    void ShowMaxRecords();
    // The scheduled hour and minute (with their arrows) take entries only while their mode is
    // chosen: the write sends them in that mode alone. The start time picker takes none while it
    // is: that mode writes its hour and minute in the start stamp's time, second 0, so a time
    // typed there would be dropped. Called once the controls are made.
    void ScheduledEntriesFollowTheirMode();
    // The log's fields ("Log1_Interval" ..) named as the page shows them, for its refusals.
    // Called once the controls are made.
    void NoteDataLogCaptions();

    bool CanPick() const override { return m_canPick; }
    int PickedUnits() const override { return m_registers; }
    int RemainingBytes() const override { return m_freeBytes; }
    // The count kept with the bytes it uses and leaves, and shown with the log's records.
    void SetPickedUnits(int units) override;

private:
    int m_log;
    bool m_canPick;
    // The counts of the list the page shows: those read or loaded with it, or the user's list's
    // own. The page's alone: what the meter reported is split by the meter's count, never these.
    int m_registers = 0;
    int m_freeBytes = RecordBytes;
};
