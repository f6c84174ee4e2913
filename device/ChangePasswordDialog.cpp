/*
 * Builds a dialog with three masked entries and turns a confirmed change into one queued write. A
 * click on OK runs the checks in a fixed order: old password against the logic form, the new one
 * against its repetition, then its characters. The first check that fails ends the click with the
 * dialog still open. Only after all of them pass does the entry go to the caller's callback as a
 * wire word, and the form's PasswordAccepted flag is cleared.
 */
#include "device/ChangePasswordDialog.h"

#include "foundation/UserPrompt.h"
#include "device/DevicePage.h"
#include "device/EntryCheck.h"
#include "device/frmDeviceLogic.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit* MakePasswordEntry(QWidget* dialog, const QString& name)
{
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(name);
    edit->setMaxLength(4);
    edit->setEchoMode(QLineEdit::Password);
    edit->setToolTip(QObject::tr("Range: 0000~9999"));
    return edit;
}

bool OldPasswordMatches(TFormDeviceLogic& form, const QString& command, const QString& entered, UserPrompt::Icon icon)
{
    // No message here: the call itself deals with a password not reported yet, so a second prompt
    // would only repeat it.
    if (!form.MeterPasswordFor(command))
        return false;
    if (form.PasswordMatches(entered))
        return true;
    // A free function has no tr of its own; the class's keeps the text in the dialog's translation
    // context.
    Prompt().message(QStringLiteral("Confirm"), ChangePasswordDialog::tr("Old password is incorrect"), icon,
                     UserPrompt::Buttons::Ok);
    return false;
}

ChangePasswordDialog::ChangePasswordDialog(QWidget* parent, const Options& options)
    : QDialog(parent)
    , m_logic(options.Logic)
    , m_queueWrite(options.QueueWrite)
{
    setWindowTitle(options.Title);
    auto* form = new QFormLayout(this);
    form->setSizeConstraint(QLayout::SetFixedSize);
    int n = 0;
    auto makeEdit = [&](const char* name, const QString& caption) {
        auto* label = new QLabel(caption, this);
        // Counts up before use, so the order of the makeEdit calls gives Label1, Label2 and
        // Label3.
        if (options.NamedLabels)
            label->setObjectName(QStringLiteral("Label%1").arg(++n));
        QLineEdit* edit = MakePasswordEntry(this, QLatin1String(name));
        form->addRow(label, edit);
        return edit;
    };
    EditOldPassword = makeEdit("EditOldPassword", tr("Old password: "));
    EditNewPassword = makeEdit("EditNewPassword", tr("New password: "));
    EditRepeatPassword = makeEdit("EditRepeatPassword", tr("Confirm new password:"));
    auto* buttons = new QHBoxLayout;
    ButtonOK = new QPushButton(tr("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(tr("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    form->addRow(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, &ChangePasswordDialog::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ChangePasswordDialog::ButtonOKClick()
{
    TFormDeviceLogic* form = m_logic ? m_logic() : nullptr;
    const QString entered = EditNewPassword->text();
    if (!form) {
        accept();
        return;
    }
    // The window title doubles as the command name, so changing the caption changes what is passed
    // on.
    if (!OldPasswordMatches(*form, windowTitle(), EditOldPassword->text(), UserPrompt::Icon::None))
        return;
    if (entered != EditRepeatPassword->text()) {
        Prompt().message(QStringLiteral("Confirm"), tr("The new password entered twice is inconsistent"),
                         UserPrompt::Icon::None, UserPrompt::Buttons::Ok);
        return;
    }
    // Only what fits the meter's four digits is written; the refusal never repeats the entry.
    bool ok = !entered.isEmpty();
    // isDigit also accepts digits of other scripts, such as U+0663, hence the ASCII limit. "12a4"
    // fails and is shown as '****'; "7" passes, as no minimum length is asked.
    for (const QChar c : entered)
        ok = ok && c.isDigit() && c.unicode() < 128;
    if (!ok) {
        Prompt().error(tr("'%1' is not a valid integer value").arg(QString(entered.size(), u'*')));
        return;
    }
    if (m_queueWrite) {
        // The write is the page's that opened the dialog, wherever the user goes meanwhile.
        const TFormDeviceLogic::WritingCommand command(*form, TDevicePage::CommandNameOf(parentWidget()));
        m_queueWrite(EntryCheck::PasswordWord(entered, QString(), QStringLiteral("Password")));
    }
    // The next write over the network asks for the new password.
    form->PasswordAccepted = false;
    accept();
}
