#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

#include <QList>

#include <cstdint>

// The real-time page: the float readings, the demands, the named analog inputs, and "Reset
// Demand".
class TFrameQM_Base : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_Base(TFormDornixVI* owner);
    // Its reading blocks (the page is listed for the identity too).
    static constexpr uint16_t RealTimeStart = 0x4000, CurrentDemandStart = 0x4600, AnalogInputsStart = 0x4381;
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    void ButtonResetDemandClick();

    QPushButton* ButtonResetDemand = nullptr;
    QFrame* PanelDmd_I = nullptr;

private:
    void ShowAnalogInputs(const QList<uint16_t>& words);
};
