#pragma once

#include "device/InputNaming.h"
#include "series/dornix_n/frmQN_Page.h"

// The naming of the meter's four digital inputs for data logging: per input a name, a category
// and a unit from the main window's lists, and a ratio. "Apply" keeps them in the settings model
// and the pulse-input logging columns; nothing is written to the meter.
class TFrameQNT_PulseInputSettings : public TFrameQN_Page, public TInputNamingPage {
    Q_OBJECT
public:
    explicit TFrameQNT_PulseInputSettings(TFormDornixTN* owner);

    void UpdateFromModel() override;
    // Every ratio is read before anything is stored: a ratio that is no number stops with the
    // conversion error and changes nothing.
    void StoreToModel() override;

protected:
    QStringList NamingInputs() const override;
};
