#pragma once

#include "series/selvar680/frmSv680_SettingsPage.h"

// "Net Module": the module's IP settings, ports, MAC and WiFi addresses, factory defaults.
class TFrameSv680_NetModuleSettings : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_NetModuleSettings(TFormSelvar680* owner);
    void UpdateFromModel() override;
    void StoreToModel() override;
    void RadioAutoIPClick();
    void ButtonUpdateClick();
    void ButtonResetInitiallizationClick();
};
