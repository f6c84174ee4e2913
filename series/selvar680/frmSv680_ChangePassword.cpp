#include "series/selvar680/frmSv680_ChangePassword.h"

#include "app/glbMain.h"
#include "device/EntryCheck.h"
#include "series/selvar680/frmSv680_Page.h"
#include "series/selvar680/frmSelvar680Form.h"

namespace {

void QueuePasswordWrite(TFormSelvar680Form* form, int password)
{
    form->WriteQueue() << QStringLiteral("01,10,08,05,00,01,02") + WordToQueryBytes(EntryCheck::PasswordWord(QString::number(password), QString(), QStringLiteral("Password")))
                       << TFormSelvar680Form::ReadRequest(0x0800, 15);
    form->PendingAddress = form->DeviceAddress;
}

}  // namespace

TFormSv680_ChangePassword::TFormSv680_ChangePassword(TFrameSv680_Page* page)
    : ChangePasswordDialog(page, {.Title = tr("Change Password"),
                                  .Logic = [page]() -> TFormDeviceLogic* { return page ? page->Form() : nullptr; },
                                  .QueueWrite = [page](int password) { QueuePasswordWrite(page->Form(), password); }})
{
}
