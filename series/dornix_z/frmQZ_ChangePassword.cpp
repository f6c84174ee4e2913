#include "series/dornix_z/frmQZ_ChangePassword.h"

#include "app/glbMain.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

TFormQZChangePassword::TFormQZChangePassword(TFormDornixZForm* form, QWidget* parent)
    : ChangePasswordDialog(parent, {.Title = tr("Change Password")})
    , m_form(form)
{
}

TFormDeviceLogic* TFormQZChangePassword::Logic() const { return m_form; }

void TFormQZChangePassword::QueuePasswordWrite(int password)
{
    m_form->WriteQueue() << QStringLiteral("00,10,10,00,00,01,02") + WordToQueryBytes(password)
                         << TFormDornixZForm::GeneralSettingsRead;
    // The acknowledged write at 1000 leaves the device at its address.
    m_form->NewAddress = m_form->DeviceAddress;
}
