#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_z/frmQZ_Page.h"

#include <QList>

class TFormDornixZ;

// Page 1: relay and input states, the relays switched by their buttons.
class TFrameQZ_DIDO : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_DIDO(TFormDornixZ* frame);
    void ShowCoils(const QList<bool>& states) override;
    void ShowInputs(const QList<bool>& states) override;
    void SpeedDO1Click() { SpeedDOClick(1); }
    void SpeedDO2Click() { SpeedDOClick(2); }
    void SpeedDOClick(int relay);
    QPushButton* SpeedDO1;
    QPushButton* SpeedDO2;
};
