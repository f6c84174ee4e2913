#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_z/frmQZ_Page.h"

class TFormDornixZ;

// Page 3: THD, odd and even THD, crest factor, THFF and K factor (model 3: the THD only).
class TFrameQZ_THD_total : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_THD_total(TFormDornixZ* frame);
    QFrame* PanelTHD_V_part;
    QFrame* PanelTHD_I_part;
};
