#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/ClockChoice.h"
#include "series/falko350/frmFK3_Page.h"

#include <QString>

class TFormFalko350;

// Page 1 of both groups.
class TFrameFK3_DeviceInfo : public TFrameFK3_Page, public TClockChoice {
    Q_OBJECT
public:
    explicit TFrameFK3_DeviceInfo(TFormFalko350* frame);
    void ButtonCaliClockClick();
    // "HF x1" -> "Falko 381"; "Unknown" for a code of no model.
    static QString ModelName(const QString& identity);

    QFrame* Panel116;
    QFrame* PanelClock;
    QPushButton* ButtonCaliClock;
};
