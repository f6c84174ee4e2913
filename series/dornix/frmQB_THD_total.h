#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix/frmQB_Page.h"

class TFormDornix;

// Page 3: THD values, with the odd/even parts for the plus model.
class TFrameQB_THD_total : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_THD_total(TFormDornix* frame);
    QFrame* PanelTHD_V_part;
    QFrame* PanelTHD_I_part;
};
