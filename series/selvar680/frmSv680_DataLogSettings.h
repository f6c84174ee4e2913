#pragma once

#include "series/selvar680/frmSv680_Page.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimeEdit;

// The settings page of one on-board data log: the registers it records, chosen by category from
// the logic form's catalogue; its share of the memory sectors; the interval; the logging mode.
// The three logs' pages differ only in the log they edit: it serves the page units
// TFrameSv680_DataLog1Settings, TFrameSv680_DataLog2Settings and TFrameSv680_DataLog3Settings.
class TFrameSv680_DataLogSettings : public TFrameSv680_Page {
    Q_OBJECT
public:
    void UpdateFromModel() override;
    void StoreToModel() override;

    void ComboDataTypeChange();
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonClearAllClick();
    void ButtonUpdateClick();
    // The sector bar moved: this log's sectors are the bar's position less the end of the
    // sectors of the log before.
    void TrackBarChange();

    int Log() const { return m_log; }

    QComboBox* ComboDataType = nullptr;
    QListWidget* ListDataLog = nullptr;
    QListWidget* ListDataLogSet = nullptr;
    QLineEdit* EditRegisters = nullptr;
    QLineEdit* EditSectors = nullptr;
    QLineEdit* EditInterval = nullptr;
    QLineEdit* EditBytesUsed = nullptr;
    QLineEdit* EditBytesRemaining = nullptr;
    QLabel* LabelMaxRecords = nullptr;
    QSlider* TrackBar = nullptr;
    QRadioButton* RadioContinuousMode = nullptr;
    QRadioButton* RadioScheduledMode = nullptr;
    QRadioButton* RadioIntervalMode = nullptr;
    QLineEdit* EditScheduledHour = nullptr;
    QLineEdit* EditScheduledMinute = nullptr;
    QDateEdit* DatePickerStartTime = nullptr;
    QTimeEdit* TimePickerStartTime = nullptr;
    QDateEdit* DatePickerEndTime = nullptr;
    QTimeEdit* TimePickerEndTime = nullptr;
    QPushButton* ButtonUpdate = nullptr;

protected:
    TFrameSv680_DataLogSettings(TFormSelvar680* owner, int log);

private:
    // The end of the sectors of the log before, 0 for data log 1.
    int LowerSectorBound() const;
    void SetBarPosition(int position);
    // The working register count of the log, its bytes and the edits that show them.
    void SetRegisterCount(int count);
    void ShowMaxRecords();
    int m_log;
};

class TFrameSv680_DataLog1Settings : public TFrameSv680_DataLogSettings {
    Q_OBJECT
public:
    explicit TFrameSv680_DataLog1Settings(TFormSelvar680* owner) : TFrameSv680_DataLogSettings(owner, 0) {}
};

class TFrameSv680_DataLog2Settings : public TFrameSv680_DataLogSettings {
    Q_OBJECT
public:
    explicit TFrameSv680_DataLog2Settings(TFormSelvar680* owner) : TFrameSv680_DataLogSettings(owner, 1) {}
};

class TFrameSv680_DataLog3Settings : public TFrameSv680_DataLogSettings {
    Q_OBJECT
public:
    explicit TFrameSv680_DataLog3Settings(TFormSelvar680* owner) : TFrameSv680_DataLogSettings(owner, 2) {}
};
