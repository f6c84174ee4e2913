#include "series/dornix_n/frmQNT_ChangePassword.h"

#include "app/glbMain.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_n/frmQN_Page.h"

TFormQNT_ChangePassword::TFormQNT_ChangePassword(TFrameQN_Page* page)
    : ChangePasswordDialog(page, {.Title = tr("Change Password")})
    , m_page(page)
{
}

TFormDeviceLogic* TFormQNT_ChangePassword::Logic() const
{
    return m_page ? m_page->Form() : nullptr;
}

void TFormQNT_ChangePassword::QueuePasswordWrite(int password)
{
    TFormDornixTNForm* form = m_page->Form();
    const bool moved = form->FirmwareFrom("3.01");
    QString readBack = QStringLiteral("01,03,10,00,00,2D");
    if (!moved) {
        const bool full = form->FirmwareFrom("2.01") || form->ModelIndex == 2;
        const bool small = form->ModelIndex == 0 || form->ModelIndex == 1;
        readBack = full ? QStringLiteral("01,03,01,00,00,14")
                        : small ? QStringLiteral("01,03,01,00,00,0D") : QStringLiteral("01,03,01,00,00,13");
    }
    form->WriteQueue() << (moved ? QStringLiteral("01,10,10,00,00,01,02") : QStringLiteral("01,10,01,00,00,01,02"))
                                  + WordToQueryBytes(password)
                       << readBack;
    form->PendingAddress = form->DeviceAddress;
}
