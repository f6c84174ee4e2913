#pragma once

#include "series/dornix_z/frmQZ_Page.h"

#include <QString>

#include <optional>

class TFormDornixZ;

// Page 41: newest record numbers, new-record flags with their resets, TOU check, run time.
class TFrameQZ_SystemStatus : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_SystemStatus(TFormDornixZ* frame);
    void ButtonTimeRecStatClick();
    // The trending pointer written back: the newest record number the meter reported, 0 when none
    // came or at 336 and above (the page shows a pointer of 0 as 336, the log's capacity).
    // The reset takes it from the logic form's newest report of the block 0x1078 (also while the
    // page is out of view and its label still shows an older one).
    static int TrendingPointerValue(std::optional<uint16_t> reported);
};
