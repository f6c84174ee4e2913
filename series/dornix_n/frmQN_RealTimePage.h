#pragma once

// The real-time readings of the Dornix-N view, which the frame fills by control name: one design
// in three variants. Serves the page units TFrameQN_Base, TFrameQNT_Base and TFrameQNW_Base.

#include "foundation/WidgetsFwd.h"
#include "series/dornix_n/frmQN_Page.h"

// The real-time readings: one design in three variants, each under its own class name.
class QNRealTimePage : public TFrameQN_Page {
    Q_OBJECT
public:
    // TFrameQN_Base (models 0 and 1 below "3.01"), TFrameQNT_Base (Dornix-TN below "3.01", every
    // model but Dornix-WN from it), TFrameQNW_Base (Dornix-WN).
    enum class Variant { QN, QNT, QNW };

    void ButtonResetDemandClick();

    QPushButton* ButtonResetDemand = nullptr;

protected:
    QNRealTimePage(TFormDornixTN* owner, Variant variant);
};

class TFrameQN_Base : public QNRealTimePage {
    Q_OBJECT
public:
    explicit TFrameQN_Base(TFormDornixTN* owner);
};

class TFrameQNT_Base : public QNRealTimePage {
    Q_OBJECT
public:
    explicit TFrameQNT_Base(TFormDornixTN* owner);
};

class TFrameQNW_Base : public QNRealTimePage {
    Q_OBJECT
public:
    explicit TFrameQNW_Base(TFormDornixTN* owner);
};
