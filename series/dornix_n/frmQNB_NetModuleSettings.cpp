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

using B = QNBind;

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

const char* const kContents = "Select mail contents  for  time interval type";
const char* const kMail = "Mail Settings";

const QList<QNSettingsRow> kNet2Rows = {
    {"ZRQ-Net", "Device Description:", "EditDeviceDescription", B::Edit, "MNet_DeviceDescription"},
    {"ZRQ-Net", "Language:", "ComboLanguage", B::ComboIndex, "MNet_Language", {"English", "Chinese (Simplified)"}},
    {"ZRQ-Net", "Password:", "EditPassword", B::Edit, "MNet_Password", {}, "At most 12 chars (ASCII)"},
    {kMail, "Mail From:", "EditMailFrom", B::Edit, "MNet_MailFrom"},
    {kMail, "Mail To #1:", "EditMailTo1", B::Edit, "MNet_MailTo1"},
    {kMail, "Mail To #2:", "EditMailTo2", B::Edit, "MNet_MailTo2"},
    {kMail, "Mail To #3:", "EditMailTo3", B::Edit, "MNet_MailTo3"},
    {kMail, "Mail Subject:", "EditMailSubject", B::Edit, "MNet_MailSubject"},
    {kMail, "Mail Sending Interval:", "EditMailInterval", B::Edit, "MNet_MailInterval", {}, "Range: 5~1440, 0 for disable",
     "Minutes"},
    {kMail, "Mail Server:", "EditMailServer", B::Edit, "MNet_MailServer"},
    {kMail, "SMTP User Name:", "EditSMTPUserName", B::Edit, "MNet_SMTPUserName"},
    {kMail, "SMTP User Password:", "EditSMTPUserPassword", B::Edit, "MNet_SMTPUserPassword", {}, "At most 32 chars (ASCII)"},
    {kContents, "Meter Parameter", "CheckRealTimeMetering", B::Check, "MNet_Mail_RealTimeMetering"},
    {kContents, "Energy", "CheckEnergy", B::Check, "MNet_Mail_Energy"},
    {kContents, "Harmonics", "CheckHarmonics", B::Check, "MNet_Mail_Harmonics"},
    {kContents, "Sequence", "CheckSequence", B::Check, "MNet_Mail_Sequence"},
    {kContents, "Max and Min", "CheckMaxandMin", B::Check, "MNet_Mail_MaxandMin"},
    {kContents, "Alarm Record", "CheckAlarmRecord", B::Check, "MNet_Mail_AlarmRecord"},
    {kContents, "SOE Record", "CheckSOERecord", B::Check, "MNet_Mail_SOERecord"},
    {kContents, "PQ Record", "CheckPQRecord", B::Check, "MNet_Mail_PQRecord"},
    {kContents, "Alarm Event", "CheckAlarmEvent", B::Check, "MNet_Mail_AlarmEvent"},
    {kContents, "SOE Event", "CheckSOEEvent", B::Check, "MNet_Mail_SOEEvent"},
    {kContents, "PQ Event", "CheckPQEvent", B::Check, "MNet_Mail_PQEvent"},
};

}  // namespace

TFrameQNB_NetModuleSettings::TFrameQNB_NetModuleSettings(TFormDornixTN* owner)
    : QNSettingsPage(owner, kNetRows, 1)
{
    QGroupBox* group = Controls.Group(QStringLiteral("ZRQ-Net"));
    auto* form = static_cast<QFormLayout*>(group->layout());
    RadioAutoIP = new QRadioButton(tr("Obtain IP settings automatically"), group);
    RadioAutoIP->setObjectName(QStringLiteral("RadioAutoIP"));
    RadioManualIP = new QRadioButton(tr("Use the following IP settings"), group);
    RadioManualIP->setObjectName(QStringLiteral("RadioManualIP"));
    form->insertRow(0, RadioAutoIP);
    form->insertRow(1, RadioManualIP);
    for (const char* name : kAddressEdits) {
        auto* edit = Control<QLineEdit>(QLatin1String(name));
        // Three digits an octet, the dots kept, blanks where no digit was typed.
        edit->setInputMask(QStringLiteral("000.000.000.000; "));
    }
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
    RadioAutoIP->setChecked(automatic);
    RadioManualIP->setChecked(!automatic);
    RadioAutoIPClick();
    for (int i = 0; i < 5; ++i)
        Control<QLineEdit>(QLatin1String(kAddressEdits[i]))->setText(s.Text(QLatin1String(kAddressKeys[i])));
    LabelMACAddrCaption->setText(s.Text(QStringLiteral("MNetMACAddress")));
    LabelMACAddr->setVisible(s.Flag(QStringLiteral("MNetMACCaptionShown")));
    LabelMACAddrCaption->setVisible(s.Flag(QStringLiteral("MNetMACValueShown")));
}

void TFrameQNB_NetModuleSettings::BeforeStore()
{
    TDornixTNSettings& s = Form()->Settings;
    s.SetFlag(QStringLiteral("MNet_AutoIP"), RadioAutoIP->isChecked());
    for (int i = 0; i < 5; ++i)
        s.SetText(QLatin1String(kAddressKeys[i]), Control<QLineEdit>(QLatin1String(kAddressEdits[i]))->displayText());
    s.SetText(QStringLiteral("MNetMACAddress"), LabelMACAddrCaption->text());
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
    if (FirmwareFrom("3.01"))
        Queue({QStringLiteral("01,10,1C,02,00,01,02,00,02"), QStringLiteral("01,03,1C,03,00,0D")});
    else
        Queue({QStringLiteral("01,10,01,19,00,01,02,00,02"), QStringLiteral("01,03,20,02,00,0D")});
}

// --- second page -------------------------------------------------------------------------------

TFrameQNB_NetModuleSettings2::TFrameQNB_NetModuleSettings2(TFormDornixTN* owner)
    : QNSettingsPage(owner, kNet2Rows, 1)
{
    const struct {
        const char* edit;
        int length;
    } lengths[] = {{"EditDeviceDescription", 40}, {"EditPassword", 12},    {"EditMailFrom", 40},
                   {"EditMailTo1", 40},           {"EditMailTo2", 40},     {"EditMailTo3", 40},
                   {"EditMailSubject", 40},       {"EditMailServer", 40},  {"EditSMTPUserName", 40}};
    for (const auto& l : lengths)
        Control<QLineEdit>(QLatin1String(l.edit))->setMaxLength(l.length);
    // The module's passwords are not shown in the clear.
    for (const char* secret : {"EditPassword", "EditSMTPUserPassword"})
        Control<QLineEdit>(QLatin1String(secret))->setEchoMode(QLineEdit::Password);
    Control(QStringLiteral("ComboLanguage"))->setVisible(false);
    Controls.Label(QStringLiteral("ComboLanguage"))->setVisible(false);
    if (!FirmwareFrom("3.01")) {
        for (const char* check : {"CheckSequence", "CheckAlarmRecord", "CheckPQRecord", "CheckAlarmEvent", "CheckPQEvent"})
            Control(QLatin1String(check))->setVisible(false);
        Control(QStringLiteral("EditSMTPUserPassword"))->setToolTip(tr("At most 12 chars (ASCII)"));
    }
    ButtonSetNetModuleSettings = AddUpdateButton("ButtonSetNetModuleSettings");
    connect(ButtonSetNetModuleSettings, &QPushButton::clicked, this,
            &TFrameQNB_NetModuleSettings2::ButtonSetNetModuleSettingsClick);
    UpdateFromModel();
}

void TFrameQNB_NetModuleSettings2::ButtonSetNetModuleSettingsClick()
{
    WriteSettings(&TFormDornixTNForm::SendNetModule2Settings);
}
