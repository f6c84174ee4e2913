/*
 * Asks for the old password once and the new one twice, then checks them in a fixed order when OK
 * is pressed. The old password has to match first, then the two new entries have to agree, and
 * only then is the frame asked to change it. The dialog closes when that call returns true or when
 * there is no meter form; Cancel closes it without checks.
 */
#include "series/dornix/frmQB_Changepassword.h"

#include "foundation/UserPrompt.h"
#include "device/ChangePasswordDialog.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

TFormQBChangePassword::TFormQBChangePassword(TFormDornix* frame, QWidget* parent)
    : QDialog(parent)
    , m_frame(frame)
{
    setWindowTitle(tr("Change Password"));
    auto* form = new QFormLayout(this);
    auto makeEdit = [this, form](const QString& name, const QString& caption) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        // Four characters fit the range in the tool tip, where leading zeros count.
        edit->setMaxLength(4);
        edit->setEchoMode(QLineEdit::Password);
        edit->setToolTip(tr("Range: 0000~9999"));
        form->addRow(caption, edit);
        return edit;
    };
    EditOldPassword = makeEdit(QStringLiteral("EditOldPassword"), tr("Old password: "));
    EditNewPassword = makeEdit(QStringLiteral("EditNewPassword"), tr("New password: "));
    EditRepeatPassword = makeEdit(QStringLiteral("EditRepeatPassword"), tr("Confirm new password:"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormQBChangePassword::ButtonOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFormQBChangePassword::ButtonOKClick()
{
    // Covers both a missing frame and a frame without a form; there is then nothing to check
    // against and the dialog just closes.
    TFormDornixForm* form = m_frame ? m_frame->DornixForm() : nullptr;
    if (!form) {
        accept();
        return;
    }
    // A refusal leaves the dialog open with the entries kept.
    if (!OldPasswordMatches(*form, windowTitle(), EditOldPassword->text(), UserPrompt::Icon::Warning))
        return;
    // Compares text, not numbers, so "0012" and "12" count as different.
    if (EditNewPassword->text() != EditRepeatPassword->text()) {
        Prompt().message(QStringLiteral("Confirm"), tr("The new password entered twice is inconsistent"),
                         UserPrompt::Icon::Warning, UserPrompt::Buttons::Ok);
        return;
    }
    // A false result keeps the dialog open with its entries.
    if (m_frame->ChangePassword(EditNewPassword->text()))
        accept();
}
