/*
 * Adds this group's digital-input display to the shared metering page and passes clicks on the
 * energy total to PresetClick.
 */
#pragma once

#include "series/falko350/frmFK3_RTMetering.h"

#include <QList>

class TFormFalko350;

// Page 0 of the 360 group.
class TFrameFK36_RTMetering : public TFrameFK3_RTMetering {
    Q_OBJECT
public:
    explicit TFrameFK36_RTMetering(TFormFalko350* frame);
    void ShowInputs(const QList<bool>& states) override;
    void LabelEp_totalClick() { PresetClick(Value(QStringLiteral("LabelEp_total"))); }
};
