#pragma once

#include "series/dornix_vi/frmQM_Page.h"

// The two I/O module pages are twins: the modules IO1x, IO2x and IO3x of one group with their
// relays (and a switch button each), digital inputs, analog outputs and analog inputs.
// Serves the page units TFrameQM_IOModules1 and TFrameQM_IOModules2, declared below.
class TFrameQM_IOModulesPage : public TFrameQM_Page {
    Q_OBJECT
public:
    TFrameQM_IOModulesPage(TFormDornixVI* owner, int group);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    // A relay button (module 11, 31, 12 or 32; relay 1 or 2) switches its relay through the frame.
    void SwitchRelayClick(int module, int relay);

protected:
    int m_group;
};

// The live state of the I/O modules of group 1 (ZRQ-IO11, ZRQ-IO21, ZRQ-IO31).
class TFrameQM_IOModules1 : public TFrameQM_IOModulesPage {
    Q_OBJECT
public:
    explicit TFrameQM_IOModules1(TFormDornixVI* owner);
};

// The live state of the I/O modules of group 2 (ZRQ-IO12, ZRQ-IO22, ZRQ-IO32).
class TFrameQM_IOModules2 : public TFrameQM_IOModulesPage {
    Q_OBJECT
public:
    explicit TFrameQM_IOModules2(TFormDornixVI* owner);
};
