#include "series/selvar680/frmSv680_SettingsPages.h"

#include "app/UserPrompt.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/Selvar680Writers.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using B = Sv680Bind;
using F = TFormSelvar680Form;

const char* const kIpEdits[] = {"MaskEditIP", "MaskEditSubnet", "MaskEditGateway", "MaskEditDNS1", "MaskEditDNS2"};

QList<Sv680Row> NetModuleRows()
{
    const char* ip = "|GroupBoxIP";
    return {
        {ip, "IP Address:", "MaskEditIP", B::Edit, "MNet_IPAddr", {}, "", "", "", 0, 0, 15},
        {ip, "Subnet Mask:", "MaskEditSubnet", B::Edit, "MNet_SubnetMask", {}, "", "", "", 0, 0, 15},
        {ip, "Default Gateway:", "MaskEditGateway", B::Edit, "MNet_Gateway", {}, "", "", "", 0, 0, 15},
        {ip, "Preferred DNS Server:", "MaskEditDNS1", B::Edit, "MNet_DNS1", {}, "", "", "", 0, 0, 15},
        {ip, "Alternate DNS Server:", "MaskEditDNS2", B::Edit, "MNet_DNS2", {}, "", "", "", 0, 0, 15},
        {"ZRQ-Net", "Modbus Port:", "EditModbusPort", B::Edit, "MNet_ModbusPort", {}, "Default modbus port: 502", "", "",
         0, 0, 5},
        {"ZRQ-Net", "Web Port (HTTP):", "EditWebPort", B::Edit, "MNet_WebPort", {}, "Default http port: 80", "", "", 0, 0,
         5},
        {"ZRQ-Net", "MAC Address:", "LabelMACAddrCaption", B::None, "", {}, "", "", "", 0, 0, 0, "LabelMACAddr"},
        {"|GroupBoxWiFi", "WiFi IP Address:", "LabelWiFiIPAddr", B::None, "", {}, "", "", "", 0, 0, 0, "LabelWiFiIP"},
    };
}

QList<Sv680Row> NetModule2Rows()
{
    const char* net = "ZRQ-Net";
    const char* mail = "Select mail contents  for  time interval type";
    return {
        {net, "Device Description:", "EditDeviceDescription", B::Edit, "MNet_DeviceDescription", {}, "", "", "", 0, 0, 30},
        {net, "Language:", "ComboLanguage", B::ComboIndex, "MNet_Language", {"English", "Chinese (Simplified)"}},
        {net, "Password:", "EditPassword", B::Edit, "MNet_Password", {}, "At most 12 chars (ASCII)", "", "", 0, 0, 12},
        {net, "Mail From:", "EditMailFrom", B::Edit, "MNet_MailFrom", {}, "", "", "", 0, 0, 30},
        {net, "Mail To #1:", "EditMailTo1", B::Edit, "MNet_MailTo1", {}, "", "", "", 0, 0, 40},
        {net, "Mail To #2:", "EditMailTo2", B::Edit, "MNet_MailTo2", {}, "", "", "", 0, 0, 40},
        {net, "Mail To #3:", "EditMailTo3", B::Edit, "MNet_MailTo3", {}, "", "", "", 0, 0, 40},
        {net, "Mail Subject:", "EditMailSubject", B::Edit, "MNet_MailSubject", {}, "", "", "", 0, 0, 30},
        {net, "Mail Server:", "EditMailServer", B::Edit, "MNet_MailServer", {}, "", "", "", 0, 0, 40},
        {net, "SMTP User Name:", "EditSMTPUserName", B::Edit, "MNet_SMTPUserName", {}, "", "", "", 0, 0, 40},
        {net, "SMTP User Password:", "EditSMTPUserPassword", B::Edit, "MNet_SMTPUserPassword"},
        {net, "Mail Sending Interval:", "EditMailInterval", B::Edit, "MNet_MailInterval", {},
         "Range: 5~1440, 0 for disable", "Minutes"},
        {mail, "Meter Parameter", "CheckRealTimeMetering", B::Check, "MNet_Mail_RealTimeMetering"},
        {mail, "Energy", "CheckEnergy", B::Check, "MNet_Mail_Energy"},
        {mail, "Harmonics", "CheckHarmonics", B::Check, "MNet_Mail_Harmonics"},
        {mail, "Demand", "CheckDemand", B::Check, "MNet_Mail_Demand"},
        {mail, "System Record", "CheckSystemRecord", B::Check, "MNet_Mail_SystemRecord"},
        {mail, "Alarm Record", "CheckAlarmRecord", B::Check, "MNet_Mail_AlarmRecord"},
        {mail, "SOE Record", "CheckSOERecord", B::Check, "MNet_Mail_SOERecord"},
        {mail, "TOU Current Month", "CheckTOUCurrMonth", B::Check, "MNet_Mail_TOUCurrMonth"},
        {mail, "System Event", "CheckSystemEvent", B::Check, "MNet_Mail_SystemEvent"},
        {mail, "Alarm Event", "CheckAlarmEvent", B::Check, "MNet_Mail_AlarmEvent"},
        {mail, "SOE Event", "CheckSOEEvent", B::Check, "MNet_Mail_SOEEvent"},
    };
}

}  // namespace

// --- Net Module -----------------------------------------------------------------------------------

TFrameSv680_NetModuleSettings::TFrameSv680_NetModuleSettings(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    QWidget* panel = Main;
    QVBoxLayout* column = MainColumn;
    auto* radios = new QWidget(panel);
    auto* radioRow = new QHBoxLayout(radios);
    auto* automatic = new QRadioButton(tr("Obtain IP settings automatically"), radios);
    automatic->setObjectName(QStringLiteral("RadioAutoIP"));
    auto* manual = new QRadioButton(tr("Use the following IP settings"), radios);
    manual->setObjectName(QStringLiteral("RadioManualIP"));
    radioRow->addWidget(automatic);
    radioRow->addWidget(manual);
    column->addWidget(radios);
    column->addWidget(Controls.Build(panel, NetModuleRows(), 1));
    QPushButton* update = AddButton(QStringLiteral("ButtonUpdate"), tr("Update Device"));
    QPushButton* reset = AddButton(QStringLiteral("ButtonResetInitiallization"), tr("Restore to Defaults"));
    connect(automatic, &QRadioButton::clicked, this, &TFrameSv680_NetModuleSettings::RadioAutoIPClick);
    connect(manual, &QRadioButton::clicked, this, &TFrameSv680_NetModuleSettings::RadioAutoIPClick);
    connect(update, &QPushButton::clicked, this, &TFrameSv680_NetModuleSettings::ButtonUpdateClick);
    connect(reset, &QPushButton::clicked, this, &TFrameSv680_NetModuleSettings::ButtonResetInitiallizationClick);
    UpdateFromModel();
    if (FirmwareBelow("2.60"))
        Controls.Group(QStringLiteral("GroupBoxWiFi"))->hide();
}

void TFrameSv680_NetModuleSettings::UpdateFromModel()
{
    TFrameSv680_SettingsPage::UpdateFromModel();
    if (!Form())
        return;
    const TSelvar680Settings& s = Form()->Settings;
    auto* automatic = findChild<QRadioButton*>(QStringLiteral("RadioAutoIP"));
    auto* manual = findChild<QRadioButton*>(QStringLiteral("RadioManualIP"));
    (s.NetDhcp ? automatic : manual)->setChecked(true);
    RadioAutoIPClick();
    Controls.Control<QLabel>(QStringLiteral("LabelMACAddrCaption"))->setText(s.NetMacText);
    Controls.Control<QLabel>(QStringLiteral("LabelWiFiIPAddr"))->setText(s.NetWifiIpText);
}

void TFrameSv680_NetModuleSettings::StoreToModel()
{
    TFrameSv680_SettingsPage::StoreToModel();
    if (!Form())
        return;
    TSelvar680Settings& s = Form()->Settings;
    // Fixed-width octets, as the meter's address texts are; a text of no four octets stays as
    // typed for the writer to refuse.
    for (QString& ip : s.NetIpTexts) {
        const QStringList octets = ip.split(u'.');
        bool ok = octets.size() == 4;
        int values[4] = {};
        for (int i = 0; ok && i < 4; ++i)
            values[i] = octets[i].trimmed().toInt(&ok);
        if (ok)
            ip = QString::asprintf("%3d.%3d.%3d.%3d", values[0], values[1], values[2], values[3]);
    }
    s.NetDhcp = findChild<QRadioButton*>(QStringLiteral("RadioAutoIP"))->isChecked();
    s.NetMacText = Controls.Control<QLabel>(QStringLiteral("LabelMACAddrCaption"))->text();
    s.NetWifiIpText = Controls.Control<QLabel>(QStringLiteral("LabelWiFiIPAddr"))->text();
}

void TFrameSv680_NetModuleSettings::RadioAutoIPClick()
{
    const bool automatic = findChild<QRadioButton*>(QStringLiteral("RadioAutoIP"))->isChecked();
    for (const char* name : kIpEdits) {
        QWidget* edit = Controls.Control(QLatin1String(name));
        edit->setEnabled(!automatic);
        if (automatic)
            Sv680PaintButtonFace(edit);
        else
            Sv680PaintWindow(edit);
    }
}

void TFrameSv680_NetModuleSettings::ButtonUpdateClick()
{
    UpdateDevice([this] { return Form()->SendNetModuleSettings(); });
}

void TFrameSv680_NetModuleSettings::ButtonResetInitiallizationClick()
{
    if (!ConfirmCommand(tr("Are you sure you want to restart ZRQ-Net module and restore all Net Module Settings to "
                           "factory defaults?")))
        return;
    Queue({QStringLiteral("01,10,00,FF,00,01,02,00,02"), F::ReadRequest(0x0102, 13)});
}

// --- Net Module 2 ---------------------------------------------------------------------------------

TFrameSv680_NetModuleSettings2::TFrameSv680_NetModuleSettings2(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    QWidget* panel = Main;
    QVBoxLayout* column = MainColumn;
    column->addWidget(Controls.Build(panel, NetModule2Rows(), 1));
    // The module's passwords are secrets: the entries never show them.
    for (const char* name : {"EditPassword", "EditSMTPUserPassword"})
        Controls.Control<QLineEdit>(QLatin1String(name))->setEchoMode(QLineEdit::Password);
    Controls.Control(QStringLiteral("CheckTOUCurrMonth"))->hide();
    QPushButton* update = AddButton(QStringLiteral("ButtonUpdate"), tr("Update Device"));
    connect(update, &QPushButton::clicked, this, &TFrameSv680_NetModuleSettings2::ButtonUpdateClick);
    auto* smtpPassword = Controls.Control<QLineEdit>(QStringLiteral("EditSMTPUserPassword"));
    smtpPassword->setMaxLength(Selvar680SmtpPasswordCapacity(Form() ? Form()->FirmwareVersion : QString()));
    UpdateFromModel();
    smtpPassword->setToolTip(FirmwareBelow("2.20") ? tr("At most 12 chars (ASCII)") : tr("At most 32 chars (ASCII)"));
}

void TFrameSv680_NetModuleSettings2::ButtonUpdateClick()
{
    UpdateDevice([this] { return Form()->SendNetModule2Settings(); });
}
