#pragma once

#include "series/dornix_z/frmQZ_Page.h"

#include <QString>

class TFormDornixZ;

// Page 41: newest record numbers, new-record flags with their resets, TOU check, run time.
class TFrameQZ_SystemStatus : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_SystemStatus(TFormDornixZ* frame);
    void ButtonTimeRecStatClick();
    // The trending pointer written back: the label's number, 0 when none or 336 and above.
    static int TrendingPointerValue(const QString& text);
};
