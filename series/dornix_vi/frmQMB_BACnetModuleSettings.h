#pragma once

#include "series/dornix_vi/frmQM_NetModuleSettings.h"

// The ZRQ-BACnet module: IP settings, BACnet port, the MS/TP settings and its MAC address.
class TFrameQMB_BACnetModuleSettings : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQMB_BACnetModuleSettings(TFormDornixVI* owner);

    void UpdateFromModel() override;
    void StoreToModel() override;
    void ButtonSetBACnetModuleSettingsClick();
    // Restarts the module with its factory settings.
    void ButtonResetInitiallizationClick();

    IPAddressControls IP;
    ViSettingsControls Controls;
    QLabel* LabelMACAddrCaption;
    QPushButton* ButtonResetInitiallization;
    QPushButton* ButtonSetBACnetModuleSettings;
};
