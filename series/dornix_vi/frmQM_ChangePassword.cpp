/*
 * Supplies the shared password dialog with what it needs from this meter: the logic form, looked
 * up through the owning page whenever it is asked for, and the requests that write the new
 * password.
 */
#include "series/dornix_vi/frmQM_ChangePassword.h"

#include "foundation/glbMain.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_vi/frmQM_Page.h"

namespace {

TFormDornixVIForm* FormOf(const QWidget* widget)
{
    const auto* page = qobject_cast<const TFrameQM_Page*>(widget);
    return page ? page->Form() : nullptr;
}

void QueuePasswordWrite(TFormDornixVIForm* form, WireWord password)
{
    // The first request writes one word at 0x1000; the second then reads 29 words (0x1D) from the
    // same start.
    form->QueueNamed(form->CurrentCommand(),
                     {QStringLiteral("01,10,10,00,00,01,02") + WordToQueryBytes(password), QStringLiteral("01,03,10,00,00,1D")});
    form->PendingAddress = form->DeviceAddress;
}

}  // namespace

TFormQMChangepassword::TFormQMChangepassword(QWidget* page)
    : ChangePasswordDialog(page, {.Title = tr("Change password"),
                                  .NamedLabels = true,
                                  .Logic = [page]() -> TFormDeviceLogic* { return FormOf(page); },
                                  .QueueWrite = [page](WireWord password) { QueuePasswordWrite(FormOf(page), password); }})
{
}
