/*
 * Queues a new password together with a read of the general block, choosing register addresses and
 * block length by firmware and model. The dialog base asks for the password and calls back through
 * the two lambdas.
 */
#include "series/dornix_n/frmQNT_ChangePassword.h"

#include "foundation/glbMain.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_n/frmQN_Page.h"

namespace {

// From 3.01 the block starts at 0x1000 and 0x2D (45) words are read. Before that it starts at
// 0x0100 with 20, 13 or 19 words.
void QueuePasswordWrite(TFormDornixTNForm* form, WireWord password)
{
    const bool moved = form->FirmwareFrom("3.01");
    QString readBack = QStringLiteral("01,03,10,00,00,2D");
    if (!moved) {
        const bool full = form->FirmwareFrom("2.01") || form->ModelIndex == 2;
        const bool small = form->ModelIndex == 0 || form->ModelIndex == 1;
        readBack = full ? QStringLiteral("01,03,01,00,00,14")
                        : small ? QStringLiteral("01,03,01,00,00,0D") : QStringLiteral("01,03,01,00,00,13");
    }
    form->QueueNamed(form->CurrentCommand(),
                     {(moved ? QStringLiteral("01,10,10,00,00,01,02") : QStringLiteral("01,10,01,00,00,01,02"))
                          + WordToQueryBytes(password),
                      readBack});
    // This write leaves the address alone, so the pending address is the present one.
    form->PendingAddress = form->DeviceAddress;
}

}  // namespace

// Both lambdas keep the raw page pointer, so the page must outlive the dialog.
TFormQNT_ChangePassword::TFormQNT_ChangePassword(TFrameQN_Page* page)
    : ChangePasswordDialog(page, {.Title = tr("Change Password"),
                                  .Logic = [page]() -> TFormDeviceLogic* { return page ? page->Form() : nullptr; },
                                  .QueueWrite = [page](WireWord password) { QueuePasswordWrite(page->Form(), password); }})
{
}
