/*
 * Declares the page for relays and digital inputs; states come in through two overrides and
 * switching goes out through SpeedDOClick.
 */
#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix/frmQB_Page.h"

#include <QList>

class TFormDornix;

// Page 1: digital inputs and relays.
class TFrameQB_DIDO : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_DIDO(TFormDornix* frame);
    void ShowCoils(const QList<bool>& states) override;
    void ShowInputs(const QList<bool>& states) override;
    // Takes 1 or 2, not the zero-based coil number.
    void SpeedDOClick(int relay);
    QPushButton* SpeedDO1;
    QPushButton* SpeedDO2;
};
