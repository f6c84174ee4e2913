/*
 * Builds the general settings page: password, communication, wiring, ratios, current directions
 * and backlight time. The constructor makes the groups, pairs each editor with its settings key,
 * loads the values and finally adapts the password group to the connection. ApplyConnectionType()
 * can run again later and depends on the three password widgets the constructor stored.
 */
#include "series/dornix_z/frmQZ_BaseSettings.h"

#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"
#include "series/dornix_z/frmQZ_ChangePassword.h"
#include "device/PageDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrameQZ_BaseSettings::TFrameQZ_BaseSettings(TFormDornixZ* frame)
    : TFrameQZ_SettingsPage(frame, 43, &TFormDornixZForm::SendGeneralSettings)
{
    QGridLayout* security = GridOf(AddGroup(QStringLiteral("GroupBoxSecurity"), tr("Security")));
    EditPassword = AddEdit(security, 0, tr("Password"), QStringLiteral("EditPassword"), QStringLiteral("Password"),
                           tr("Range: 0~9999"));
    // The caption is looked up as "Label_" plus the editor's name, so this must come after AddEdit
    // and follow any renaming of the editor. It is kept because it has to be hidden together with
    // the editor.
    LabelPassword = findChild<QLabel*>(QStringLiteral("Label_EditPassword"));
    ButtonChangePassword = AddCommand(security->parentWidget(), QStringLiteral("ButtonChangePassword"),
                                      tr("Change Password"));
    security->addWidget(ButtonChangePassword, 1, 0);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameQZ_BaseSettings::ButtonChangePasswordClick);

    QGridLayout* comm = GridOf(AddGroup(QStringLiteral("GroupBoxCommunication"), tr("Communication")));
    AddUpDownEdit(comm, 0, tr("Address"), QStringLiteral("EditDevAddr"), QStringLiteral("Address"),
                  tr("Range: 1~247"), QStringLiteral("UpDown2"), 1, 247);
    // This list is bound by the item's text and not by its index as a plain choice would be, so
    // the texts must stay the bare rates; the unit stands in a label of its own.
    AddCombo(comm, 1, tr("Baud Rate"), QStringLiteral("ComboDevBaud"), QStringLiteral("Baudrate"),
             {"600", "1200", "2400", "4800", "9600", "19200", "38400"}, ZBind::ItemText);
    comm->addWidget(new QLabel(tr("bps"), comm->parentWidget()), 1, 3);

    QGridLayout* wiring = GridOf(AddGroup(QStringLiteral("GroupBoxWiring"), tr("Wiring")));
    AddCombo(wiring, 0, tr("Voltage"), QStringLiteral("ComboVWire"), QStringLiteral("VoltageWiring"),
             {"3LN", "2LN", "2LL"});
    AddCombo(wiring, 1, tr("Current"), QStringLiteral("ComboIWire"), QStringLiteral("CurrentWiring"),
             {"3CT", "1CT", "2CT"});

    QGroupBox* ratioBox = AddGroup(QStringLiteral("GroupBoxRatios"), tr("PT and CT Ratios"));
    QGridLayout* ratios = GridOf(ratioBox);
    AddEdit(ratios, 0, tr("PT1"), QStringLiteral("EditPT1"), QStringLiteral("PT1"), tr("Range: 50.0~500000.0"),
            tr("V"));
    AddEdit(ratios, 1, tr("PT2"), QStringLiteral("EditPT2"), QStringLiteral("PT2"), tr("Range: 50.0~400.0"), tr("V"));
    AddEdit(ratios, 2, tr("CT1"), QStringLiteral("EditCT1"), QStringLiteral("CT1"), tr("Range: 1~10000 or 5~50000"),
            tr("A"));
    // Each row gives the group's object name, its caption, which is translated when used, and its
    // settings key.
    const char* directions[][3] = {{"RadioGroupIaDirection", "I A Direction", "IaDirection"},
                                   {"RadioGroupIbDirection", "I B Direction", "IbDirection"},
                                   {"RadioGroupIcDirection", "I C Direction", "IcDirection"}};
    // Rows 0 to 2 hold PT1, PT2 and CT1, so the direction groups take rows 3 to 5, each across
    // four columns to cover caption, editor and unit.
    for (int i = 0; i < 3; ++i)
        ratios->addWidget(AddRadioGroup(ratioBox, directions[i][0], tr(directions[i][1]),
                                        {tr("Positive"), tr("Negative")}, directions[i][2], 2),
                          3 + i, 0, 1, 4);

    QGridLayout* other = GridOf(AddGroup(QStringLiteral("GroupBoxOther"), tr("Other")));
    AddUpDownEdit(other, 0, tr("Turn On the Backlight"), QStringLiteral("EditLightTime"),
                  QStringLiteral("BacklightTime"), tr("Range: 0~120"), QStringLiteral("UpDown3"), 0, 120, tr("min"));
    ButtonSetBaseSettings = AddUpdateButton(QStringLiteral("ButtonSetBaseSettings"));

    UpdateFromModel();
    ApplyConnectionType();
}

void TFrameQZ_BaseSettings::ApplyConnectionType()
{
    // Without a form the page counts as not networked and shows the editor. The button and the
    // editor with its caption exclude each other, so there is one way at a time to change the
    // password.
    const bool network = Form && Form->IsNetworkConnection();
    ButtonChangePassword->setVisible(network);
    EditPassword->setVisible(!network);
    LabelPassword->setVisible(!network);
}

void TFrameQZ_BaseSettings::ButtonChangePasswordClick()
{
    RunPageDialog(new TFormQZChangePassword(Form, this));
}
