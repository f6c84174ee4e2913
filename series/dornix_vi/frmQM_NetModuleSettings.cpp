/*
 * Edits the settings of the ZRQ-Net module: address mode, five addresses and two ports, with a MAC
 * address shown when the model says so. The form holds the settings: UpdateFromModel copies them
 * into the controls and StoreToModel copies them back, with IPAddressControls and Controls each
 * handling their share. The address part names its settings by a prefix and must be built before
 * it can show or store them. The buttons start the write of the settings or queue the restore of
 * the defaults.
 */
#include "series/dornix_vi/frmQM_NetModuleSettings.h"

#include "device/SettingsControlTable.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct AddressRow {
    const char* caption;
    const char* name;
    const char* key;
};

// Build fills Addresses in this order, and Show and Store pair the two by index.
const AddressRow kAddresses[] = {
    {"IP Address:", "MaskEditIP", "IPAddr"},
    {"Subnet Mask:", "MaskEditSubnet", "SubnetMask"},
    {"Default Gateway:", "MaskEditGateway", "Gateway"},
    {"Preferred DNS Server:", "MaskEditDNS1", "DNS1"},
    {"Alternate DNS Server:", "MaskEditDNS2", "DNS2"},
};

}  // namespace

// Makes the radios and edits and keeps the prefix that Show and Store rely on. Call it once per
// object: a second call would append five more edits, whose indexes run past the end of
// kAddresses.
void IPAddressControls::Build(QWidget* parent, QFormLayout* form, const QString& prefix)
{
    m_prefix = prefix;
    RadioAutoIP = new QRadioButton(QObject::tr("Obtain IP settings automatically"), parent);
    RadioAutoIP->setObjectName(QStringLiteral("RadioAutoIP"));
    RadioManualIP = new QRadioButton(QObject::tr("Use the following IP settings"), parent);
    RadioManualIP->setObjectName(QStringLiteral("RadioManualIP"));
    form->addRow(RadioAutoIP);
    form->addRow(RadioManualIP);
    for (const AddressRow& row : kAddresses) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QLatin1String(row.name));
        // In this mask 0 allows a digit without demanding it, so octets may be left short or
        // empty.
        edit->setInputMask(QStringLiteral("000.000.000.000;_"));
        form->addRow(QObject::tr(row.caption), edit);
        NoteFieldCaption(edit, prefix + QLatin1String(row.key), QObject::tr(row.caption).remove(u':'));
        Addresses << edit;
    }
    // The lambda keeps this object's address, so the object must not move or go away while the
    // radios can toggle. A switch toggles both radios and runs the handler twice, with the same
    // result.
    for (QRadioButton* radio : {RadioAutoIP, RadioManualIP})
        QObject::connect(radio, &QRadioButton::toggled, parent, [this] { RadioAutoIPClick(); });
}

void IPAddressControls::Show(const DornixVISettings& settings) const
{
    const bool automatic = settings.Flag(m_prefix + QStringLiteral("AutoIP"));
    // While KeepsChange holds for the automatic radio, the pair stays as it is. Otherwise it is
    // noted as 0 for automatic and 1 for manual, the numbers Store works with.
    if (!SettingsRecord::KeepsChange(RadioAutoIP)) {
        RadioAutoIP->setChecked(automatic);
        RadioManualIP->setChecked(!automatic);
        NoteRadioPair(RadioAutoIP, RadioManualIP, automatic ? 0 : 1);
    }
    for (int i = 0; i < Addresses.size(); ++i)
        ShowInControl(Addresses[i], SettingsBind::Edit, settings.Text(m_prefix + QLatin1String(kAddresses[i].key)));
    // Needed because toggled is not sent when the radios already had these states, and the edits
    // might then not match the mode.
    RadioAutoIPClick();
}

void IPAddressControls::Store(DornixVISettings& settings) const
{
    settings.SetFlag(m_prefix + QStringLiteral("AutoIP"), RadioPairValue(RadioAutoIP, RadioAutoIP->isChecked() ? 0 : 1) == 0);
    // The addresses are stored in automatic mode as well. An edit for which Unchanged holds a
    // value stores that value, another one its padded text.
    for (int i = 0; i < Addresses.size(); ++i) {
        const QLineEdit* edit = Addresses[i];
        settings.SetText(m_prefix + QLatin1String(kAddresses[i].key),
                         SettingsRecord::Unchanged(edit).value_or(NormalizedAddress(edit->text())).toString());
    }
}

void IPAddressControls::RadioAutoIPClick() const
{
    for (QLineEdit* edit : Addresses) {
        edit->setEnabled(!RadioAutoIP->isChecked());
        if (RadioAutoIP->isChecked())
            PaintButtonFaceColor(edit);
        else
            PaintWindowColor(edit);
    }
}

QString IPAddressControls::NormalizedAddress(const QString& text)
{
    // The writers read each octet from its own three characters.
    const QStringList octets = text.split(u'.');
    if (octets.size() != 4)
        return text;
    QStringList padded;
    for (const QString& octet : octets)
        padded << octet.trimmed().rightJustified(3, u' ');
    return padded.join(u'.');
}

TFrameQM_NetModuleSettings::TFrameQM_NetModuleSettings(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    auto* box = new QGroupBox(QStringLiteral("ZRQ-Net"), this);
    box->setObjectName(QStringLiteral("GroupBoxZRQNet"));
    auto* form = new QFormLayout(box);
    IP.Build(box, form, QStringLiteral("MNet_"));
    const ViSettingsRow ports[] = {
        {"", "Modbus Port:", "EditModbusPort", ViBind::Edit, "MNet_ModbusPort", {}, "Default modbus port: 502"},
        {"", "Web Port (HTTP):", "EditWebPort", ViBind::Edit, "MNet_WebPort", {}, "Default http port: 80"},
    };
    for (const ViSettingsRow& row : ports) {
        auto* edit = new QLineEdit(box);
        edit->setMaxLength(5);
        Controls.Add(row, edit);
        form->addRow(tr(qUtf8Printable(row.caption)), edit);
    }
    // LabelMACAddr is the caption and LabelMACAddrCaption holds the address, despite the names.
    LabelMACAddr = new QLabel(tr("MAC Address:"), box);
    LabelMACAddr->setObjectName(QStringLiteral("LabelMACAddr"));
    LabelMACAddrCaption = new QLabel(box);
    LabelMACAddrCaption->setObjectName(QStringLiteral("LabelMACAddrCaption"));
    form->addRow(LabelMACAddr, LabelMACAddrCaption);
    LabelMACAddr->setVisible(false);
    LabelMACAddrCaption->setVisible(false);
    Content->insertWidget(0, box);
    LimitToReferenceWidth(box);

    ButtonResetInitiallization = new QPushButton(tr("Restore to Defaults"), PanelButtom);
    ButtonResetInitiallization->setObjectName(QStringLiteral("ButtonResetInitiallization"));
    ButtonSetNetModuleSettings = new QPushButton(tr("Update Device"), PanelButtom);
    ButtonSetNetModuleSettings->setObjectName(QStringLiteral("ButtonSetNetModuleSettings"));
    PanelButtom->layout()->addWidget(ButtonResetInitiallization);
    PanelButtom->layout()->addWidget(ButtonSetNetModuleSettings);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
            &TFrameQM_NetModuleSettings::ButtonResetInitiallizationClick);
    connect(ButtonSetNetModuleSettings, &QPushButton::clicked, this,
            &TFrameQM_NetModuleSettings::ButtonSetNetModuleSettingsClick);
    // Comes last, for it uses the controls made above.
    UpdateFromModel();
}

void TFrameQM_NetModuleSettings::UpdateFromModel()
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    IP.Show(form->Settings);
    Controls.Show(form->Settings);
    LabelMACAddrCaption->setText(form->Meter.NetModuleMac);
    LabelMACAddr->setVisible(form->Meter.NetModuleMacVisible[0]);
    LabelMACAddrCaption->setVisible(form->Meter.NetModuleMacVisible[1]);
    ButtonSetNetModuleSettings->setEnabled(form->NetModuleButtonsEnabled);
    ButtonResetInitiallization->setEnabled(form->NetModuleButtonsEnabled);
}

void TFrameQM_NetModuleSettings::StoreToModel()
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    IP.Store(form->Settings);
    Controls.Store(form->Settings);
    form->Meter.NetModuleMac = LabelMACAddrCaption->text();
    // isHidden tells what setVisible asked for; isVisible would also be false while the page
    // itself is not on screen.
    form->Meter.NetModuleMacVisible = {!LabelMACAddr->isHidden(), !LabelMACAddrCaption->isHidden()};
    // isEnabledTo leaves out a disabling of the page or its parents. One button is enough to ask,
    // as UpdateFromModel sets both from this flag.
    form->NetModuleButtonsEnabled = ButtonSetNetModuleSettings->isEnabledTo(this);
}

void TFrameQM_NetModuleSettings::ButtonSetNetModuleSettingsClick()
{
    WriteSettings(&TFormDornixVIForm::SendNetModuleSettings);
}

void TFrameQM_NetModuleSettings::ButtonResetInitiallizationClick()
{
    // Declining queues nothing. The fields and the form's settings are not changed here.
    if (!ConfirmCommand(tr("Are you sure you want to restart ZRQ-Net module and restore all Net Module Settings to "
                           "factory defaults?")))
        return;
    Queue({QStringLiteral("01,10,10,1A,00,01,02,00,02"), QStringLiteral("01,03,01,02,00,0D")});
}
