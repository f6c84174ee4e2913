#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/falko350/frmFK3_RTMetering.h"

#include <QList>

#include <cstdint>

class TFormFalko350;

// Page 0 of the 380 group.
class TFrameFK38_RTMetering : public TFrameFK3_RTMetering {
    Q_OBJECT
public:
    explicit TFrameFK38_RTMetering(TFormFalko350* frame);
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;
    bool KeepsBlock(uint16_t start, qsizetype count) const override;
    void ShowInputs(const QList<bool>& states) override;
    // A DI's "reset counter" command follows its type at once, in view or not: shown with the
    // real-time block for a DI that counts pulses, hidden with the input states for one that
    // shows its state.
    void TakeBlock(uint16_t start, const QList<uint16_t>& values) override;

    QFrame* PanelCharge;
    QFrame* PanelMaxMin;
    QTreeWidget* ListViewMaxMin;
    QPushButton* SpeedClearDI1;
    QPushButton* SpeedClearDI2;
};
