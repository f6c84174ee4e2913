/*
 * Builds the general settings page from tables and moves values between its controls and the
 * model. A table row holds a group, a caption, an object name and a member pointer into
 * DornixSettings, so the same row drives building, loading and storing. The baud rate and the
 * radio pairs fit no table and are handled by hand in each of these steps. The constructor creates
 * the controls first, then loads the model and sets what is visible. On sending, the controls are
 * stored to the model before the send is started.
 */
#include "series/dornix/frmQB_BaseSettings.h"

#include "device/SettingsControls.h"
#include "series/dornix/frmQB_Changepassword.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"
#include "device/PageDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A settings edit bound to a text field of the model.
struct EditRow {
    // Has to equal a title in kGroups, because the form is looked up by this text and then used
    // without a null check.
    const char* group;
    const char* caption;
    // Serves as both the object name and the key in Edits, so it has to be unique among the rows.
    const char* name;
    // Tool tip text only. Where low and high are set they repeat its numbers, as in "Range: 1~247"
    // with 1 and 247, so change both together.
    const char* hint;
    const char* unit;
    QString DornixSettings::*field;
    int low, high;  // the up-down range; equal when the edit has none
};

// Rows of one group appear in its box in table order, so PT1, PT2 and CT1 stand below each other.
const EditRow kEditRows[] = {
    {"PT and CT Ratios", "PT1", "EditPT1", "Range: 100~500000", "V", &DornixSettings::PT1, 0, 0},
    {"PT and CT Ratios", "PT2", "EditPT2", "Range: 100~400", "V", &DornixSettings::PT2, 0, 0},
    {"PT and CT Ratios", "CT1", "EditCT1", "Range: 5~10000", "A", &DornixSettings::CT1, 0, 0},
    {"Security", "Password", "EditPassword", "Range: 0~9999", "", &DornixSettings::Password, 0, 0},
    {"Communication", "Address", "EditDevAddr", "Range: 1~247", "", &DornixSettings::Address, 1, 247},
    {"Other", "Turn On the Backlight", "EditLightTime", "Range: 0~120", "min", &DornixSettings::BacklightTime, 0, 120},
    {"Demand", "Averaging Interval Window", "EditDemandTime", "Range: 1~30", "min",
     &DornixSettings::DemandWndInterval, 1, 30},
    {"DO Energy Pulse Mode", "Pulse Width", "EditDOPulseWidth", "Range: 20~1000", "ms", &DornixSettings::PulseWidth,
     0, 0},
    {"DO Energy Pulse Mode", "1 Pulse =", "EditDOPulseConst", "Range: 1~6000", "* 0.1kWh/kvarh",
     &DornixSettings::PulseConst, 0, 0},
    {"RO1 Output Mode", "On Time", "EditRO1PulseWidth", "Range: 50~3000", "ms", &DornixSettings::RO1OnTime, 0, 0},
    {"RO2 Output Mode", "On Time", "EditRO2PulseWidth", "Range: 50~3000", "ms", &DornixSettings::RO2OnTime, 0, 0},
};

// The model keeps the index of the choice, so "Ep_imp" is stored as 1 and "Eq_net" as 8.
// Reordering the list changes the meaning of stored numbers. It has to stay above kComboRows,
// which copies it during static initialization.
const QStringList kDOOutputs = {"None", "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp", "Ep_total", "Ep_net", "Eq_total",
                                "Eq_net"};

// A settings choice bound to a choice field of the model.
struct ComboRow {
    const char* group;
    const char* caption;
    const char* name;
    QStringList choices;
    // Receives the position in choices, not the text.
    int DornixSettings::*field;
};

// The order of the choices is the stored value: for the current wiring 3CT is 0, 1CT is 1 and 2CT
// is 2, so sorting them by number would break the mapping.
const QList<ComboRow> kComboRows = {
    {"Wiring", "Voltage", "ComboVWire", {"3LN", "2LN", "2LL"}, &DornixSettings::VoltageWiring},
    {"Wiring", "Current", "ComboIWire", {"3CT", "1CT", "2CT"}, &DornixSettings::CurrentWiring},
    {"DO Energy Pulse Mode", "DO 1 Output", "ComboDO1Output", kDOOutputs, &DornixSettings::DO1Output},
    {"DO Energy Pulse Mode", "DO 2 Output", "ComboDO2Output", kDOOutputs, &DornixSettings::DO2Output},
};

// The boxes are created in this order. The constructor looks up several of these titles literally,
// so renaming one here means renaming it there and in the tables too.
const char* const kGroups[] = {"PT and CT Ratios", "Security", "Wiring", "Communication", "Other",
                               "Demand", "DO Energy Pulse Mode", "DO Type", "RO1 Output Mode", "RO2 Output Mode"};

}  // namespace

TFrameQB_BaseSettings::TFrameQB_BaseSettings(TFormDornix* frame)
    : TSettingsBlockPage(frame)
{
    m_blocks = {{0x0100, {19}}, {0x0113, {1}}};
    SettingsBoxGrid boxes(this, 2, false);
    QWidget* panel = boxes.Panel();
    // Keyed by the untranslated title, so lookups do not depend on the language of the interface.
    QHash<QString, QFormLayout*> forms;
    QHash<QString, QGroupBox*> groups;
    for (const char* title : kGroups)
        forms.insert(QString::fromLatin1(title), boxes.Form(QString::fromLatin1(title), groups));
    // The groups hash is filled by the Form calls in the loop above, so this lookup has to come
    // after it.
    GroupBoxDemand = groups.value(QStringLiteral("Demand"));
    GroupBoxDemand->setObjectName(QStringLiteral("GroupBoxDemand"));
    auto withUnit = [](QWidget* field, const char* unit) { return WithUnit(field, QString::fromLatin1(unit)); };
    // The combos are added before the edits, which puts the two DO outputs above the pulse width
    // and pulse constant in their shared box.
    for (const ComboRow& row : kComboRows) {
        QFormLayout* form = forms.value(QString::fromLatin1(row.group));
        auto* combo = new QComboBox(form->parentWidget());
        combo->setObjectName(QString::fromLatin1(row.name));
        combo->addItems(row.choices);
        form->addRow(tr(row.caption), combo);
        Combos.insert(combo->objectName(), combo);
    }
    for (const EditRow& row : kEditRows) {
        QFormLayout* form = forms.value(QString::fromLatin1(row.group));
        auto* edit = new QLineEdit(form->parentWidget());
        edit->setObjectName(QString::fromLatin1(row.name));
        edit->setToolTip(tr(row.hint));
        edit->setMinimumWidth(80);
        QWidget* field = edit;
        // Equal bounds mean a plain edit. For 1 to 247 the edit starts with "1", a value inside
        // the range, and the up-down wrapper takes its place as the field of the form row.
        if (row.low != row.high) {
            // The up-down control steps the number and holds it within its range.
            edit->setText(QString::number(row.low));
            field = MakeUpDownEdit(form->parentWidget(), edit, row.low, row.high, UpDownRule::Clamp);
        }
        form->addRow(tr(row.caption), withUnit(field, row.unit));
        // Edits keeps the line edit itself, not the wrapper around it, so loading and storing
        // reach the text directly.
        Edits.insert(edit->objectName(), edit);
    }
    EditPassword = Edits.value(QStringLiteral("EditPassword"));
    // labelForField finds only the exact widget that was added as the field of a row. If the edit
    // were wrapped in another widget the result would be null, a case ApplyConnection allows for.
    LabelPassword = qobject_cast<QLabel*>(forms.value(QStringLiteral("Security"))->labelForField(EditPassword));
    ButtonChangePassword = AddCommand(EditPassword->parentWidget(), QStringLiteral("ButtonChangePassword"),
                                      tr("Change Password"));
    forms.value(QStringLiteral("Security"))->addRow(ButtonChangePassword);

    QFormLayout* communication = forms.value(QStringLiteral("Communication"));
    ComboDevBaud = new QComboBox(communication->parentWidget());
    ComboDevBaud->setObjectName(QStringLiteral("ComboDevBaud"));
    // Loaded and stored by text, unlike the table combos, so the order of the rates does not
    // matter but their spelling does.
    ComboDevBaud->addItems({"600", "1200", "2400", "4800", "9600", "19200", "38400"});
    communication->addRow(tr("Baud Rate"), withUnit(ComboDevBaud, "bps"));

    QFormLayout* doType = forms.value(QStringLiteral("DO Type"));
    doType->parentWidget()->setObjectName(QStringLiteral("RadioGroupDOWorkings"));
    // Index 0 is the energy pulse and index 1 the alarm, the order in which the pair is passed to
    // SetRadioPair and GetRadioPair. Qt makes radio buttons with the same parent exclude each
    // other.
    RadioGroupDOWorkings[0] = new QRadioButton(tr("Energy Pulse"), doType->parentWidget());
    RadioGroupDOWorkings[1] = new QRadioButton(tr("Alarm"), doType->parentWidget());
    doType->addRow(RadioGroupDOWorkings[0]);
    doType->addRow(RadioGroupDOWorkings[1]);

    // Addresses of the member pointers, so that the loop can create and assign them by relay and
    // choice; relays[1][0] leads to RadioButtonRO2Output0.
    QRadioButton** relays[2][2] = {{&RadioButtonRO1Output0, &RadioButtonRO1Output1},
                                   {&RadioButtonRO2Output0, &RadioButtonRO2Output1}};
    for (int r = 0; r < 2; ++r) {
        QFormLayout* form = forms.value(QStringLiteral("RO%1 Output Mode").arg(r + 1));
        // The pair gets a parent of its own, which puts the two buttons side by side and keeps
        // their mutual exclusion within one relay.
        auto* pair = new QWidget(form->parentWidget());
        auto* h = new QHBoxLayout(pair);
        h->setContentsMargins(0, 0, 0, 0);
        *relays[r][0] = new QRadioButton(tr("Latch"), pair);
        *relays[r][1] = new QRadioButton(tr("Momentary"), pair);
        (*relays[r][0])->setObjectName(QStringLiteral("RadioButtonRO%1Output0").arg(r + 1));
        (*relays[r][1])->setObjectName(QStringLiteral("RadioButtonRO%1Output1").arg(r + 1));
        h->addWidget(*relays[r][0]);
        h->addWidget(*relays[r][1]);
        // The edit loop has already added the "On Time" row, so inserting at row 0 puts the mode
        // choice above it.
        form->insertRow(0, pair);
    }
    Content->insertWidget(0, panel);

    ButtonSetBaseSettings = AddCommand(PanelButtom, QStringLiteral("ButtonSetBaseSettings"), tr("Update Device"));
    PanelButtom->layout()->addWidget(ButtonSetBaseSettings);
    connect(ButtonSetBaseSettings, &QPushButton::clicked, this, &TFrameQB_BaseSettings::ButtonSetBaseSettingsClick);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameQB_BaseSettings::ButtonChangePasswordClick);

    // Has to wait until the controls exist, since it looks them up and writes to them.
    UpdateFromModel();
    // Without a frame the connection counts as not networked, so the password edit is shown rather
    // than the button.
    ApplyConnection(Frame && Frame->IsNetworkConnection());
    // Hides the box only. The interval edit stays in Edits and is still loaded and stored with the
    // others.
    GroupBoxDemand->setVisible(PlusModel());
}

// Shows either the button or the edit, never both, and the caption follows the edit. A hidden
// password edit still takes part in UpdateFromModel and StoreToModel.
void TFrameQB_BaseSettings::ApplyConnection(bool network)
{
    ButtonChangePassword->setVisible(network);
    EditPassword->setVisible(!network);
    if (LabelPassword)
        LabelPassword->setVisible(!network);
}

// Mirror of StoreToModel: a control added outside the tables needs a line in both. Without a form
// the controls keep what they show.
void TFrameQB_BaseSettings::UpdateFromModel()
{
    if (!Form)
        return;
    for (const EditRow& row : kEditRows)
        ShowInControl(Edits.value(QString::fromLatin1(row.name)), SettingsBind::Edit, Form->*row.field);
    for (const ComboRow& row : kComboRows)
        ShowInControl(Combos.value(QString::fromLatin1(row.name)), SettingsBind::ComboIndex, Form->*row.field);
    ShowInControl(ComboDevBaud, SettingsBind::ComboText, Form->Baudrate);
    TFormDornix::SetRadioPair(Form->DOWorking, RadioGroupDOWorkings[0], RadioGroupDOWorkings[1]);
    TFormDornix::SetRadioPair(Form->RO1Output, RadioButtonRO1Output0, RadioButtonRO1Output1);
    TFormDornix::SetRadioPair(Form->RO2Output, RadioButtonRO2Output0, RadioButtonRO2Output1);
}

// Writes edits as text, table combos as indexes and the baud rate as its displayed text, the same
// forms in which UpdateFromModel reads them.
void TFrameQB_BaseSettings::StoreToModel()
{
    if (!Form)
        return;
    for (const EditRow& row : kEditRows)
        Form->*row.field = ValueOfControl(Edits.value(QString::fromLatin1(row.name)), SettingsBind::Edit).toString();
    for (const ComboRow& row : kComboRows)
        Form->*row.field = ValueOfControl(Combos.value(QString::fromLatin1(row.name)), SettingsBind::ComboIndex).toInt();
    Form->Baudrate = ValueOfControl(ComboDevBaud, SettingsBind::ComboText).toString();
    Form->DOWorking = TFormDornix::GetRadioPair(RadioGroupDOWorkings[0], RadioGroupDOWorkings[1]);
    Form->RO1Output = TFormDornix::GetRadioPair(RadioButtonRO1Output0, RadioButtonRO1Output1);
    Form->RO2Output = TFormDornix::GetRadioPair(RadioButtonRO2Output0, RadioButtonRO2Output1);
}

void TFrameQB_BaseSettings::ButtonSetBaseSettingsClick()
{
    // Declining here leaves the model untouched, because the controls are stored only inside the
    // action below.
    if (!AskCommand(tr("Are you sure you want to send these parameters to the device?"), QStringLiteral("Confirm")))
        return;
    SendFromControls([this] {
        // Comes first because SendGeneralSettings is given no values and the edited ones would
        // otherwise not be in the model yet.
        StoreToModel();
        Form->SendGeneralSettings();
    });
}

void TFrameQB_BaseSettings::ButtonChangePasswordClick()
{
    // window() makes the top-level window the parent of the dialog instead of this page.
    RunPageDialog(new TFormQBChangePassword(Frame, window()));
}
