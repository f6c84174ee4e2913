#pragma once

#include "series/dornix_z/frmQZ_Page.h"

#include <QString>

class TFormDornixZ;

// Page 41: newest record numbers, new-record flags with their resets, TOU check, run time.
class TFrameQZ_SystemStatus : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_SystemStatus(TFormDornixZ* frame);
    // "Reset Trending Log": the write gate, the question, then the trending pointer written back,
    // decided from the newest report of the block 0x1078 in the logic form (also while the page is
    // out of view and its label still shows an older one). Where the meter has not reported it
    // (never read, or gone with the meter that did) the block is read and the user is told what
    // the reset waits for; nothing is written. It is looked at again once the user agreed.
    void ButtonTimeRecStatClick();
    // The trending pointer written back: the newest record number the meter reported, 0 at 336 and
    // above (the page shows a pointer of 0 as 336, the log's capacity).
    static int TrendingPointerValue(uint16_t reported);
    // The block the pointer is word 3 of, and what the reset tells it waits for.
    static constexpr uint16_t PointersStart = 0x1078;
    static constexpr int PointersCount = 7;
    static QString PointerWaitedFor();
};
