#include "series/dornix_vi/frmQM_ChangePassword.h"

#include "app/glbMain.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_vi/frmQM_Base.h"

TFormQMChangepassword::TFormQMChangepassword(QWidget* page)
    : ChangePasswordDialog(page, {.Title = tr("Change password"), .NamedLabels = true})
    , m_page(page)
{
}

TFormDornixVIForm* TFormQMChangepassword::Form() const
{
    const auto* page = qobject_cast<const TFrameQM_Page*>(m_page);
    return page ? page->Form() : nullptr;
}

TFormDeviceLogic* TFormQMChangepassword::Logic() const
{
    return Form();
}

void TFormQMChangepassword::QueuePasswordWrite(int password)
{
    TFormDornixVIForm* form = Form();
    form->WriteQueue() << QStringLiteral("01,10,10,00,00,01,02") + WordToQueryBytes(password)
                       << QStringLiteral("01,03,10,00,00,1D");
    form->PendingAddress = form->DeviceAddress;
}
