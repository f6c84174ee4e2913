/*
 * Declares the energy page, whose value labels act as buttons through an event filter beside a
 * button that resets all counters.
 */
#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix/frmQB_Page.h"

class TFormDornix;

// Page 2: energies; clicking a value presets it.
class TFrameQB_RTEnergy : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_RTEnergy(TFormDornix* frame);
    void EnergyClick(QLabel* label);
    void ButtonClearEnergyClick();
    QPushButton* ButtonClearEnergy;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
