#pragma once

#include "series/dornix_vi/frmQM_BaseSettings.h"

// Firmware "3.01" and later, every model: two communication channels with their protocols,
// seals, the demand algorithm and the load percentage.
class TFrameQMB_BaseSettings : public ViGeneralSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQMB_BaseSettings(TFormDornixVI* owner);

    // Channel 1's address range follows its protocol (both protocol lists call it).
    void ComboProtocol1Change();

protected:
    void AfterUpdate() override;
};
