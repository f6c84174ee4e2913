#pragma once

#include "series/dornix_vi/frmQM_Base.h"

#include <QStringList>

class ProgramSettings;
class QComboBox;
class QPushButton;

// The naming of the I/O modules' inputs for data logging: per input a name, a category and a
// unit from the main window's lists, a ratio and, for analog inputs, an offset. "Apply" keeps them
// in the settings model and the device's channel records; nothing is written to the meter.
class ViInputNamingPage : public TFrameQM_Page {
    Q_OBJECT
public:
    void UpdateFromModel() override;
    // Stops with the conversion error at the first ratio or offset that is no number; what came
    // before it is stored.
    void StoreToModel() override;

    // Categories and units from the main window's lists (their defaults without a main window).
    void LoadChoiceLists();
    // While data logging runs the names cannot change: the page stays locked while it lives.
    void LockWhileLogging();

    void ButtonUpdateClick();
    void ButtonAdvancedClick();

    // The input-naming lists in force.
    static ProgramSettings& NamingLists();

    QPushButton* ButtonAdvanced;
    QPushButton* ButtonUpdate;

protected:
    ViInputNamingPage(TFormDornixVI* owner, bool analog);
    // The inputs' names in model order ("DI111" .., "AI311" ..).
    QStringList Channels() const;

private:
    void StoreChannels();
    bool m_analog;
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
