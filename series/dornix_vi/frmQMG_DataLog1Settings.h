#pragma once

#include "series/dornix_vi/frmQM_Base.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimeEdit;

// The settings of one on-board data log (1, 2 or 3): its register list composed from the
// parameter catalogue, its share of the log memory on a track bar, the logging mode and interval,
// and the space a record takes. The three pages are this design with their own log's fields.
class ViDataLogSettingsPage : public TFrameQM_Page {
    Q_OBJECT
public:
    static constexpr int MaxRegisters = 114;
    static constexpr int RecordBytes = 228;

    // The names of the category the combo box shows; the energies of the phases only for the
    // firmwares that log them. Nothing for no category.
    static void FillDataLogParameterList(const TFormDornixVIForm* form, const QComboBox* category, QListWidget* list);
    // Records that fit the log: sectors x (65536 div (2 x registers + 12)); -1 for sectors that
    // are no number.
    static int MaxRecords(const QString& registers, const QString& sectors);

    void UpdateFromModel() override;
    void StoreToModel() override;

    void ComboDataTypeChange();
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonClearAllClick();
    void TrackBarChange(int position);
    void ButtonUpdateClick();

    // The lower end of this log's sectors on the bar: where the log before it ends.
    int LowerEnd() const;

    QComboBox* ComboDataType;
    QListWidget* ListDataLog;
    QListWidget* ListDataLogSet;
    QPushButton* ButtonAdd;
    QPushButton* ButtonRemove;
    QPushButton* ButtonClearAll;
    QLineEdit* EditRegisters;
    QLineEdit* EditSectors;
    QSlider* TrackBar;
    int SelectionStart = 0;
    int SelectionEnd = 0;
    QRadioButton* RadioContinuousMode;
    QRadioButton* RadioIntervalMode;
    QRadioButton* RadioScheduledMode;
    QDateEdit* DatePickerStartTime;
    QTimeEdit* TimePickerStartTime;
    QDateEdit* DatePickerEndTime;
    QTimeEdit* TimePickerEndTime;
    QLineEdit* EditScheduledHour;
    QLineEdit* EditScheduledMinute;
    QLineEdit* EditInterval;
    QLineEdit* EditBytesUsed;
    QLineEdit* EditBytesRemaining;
    QLabel* LabelMaxRecords;
    QPushButton* ButtonUpdate;

protected:
    ViDataLogSettingsPage(TFormDornixVI* owner, int log);
    bool CheckBeforeWrite() override;
    bool ConfirmFurther() override;

private:
    QString Key(const char* field) const;
    void ShowCounts();
    void UpdateMaxRecords();
    int& RegisterCount() const;
    qint32& FreeBytes() const;

    int m_log;  // 0..2
};

class TFrameQMG_DataLog1Settings : public ViDataLogSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQMG_DataLog1Settings(TFormDornixVI* owner);
};
