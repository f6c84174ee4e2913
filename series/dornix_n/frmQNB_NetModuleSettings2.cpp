/*
 * Turns one table of rows into a settings page: a row joins a control to a key of the settings
 * model, and the base page is built from that table. The constructor then adds what the rows do
 * not hold, such as text lengths, masked passwords and firmware limits, and fills the controls
 * from the model last. A click on the update button hands the form's sending method to
 * WriteSettings.
 */
#include "series/dornix_n/frmQNB_NetModuleSettings2.h"

#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using B = SettingsBind;

// The group captions are shared constants, so that the eleven content checks name one group to the
// letter, double spaces included.
const char* const kContents = "Select mail contents  for  time interval type";
const char* const kMail = "Mail Settings";

// A row gives group, caption, control name, binding and model key, then as needed the choices, the
// hint and the unit. EditMailInterval has no choices, so an empty list keeps their place before
// its range hint and its unit.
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

// The table is a namespace-scope object filled at program start, so initializers of globals in
// other sources must not rely on it.
const QList<QNSettingsRow>& TFrameQNB_NetModuleSettings2::Rows() { return kNet2Rows; }

TFrameQNB_NetModuleSettings2::TFrameQNB_NetModuleSettings2(TFormDornixTN* owner)
    : QNSettingsPage(owner, kNet2Rows, 1)
{
    const struct {
        const char* edit;
        int length;
    } lengths[] = {{"EditDeviceDescription", 40}, {"EditPassword", 12},    {"EditMailFrom", 40},
                   {"EditMailTo1", 40},           {"EditMailTo2", 40},     {"EditMailTo3", 40},
                   {"EditMailSubject", 40},       {"EditMailServer", 40},  {"EditSMTPUserName", 40}};
    // Names in this list must match rows of the table, because the control found is used without a
    // check. A limit also cuts text set by code, so a longer model value shows shortened.
    for (const auto& l : lengths)
        Control<QLineEdit>(QLatin1String(l.edit))->setMaxLength(l.length);
    // The module's passwords are not shown in the clear.
    for (const char* secret : {"EditPassword", "EditSMTPUserPassword"})
        Control<QLineEdit>(QLatin1String(secret))->setEchoMode(QLineEdit::Password);
    // The language row is hidden, not removed: its control and its binding to MNet_Language stay
    // in place.
    Control(QStringLiteral("ComboLanguage"))->setVisible(false);
    Controls.Label(QStringLiteral("ComboLanguage"))->setVisible(false);
    // Before firmware 3.01 five of the eleven content checks are hidden and six remain.
    if (!FirmwareFrom("3.01")) {
        for (const char* check : {"CheckSequence", "CheckAlarmRecord", "CheckPQRecord", "CheckAlarmEvent", "CheckPQEvent"})
            Control(QLatin1String(check))->setVisible(false);
        // Older firmware takes a shorter password, so this hint replaces the 32 characters named
        // in the row.
        Control(QStringLiteral("EditSMTPUserPassword"))->setToolTip(tr("At most 12 chars (ASCII)"));
    }
    ButtonSetNetModuleSettings = AddUpdateButton("ButtonSetNetModuleSettings");
    connect(ButtonSetNetModuleSettings, &QPushButton::clicked, this,
            &TFrameQNB_NetModuleSettings2::ButtonSetNetModuleSettingsClick);
    // Filling comes last, when the controls exist and their length limits are set.
    UpdateFromModel();
}

void TFrameQNB_NetModuleSettings2::ButtonSetNetModuleSettingsClick()
{
    WriteSettings(&TFormDornixTNForm::SendNetModule2Settings);
}
