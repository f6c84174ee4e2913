/*
 * Edits the network settings of the ZRQ-Net module: automatic or manual addressing, five addresses
 * and two ports, with a MAC address line that can be hidden. AfterUpdate brings the addresses, the
 * radio pair and the visibility of the MAC line from the model into the controls, and BeforeStore
 * takes them back. RadioAutoIPClick enables the address edits only in manual mode. One button
 * sends the settings; the other, after confirmation, queues a restore to factory defaults.
 */
#include "series/dornix_n/frmQNB_NetModuleSettings.h"

#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using B = SettingsBind;

// Runs parallel to kAddressKeys and to the first five rows of kNetRows: one index means the same
// address in all three, so a change of order has to be made in each.
const char* const kAddressEdits[] = {"MaskEditIP", "MaskEditSubnet", "MaskEditGateway", "MaskEditDNS1", "MaskEditDNS2"};

const QList<QNSettingsRow> kNetRows = {
    {"ZRQ-Net", "IP Address:", "MaskEditIP", B::Edit, ""},
    {"ZRQ-Net", "Subnet Mask:", "MaskEditSubnet", B::Edit, ""},
    {"ZRQ-Net", "Default Gateway:", "MaskEditGateway", B::Edit, ""},
    {"ZRQ-Net", "Preferred DNS Server:", "MaskEditDNS1", B::Edit, ""},
    {"ZRQ-Net", "Alternate DNS Server:", "MaskEditDNS2", B::Edit, ""},
    {"ZRQ-Net", "Modbus Port:", "EditModbusPort", B::Edit, "MNet_ModbusPort", {}, "Default modbus port: 502"},
    {"ZRQ-Net", "Web Port (HTTP):", "EditWebPort", B::Edit, "MNet_WebPort", {}, "Default http port: 80"},
};

// The address fields of the model by edit: the edits keep the fixed-width text, blanks included.
const char* const kAddressKeys[] = {"MNet_IPAddr", "MNet_SubnetMask", "MNet_Gateway", "MNet_DNS1", "MNet_DNS2"};


}  // namespace

const QList<QNSettingsRow>& TFrameQNB_NetModuleSettings::Rows() { return kNetRows; }

QHash<QString, QString> TFrameQNB_NetModuleSettings::AddressCaptions()
{
    QHash<QString, QString> captions;
    for (int i = 0; i < 5; ++i) {
        // The key is replaced in a copy, so kNetRows stays as it is while the caption is looked up
        // under the model's address key.
        QList<QNSettingsRow> row{kNetRows[i]};
        row[0].key = QLatin1String(kAddressKeys[i]);
        captions.insert(row[0].key, SettingsRowCaption(row, row[0].key));
    }
    return captions;
}

TFrameQNB_NetModuleSettings::TFrameQNB_NetModuleSettings(TFormDornixTN* owner)
    : QNSettingsPage(owner, kNetRows, 1)
{
    QGroupBox* group = Controls.Group(QStringLiteral("ZRQ-Net"));
    auto* form = static_cast<QFormLayout*>(group->layout());
    RadioAutoIP = new QRadioButton(tr("Obtain IP settings automatically"), group);
    RadioAutoIP->setObjectName(QStringLiteral("RadioAutoIP"));
    RadioManualIP = new QRadioButton(tr("Use the following IP settings"), group);
    RadioManualIP->setObjectName(QStringLiteral("RadioManualIP"));
    // Rows 0 and 1 put both choices above the rows already in the group.
    form->insertRow(0, RadioAutoIP);
    form->insertRow(1, RadioManualIP);
    for (const char* name : kAddressEdits) {
        auto* edit = Control<QLineEdit>(QLatin1String(name));
        // Three digits an octet, the dots kept, blanks where no digit was typed.
        edit->setInputMask(QStringLiteral("000.000.000.000; "));
    }
    // Five characters are enough for the largest port number, 65535.
    for (const char* name : {"EditModbusPort", "EditWebPort"})
        Control<QLineEdit>(QLatin1String(name))->setMaxLength(5);
    LabelMACAddr = new QLabel(tr("MAC Address:"), group);
    LabelMACAddr->setObjectName(QStringLiteral("LabelMACAddr"));
    LabelMACAddrCaption = new QLabel(group);
    LabelMACAddrCaption->setObjectName(QStringLiteral("LabelMACAddrCaption"));
    form->addRow(LabelMACAddr, LabelMACAddrCaption);
    LabelMACAddr->setVisible(false);
    LabelMACAddrCaption->setVisible(false);

    ButtonSetNetModuleSettings = AddUpdateButton("ButtonSetNetModuleSettings");
    ButtonResetInitiallization = AddUpdateButton("ButtonResetInitiallization", tr("Restore to Defaults"));
    connect(RadioAutoIP, &QRadioButton::clicked, this, &TFrameQNB_NetModuleSettings::RadioAutoIPClick);
    connect(RadioManualIP, &QRadioButton::clicked, this, &TFrameQNB_NetModuleSettings::RadioAutoIPClick);
    connect(ButtonSetNetModuleSettings, &QPushButton::clicked, this,
            &TFrameQNB_NetModuleSettings::ButtonSetNetModuleSettingsClick);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
            &TFrameQNB_NetModuleSettings::ButtonResetInitiallizationClick);
    // The first load comes last because AfterUpdate uses the radio buttons and MAC labels created
    // above.
    UpdateFromModel();
}

void TFrameQNB_NetModuleSettings::RadioAutoIPClick()
{
    const bool automatic = RadioAutoIP->isChecked();
    for (const char* name : kAddressEdits) {
        QWidget* edit = Control(QLatin1String(name));
        edit->setEnabled(!automatic);
        if (automatic)
            PaintButtonFace(edit);
        else
            PaintWindow(edit);
    }
}

void TFrameQNB_NetModuleSettings::AfterUpdate()
{
    const TDornixTNSettings& s = Form()->Settings;
    const bool automatic = s.Flag(QStringLiteral("MNet_AutoIP"));
    // A choice for which KeepsChange is true is left alone. Otherwise the pair follows the model
    // and is noted as 0 for automatic or 1 for manual, the same coding BeforeStore compares
    // against.
    if (!SettingsRecord::KeepsChange(RadioAutoIP)) {
        RadioAutoIP->setChecked(automatic);
        RadioManualIP->setChecked(!automatic);
        NoteRadioPair(RadioAutoIP, RadioManualIP, automatic ? 0 : 1);
    }
    // Checking a radio button in code does not emit clicked, so the edits are switched here. The
    // handler reads the button and not the model, so a kept choice also gets matching edits.
    RadioAutoIPClick();
    for (int i = 0; i < 5; ++i)
        ShowInControl(Control<QLineEdit>(QLatin1String(kAddressEdits[i])), SettingsBind::Edit,
                      s.Text(QLatin1String(kAddressKeys[i])));
    LabelMACAddrCaption->setText(Form()->ModuleMac);
    LabelMACAddr->setVisible(s.Flag(QStringLiteral("MNetMACCaptionShown")));
    LabelMACAddrCaption->setVisible(s.Flag(QStringLiteral("MNetMACValueShown")));
}

void TFrameQNB_NetModuleSettings::BeforeStore()
{
    TDornixTNSettings& s = Form()->Settings;
    s.SetFlag(QStringLiteral("MNet_AutoIP"), RadioPairValue(RadioAutoIP, RadioAutoIP->isChecked() ? 0 : 1) == 0);
    for (int i = 0; i < 5; ++i) {
        const QLineEdit* edit = Control<QLineEdit>(QLatin1String(kAddressEdits[i]));
        // displayText keeps the blanks of the mask, so an address has its full 15 characters; text
        // would drop them. It is used only when Unchanged returns no value.
        s.SetText(QLatin1String(kAddressKeys[i]), SettingsRecord::Unchanged(edit).value_or(edit->displayText()).toString());
    }
    // isHidden tells whether the label itself was hidden, so the flags stay right while the whole
    // page is off screen, when isVisible would be false.
    s.SetFlag(QStringLiteral("MNetMACCaptionShown"), !LabelMACAddr->isHidden());
    s.SetFlag(QStringLiteral("MNetMACValueShown"), !LabelMACAddrCaption->isHidden());
}

void TFrameQNB_NetModuleSettings::ButtonSetNetModuleSettingsClick()
{
    WriteSettings(&TFormDornixTNForm::SendNetModuleSettings);
}

void TFrameQNB_NetModuleSettings::ButtonResetInitiallizationClick()
{
    if (!ConfirmCommand(tr("Are you sure you want to restart ZRQ-Net module and restore all Net Module Settings to "
                           "factory defaults?")))
        return;
    // Firmware from "3.01" on gets a different pair of commands than older firmware. Declining the
    // question returns before either pair is queued.
    if (FirmwareFrom("3.01"))
        Queue({QStringLiteral("01,10,1C,02,00,01,02,00,02"), QStringLiteral("01,03,1C,03,00,0D")});
    else
        Queue({QStringLiteral("01,10,01,19,00,01,02,00,02"), QStringLiteral("01,03,20,02,00,0D")});
}
