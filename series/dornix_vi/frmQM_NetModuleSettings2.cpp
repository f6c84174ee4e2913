/*
 * Builds a settings page from one table of rows: the rows create the controls, tie each to a field
 * of the settings model and drive the loop that limits the text lengths. Values move between the
 * logic form's Settings and the controls through UpdateFromModel and StoreToModel. The update
 * button passes SendNetModule2Settings to WriteSettings, which calls StoreToModel just before that
 * builder, so the builder finds the edited values in the model. Whether the button is enabled is
 * carried along as NetModule2Writable.
 */
#include "series/dornix_vi/frmQM_NetModuleSettings2.h"

#include "series/dornix_vi/frmDornixVIForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

using B = ViBind;

// The rows of a group share one constant as their first field, so the group text is identical in
// each of them, double spaces included.
const char* const kMail = "Mail Settings";
const char* const kContents = "Select mail contents  for  time interval type";

}  // namespace

QList<ViSettingsRow> TFrameQM_NetModuleSettings2::Rows()
{
    // The third field is the name by which Controls.Control() finds the widget, the fifth the
    // model field, by which Controls.Label() finds the caption. The constructor looks several of
    // them up by these texts, so a rename has to be made in both places.
    return {
        {"ZRQ-Net", "Device Description:", "EditDeviceDescription", B::Edit, "MNet2_DeviceDescription"},
        {"ZRQ-Net", "Language:", "ComboLanguage", B::ComboIndex, "MNet2_Language", {"English", "Chinese (Simplified)"}},
        {"ZRQ-Net", "Password:", "EditPassword", B::Edit, "MNet2_Password", {}, "At most 12 chars (ASCII)"},
        {kMail, "Mail From:", "EditMailFrom", B::Edit, "MNet2_MailFrom"},
        {kMail, "Mail To #1:", "EditMailTo1", B::Edit, "MNet2_MailTo1"},
        {kMail, "Mail To #2:", "EditMailTo2", B::Edit, "MNet2_MailTo2"},
        {kMail, "Mail To #3:", "EditMailTo3", B::Edit, "MNet2_MailTo3"},
        {kMail, "Mail Subject:", "EditMailSubject", B::Edit, "MNet2_MailSubject"},
        {kMail, "Mail Sending Interval:", "EditMailInterval", B::Edit, "MNet2_MailInterval", {},
         "Range: 5~1440, 0 for disable", "Minutes"},
        {kMail, "Mail Server:", "EditMailServer", B::Edit, "MNet2_MailServer"},
        {kMail, "SMTP User Name:", "EditSMTPUserName", B::Edit, "MNet2_SMTPUserName"},
        {kMail, "SMTP User Password:", "EditSMTPUserPassword", B::Edit, "MNet2_SMTPUserPassword"},
        {kContents, "Meter Parameter", "CheckRealTimeMetering", B::Check, "MNet2_Mail_RealTimeMetering"},
        {kContents, "Energy", "CheckEnergy", B::Check, "MNet2_Mail_Energy"},
        {kContents, "Max and Min", "CheckMaxandMin", B::Check, "MNet2_Mail_MaxandMin"},
        {kContents, "Alarm Event", "CheckAlarmEvent", B::Check, "MNet2_Mail_AlarmEvent"},
        {kContents, "SOE Event", "CheckSOEEvent", B::Check, "MNet2_Mail_SOEEvent"},
        {kContents, "Harmonics", "CheckHarmonics", B::Check, "MNet2_Mail_Harmonics"},
        {kContents, "Sequence", "CheckSequence", B::Check, "MNet2_Mail_Sequence"},
        {kContents, "Alarm Record", "CheckAlarmRecord", B::Check, "MNet2_Mail_AlarmRecord"},
        {kContents, "SOE Record", "CheckSOERecord", B::Check, "MNet2_Mail_SOERecord"},
        {kContents, "TOU Current Month", "CheckTOUCurrMonth", B::Check, "MNet2_Mail_TOUCurrMonth"},
        {kContents, "TOU Billing Event", "CheckTOUBillEvent", B::Check, "MNet2_Mail_TOUBillEvent"},
    };
}

TFrameQM_NetModuleSettings2::TFrameQM_NetModuleSettings2(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    QWidget* panel = Controls.Build(this, Rows(), 1);
    panel->setObjectName(QStringLiteral("PanelNetModule2"));
    Content->insertWidget(0, panel);
    LimitToReferenceWidth(panel);
    // What the meter keeps of each text: two characters a register.
    static const QHash<QString, int> kCapacities = {{QStringLiteral("EditDeviceDescription"), 30},
                                                    {QStringLiteral("EditPassword"), 12},
                                                    {QStringLiteral("EditMailFrom"), 30},
                                                    {QStringLiteral("EditMailSubject"), 30}};
    // Rows that are no line edits yield null from the typed lookup and are passed over. A name
    // that is not in kCapacities gets 40 characters: at two a register a mail recipient takes 20
    // registers, while the 30 of EditMailFrom take 15.
    for (const ViSettingsRow& row : Rows())
        if (auto* edit = Controls.Control<QLineEdit>(row.name))
            edit->setMaxLength(kCapacities.value(row.name, 40));
    // Has to follow the loop, which has just given this edit the general 40; the capacity from the
    // form replaces it.
    if (Form())
        Controls.Control<QLineEdit>(QStringLiteral("EditSMTPUserPassword"))->setMaxLength(Form()->SmtpPasswordCapacity());
    // The echo mode changes only what is drawn: text() still returns the characters as typed.
    for (const char* name : {"EditPassword", "EditSMTPUserPassword"})
        Controls.Control<QLineEdit>(QLatin1String(name))->setEchoMode(QLineEdit::Password);
    // Kept for the write, never offered.
    Controls.Control(QStringLiteral("ComboLanguage"))->setVisible(false);
    // The caption is a widget of its own and stays visible unless it is hidden too.
    Controls.Label(QStringLiteral("MNet2_Language"))->setVisible(false);
    for (const char* name : {"CheckTOUCurrMonth", "CheckTOUBillEvent"})
        Controls.Control(QLatin1String(name))->setVisible(false);

    ButtonSetNetModuleSettings = new QPushButton(tr("Update Device"), PanelButtom);
    ButtonSetNetModuleSettings->setObjectName(QStringLiteral("ButtonSetNetModuleSettings"));
    PanelButtom->layout()->addWidget(ButtonSetNetModuleSettings);
    connect(ButtonSetNetModuleSettings, &QPushButton::clicked, this,
            &TFrameQM_NetModuleSettings2::ButtonSetNetModuleSettingsClick);
    // Has to come after the button is made, because UpdateFromModel sets its enabled state, and
    // after the length limits, so that the texts are shown under them. Called from a constructor,
    // the virtual function resolves to this class's version.
    UpdateFromModel();
    // The short password of these firmwares matches the writer's short form.
    const bool shortPassword = !FirmwareFrom("3.15") || (FirmwareFrom("3.20") && !FirmwareFrom("3.31"));
    // By the gates, 3.10 is short, 3.15 up to below 3.20 is long, 3.20 up to below 3.31 is short
    // again, and 3.31 onwards is long.
    Controls.Control(QStringLiteral("EditSMTPUserPassword"))
        ->setToolTip(shortPassword ? tr("At most 12 chars (ASCII)") : tr("At most 32 chars (ASCII)"));
}

void TFrameQM_NetModuleSettings2::UpdateFromModel()
{
    if (!Form())
        return;
    Controls.Show(Form()->Settings);
    // The flag lives in the logic form, so a page built anew shows the button in the state last
    // stored.
    ButtonSetNetModuleSettings->setEnabled(Form()->NetModule2Writable);
}

void TFrameQM_NetModuleSettings2::StoreToModel()
{
    if (!Form())
        return;
    Controls.Store(Form()->Settings);
    // isEnabledTo(this) tells whether the button would be enabled if the page were. A page that is
    // disabled for a while is therefore not recorded as one that cannot be written, as isEnabled()
    // would do.
    Form()->NetModule2Writable = ButtonSetNetModuleSettings->isEnabledTo(this);
}

void TFrameQM_NetModuleSettings2::ButtonSetNetModuleSettingsClick()
{
    // The member function pointer converts to a WriteBuilder and is called on the page's form. The
    // result is dropped here, so a refused question and an empty queue both end the click without
    // further action.
    WriteSettings(&TFormDornixVIForm::SendNetModule2Settings);
}
