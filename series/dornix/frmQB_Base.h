/*
 * Declares the real-time value page, with its separate demand panel and its reaction to the wiring
 * type.
 */
#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix/frmQB_Page.h"

class TFormDornix;

// Page 0: real-time values.
class TFrameQB_Base : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_Base(TFormDornix* frame);
    void ApplyWiring(bool lineToLine) override;
    QFrame* PanelDemand;
};
