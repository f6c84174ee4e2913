/*
 * Builds the general and alarm settings pages and the password dialog, and moves values between
 * their widgets and the model reached through Form. Tables pair most widgets of the general page
 * with model fields, and the same tables drive building, loading and storing. Both pages share one
 * path: a matching register block passed to ShowRegisters reloads the widgets through
 * UpdateFromModel, while Update Device asks for confirmation, copies the widgets back with
 * StoreToModel and then has Form send. The dialog is opened from the general page and hands an
 * accepted password to the frame.
 */
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"
#include "series/dornix/frmDornixPages.h"

#include "app/UserPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A settings edit bound to a text field of the model.
struct EditRow {
    // Must match an entry of kGroups letter for letter, because the constructor finds the form
    // layout for the row by this untranslated text.
    const char* group;
    const char* caption;
    // Serves both as the object name and as the key in Edits, so it has to be unique within the
    // table.
    const char* name;
    // Text for the tool tip only; the up and down buttons take their limits from low and high.
    const char* hint;
    // An empty string means no unit label. It may not be null, since withUnit reads its first
    // character.
    const char* unit;
    // A pointer to member lets one loop copy every row in either direction without naming the
    // fields.
    QString DornixSettings::*field;
    int low, high;  // the up-down range; equal when the edit has none
};

// Rows of the same group appear in table order, below any combo rows of that group, because the
// constructor adds the combos first.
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

// The model stores the position in this list, so 0 is None and 5 is Ep_total; reordering it would
// change the meaning of stored values. It has to stay above kComboRows, which copies it during
// static initialisation.
const QStringList kDOOutputs = {"None", "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp", "Ep_total", "Ep_net", "Eq_total",
                                "Eq_net"};

// A settings choice bound to a choice field of the model.
struct ComboRow {
    const char* group;
    const char* caption;
    const char* name;
    // The order is part of the data: the index of the chosen entry is what goes into the model, so
    // 2LN under Voltage is stored as 1.
    QStringList choices;
    int DornixSettings::*field;
};

const QList<ComboRow> kComboRows = {
    {"Wiring", "Voltage", "ComboVWire", {"3LN", "2LN", "2LL"}, &DornixSettings::VoltageWiring},
    {"Wiring", "Current", "ComboIWire", {"3CT", "1CT", "2CT"}, &DornixSettings::CurrentWiring},
    {"DO Energy Pulse Mode", "DO 1 Output", "ComboDO1Output", kDOOutputs, &DornixSettings::DO1Output},
    {"DO Energy Pulse Mode", "DO 2 Output", "ComboDO2Output", kDOOutputs, &DornixSettings::DO2Output},
};

// The order sets the place of each box in the two-column grid, and the untranslated text is the
// key by which rows find their group.
const char* const kGroups[] = {"PT and CT Ratios", "Security", "Wiring", "Communication", "Other",
                               "Demand", "DO Energy Pulse Mode", "DO Type", "RO1 Output Mode", "RO2 Output Mode"};

}  // namespace

// --- general settings ------------------------------------------------------------------------------

TFrameQB_BaseSettings::TFrameQB_BaseSettings(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // Keyed by the untranslated title, so lookups keep working whatever language tr gives the box
    // captions.
    QHash<QString, QFormLayout*> forms;
    int n = 0;
    for (const char* title : kGroups) {
        auto* box = new QGroupBox(tr(title), panel);
        auto* form = new QFormLayout(box);
        forms.insert(QString::fromLatin1(title), form);
        // Fills the grid left to right, two boxes a row: Demand is entry 5 and lands in row 2,
        // column 1.
        grid->addWidget(box, n / 2, n % 2);
        if (QLatin1String(title) == QLatin1String("Demand")) {
            box->setObjectName(QStringLiteral("GroupBoxDemand"));
            // Kept so that the whole group can be hidden at the end of the constructor when
            // PlusModel is false.
            GroupBoxDemand = box;
        }
        ++n;
    }
    // Returns the widget to put in the form row: the field itself when there is no unit, otherwise
    // a new container holding the field and its unit label. Code that later looks up a row by its
    // field has to know which of the two was added.
    auto withUnit = [](QWidget* field, const char* unit) -> QWidget* {
        if (!*unit)
            return field;
        auto* row = new QWidget(field->parentWidget());
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        field->setParent(row);
        h->addWidget(field, 1);
        h->addWidget(new QLabel(QString::fromLatin1(unit), row));
        return row;
    };
    // Combos go in before the edits, which puts DO 1 Output and DO 2 Output above Pulse Width in
    // their shared group.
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
        // Equal limits mark a plain edit. Only rows with a real range get the two buttons, as
        // Address does with 1 to 247.
        if (row.low != row.high) {
            // The up-down control steps the number within its range.
            edit->setText(QString::number(row.low));
            auto* box = new QWidget(form->parentWidget());
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(0);
            edit->setParent(box);
            h->addWidget(edit, 1);
            // One button per direction; the step value also picks the arrow and the Up or Down
            // suffix of the object name.
            for (int step : {1, -1}) {
                auto* b = new QToolButton(box);
                b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
                b->setObjectName(edit->objectName() + (step > 0 ? QStringLiteral("Up") : QStringLiteral("Down")));
                h->addWidget(b);
                // The limits are copied into the lambda, and edit as context object ends the
                // connection when the edit is destroyed. The result is clamped: with 1 to 247, Up
                // at 247 gives 248 and is held at 247. Text that is not a number reads as 0, so Up
                // then gives 1.
                connect(b, &QToolButton::clicked, edit, [edit, step, low = row.low, high = row.high] {
                    edit->setText(QString::number(std::clamp(edit->text().toInt() + step, low, high)));
                });
            }
            field = box;
        }
        form->addRow(tr(row.caption), withUnit(field, row.unit));
        Edits.insert(edit->objectName(), edit);
    }
    // Taken from Edits, so this has to follow the loop that fills it.
    EditPassword = Edits.value(QStringLiteral("EditPassword"));
    // The label is found only because Password has no unit: withUnit returned the edit itself, so
    // the edit is the field of its form row. With a unit the field would be the container and the
    // lookup would give null.
    LabelPassword = qobject_cast<QLabel*>(forms.value(QStringLiteral("Security"))->labelForField(EditPassword));
    ButtonChangePassword = AddCommand(EditPassword->parentWidget(), QStringLiteral("ButtonChangePassword"),
                                      tr("Change Password"));
    forms.value(QStringLiteral("Security"))->addRow(ButtonChangePassword);

    QFormLayout* communication = forms.value(QStringLiteral("Communication"));
    ComboDevBaud = new QComboBox(communication->parentWidget());
    ComboDevBaud->setObjectName(QStringLiteral("ComboDevBaud"));
    // The chosen rate is kept in the model as text and not as an index, which is why this combo
    // stands outside kComboRows.
    ComboDevBaud->addItems({"600", "1200", "2400", "4800", "9600", "19200", "38400"});
    communication->addRow(tr("Baud Rate"), withUnit(ComboDevBaud, "bps"));

    QFormLayout* doType = forms.value(QStringLiteral("DO Type"));
    doType->parentWidget()->setObjectName(QStringLiteral("RadioGroupDOWorkings"));
    // The two buttons share the group box as parent, which makes them exclusive of each other and
    // independent of the relay pairs.
    RadioGroupDOWorkings[0] = new QRadioButton(tr("Energy Pulse"), doType->parentWidget());
    RadioGroupDOWorkings[1] = new QRadioButton(tr("Alarm"), doType->parentWidget());
    doType->addRow(RadioGroupDOWorkings[0]);
    doType->addRow(RadioGroupDOWorkings[1]);

    // Addresses of the member pointers, indexed by relay and then by choice, so that the loop
    // below can assign all four members.
    QRadioButton** relays[2][2] = {{&RadioButtonRO1Output0, &RadioButtonRO1Output1},
                                   {&RadioButtonRO2Output0, &RadioButtonRO2Output1}};
    for (int r = 0; r < 2; ++r) {
        // Builds the titles RO1 Output Mode and RO2 Output Mode, which must stay equal to the
        // entries in kGroups.
        QFormLayout* form = forms.value(QStringLiteral("RO%1 Output Mode").arg(r + 1));
        // Each pair gets a parent of its own, since Qt makes radio buttons exclusive among
        // siblings.
        auto* pair = new QWidget(form->parentWidget());
        auto* h = new QHBoxLayout(pair);
        h->setContentsMargins(0, 0, 0, 0);
        *relays[r][0] = new QRadioButton(tr("Latch"), pair);
        *relays[r][1] = new QRadioButton(tr("Momentary"), pair);
        (*relays[r][0])->setObjectName(QStringLiteral("RadioButtonRO%1Output0").arg(r + 1));
        (*relays[r][1])->setObjectName(QStringLiteral("RadioButtonRO%1Output1").arg(r + 1));
        h->addWidget(*relays[r][0]);
        h->addWidget(*relays[r][1]);
        // The On Time edit is already in this form, so the pair is inserted at row 0 to stand
        // above it.
        form->insertRow(0, pair);
    }
    Content->insertWidget(0, panel);

    ButtonSetBaseSettings = AddCommand(PanelButtom, QStringLiteral("ButtonSetBaseSettings"), tr("Update Device"));
    PanelButtom->layout()->addWidget(ButtonSetBaseSettings);
    connect(ButtonSetBaseSettings, &QPushButton::clicked, this, &TFrameQB_BaseSettings::ButtonSetBaseSettingsClick);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameQB_BaseSettings::ButtonChangePasswordClick);

    // Comes after all widgets exist, because loading touches every edit, combo and radio button
    // made above.
    UpdateFromModel();
    // Without a frame this counts as no network connection, and the password edit is shown instead
    // of the button.
    ApplyConnection(Frame && Frame->IsNetworkConnection());
    GroupBoxDemand->setVisible(PlusModel());
}

// Swaps the two ways of handling the password: over a network the Change Password button is shown,
// otherwise the edit with its label. The edit keeps its text while hidden, and StoreToModel still
// reads it.
void TFrameQB_BaseSettings::ApplyConnection(bool network)
{
    ButtonChangePassword->setVisible(network);
    EditPassword->setVisible(!network);
    if (LabelPassword)
        LabelPassword->setVisible(!network);
}

// Overwrites whatever the user has typed with the model's values. Without a model the widgets stay
// as they are.
void TFrameQB_BaseSettings::UpdateFromModel()
{
    if (!Form)
        return;
    for (const EditRow& row : kEditRows)
        Edits.value(QString::fromLatin1(row.name))->setText(Form->*row.field);
    for (const ComboRow& row : kComboRows)
        Combos.value(QString::fromLatin1(row.name))->setCurrentIndex(Form->*row.field);
    // A rate missing from the list gives index -1, which leaves the combo with no selection.
    ComboDevBaud->setCurrentIndex(ComboDevBaud->findText(Form->Baudrate));
    TFormDornix::SetRadioPair(Form->DOWorking, RadioGroupDOWorkings[0], RadioGroupDOWorkings[1]);
    TFormDornix::SetRadioPair(Form->RO1Output, RadioButtonRO1Output0, RadioButtonRO1Output1);
    TFormDornix::SetRadioPair(Form->RO2Output, RadioButtonRO2Output0, RadioButtonRO2Output1);
}

// The mirror of UpdateFromModel: a field added to one has to be added to the other, unless a table
// row covers both. Edits are copied as plain text, with no conversion to numbers here.
void TFrameQB_BaseSettings::StoreToModel()
{
    if (!Form)
        return;
    for (const EditRow& row : kEditRows)
        Form->*row.field = Edits.value(QString::fromLatin1(row.name))->text();
    for (const ComboRow& row : kComboRows)
        Form->*row.field = Combos.value(QString::fromLatin1(row.name))->currentIndex();
    Form->Baudrate = ComboDevBaud->currentText();
    Form->DOWorking = TFormDornix::GetRadioPair(RadioGroupDOWorkings[0], RadioGroupDOWorkings[1]);
    Form->RO1Output = TFormDornix::GetRadioPair(RadioButtonRO1Output0, RadioButtonRO1Output1);
    Form->RO2Output = TFormDornix::GetRadioPair(RadioButtonRO2Output0, RadioButtonRO2Output1);
}

// Reacts to two reads: the 19 registers from 0x0100, and the single register 0x0113 that directly
// follows them (0x0100 + 19 = 0x0113). The values are used only for their count; the widgets are
// filled from the model as it stands at this moment.
void TFrameQB_BaseSettings::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if ((start == 0x0100 && values.size() == 19) || (start == 0x0113 && values.size() == 1))
        UpdateFromModel();
}

void TFrameQB_BaseSettings::ButtonSetBaseSettingsClick()
{
    if (!AskCommand(tr("Are you sure you want to send these parameters to the device?"), QStringLiteral("Confirm")))
        return;
    // Storing comes first because the send call takes no arguments and so has only the model to
    // work from. Declining the question above leaves the model untouched.
    StoreToModel();
    Form->SendGeneralSettings();
}

void TFrameQB_BaseSettings::ButtonChangePasswordClick()
{
    // The dialog lives on the stack, and exec blocks until it is closed.
    TFormQBChangePassword dialog(Frame, window());
    dialog.exec();
}

// --- alarm settings --------------------------------------------------------------------------------

TFrameQB_AlarmSettings::TFrameQB_AlarmSettings(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelAlarm"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    // One heading for each of the seven grid columns; the cells below are laid out in the same
    // order.
    const char* const headings[] = {"Limit/ID", "Enable", "Alarm Channel", "Setting", "Setpoint", "==>> DO1", "==>> DO2"};
    for (int c = 0; c < 7; ++c)
        grid->addWidget(new QLabel(tr(headings[c]), panel), 0, c);
    QStringList channels;
    // Channels are added in type order, so the combo index equals the parameter type number kept
    // in a rule's Items.
    for (int t = 0; t < DornixFormat::ParameterTypeCount; ++t) {
        const DornixParameterType* type = DornixFormat::ParameterType(t);
        channels << tr(type->name) + QString::fromUtf8(type->unit);  // the unit text brings its own blank
    }
    // Numbering starts at 1 because grid row 0 holds the headings; rule #1 therefore sits in
    // Rules[0] and grid row 1.
    for (int n = 1; n <= 9; ++n) {
        RuleRow& rule = Rules[n - 1];
        grid->addWidget(new QLabel(QStringLiteral("#%1").arg(n), panel), n, 0);
        rule.enabled = new QCheckBox(panel);
        rule.enabled->setObjectName(QStringLiteral("CheckEnabledAlarmCh%1").arg(n));
        rule.channel = new QComboBox(panel);
        rule.channel->setObjectName(QStringLiteral("ComboAlarmVar%1").arg(n));
        rule.channel->addItems(channels);
        rule.condition = new QComboBox(panel);
        rule.condition->setObjectName(QStringLiteral("ComboAlarmCondition%1").arg(n));
        // The index is the stored operator: 0 for below, 1 for above.
        rule.condition->addItems({QStringLiteral("  <"), QStringLiteral("  >")});
        rule.target = new QLineEdit(panel);
        rule.target->setObjectName(QStringLiteral("EditAlarmTarget%1").arg(n));
        rule.target->setToolTip(tr("Please input Setpoint value for the Alarm Channel!"));
        rule.toDO1 = new QCheckBox(panel);
        rule.toDO1->setObjectName(QStringLiteral("CheckEnabledAlarmOutputDO1_%1").arg(n));
        rule.toDO2 = new QCheckBox(panel);
        rule.toDO2->setObjectName(QStringLiteral("CheckEnabledAlarmOutputDO2_%1").arg(n));
        // Follows the headings from Enable onwards; column 0 already has the rule number, hence
        // the c + 1 below.
        QWidget* cells[] = {rule.enabled, rule.channel, rule.condition, rule.target, rule.toDO1, rule.toDO2};
        for (int c = 0; c < 6; ++c)
            grid->addWidget(cells[c], n, c + 1);
    }
    auto* delay = new QHBoxLayout;
    delay->addWidget(new QLabel(tr("Alarm Delay"), panel));
    ComboAlarmDelay = new QComboBox(panel);
    ComboAlarmDelay->setObjectName(QStringLiteral("ComboAlarmDelay"));
    // The index is what the model keeps and the text is index times 300 ms: entry 10 shows 3000,
    // and the last, 255, shows 76500.
    for (int i = 0; i < 256; ++i)
        ComboAlarmDelay->addItem(QString::number(i * 300));
    delay->addWidget(ComboAlarmDelay);
    delay->addWidget(new QLabel(QStringLiteral("ms"), panel));
    delay->addStretch(1);
    // Row 10 is the first one free below the nine rules, and the line spans all seven columns.
    grid->addLayout(delay, 10, 0, 1, 7);
    Content->insertWidget(0, panel);

    ButtonSetAlarmSettings = AddCommand(PanelButtom, QStringLiteral("ButtonSetAlarmSettings"), tr("Update Device"));
    PanelButtom->layout()->addWidget(ButtonSetAlarmSettings);
    connect(ButtonSetAlarmSettings, &QPushButton::clicked, this, &TFrameQB_AlarmSettings::ButtonSetAlarmSettingsClick);
    UpdateFromModel();
}

// Loads the nine rules and the delay, replacing any unsent edits. Items, Operator and AlarmDelay
// are used directly as combo indexes.
void TFrameQB_AlarmSettings::UpdateFromModel()
{
    if (!Form)
        return;
    for (int n = 0; n < 9; ++n) {
        const DornixAlarmRule& model = Form->AlarmRule[n];
        RuleRow& rule = Rules[n];
        rule.enabled->setChecked(model.Enabled);
        rule.toDO1->setChecked(model.ToDO1);
        rule.toDO2->setChecked(model.ToDO2);
        rule.channel->setCurrentIndex(model.Items);
        rule.condition->setCurrentIndex(model.Operator);
        rule.target->setText(model.TargetValue);
    }
    ComboAlarmDelay->setCurrentIndex(Form->AlarmDelay);
}

// Writes back the same fields that UpdateFromModel reads, again as raw combo indexes and as the
// setpoint text.
void TFrameQB_AlarmSettings::StoreToModel()
{
    if (!Form)
        return;
    for (int n = 0; n < 9; ++n) {
        DornixAlarmRule& model = Form->AlarmRule[n];
        const RuleRow& rule = Rules[n];
        model.Enabled = rule.enabled->isChecked();
        model.ToDO1 = rule.toDO1->isChecked();
        model.ToDO2 = rule.toDO2->isChecked();
        model.Items = rule.channel->currentIndex();
        model.Operator = rule.condition->currentIndex();
        model.TargetValue = rule.target->text();
    }
    Form->AlarmDelay = ComboAlarmDelay->currentIndex();
}

// Only a complete read of 31 registers from 0x0330 reloads the page; other blocks leave unsent
// edits alone.
void TFrameQB_AlarmSettings::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (start == 0x0330 && values.size() == 31)
        UpdateFromModel();
}

void TFrameQB_AlarmSettings::ButtonSetAlarmSettingsClick()
{
    if (!AskCommand(tr("Are you sure you want to send these parameters to the device?"), QStringLiteral("Confirm")))
        return;
    // The model has to be filled before sending, since SendAlarmSettings is given no values.
    StoreToModel();
    Form->SendAlarmSettings();
}

// --- password dialog -------------------------------------------------------------------------------

TFormQBChangePassword::TFormQBChangePassword(TFormDornix* frame, QWidget* parent)
    : QDialog(parent)
    , m_frame(frame)
{
    setWindowTitle(tr("Change Password"));
    auto* form = new QFormLayout(this);
    // Makes one masked edit and adds its form row, so the call order below is the order on screen.
    auto makeEdit = [this, form](const QString& name, const QString& caption) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        // Four characters at most, in keeping with the 0000 to 9999 of the tool tip. The length
        // limit does not restrict the entry to digits.
        edit->setMaxLength(4);
        edit->setEchoMode(QLineEdit::Password);
        edit->setToolTip(tr("Range: 0000~9999"));
        form->addRow(caption, edit);
        return edit;
    };
    EditOldPassword = makeEdit(QStringLiteral("EditOldPassword"), tr("Old password: "));
    EditNewPassword = makeEdit(QStringLiteral("EditNewPassword"), tr("New password: "));
    EditRepeatPassword = makeEdit(QStringLiteral("EditRepeatPassword"), tr("Confirm new password:"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    // OK goes to ButtonOKClick and not straight to accept, so that the checks can keep the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormQBChangePassword::ButtonOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Checks run in order: the old password against the form, then the two new entries against each
// other, and only then is the change requested.
void TFormQBChangePassword::ButtonOKClick()
{
    TFormDornixForm* form = m_frame ? m_frame->DornixForm() : nullptr;
    // With no form there is nothing to compare with, so the dialog closes without a change. Past
    // this point m_frame is known to be non-null, which the ChangePassword call relies on.
    if (!form) {
        accept();
        return;
    }
    // A refusal leaves the dialog open with the entries kept.
    if (!form->PasswordMatches(EditOldPassword->text())) {
        Prompt().message(QStringLiteral("Confirm"), tr("Old password is incorrect"), UserPrompt::Icon::Warning,
                         UserPrompt::Buttons::Ok);
        return;
    }
    if (EditNewPassword->text() != EditRepeatPassword->text()) {
        Prompt().message(QStringLiteral("Confirm"), tr("The new password entered twice is inconsistent"),
                         UserPrompt::Icon::Warning, UserPrompt::Buttons::Ok);
        return;
    }
    // The dialog closes only if the frame reports success; otherwise it stays open for another
    // try.
    if (m_frame->ChangePassword(EditNewPassword->text()))
        accept();
}
