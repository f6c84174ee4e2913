#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/frmQM_Page.h"

class DornixVISettings;

// The IP settings of a plug-in module: automatic or by hand, and the five addresses as
// "%3d.%3d.%3d.%3d" texts. The ZRQ-Net and ZRQ-BACnet pages share them.
class IPAddressControls {
public:
    // Adds the radio buttons and the address edits to parent's form; prefix is the fields' ("MNet_").
    void Build(QWidget* parent, class QFormLayout* form, const QString& prefix);
    void Show(const DornixVISettings& settings) const;
    void Store(DornixVISettings& settings) const;
    // The address edits are usable only for settings by hand.
    void RadioAutoIPClick() const;

    // An address as typed, back in the meter's layout: each octet right-aligned in three characters.
    static QString NormalizedAddress(const QString& text);

    QRadioButton* RadioAutoIP = nullptr;
    QRadioButton* RadioManualIP = nullptr;
    QList<QLineEdit*> Addresses;  // IP, subnet mask, gateway, DNS 1, DNS 2

private:
    QString m_prefix;
};

// The ZRQ-Net module: IP settings, Modbus and web ports, its MAC address.
class TFrameQM_NetModuleSettings : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_NetModuleSettings(TFormDornixVI* owner);

    void UpdateFromModel() override;
    void StoreToModel() override;
    void ButtonSetNetModuleSettingsClick();
    // Restarts the module with its factory settings.
    void ButtonResetInitiallizationClick();

    IPAddressControls IP;
    ViSettingsControls Controls;
    QLabel* LabelMACAddr;
    QLabel* LabelMACAddrCaption;
    QPushButton* ButtonResetInitiallization;
    QPushButton* ButtonSetNetModuleSettings;
};
