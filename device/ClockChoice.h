#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDate>
#include <QString>
#include <QTime>

// The choice of the time "Set Device Clock" writes to a meter: the computer's time (the logic
// form writes it with its next poll) or a date and time entered on the page. The meter-information
// pages of the series derive from it beside their page class; each lays the four controls out
// its own way and builds its own clock write; the page base asks and sets the clock
// (TDevicePage::SetDeviceClock).
class TClockChoice {
public:
    QRadioButton* RadioButtonPCTime = nullptr;
    QRadioButton* RadioButtonCustomTime = nullptr;
    QDateEdit* DatePickerCustomTime = nullptr;
    QTimeEdit* TimePickerCustomTime = nullptr;

protected:
    // How the date and time entries start and look.
    struct ClockEntryLook {
        bool startNow = false;  // the computer's date and time, else 2000-01-01 00:00:00
        bool calendarPopup = false;
        QString dateFormat;  // "" for the locale's
        bool twoDigitYear = false;  // the meter keeps two digits of the year: 2000-2099 only
    };

    TClockChoice() = default;
    ~TClockChoice() = default;

    // "Use PC Time" (chosen), the custom choice beside the entries (no caption of its own) and
    // the date and time entries (time as "HH:mm:ss"), all made in parent.
    void BuildClockChoice(QWidget* parent, const ClockEntryLook& look);
    // The date and time entered as the words most clock writes carry: full year, month, day,
    // hour, minute, second.
    QString EnteredClockWords() const;
};
