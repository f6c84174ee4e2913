#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

// The meter's sixteen alarm records, whether a new one exists and the newest one; reset of the
// alarm log flags and save.
class TFrameQM_Alarm : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_Alarm(TFormDornixVI* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    // Eight records of 10 words from row firstRow (0 or 8) on.
    void FillAlarmList(const QList<uint16_t>& words, int firstRow);
    void ButtonClearAlarmFlagClick();
    void ButtonSaveClick();
    // The channel text of a parameter code as the firmware knows it ("" for an unknown code).
    static QString AlarmChannel(int code, const TFormDornixVIForm& form);

    QTreeWidget* ListViewAlarm = nullptr;
    QLabel* LabelNewAlarm = nullptr;
    QLabel* LabelAlarmPointer = nullptr;
    QPushButton* ButtonClearAlarmFlag = nullptr;
    QPushButton* ButtonSave = nullptr;
};
