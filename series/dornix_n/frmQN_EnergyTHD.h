/*
 * Declares the page that offers presets and a reset for the energy totals and picks the THD block
 * out of the data read.
 */
#pragma once

// Energy and THD of the oldest meters.

#include "foundation/WidgetsFwd.h"
#include "series/dornix_n/frmQN_ViewPage.h"

class TFrameQN_EnergyTHD : public QNViewPage {
    Q_OBJECT
public:
    explicit TFrameQN_EnergyTHD(TFormDornixTN* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void LabelEp_posClick(QLabel* label);
    void ButtonClearEnergyClick();

    QPushButton* ButtonClearEnergy = nullptr;
};
