#include "series/selvar680/frmSv680_ChangePassword.h"

#include "app/glbMain.h"
#include "series/selvar680/frmSv680_Page.h"
#include "series/selvar680/frmSelvar680Form.h"

TFormSv680_ChangePassword::TFormSv680_ChangePassword(TFrameSv680_Page* page)
    : ChangePasswordDialog(page, {.Title = tr("Change Password")})
    , m_page(page)
{
}

TFormDeviceLogic* TFormSv680_ChangePassword::Logic() const
{
    return m_page ? m_page->Form() : nullptr;
}

void TFormSv680_ChangePassword::QueuePasswordWrite(int password)
{
    TFormSelvar680Form* form = m_page->Form();
    form->WriteQueue() << QStringLiteral("01,10,08,05,00,01,02") + WordToQueryBytes(password)
                       << TFormSelvar680Form::ReadRequest(0x0800, 15);
    form->PendingAddress = form->DeviceAddress;
}
