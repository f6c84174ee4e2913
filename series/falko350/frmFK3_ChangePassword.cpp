#include "series/falko350/frmFK3_ChangePassword.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/ChangePasswordDialog.h"
#include "device/DevicePage.h"
#include "device/frmDeviceUI.h"
#include "device/EntryCheck.h"
#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

TFormFK3_Changepassword::TFormFK3_Changepassword(TFormFalko350Form* form, QWidget* parent)
    : QDialog(parent)
    , m_form(form)
{
    setWindowTitle(tr("Change password"));
    auto* layout = new QFormLayout(this);
    auto makeEdit = [this, layout](const QString& name, const QString& caption) {
        QLineEdit* edit = MakePasswordEntry(this, name);
        layout->addRow(caption, edit);
        return edit;
    };
    EditOldPassword = makeEdit(QStringLiteral("EditOldPassword"), tr("Old password: "));
    EditNewPassword = makeEdit(QStringLiteral("EditNewPassword"), tr("New password: "));
    EditRepeatPassword = makeEdit(QStringLiteral("EditRepeatPassword"), tr("Confirm new password:"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormFK3_Changepassword::ButtonOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFormFK3_Changepassword::ButtonOKClick()
{
    auto tell = [](const QString& text) {
        Prompt().message(QStringLiteral("Confirm"), text, UserPrompt::Icon::Warning, UserPrompt::Buttons::Ok);
    };
    // While the meter's password is unknown the dialog stays open for it; a wrong one closes it.
    if (m_form && !m_form->MeterPasswordFor(windowTitle()))
        return;
    if (!m_form || !m_form->PasswordMatches(EditOldPassword->text())) {
        tell(tr("Old password is incorrect"));
    } else if (EditNewPassword->text() != EditRepeatPassword->text()) {
        tell(tr("The new password entered twice is inconsistent"));
    } else {
        const QString entry = EditNewPassword->text();
        bool digits = !entry.isEmpty();
        for (QChar c : entry)
            digits = digits && c >= u'0' && c <= u'9';
        if (!digits) {
            // The refused entry is a would-be password: it is never echoed.
            Prompt().error(tr("'%1' is not a valid integer value").arg(QString(entry.size(), u'*')));
        } else {
            // The entry takes four digits: a password the network entry can type.
            // The write is the page's that opened the dialog (the page shown while it is open),
            // wherever the user goes before it is taken.
            m_form->QueueNamed(
                TDevicePage::CommandNameOf(m_form->UIFrame ? m_form->UIFrame->CurrentPage.data() : nullptr),
                {QStringLiteral("01,10,01,00,00,01,02")
                     + WordToQueryBytes(EntryCheck::PasswordWord(entry, QString(), QStringLiteral("Password"))),
                 m_form->ModelIndex == 1 ? QStringLiteral("01,03,01,00,00,22") : QStringLiteral("01,03,01,00,00,15")});
            // The acknowledgement of a write at 0100 takes PendingAddress: the address stays.
            m_form->PendingAddress = m_form->DeviceAddress;
            m_form->PasswordAccepted = false;
        }
    }
    accept();
}
