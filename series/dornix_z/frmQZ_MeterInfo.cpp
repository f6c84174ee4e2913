/*
 * Builds page 42 from two value panels and places the controls for setting the device clock in the
 * first of them. A click on the button hands SetDeviceClock a callback that queues one request, a
 * fixed prefix followed by the entered clock words.
 */
#include "series/dornix_z/frmQZ_MeterInfo.h"

#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

TFrameQZ_MeterInfo::TFrameQZ_MeterInfo(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 42)
{
    QFrame* clock = AddValuePanel(QStringLiteral("PanelClock"), 1);
    AddValuePanel(QStringLiteral("PanelIdentity"), 1);
    auto* grid = static_cast<QGridLayout*>(clock->layout());
    BuildClockChoice(clock, {.dateFormat = QStringLiteral("yyyy-MM-dd")});
    ButtonCaliClock = AddCommand(clock, QStringLiteral("ButtonCaliClock"), tr("Set Device Clock"));
    grid->addWidget(RadioButtonPCTime, 1, 0);
    auto* custom = new QHBoxLayout;
    custom->addWidget(RadioButtonCustomTime);
    custom->addWidget(DatePickerCustomTime);
    custom->addWidget(TimePickerCustomTime);
    grid->addLayout(custom, 2, 0, 1, 2);
    grid->addWidget(ButtonCaliClock, 3, 0);
    connect(ButtonCaliClock, &QPushButton::clicked, this, &TFrameQZ_MeterInfo::ButtonCaliClockClick);
}

void TFrameQZ_MeterInfo::ButtonCaliClockClick()
{
    // The words are read when SetDeviceClock runs the callback, so the request holds what the
    // controls show at that moment.
    SetDeviceClock(*this, [this] { Queue(QStringLiteral("00,10,10,80,00,06,0C") + EnteredClockWords()); });
}
