#pragma once

#include "series/dornix_n/frmQN_Page.h"

class ProgramSettings;
class QPushButton;

// The naming of the meter's four digital inputs for data logging: per input a name, a category
// and a unit from the main window's lists, and a ratio. "Apply" keeps them in the settings model
// and the pulse-input logging columns; nothing is written to the meter.
class TFrameQNT_PulseInputSettings : public TFrameQN_Page {
    Q_OBJECT
public:
    explicit TFrameQNT_PulseInputSettings(TFormDornixTN* owner);

    void UpdateFromModel() override;
    // Names, then categories, then units, then ratios; a ratio that is no number stops with the
    // conversion error, what came before it stored.
    void StoreToModel() override;
    void LoadChoiceLists();
    // While data logging runs the names cannot change.
    void LockWhileLogging();

    void ButtonUpdateClick();
    void ButtonAdvancedClick();

    // The main window's category and unit lists (their defaults without a main window).
    static ProgramSettings& NamingLists();

    QPushButton* ButtonUpdate = nullptr;
    QPushButton* ButtonAdvanced = nullptr;
};
