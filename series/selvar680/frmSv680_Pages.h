#pragma once

#include "series/selvar680/frmSv680_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

class QPushButton;
class QTreeWidget;

// The "Real-Time Metering" page of both models: the incoming circuit and the chosen user. Model
// 0 (TFrameSv680_Base) shows active powers only, model 1 (TFrameSv687_Base) every quantity.
class TFrameSv680_RealTime : public TFrameSv680_UserPage {
    Q_OBJECT
public:
    explicit TFrameSv680_RealTime(TFormSelvar680* owner);
    QString PageClass() const override;
    void EnableUserLabels() override;

protected:
    void ShowReadings(uint16_t start, const QList<uint16_t>& words) override;

private:
    bool m_full;  // model 1: every quantity
};

// The "DI and RO" page: relay states with their switches, input states or counters with their
// converted values, and the named pulse inputs.
class TFrameSv680_DIRO : public TFrameSv680_Page {
    Q_OBJECT
public:
    explicit TFrameSv680_DIRO(TFormSelvar680* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    void ShowRelayStates(const QList<bool>& states);
    void ShowInputStates(const QList<bool>& states);
    // "Control" of relay 1..4.
    void SwitchRelay(int relay);

    QTreeWidget* ListViewPulseInput = nullptr;

private:
    void ShowCounters(const QList<uint16_t>& words);
    void ShowConfiguration(const QList<uint16_t>& words);
};

class QRadioButton;

// The event-log pages: a report list above a bar with the newest record number, the clear
// button and "Save". The columns come from the page's table.
class TFrameSv680_LogPage : public TFrameSv680_Page {
    Q_OBJECT
public:
    struct Column {
        const char* caption;
        int width;
    };
    // How a cell is coloured: blue, by its state word, or left alone.
    enum class CellColor { Value, State, Plain };

    TFrameSv680_LogPage(TFormSelvar680* owner, const char* listName, const QList<Column>& columns,
                        const char* pointerCaption, const char* pointerName, const char* clearName,
                        const char* clearCaption, const QString& clearQuestion, const QString& clearRequest);

    void ButtonClearClick();
    void ButtonSaveClick();

    QTreeWidget* List = nullptr;
    QLabel* LabelPointer = nullptr;
    QWidget* ButtonBar = nullptr;

protected:
    virtual CellColor ColorOf(int column) const = 0;
    // Writes the cells of a row from column 1 on, each only when it changed, in its colour.
    void SetCells(QTreeWidgetItem* item, const QStringList& cells);

private:
    QString m_clearQuestion;
    QString m_clearRequest;
};

class TFrameSv680_SOE : public TFrameSv680_LogPage {
    Q_OBJECT
public:
    explicit TFrameSv680_SOE(TFormSelvar680* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

protected:
    CellColor ColorOf(int column) const override;
};

class TFrameSv680_Alarm : public TFrameSv680_LogPage {
    Q_OBJECT
public:
    explicit TFrameSv680_Alarm(TFormSelvar680* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

protected:
    CellColor ColorOf(int column) const override;
};

// The system-event log: the newest 20 events again and again, or records 1..100 once.
class TFrameSv680_Event : public TFrameSv680_LogPage {
    Q_OBJECT
public:
    explicit TFrameSv680_Event(TFormSelvar680* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    // A click (fromClick) arms an all-records retrieval; the newest-event reply starts a pass.
    void ButtonReadEventClick(bool fromClick);
    void StopReadingClick();

    QRadioButton* RadioNewest20 = nullptr;
    QRadioButton* RadioAllRecords = nullptr;
    QPushButton* ButtonReadEvent = nullptr;
    QPushButton* StopReading = nullptr;

protected:
    CellColor ColorOf(int column) const override;

private:
    void SetRetrieving(bool retrieving);

    int m_newest = 0;
    int m_next = 0;  // replies of the pass so far, from m_base + 1 on
    int m_base = 0;
    int m_count = 0;  // records the pass asks for, from m_base + 1 on
};

class QDateEdit;
class QTimeEdit;

// "Device Information": identity of the meter and its modules, serial number, seals, clock and
// run-times; the clock set and the run-time resets.
class TFrameSv680_MeterInfo : public TFrameSv680_Page {
    Q_OBJECT
public:
    explicit TFrameSv680_MeterInfo(TFormSelvar680* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    void ButtonCaliClockClick();
    void ButtonClearRunTimeClick();
    void ButtonResetBetteryRunTimeClick();

    // Request words of a date (year mod 100, month, day) and of a time (hour, minute, second).
    static QString DatePickerToShortYearWords(const QDateEdit* picker);
    static QString TimePickerToWords(const QTimeEdit* picker);

    QRadioButton* RadioButtonPCTime = nullptr;
    QRadioButton* RadioButtonCustomTime = nullptr;
    QDateEdit* DatePickerCustomTime = nullptr;
    QTimeEdit* TimePickerCustomTime = nullptr;

private:
    void ShowSealStatusByFirmware();
};

// The "Demand" page of both models: present, predicted and maximum demand with its time, of the
// incoming circuit and the chosen user. Model 0 (TFrameSv680_Demand) shows active powers only,
// model 1 (TFrameSv687_Demand) currents and all three powers.
class TFrameSv680_Demand : public TFrameSv680_UserPage {
    Q_OBJECT
public:
    explicit TFrameSv680_Demand(TFormSelvar680* owner);
    QString PageClass() const override;
    void EnableUserLabels() override;
    void ButtonClearDemaClick();

protected:
    void ShowReadings(uint16_t start, const QList<uint16_t>& words) override;

private:
    // The first register of a demand group (-1: none shown): quantity 0..3 (I, P, Q, S),
    // phase 0..3 (A, B, C, total), of the incoming circuit or the user.
    int GroupRegister(bool user, int quantity, int phase) const;
    QLabel* ValueOf(bool user, int quantity, int phase, int column) const;

    bool m_full;
};

// The "Energy" page: real-time energies and the energies of the current and prior month by
// tariff, of the incoming circuit and the chosen user; energy clear and presets by click.
class TFrameSv680_Energy : public TFrameSv680_UserPage {
    Q_OBJECT
public:
    explicit TFrameSv680_Energy(TFormSelvar680* owner);
    void EnableUserLabels() override;
    void ButtonClearEnergyClick();
    // A click on a value: the input box, then the preset of its counter. Nothing for the prior
    // month.
    void ValueClick(QLabel* label);

protected:
    void ShowReadings(uint16_t start, const QList<uint16_t>& words) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class QTableWidget;

// "Harmonics" (Selvar 687 with harmonics): the incoming voltages' harmonics and unbalance, and
// the currents of the chosen user, in one grid whose row 0 and column 0 hold the captions.
class TFrameSv687_Harmonious : public TFrameSv680_UserPage {
    Q_OBJECT
public:
    explicit TFrameSv687_Harmonious(TFormSelvar680* owner);
    void EnableUserLabels() override;

    QString Cell(int row, int column) const;

    QTableWidget* StringGridUI = nullptr;

protected:
    void ShowReadings(uint16_t start, const QList<uint16_t>& words) override;

private:
    void SetCell(int row, int column, const QString& text);
    void FillUserRow(int row, const QString& text);
};
