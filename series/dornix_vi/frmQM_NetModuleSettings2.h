#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/frmQM_Page.h"

// The ZRQ-Net module's second group: device description, web password, mail server and the
// contents of the interval mails.
class TFrameQM_NetModuleSettings2 : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_NetModuleSettings2(TFormDornixVI* owner);

    static QList<ViSettingsRow> Rows();

    void UpdateFromModel() override;
    void StoreToModel() override;
    void ButtonSetNetModuleSettingsClick();

    ViSettingsControls Controls;
    QPushButton* ButtonSetNetModuleSettings;
};
