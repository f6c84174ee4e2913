/*
 * Builds a page of two tables side by side, 18 users and 18 CT channels, with the wiring choice
 * below them. The constructor ties each control to a model key by row number, then shows the
 * model. Sending goes through UpdateDevice, which stores the page before the form's writer runs.
 * Restoring does not store the page: it queues a fixed write and two reads after it.
 */
#include "series/selvar680/frmSv680_UserAndCTSettings.h"

#include "series/selvar680/frmSelvar680Form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

using B = Sv680Bind;
using F = TFormSelvar680Form;

// The combo is bound by index, so the position of an item is what gets stored: 0 is None, 18 is
// 118 and 19 is 301/201. New items belong at the end.
QStringList ChannelItems()
{
    QStringList items{"None"};
    for (int ch = 101; ch <= 118; ++ch)
        items << QString::number(ch);
    for (int u = 1; u <= 6; ++u)
        items << QStringLiteral("%1/%2").arg(300 + u).arg(200 + u);
    return items;
}

}  // namespace

TFrameSv680_UserAndCTSettings::TFrameSv680_UserAndCTSettings(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    QWidget* panel = Main;
    QVBoxLayout* column = MainColumn;
    auto* tables = new QHBoxLayout;
    QGroupBox* users = Controls.BuildTable(
        panel, tr("User and Channel Mapping"), {}, tr("User\nID"), Sv680Numbered(QStringLiteral("#%1"), 1, 18),
        {{"User\nName", "EditUserName%1", B::Edit, "UserName%1", {}, "At most 6 chars (ASCII)", 6},
         {"Channel", "ComboUser%1Ch", B::ComboIndex, "User%1Ch", ChannelItems()},
         {"Enable\nDisplay", "CheckEnableUser%1", B::Check, "EnableUser%1"}});
    // Captions and row numbers both start at 101, so the row Channel 101 edits Ch101CCT.
    QGroupBox* cts = Controls.BuildTable(panel, tr("CT Model (Only for EM Module)"), {}, {},
                                         Sv680Numbered(tr("Channel %1"), 101, 18),
                                         {{"", "EditCh%1CCT", B::Edit, "Ch%1CCT", {}, "Range: 5~2000"},
                                          {"", "", B::None, "", {}, "", 0, "A (Full-scale)"}},
                                         101);
    tables->addWidget(users);
    tables->addWidget(cts);
    column->addLayout(tables);
    column->addWidget(Controls.Build(panel, {{"", "Wiring of Three-phase User", "RadioGroup3PhaseWiring", B::Radio,
                                              "Phase3Wiring", {"1LN", "3LN", "2LN"}, "", "", "", 0, 3}}));
    // Names hold letters and digits only.
    const QRegularExpression allowed(QStringLiteral("[0-9A-Za-z]*"));
    for (int k = 1; k <= 18; ++k) {
        auto* edit = Controls.Control<QLineEdit>(QStringLiteral("EditUserName%1").arg(k));
        // The edit is the validator's parent and deletes it. An empty name is accepted.
        edit->setValidator(new QRegularExpressionValidator(allowed, edit));
        static_cast<QComboBox*>(Controls.Control(QStringLiteral("ComboUser%1Ch").arg(k)))->setMaxVisibleItems(9);
    }
    QPushButton* update = AddButton(QStringLiteral("ButtonSetUserSettings"), tr("Update Device"));
    QPushButton* reset = AddButton(QStringLiteral("ButtonResetInitiallization"), tr("Restore to Defaults"));
    connect(update, &QPushButton::clicked, this, &TFrameSv680_UserAndCTSettings::ButtonSetUserSettingsClick);
    connect(reset, &QPushButton::clicked, this, &TFrameSv680_UserAndCTSettings::ButtonResetInitiallizationClick);
    UpdateFromModel();
}

void TFrameSv680_UserAndCTSettings::ButtonSetUserSettingsClick()
{
    UpdateDevice([this] { return Form()->SendUserAndCTSettings(); });
}

void TFrameSv680_UserAndCTSettings::ButtonResetInitiallizationClick()
{
    if (!ConfirmCommand(tr("Are you sure you want to restore User and CT Settings to factory defaults?")))
        return;
    // The reads are listed after the write and leave no gap between them: 0x083F plus 74 is
    // 0x0889, where the second one begins.
    Queue({QStringLiteral("01,10,08,AD,00,01,02,00,AA"), F::ReadRequest(0x083F, 74), F::ReadRequest(0x0889, 18)});
}
