#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_n/frmQN_SettingsPage.h"

#include <QHash>

// The ZRQ-Net module's IP settings, ports and MAC address, with "Restore to Defaults".
class TFrameQNB_NetModuleSettings : public QNSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQNB_NetModuleSettings(TFormDornixTN* owner);
    static const QList<QNSettingsRow>& Rows();
    // The captions of the address fields the page fills itself, by key ("ZRQ-Net, Default Gateway").
    static QHash<QString, QString> AddressCaptions();

    // The address edits are usable only with fixed IP settings.
    void RadioAutoIPClick();
    void ButtonSetNetModuleSettingsClick();
    void ButtonResetInitiallizationClick();

    QRadioButton* RadioAutoIP = nullptr;
    QRadioButton* RadioManualIP = nullptr;
    QLabel* LabelMACAddr = nullptr;
    QLabel* LabelMACAddrCaption = nullptr;
    QPushButton* ButtonSetNetModuleSettings = nullptr;
    QPushButton* ButtonResetInitiallization = nullptr;

protected:
    void AfterUpdate() override;
    void BeforeStore() override;
};
