/*
 * Edits the net module's description, language, password and mail settings, with its entries built
 * from one row table. The binding names in the rows let the base page move the values to and from
 * the settings record, so this class has no update or store method of its own. The constructor
 * adds what the rows don't carry: masked passwords, a length limit that depends on the firmware,
 * and one hidden check box. Updating hands a send function to UpdateDevice.
 */
#include "series/selvar680/frmSv680_NetModuleSettings2.h"

#include "series/selvar680/Selvar680Writers.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using B = Sv680Bind;

// A new setting needs a row here whose binding name the settings record knows. The language is
// bound by its position in the list, 0 for English and 1 for Chinese, so reordering the choices
// would change what a stored value means.
QList<Sv680Row> NetModule2Rows()
{
    // Every row of a group uses the same variable, so the group texts can't drift apart, unusual
    // spacing included.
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

TFrameSv680_NetModuleSettings2::TFrameSv680_NetModuleSettings2(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    // The rows must be built first, since everything below finds its controls by name.
    MainColumn->addWidget(Controls.Build(Main, NetModule2Rows(), 1));
    // The module's passwords are secrets: the entries never show them.
    for (const char* name : {"EditPassword", "EditSMTPUserPassword"})
        Controls.Control<QLineEdit>(QLatin1String(name))->setEchoMode(QLineEdit::Password);
    // Hidden rather than dropped from the table: the check box stays bound, so its setting still
    // has a control behind it though the user can't change it.
    Controls.Control(QStringLiteral("CheckTOUCurrMonth"))->hide();
    QPushButton* update = AddButton(QStringLiteral("ButtonUpdate"), tr("Update Device"));
    connect(update, &QPushButton::clicked, this, &TFrameSv680_NetModuleSettings2::ButtonUpdateClick);
    auto* smtpPassword = Controls.Control<QLineEdit>(QStringLiteral("EditSMTPUserPassword"));
    // The limit depends on the firmware, which is why the table row gives none; without a logic
    // form an empty version is passed. It is set before UpdateFromModel fills the entry, and
    // QLineEdit cuts any text longer than its limit.
    smtpPassword->setMaxLength(Selvar680SmtpPasswordCapacity(Form() ? Form()->ModelFirmware() : QString()));
    UpdateFromModel();
    // The hint is chosen here by its own firmware comparison, apart from
    // Selvar680SmtpPasswordCapacity, so a change to the capacity has to be made in both places to
    // keep hint and limit in agreement.
    smtpPassword->setToolTip(FirmwareBelow("2.20") ? tr("At most 12 chars (ASCII)") : tr("At most 32 chars (ASCII)"));
}

void TFrameSv680_NetModuleSettings2::ButtonUpdateClick()
{
    // UpdateDevice receives the sending step as a function and decides when to run it.
    UpdateDevice([this] { return Form()->SendNetModule2Settings(); });
}
