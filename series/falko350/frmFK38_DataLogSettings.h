#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/SettingsBlockPage.h"
#include "series/falko350/frmFK3_Page.h"

#include <QDate>
#include <QList>

#include <cstdint>

class TFormFalko350;

// Page 4: the data-log settings.
class TFrameFK38_DataLogSettings : public TSettingsBlockPage<TFrameFK3_Page> {
    Q_OBJECT
public:
    explicit TFrameFK38_DataLogSettings(TFormFalko350* frame);

    void UpdateFromModel() override;
    void StoreToModel() override;
    void UpdateRegisterUsage();
    void ComboLoggingModeChange();
    void ButtonAddClick();
    void ButtonDeleteClick();
    void ButtonDeleteAllClick();
    void ButtonUpdateClick();

    // Records the meter's log holds with records of this many registers (two an item).
    static int MaxRecords(int registers);
    // The date a picker shows for the model's date, and the date the model keeps for a picked one.
    static QDate ShownLogDate(const QDate& date);
    static QDate StoredLogDate(const QDate& picked, const QDate& held);

    QListWidget* ListBoxLoggingSoure;
    QListWidget* ListBoxLoggingDest;
    QPushButton* ButtonAdd;
    QPushButton* ButtonDelete;
    QPushButton* ButtonDeleteAll;
    QLabel* LabelMaxRecords;
    QLabel* LabelRegistersUsed;
    QLabel* LabelRegistersRemaining;
    QComboBox* ComboLoggingMode;
    QLineEdit* EditLoggingInterval;
    QDateEdit* DatePickerStartTime;
    QTimeEdit* TimePickerStartTime;
    QDateEdit* DatePickerEndTime;
    QTimeEdit* TimePickerEndTime;
    QTimeEdit* TimePickerScheduling;
    QCheckBox* CheckDataLogEnabled;
    QPushButton* ButtonUpdate;
};
