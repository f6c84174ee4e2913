/*
 * Supplies the shared password dialog with its title, the way to the form through the page, and
 * the function that queues the write.
 */
#include "series/selvar680/frmSv680_ChangePassword.h"

#include "foundation/glbMain.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "series/selvar680/frmSv680_Page.h"

namespace {

void QueuePasswordWrite(TFormSelvar680Form* form, WireWord password)
{
    // Write and read-back go in one queue entry, in that order; 15 registers from 0x0800 reach
    // 0x080E and so include the password at 0x0805.
    form->QueueNamed(form->CurrentCommand(), {QStringLiteral("01,10,08,05,00,01,02") + WordToQueryBytes(password),
                                              TFormSelvar680Form::ReadRequest(0x0800, 15)});
    form->PendingAddress = form->DeviceAddress;
}

}  // namespace

TFormSv680_ChangePassword::TFormSv680_ChangePassword(TFrameSv680_Page* page)
    : ChangePasswordDialog(page, {.Title = tr("Change Password"),
                                  .Logic = [page]() -> TFormDeviceLogic* { return page ? page->Form() : nullptr; },
                                  .QueueWrite = [page](WireWord password) { QueuePasswordWrite(page->Form(), password); }})
{
}
