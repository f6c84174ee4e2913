#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_n/frmQN_SettingsPage.h"

// The ZRQ-Net module's description, web password, mail settings and mail contents.
class TFrameQNB_NetModuleSettings2 : public QNSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQNB_NetModuleSettings2(TFormDornixTN* owner);
    static const QList<QNSettingsRow>& Rows();

    void ButtonSetNetModuleSettingsClick();

    QPushButton* ButtonSetNetModuleSettings = nullptr;
};
