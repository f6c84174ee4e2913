/*
 * Supplies the shared password dialog with its title, the form it works on and the way to queue
 * the new password for the meter.
 */
#include "series/dornix_z/frmQZ_ChangePassword.h"

#include "foundation/glbMain.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

namespace {

void QueuePasswordWrite(TFormDornixZForm* form, WireWord password)
{
    // The write comes first and the general settings are read after it, so that the values held
    // here follow what the meter then stores.
    form->QueueNamed(form->CurrentCommand(), {QStringLiteral("00,10,10,00,00,01,02") + WordToQueryBytes(password),
                                              TFormDornixZForm::GeneralSettingsRead});
    // The acknowledged write at 1000 leaves the device at its address.
    form->NewAddress = form->DeviceAddress;
}

}  // namespace

TFormQZChangePassword::TFormQZChangePassword(TFormDornixZForm* form, QWidget* parent)
    : ChangePasswordDialog(parent, {.Title = tr("Change Password"),
                                  .Logic = [form]() -> TFormDeviceLogic* { return form; },
                                  .QueueWrite = [form](WireWord password) { QueuePasswordWrite(form, password); }})
{
}
