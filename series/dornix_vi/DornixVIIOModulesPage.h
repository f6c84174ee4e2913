#pragma once

#include "series/dornix_vi/frmQM_Page.h"

// The two I/O module pages are twins: the modules IO1x, IO2x and IO3x of one group with their
// relays (and a switch button each), digital inputs, analog outputs and analog inputs.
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
