#include "series/dornix_n/frmQN_SettingsPage.h"

#include "series/dornix_n/DornixTNSettings.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QLayout>
#include <QPushButton>

namespace {

// The Dornix-N layout: caption and unit labels named after the control, radio groups of two
// choices side by side and longer ones one below the other, lists starting at their first item.
const SettingsTableLook kLook = {.labelsByName = true, .radioSideBySideUpTo = 2, .firstItemChosen = true,
                                 .wrapLongRows = false};

}  // namespace

QNSettingsPage::QNSettingsPage(TFormDornixTN* owner, const QList<QNSettingsRow>& rows, int columns)
    : TFrameQN_Page(owner)
    , Controls(kLook)
{
    QWidget* panel = Controls.Build(this, rows, columns);
    panel->setObjectName(QStringLiteral("PanelSettings"));
    AddToContent(panel);
}

QPushButton* QNSettingsPage::AddUpdateButton(const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption.isEmpty() ? tr("Update Device") : caption, PanelButtom);
    button->setObjectName(QLatin1String(name));
    PanelButtom->layout()->addWidget(button);
    return button;
}

void QNSettingsPage::UpdateFromModel()
{
    if (!Form())
        return;
    Controls.ShowRows<&TDornixTNSettings::Integer>(Form()->Settings);
    AfterUpdate();
}

void QNSettingsPage::StoreToModel()
{
    if (!Form())
        return;
    BeforeStore();
    Controls.StoreRows<&TDornixTNSettings::SetInteger>(Form()->Settings);
}
