#pragma once

#include "series/dornix/frmQB_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

class QDateEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class TFormDornix;

// Page 9: identity, default frequency, temperature and the device clock.
class TFrameQB_MeterInfo : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_MeterInfo(TFormDornix* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void ButtonCaliClockClick();
    static QString DeviceTypeText(const QString& identity);
    QRadioButton* RadioButtonPCTime;
    QRadioButton* RadioButtonCustomTime;
    QDateEdit* DatePickerCustomTime;
    QTimeEdit* TimePickerCustomTime;
    QPushButton* ButtonCaliClock;
};
