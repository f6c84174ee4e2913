#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_n/frmQN_Page.h"

// The digital inputs with their counters and the two relays, switched from the page.
class TFrameQNT_DIDO : public TFrameQN_Page {
    Q_OBJECT
public:
    explicit TFrameQNT_DIDO(TFormDornixTN* owner);

    void SpeedDO1Click() { SwitchRelay(1); }
    void SpeedDO2Click() { SwitchRelay(2); }
    void ButtonClearDICountersClick();

    QPushButton* SpeedDO1 = nullptr;
    QPushButton* SpeedDO2 = nullptr;
    QPushButton* ButtonClearDICounters = nullptr;

private:
    void SwitchRelay(int relay);
};
