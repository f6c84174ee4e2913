#include "series/dornix_n/frmQN_SettingsPage.h"

#include "series/dornix_n/DornixTNSettings.h"
#include "series/dornix_n/frmQN_GeneralSettingsPage.h"
#include "series/dornix_n/frmQN_OutputSettingsPage.h"
#include "series/dornix_n/frmQNB_NetModuleSettings.h"
#include "series/dornix_n/frmQNB_NetModuleSettings2.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QHash>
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

namespace {

// Every field's caption, by key, from the page rows of one register map.
QHash<QString, QString> FieldCaptions(bool from301, bool from201)
{
    using G = QNGeneralSettingsPage::Variant;
    using O = QNOutputSettingsPage::Variant;
    // The pages of the register map first, then the others that show a field.
    const QList<QList<QNSettingsRow>> tables = {
        QNGeneralSettingsPage::Rows(from301 ? G::QN9 : G::QNT), QNOutputSettingsPage::Rows(from301 ? O::QN9 : O::QNT, from201),
        QNGeneralSettingsPage::Rows(G::QN),  QNGeneralSettingsPage::Rows(G::QNW),
        QNOutputSettingsPage::Rows(O::QN, false), QNGeneralSettingsPage::Rows(from301 ? G::QNT : G::QN9),
        QNOutputSettingsPage::Rows(from301 ? O::QNT : O::QN9, true), TFrameQNB_NetModuleSettings::Rows(),
        TFrameQNB_NetModuleSettings2::Rows(),
    };
    QHash<QString, QString> captions;
    for (const QList<QNSettingsRow>& rows : tables)
        for (const QNSettingsRow& row : rows)
            if (!row.key.isEmpty() && !captions.contains(row.key))
                captions.insert(row.key, SettingsRowCaption(rows, row.key));
    captions.insert(TFrameQNB_NetModuleSettings::AddressCaptions());
    // The relay mode's buttons are the page's own, not a row.
    captions.insert(QStringLiteral("ROOutput"), QStringLiteral("DO Control Output"));
    return captions;
}

}  // namespace

QString DornixTNFieldCaption(const QString& key, bool from301, bool from201)
{
    // Before firmware 2.01 the older map's page shows the pulse constant in pulses.
    static const QHash<QString, QString> captions[3] = {FieldCaptions(false, true), FieldCaptions(true, true),
                                                        FieldCaptions(false, false)};
    return captions[from301 ? 1 : from201 ? 0 : 2].value(key, key);
}
