#pragma once

#include "app/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

#include <QList>

#include <cstdint>

// The real-time page: the float readings, the demands, the named analog inputs, and "Reset
// Demand".
class TFrameQM_Base : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_Base(TFormDornixVI* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    void ButtonResetDemandClick();

    QPushButton* ButtonResetDemand = nullptr;
    QFrame* PanelDmd_I = nullptr;

private:
    // Its readings (not the identity, which the page is also listed for).
    bool KeepsBlock(uint16_t start, qsizetype count) const override;
    void ShowAnalogInputs(const QList<uint16_t>& words);
};
