/*
 * Builds the general settings pages of both model groups from tables in which each row names a
 * control, its kind and the settings field behind it. The shared constructor lays the rows out in
 * group boxes, fills them from the form and hides what the firmware does not offer.
 * UpdateFromModel and StoreToModel walk the same table in opposite directions, so a new setting
 * needs a row here rather than code in both. An update asks first, then stores the controls in the
 * form and calls SendSettings, which the 360 and 380 subclasses pass to their own send method.
 * Those subclasses also supply the table, the box titles and the register blocks.
 */
#include "series/falko350/frmFK3_GeneralSettings.h"

#include "foundation/glbMain.h"
#include "device/PageDialog.h"
#include "device/SettingsControls.h"
#include "device/frmPModbus.h"
#include "series/falko350/frmFK3_ChangePassword.h"
#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// One control of a general settings page and the model field it shows.
struct TFrameFK3_GeneralSettings::Row {
    // The kind decides which member pointer a row must set: text for Edit, UpDown and Baud, choice
    // for Combo, Radios and RadioGroup. The radio kinds use choice without testing it, so a radio
    // row with a null choice would break both the display and the store.
    enum Kind { Edit, UpDown, Combo, Baud, Radios, RadioGroup };
    const char* group;  // the group box; "" for a radio group that is a box of its own
    const char* caption;
    const char* name;
    Kind kind;
    QString Falko350Settings::*text = nullptr;
    int Falko350Settings::*choice = nullptr;
    QStringList items;  // combo items or radio captions
    const char* hint = "";
    const char* unit = "";
    int low = 0, high = 0;     // the up-down range
    const char* firmware = ""; // hidden below this firmware
    bool join = false;         // on the line of the row before
};

namespace {

using Row = TFrameFK3_GeneralSettings::Row;
using S = Falko350Settings;

Row EditRow(const char* group, const char* caption, const char* name, QString S::*field, const char* hint,
            const char* unit = "", const char* firmware = "", bool join = false)
{
    // The initialisers go by position, here and in the other row helpers, so reordering the
    // members of Row means changing all of these.
    return {group, caption, name, Row::Edit, field, nullptr, {}, hint, unit, 0, 0, firmware, join};
}

Row UpDownRow(const char* group, const char* caption, const char* name, QString S::*field, const char* hint,
              const char* unit, int low, int high)
{
    // The hint is only tooltip text, while low and high set the control's range; keep the two in
    // step, as in "Range: 1~247" with 1 and 247.
    return {group, caption, name, Row::UpDown, field, nullptr, {}, hint, unit, low, high};
}

Row ComboRow(const char* group, const char* caption, const char* name, int S::*field, const QStringList& items,
             const char* firmware = "", bool join = false)
{
    // The field holds the index of the chosen item, so the order of the items is part of the
    // stored value.
    return {group, caption, name, Row::Combo, nullptr, field, items, "", "", 0, 0, firmware, join};
}

Row BaudRow(const QStringList& rates)
{
    // The rate is kept as text, not as an index, so the two groups can offer different lists:
    // "9600" stays "9600" whether or not 38400 is on offer.
    return {"Communication", "Baud Rate", "ComboDevBaud", Row::Baud, &S::Baudrate, nullptr, rates, "", "bps"};
}

Row RadiosRow(const char* group, const char* name, int S::*field, const QStringList& captions)
{
    // The name is only a prefix: AddRowControl appends the button's index, which gives
    // RadioButtonRO1Output0, RadioButtonRO1Output1 and so on.
    return {group, "", name, Row::Radios, nullptr, field, captions};
}

Row RadioGroupRow(const char* group, const char* caption, const char* name, int S::*field, const QStringList& items,
                  const char* firmware = "")
{
    // The caption becomes the title of the radio group's own box, and the name belongs to that box
    // instead of its buttons.
    return {group, caption, name, Row::RadioGroup, nullptr, field, items, "", "", 0, 0, firmware};
}

// These lists are initialised at start-up in the order they stand, and the row tables copy from
// them, so they must stay above the tables. A position in a list is the number kept in the
// settings: "Watt" is 2.
const QStringList kAOChannels = {"Voltage", "Current", "Watt"};
const QStringList kOperators = {"  <", "  >"};
const QStringList kLimitSigns = {" +", " -", " +-"};
const QStringList kOutputObjects = {"None", "E_imp", "E_exp", "E_total"};
// Separate from the list in the 360 table because the power unit differs, kW here and W there.
const QStringList kAlarmVars380 = {"None", "Voltage (V)", "Current (A)", "Watt   (kW)"};
const char* const kSameAsReading = "Range: The same as reading data";

// Boxes are created in this order. Every non-empty group named by a row must appear here, since
// the constructor looks up the group's form and uses it without a null test.
const QStringList kGroups360 = {"Security", "Communication", "Raw Channel of AO", "Other", "RO1 Output Mode",
                                "RO2 Output Mode", "Current Divider", "Alarm Limit", "Voltage Sensor"};

// Within a group, rows appear in table order. The names become object names, by which the
// constructor and DecodeContextOf find the controls, so a renamed control must be renamed there
// too.
const QList<Row> kRows360 = {
    EditRow("Security", "Password", "EditPassword", &S::Password, "Range: 0~9999"),
    UpDownRow("Communication", "Address", "EditDevAddr", &S::Address, "Range: 1~247", "", 1, 247),
    BaudRow({"1200", "2400", "4800", "9600", "19200"}),
    ComboRow("Raw Channel of AO", "Channel", "ComboAO", &S::AOObject, kAOChannels),
    EditRow("Raw Channel of AO", "Hight Limit", "EditHighLimit", &S::HighLimit, kSameAsReading),
    EditRow("Raw Channel of AO", "Low Limit", "EditLowLimit", &S::LowLimit, kSameAsReading),
    UpDownRow("Other", "Turn On the Backlight", "EditLightTime", &S::BacklightTime, "Range: 0~120", "min", 0, 120),
    RadiosRow("RO1 Output Mode", "RadioButtonRO1Output", &S::RO1Output, {"Latch", "Momentary", "Alarm"}),
    EditRow("RO1 Output Mode", "On Time", "EditRO1PulseWidth", &S::RO1MomentaryOnTime, "Range: 30~5000", "ms"),
    RadiosRow("RO2 Output Mode", "RadioButtonRO2Output", &S::RO2Output, {"Latch", "Momentary", "Alarm"}),
    EditRow("RO2 Output Mode", "On Time", "EditRO2PulseWidth", &S::RO2MomentaryOnTime, "Range: 30~5000", "ms"),
    EditRow("Current Divider", "Input I-max", "EditImax", &S::Imax, "Range: 1~9999", "A"),
    EditRow("Current Divider", "Output U-max", "EditUmax", &S::Umax, "Range: 1~100, 0:None"),
    ComboRow("Alarm Limit", "Alarm Channel", "ComboAlarmVar", &S::AlarmItems,
             {"None", "Voltage (V)", "Current (A)", "Watt    (W)"}),
    ComboRow("Alarm Limit", "Setting", "ComboAlarmOperator", &S::AlarmOperator, kOperators),
    EditRow("Alarm Limit", "Setpoint", "EditAlarmSetpoint", &S::AlarmSetpoint, kSameAsReading),
    EditRow("Alarm Limit", "Delay (sec)", "EditAlarmDelay", &S::AlarmDelay, "Range: 0~255"),
    ComboRow("Alarm Limit", "==>>", "ComboAlarmOutput", &S::AlarmOutput, {"RO1", "RO2", "RO1 & RO2"}),
    EditRow("Voltage Sensor", "Input", "EditVSensorInput", &S::VSensorInput, "Range: 5~1500", "V"),
    EditRow("Voltage Sensor", "Output", "EditVSensorOutput", &S::VSensorOutput, "Range: 5", "V"),
};

// The two DI type rows have no title here: their group is empty and each stands as a box of its
// own.
const QStringList kGroups380 = {"Security", "Communication", "Raw Channel of AO1", "Raw Channel of AO2", "Other",
                                "RO1 Output Mode", "RO2 Output Mode", "Current", "RO Alarm Limit", "Voltage"};

// The rows of one relay's output mode on the 380 page.
QList<Row> RelayRows380(int relay)
{
    static const QString ro1 = QStringLiteral("RO1"), ro2 = QStringLiteral("RO2");
    // Any number but 1 gives the second relay's rows. The last four rows share one line: the
    // captioned alarm item opens it, and the operator, setpoint and delay join it, so they must
    // stay together and in this order.
    const bool first = relay == 1;
    return {
        RadiosRow(first ? "RO1 Output Mode" : "RO2 Output Mode", first ? "RadioButtonRO1Output" : "RadioButtonRO2Output",
                  first ? &S::RO1Output : &S::RO2Output, {"Latch", "Momentary", "Alarm", "Energy Pulse"}),
        EditRow(first ? "RO1 Output Mode" : "RO2 Output Mode", "On Time",
                first ? "EditRO1PulseWidth" : "EditRO2PulseWidth",
                first ? &S::RO1MomentaryOnTime : &S::RO2MomentaryOnTime, "Range: 300~5000", "ms"),
        ComboRow(first ? "RO1 Output Mode" : "RO2 Output Mode", "Output",
                 first ? "ComboRO1OutputObject" : "ComboRO2OutputObject",
                 first ? &S::RO1OutputObject : &S::RO2OutputObject, kOutputObjects, "2.11"),
        EditRow(first ? "RO1 Output Mode" : "RO2 Output Mode", "Pulse Width",
                first ? "EditRO1DOPulseWidth" : "EditRO2DOPulseWidth",
                first ? &S::RO1DOPulseWidth : &S::RO2DOPulseWidth, "Range: 20~1000", "ms", "2.11"),
        EditRow(first ? "RO1 Output Mode" : "RO2 Output Mode", "Pulse Constant",
                first ? "EditRO1DOPulseConst" : "EditRO2DOPulseConst",
                first ? &S::RO1DOPulseConst : &S::RO2DOPulseConst, "Range: 1~60000", "/kWh", "2.11"),
        ComboRow("RO Alarm Limit", first ? "RO1" : "RO2", first ? "ComboRO1AlarmVar" : "ComboRO2AlarmVar",
                 first ? &S::RO1AlarmVar : &S::RO2AlarmVar, kAlarmVars380),
        ComboRow("RO Alarm Limit", "", first ? "ComboRO1AlarmOperator" : "ComboRO2AlarmOperator",
                 first ? &S::RO1AlarmOperator : &S::RO2AlarmOperator, kOperators, "", true),
        EditRow("RO Alarm Limit", "", first ? "EditRO1AlarmSetpoint" : "EditRO2AlarmSetpoint",
                first ? &S::RO1AlarmSetpoint : &S::RO2AlarmSetpoint, kSameAsReading, "", "", true),
        EditRow("RO Alarm Limit", "", first ? "EditRO1AlarmDelay" : "EditRO2AlarmDelay",
                first ? &S::RO1AlarmDelay : &S::RO2AlarmDelay, "Range: 0~255", "", "", true),
    };
}

// The rows of one analog output's raw channel on the 380 page.
QList<Row> AORows380(int output)
{
    // Each limit is a line of two settings: the sign combo opens it and the percentage joins it.
    // For "- 50 %" the option field holds 1, the index of the minus sign, and the limit field
    // holds the text "50".
    const bool first = output == 1;
    const char* group = first ? "Raw Channel of AO1" : "Raw Channel of AO2";
    return {
        ComboRow(group, "Channel", first ? "ComboAO1Channel" : "ComboAO2Channel",
                 first ? &S::AO1Channel : &S::AO2Channel, kAOChannels),
        ComboRow(group, "Hight Limit", first ? "ComboAO1HLOpt" : "ComboAO2HLOpt", first ? &S::AO1HLOpt : &S::AO2HLOpt,
                 kLimitSigns),
        EditRow(group, "", first ? "EditAO1HighLimit" : "EditAO2HighLimit",
                first ? &S::AO1HighLimit : &S::AO2HighLimit, "Range: 0~100", "%", "", true),
        ComboRow(group, "Low Limit", first ? "ComboAO1LLOpt" : "ComboAO2LLOpt", first ? &S::AO1LLOpt : &S::AO2LLOpt,
                 kLimitSigns),
        EditRow(group, "", first ? "EditAO1LowLimit" : "EditAO2LowLimit", first ? &S::AO1LowLimit : &S::AO2LowLimit,
                "Range: 0~100", "%", "", true),
    };
}

// The order of the appended lists does not move any box, because the titled boxes are created
// beforehand from kGroups380; it only orders rows inside a group. The builder functions run during
// start-up, so the constants they use must be defined above this table.
const QList<Row> kRows380 = QList<Row>{
    EditRow("Security", "Password", "EditPassword", &S::Password, "Range: 0~9999"),
    UpDownRow("Communication", "Address", "EditDevAddr", &S::Address, "Range: 1~247", "", 1, 247),
    BaudRow({"1200", "2400", "4800", "9600", "19200", "38400"}),
    RadioGroupRow("Communication", "Parity", "RadioGroupParity", &S::Parity, {"Even", "Odd", "None 2", "None 1"}),
    UpDownRow("Other", "Backlight Adjustment", "EditLightTime", &S::BacklightTime, "Range: 1~5", "", 1, 5),
    EditRow("Current", "Rated Input", "EditIMaxInput", &S::IMaxInput, "Range: 20~50000", "A"),
    EditRow("Current", "Divider Output", "EditIDividerOutput", &S::IDividerOutput, "Range: 50~100", "mV"),
    RadioGroupRow("Current", "Sensor Type", "RadioGroupISensorType", &S::ISensorType,
                  {"0~5V/4~20mA", "0~4V/4~12~20mA"}),
    EditRow("Voltage", "Rated Input", "EditVMaxInput", &S::VMaxInput, "Range: 5~1200", "V"),
    RadioGroupRow("Voltage", "Sensor Type", "RadioGroupVSensorType", &S::VSensorType, {"0~5V", "0~4V"}),
    RadioGroupRow("", "DI 1 Type", "RadioGroupDI1Type", &S::DI1Type, {"State", "Counter"}, "2.01"),
    RadioGroupRow("", "DI 2 Type", "RadioGroupDI2Type", &S::DI2Type, {"State", "Counter"}, "2.01"),
} + AORows380(1) + AORows380(2) + RelayRows380(1) + RelayRows380(2);

const QString kUpdateQuestion = QStringLiteral("Are you sure you want to send these parameters to the device?");

}  // namespace

TFrameFK3_GeneralSettings::TFrameFK3_GeneralSettings(TFormFalko350* frame, const QList<Row>& rows,
                                                     const QStringList& groups)
    : TSettingsBlockPage(frame)
    , m_table(rows)
{
    SettingsBoxGrid boxes(this, 2, false);
    QWidget* panel = boxes.Panel();
    panel->setObjectName(QStringLiteral("PanelMain"));
    QHash<QString, QFormLayout*> forms;
    QHash<QString, QGroupBox*> boxByTitle;
    // All titled boxes exist before the first row is placed, so their order follows the title
    // list, and the untitled boxes come after them.
    for (const QString& title : groups)
        forms.insert(title, boxes.Form(title, boxByTitle));
    // Holds the line last opened in each group, so that a joining row finds the line of its own
    // group.
    QHash<QString, QHBoxLayout*> lastLine;
    for (const Row& row : m_table) {
        const QString group = QString::fromLatin1(row.group);
        const QString name = QString::fromLatin1(row.name);
        if (group.isEmpty()) {
            // A radio group that stands as a box of its own.
            QWidget* box = AddRowControl(row, panel);
            boxes.Place(box);
            // Recorded so that HideRow can remove the whole box when the firmware is too old for
            // it.
            m_rowWidgets[name] << box;
            continue;
        }
        QFormLayout* form = forms.value(group);
        QWidget* parent = form->parentWidget();
        QHBoxLayout* line = lastLine.value(group);
        QWidget* lineWidget = nullptr;
        // A joining row that comes first in its group still opens a line. For a row that really
        // joins, lineWidget stays null, and that keeps the code below from adding a second form
        // row.
        if (!row.join || !line) {
            lineWidget = new QWidget(parent);
            line = new QHBoxLayout(lineWidget);
            line->setContentsMargins(0, 0, 0, 0);
            lastLine.insert(group, line);
        }
        // The parent comes from the line and not from lineWidget, which is null for a joined row.
        QWidget* control = AddRowControl(row, line->parentWidget());
        // Radio rows get no stretch, while the other kinds take up the spare width of the line.
        line->addWidget(control, row.kind == Row::Radios ? 0 : 1);
        if (*row.unit) {
            auto* unit = new QLabel(QString::fromLatin1(row.unit), line->parentWidget());
            line->addWidget(unit);
            m_rowWidgets[name] << unit;
        }
        m_rowWidgets[name] << control;
        if (lineWidget) {
            // A radio group's caption is its box's title, not a second label beside it.
            if (*row.caption && row.kind != Row::RadioGroup) {
                // The form knows the line widget as its field, not the control inside it, so the
                // caption has to be looked up by the line.
                form->addRow(tr(row.caption), lineWidget);
                m_rowWidgets[name] << form->labelForField(lineWidget);
            } else {
                // Without a caption the line spans both columns of the form.
                form->addRow(lineWidget);
            }
        }
    }
    Content->insertWidget(0, panel);

    EditPassword = Control<QLineEdit>(QStringLiteral("EditPassword"));
    // The password field sits inside a line widget, and that parent is what the form has a label
    // for. Passing the edit itself would find none.
    Label388 = qobject_cast<QLabel*>(forms.value(QStringLiteral("Security"))->labelForField(EditPassword->parentWidget()));
    if (Label388)
        Label388->setObjectName(QStringLiteral("Label388"));
    ButtonChangePassword = AddCommand(EditPassword->parentWidget(), QStringLiteral("ButtonChangePassword"),
                                      tr("Change Password"));
    // The button was created with the password's line as parent; adding it to the form moves it to
    // a row of its own.
    forms.value(QStringLiteral("Security"))->addRow(ButtonChangePassword);
    ButtonUpdate = AddCommand(PanelButtom, QStringLiteral("ButtonUpdate"), tr("Update Device"));
    PanelButtom->layout()->addWidget(ButtonUpdate);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameFK3_GeneralSettings::ButtonUpdateClick);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameFK3_GeneralSettings::ButtonChangePasswordClick);

    // A setpoint means something only under its item and operator; a limit only with its sign,
    // and on the 360 with its channel.
    NoteReadWith(this, QStringLiteral("EditAlarmSetpoint"),
                 {QStringLiteral("ComboAlarmVar"), QStringLiteral("ComboAlarmOperator")});
    // The shared constructor notes the names of both pages. With %1 standing for 1 and 2, these
    // are the 380's controls, for example EditRO2AlarmSetpoint with ComboRO2AlarmVar; the names
    // without a number belong to the 360.
    NoteRowsReadWith(this, 1, 2, QStringLiteral("EditRO%1AlarmSetpoint"),
                     {QStringLiteral("ComboRO%1AlarmVar"), QStringLiteral("ComboRO%1AlarmOperator")});
    NoteRowsReadWith(this, 1, 2, QStringLiteral("EditAO%1HighLimit"), {QStringLiteral("ComboAO%1HLOpt")});
    NoteRowsReadWith(this, 1, 2, QStringLiteral("EditAO%1LowLimit"), {QStringLiteral("ComboAO%1LLOpt")});
    for (const QString& limit : {QStringLiteral("EditHighLimit"), QStringLiteral("EditLowLimit")})
        NoteReadWith(this, limit, {QStringLiteral("ComboAO")});
    UpdateFromModel();
    // Needs the password field, its label and the change button, so it runs after they are set.
    // Without a form or a connection the page counts as not networked.
    ApplyConnection(Form && Form->Connection && Form->Connection->IsNetwork);
    if (!Form)
        return;
    // Hidden controls still show and store their fields.
    for (const Row& row : m_table)
        if (*row.firmware && !Form->FirmwareFrom(row.firmware))
            HideRow(QString::fromLatin1(row.name));
    // The fourth button is "Energy Pulse". The 360 page has only three, hence the size test.
    // Hiding the button rather than leaving it out keeps the list complete, so the position of a
    // button still matches the stored number.
    if (!Form->FirmwareFrom("2.11"))
        for (const auto& buttons : {m_radios.value(QStringLiteral("RadioButtonRO1Output")),
                                    m_radios.value(QStringLiteral("RadioButtonRO2Output"))})
            if (buttons.size() == 4)
                buttons[3]->hide();
}

// Returns the widget to place in the line, which need not be the one that holds the value:
// m_controls and m_radios record the latter for display, storing and hiding.
QWidget* TFrameFK3_GeneralSettings::AddRowControl(const Row& row, QWidget* parent)
{
    const QString name = QString::fromLatin1(row.name);
    switch (row.kind) {
    case Row::Edit:
    case Row::UpDown: {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(name);
        edit->setToolTip(tr(row.hint));
        edit->setMinimumWidth(70);
        m_controls.insert(name, edit);
        // The up-down wrapper goes into the line, but m_controls keeps the edit itself, so the
        // value is read from there as for a plain edit.
        return row.kind == Row::UpDown ? MakeUpDownEdit(parent, edit, row.low, row.high, UpDownRule::WrapPastFromLow) : edit;
    }
    case Row::Combo:
    case Row::Baud: {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(name);
        combo->addItems(row.items);
        m_controls.insert(name, combo);
        return combo;
    }
    case Row::Radios:
    case Row::RadioGroup: {
        QWidget* box = parent;
        QLayout* layout = nullptr;
        if (row.kind == Row::RadioGroup) {
            auto* group = new QGroupBox(tr(row.caption), parent);
            group->setObjectName(name);
            layout = new QHBoxLayout(group);
            box = group;
            m_controls.insert(name, group);
        } else {
            // Qt makes radio buttons under the same parent exclude each other, so every radio row
            // gets its own box. Sharing one would let a choice in one row clear another's.
            box = new QWidget(parent);
            layout = new QHBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        QList<QRadioButton*> buttons;
        for (int i = 0; i < row.items.size(); ++i) {
            auto* button = new QRadioButton(tr(qPrintable(row.items[i])), box);
            // Plain radio rows register each button by name; a RadioGroup has already registered
            // its box, and its buttons stay unnamed.
            if (row.kind == Row::Radios) {
                button->setObjectName(name + QString::number(i));
                m_controls.insert(button->objectName(), button);
            }
            layout->addWidget(button);
            buttons << button;
        }
        // The buttons are kept in item order, since their position is the value exchanged with the
        // model.
        m_radios.insert(name, buttons);
        return box;
    }
    }
    return nullptr;
}

void TFrameFK3_GeneralSettings::HideRow(const QString& name)
{
    // The list holds the control, its unit and its caption; the caption can be null when the form
    // has no label for the line.
    for (QWidget* w : m_rowWidgets.value(name))
        if (w)
            w->hide();
    // A line of its own goes with its row.
    if (QWidget* control = m_controls.value(name); control && control->parentWidget()) {
        QWidget* line = control->parentWidget();
        bool allHidden = true;
        // Uses isHidden, because isVisible would be false for every child while the page itself is
        // not yet shown, as in the constructor. A shared line stays as long as one of its controls
        // does, whereas a pulse width line, with its edit and "ms" both hidden, goes too.
        for (QWidget* child : line->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            allHidden = allHidden && child->isHidden();
        if (allHidden && line != this)
            line->hide();
    }
}

// On a network the password is changed through the dialog, otherwise by typing it into the field.
// The hidden field is still filled and stored with the other rows.
void TFrameFK3_GeneralSettings::ApplyConnection(bool network)
{
    ButtonChangePassword->setVisible(network);
    EditPassword->setVisible(!network);
    if (Label388)
        Label388->setVisible(!network);
}

namespace {

// The kit's bind of a row moved as a text or an item; the radio rows the page moves itself.
SettingsBind KitBind(Row::Kind kind)
{
    switch (kind) {
    case Row::Edit:
    case Row::UpDown: return SettingsBind::Edit;
    case Row::Combo: return SettingsBind::ComboIndex;
    // Baud is bound by text because its field is a string; binding it by index would put the
    // position in the list there instead of the rate.
    case Row::Baud: return SettingsBind::ComboText;
    default: return SettingsBind::None;
    }
}

}  // namespace

void TFrameFK3_GeneralSettings::UpdateFromModel()
{
    if (!Form)
        return;
    // The form is itself the settings object, so the member pointers of the rows apply to it
    // directly.
    const Falko350Settings& model = *Form;
    for (const Row& row : m_table) {
        const QString name = QString::fromLatin1(row.name);
        if (row.kind == Row::Radios || row.kind == Row::RadioGroup)
            TFormFalko350::SetRadioIndex(model.*row.choice, m_radios.value(name));
        else
            ShowInControl(Control<QWidget>(name), KitBind(row.kind),
                          row.text ? QVariant(model.*row.text) : QVariant(model.*row.choice));
    }
}

void TFrameFK3_GeneralSettings::StoreToModel()
{
    if (!Form)
        return;
    Falko350Settings& model = *Form;
    for (const Row& row : m_table) {
        const QString name = QString::fromLatin1(row.name);
        if (row.kind == Row::Radios || row.kind == Row::RadioGroup) {
            // Puts back the button's index, so "Alarm" on RO1 stores 2.
            model.*row.choice = TFormFalko350::GetRadioIndex(m_radios.value(name));
            continue;
        }
        const QVariant value = ValueOfControl(Control<QWidget>(name), KitBind(row.kind));
        // Whichever pointer the row has set decides the conversion: an edit keeps its text as
        // typed, while the operator combo showing ">" stores 1.
        if (row.text)
            model.*row.text = value.toString();
        else
            model.*row.choice = value.toInt();
    }
}

TDevicePage::DecodeContext TFrameFK3_GeneralSettings::DecodeContextOf(const QWidget* control) const
{
    if (!Form || !control)
        return {};
    // Matches the control to its row by object name and considers text rows only. A field for
    // which DecodedDividerKind gives a kind returns that number with its description; combos,
    // radio buttons and controls outside the table get an empty context.
    for (const Row& row : m_table)
        if (row.text && control->objectName() == QLatin1String(row.name))
            if (const std::optional<int> kind = DecodedDividerKind(*Form, FalkoGeneralFields(Form->ModelIndex), row.text))
                return {*kind, tr("the divider output kind")};
    return {};
}

void TFrameFK3_GeneralSettings::ButtonUpdateClick()
{
    // A refusal ends here, before the form's settings have been touched.
    if (!AskCommand(kUpdateQuestion))
        return;
    SendFromControls([this] {
        // The store must come first: SendSettings takes no values and relies on the form, so the
        // other order would send the previous settings.
        StoreToModel();
        SendSettings();
    });
}

void TFrameFK3_GeneralSettings::ButtonChangePasswordClick()
{
    // The dialog is a child of the top-level window instead of this page.
    RunPageDialog(new TFormFK3_Changepassword(Form, window()));
}

TFrameFK36_GeneralSettings::TFrameFK36_GeneralSettings(TFormFalko350* frame)
    : TFrameFK3_GeneralSettings(frame, kRows360, kGroups360)
{
    // Set here because the base constructor knows only the rows and titles. The first block covers
    // 0100 to 0114 and the second 0117 and 0118, leaving out the two registers between them.
    m_blocks = {{0x0100, {21}}, {0x0117, {2}}};
}

// Returns false without a form. ButtonUpdateClick reaches it through the base class once the
// controls have been stored.
bool TFrameFK36_GeneralSettings::SendSettings() { return Form && Form->SendGeneralSettings360(); }

TFrameFK38_GeneralSettings::TFrameFK38_GeneralSettings(TFormFalko350* frame)
    : TFrameFK3_GeneralSettings(frame, kRows380, kGroups380)
{
    // Covers 0100 to 0121, then 0125, then 012A to 012F. The first gap contains 0123 and 0124,
    // which the device information page writes to reset the run-time counters.
    m_blocks = {{0x0100, {34}}, {0x0125, {1}}, {0x012A, {6}}};
}

bool TFrameFK38_GeneralSettings::SendSettings() { return Form && Form->SendGeneralSettings380(); }
