#pragma once

// The reading pages of the Dornix-N view that the frame fills by control name: the three
// real-time pages and the digital I/O page.

#include "series/dornix_n/frmQN_Page.h"

class QFrame;
class QLabel;
class QPushButton;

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
