#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/InputNaming.h"
#include "series/dornix_vi/frmQM_Page.h"

// The naming of the I/O modules' inputs for data logging: per input a name, a category and a
// unit from the main window's lists, a ratio and, for analog inputs, an offset. "Apply" keeps them
// in the settings model and the device's channel records; nothing is written to the meter.
class ViInputNamingPage : public TFrameQM_Page, public TInputNamingPage {
    Q_OBJECT
public:
    void UpdateFromModel() override;
    // Stops with the conversion error at the first ratio or offset that is no number; nothing is
    // stored then.
    void StoreToModel() override;

protected:
    ViInputNamingPage(TFormDornixVI* owner, bool analog);
    // The inputs' names in model order ("DI111" .., "AI311" ..).
    QStringList NamingInputs() const override;

private:
    void StoreChannels();
};

// The 28 pulse inputs, with the reset of one module's counters.
class TFrameQM_PulseInputSettings : public ViInputNamingPage {
    Q_OBJECT
public:
    explicit TFrameQM_PulseInputSettings(TFormDornixVI* owner);

    void ButtonResetDICountersClick();

    QComboBox* ComboDIModule;
    QPushButton* ButtonResetDICounters;
};
