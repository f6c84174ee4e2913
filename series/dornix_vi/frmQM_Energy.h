#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

// The energy page: the meter's energies and those per phase, each preset by clicking it,
// "Reset Energy", and the named pulse inputs.
class TFrameQM_Energy : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_Energy(TFormDornixVI* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    // The main energies carry their register in their tag, the per-phase ones the offset from
    // 0x4620 ("tag" property).
    void LabelEp_posClick(QLabel* label);
    void LabelEpa_impClick(QLabel* label);
    void ButtonClearEnergyClick();

    QFrame* Panel25 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* ButtonClearEnergy = nullptr;
    QTreeWidget* ListViewPulseInput = nullptr;

private:
    void ShowPulseInputs(const QList<uint16_t>& words);
};
