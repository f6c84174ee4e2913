#pragma once

// Real-time energy with the phase energies and the pulse inputs.

#include "foundation/WidgetsFwd.h"
#include "series/dornix_n/frmQN_ViewPage.h"

class TFrameQNT_RTEnergy : public QNViewPage {
    Q_OBJECT
public:
    explicit TFrameQNT_RTEnergy(TFormDornixTN* owner);

    void LabelEp_impClick(QLabel* label);
    void LabelEpa_impClick(QLabel* label);
    void ButtonClearEnergyClick();

    QPushButton* ButtonClearEnergy = nullptr;

private:
    bool ScaledByReading() const;
};
