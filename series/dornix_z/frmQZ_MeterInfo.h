#pragma once

#include "series/dornix_z/frmQZ_Page.h"

class QDateEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class TFormDornixZ;

// Page 42: the device clock with "Set Device Clock", and the identity.
class TFrameQZ_MeterInfo : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_MeterInfo(TFormDornixZ* frame);
    void ButtonCaliClockClick();
    QRadioButton* RadioButtonPCTime;
    QRadioButton* RadioButtonCustomTime;
    QDateEdit* DatePickerCustomTime;
    QTimeEdit* TimePickerCustomTime;
    QPushButton* ButtonCaliClock;
};
