/*
 * Makes the four controls that choose between the computer's time and an entered one, and turns
 * the entered date and time into the words of a clock write. BuildClockChoice must run first,
 * since EnteredClockWords reads the entries it makes.
 */
#include "device/ClockChoice.h"

#include "foundation/glbMain.h"
#include "device/SettingsControls.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QRadioButton>

void TClockChoice::BuildClockChoice(QWidget* parent, const ClockEntryLook& look)
{
    RadioButtonPCTime = new QRadioButton(QCoreApplication::translate("TClockChoice", "Use PC Time"), parent);
    RadioButtonPCTime->setObjectName(QStringLiteral("RadioButtonPCTime"));
    // Radio buttons under one parent exclude each other, so choosing the custom time clears this
    // one.
    RadioButtonPCTime->setChecked(true);
    RadioButtonCustomTime = new QRadioButton(parent);
    RadioButtonCustomTime->setObjectName(QStringLiteral("RadioButtonCustomTime"));
    DatePickerCustomTime = new QDateEdit(look.startNow ? QDate::currentDate() : QDate(2000, 1, 1), parent);
    DatePickerCustomTime->setObjectName(QStringLiteral("DatePickerCustomTime"));
    DatePickerCustomTime->setCalendarPopup(look.calendarPopup);
    if (!look.dateFormat.isEmpty())
        DatePickerCustomTime->setDisplayFormat(look.dateFormat);
    // QDateEdit pulls a date outside the range to its nearest end.
    if (look.twoDigitYear)
        DatePickerCustomTime->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    TimePickerCustomTime = NewTimePicker(parent, QStringLiteral("TimePickerCustomTime"),
                                         look.startNow ? QTime::currentTime() : QTime(0, 0));
}

QString TClockChoice::EnteredClockWords() const
{
    return DateToQueryWords(DatePickerCustomTime->date()) + TimeToQueryWords(TimePickerCustomTime->time());
}
