/*
 * Builds the two general settings pages, the password dialog and the data-log settings page, and
 * moves values between their controls and the form's settings. The general pages are table driven:
 * a row names a control, its group box and a pointer to a settings member, and the same table
 * serves to build the controls, fill them and read them back. An accepted register reply redraws a
 * page from the model, not from the words passed in, so the model has to be filled first. An
 * update runs the other way: question, controls to model, then send.
 */
#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"
#include "series/falko350/frmFalko350Pages.h"

#include "app/UserPrompt.h"
#include "app/frmPModbus.h"
#include "app/glbMain.h"
#include "device/ChangePasswordDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

// One control of a general settings page and the model field it shows.
struct TFrameFK3_GeneralSettings::Row {
    // The kind decides which member pointer is used: Edit, UpDown and Baud go through text, while
    // Combo, Radios and RadioGroup go through choice. Baud is a combo box too, but its model field
    // holds the rate as text and not as an index.
    enum Kind { Edit, UpDown, Combo, Baud, Radios, RadioGroup };
    const char* group;  // the group box; "" for a radio group that is a box of its own
    const char* caption;
    const char* name;
    Kind kind;
    // A pointer to a member, applied to the form at run time. The row builders below set one of
    // text and choice and leave the other null, and UpdateFromModel and StoreToModel dereference
    // by kind without a check, so a new row has to match its kind.
    QString Falko350Settings::*text = nullptr;
    int Falko350Settings::*choice = nullptr;
    QStringList items;  // combo items or radio captions
    const char* hint = "";
    const char* unit = "";
    // Read for UpDown rows alone; the other builders leave both at 0.
    int low = 0, high = 0;     // the up-down range
    // An empty string means the row is shown whatever the firmware.
    const char* firmware = ""; // hidden below this firmware
    // The row before means the last line of the same group, even when rows of other groups stand
    // between them. If the group has no line yet, the row starts one. The caption of a joined row
    // is not shown.
    bool join = false;         // on the line of the row before
};

namespace {

using Row = TFrameFK3_GeneralSettings::Row;
using S = Falko350Settings;

// The initializer is positional, so its order has to follow the member order of Row. A member
// inserted in the middle of the struct shifts the values in all these builders.
Row EditRow(const char* group, const char* caption, const char* name, QString S::*field, const char* hint,
            const char* unit = "", const char* firmware = "", bool join = false)
{
    return {group, caption, name, Row::Edit, field, nullptr, {}, hint, unit, 0, 0, firmware, join};
}

// Takes no firmware or join argument: both keep the defaults of Row, so such a row is shown with
// any firmware and starts a line of its own.
Row UpDownRow(const char* group, const char* caption, const char* name, QString S::*field, const char* hint,
              const char* unit, int low, int high)
{
    return {group, caption, name, Row::UpDown, field, nullptr, {}, hint, unit, low, high};
}

Row ComboRow(const char* group, const char* caption, const char* name, int S::*field, const QStringList& items,
             const char* firmware = "", bool join = false)
{
    return {group, caption, name, Row::Combo, nullptr, field, items, "", "", 0, 0, firmware, join};
}

// Binds the text field Baudrate, so the rates must be spelled as the model spells them: a rate
// that is not in the list leaves the combo without a selection.
Row BaudRow(const QStringList& rates)
{
    return {"Communication", "Baud Rate", "ComboDevBaud", Row::Baud, &S::Baudrate, nullptr, rates, "", "bps"};
}

// The caption stays empty, so the buttons take the whole width of the form line. The caption list
// gives the stored number by position: for Latch, Momentary, Alarm the model holds 0, 1 or 2.
Row RadiosRow(const char* group, const char* name, int S::*field, const QStringList& captions)
{
    return {group, "", name, Row::Radios, nullptr, field, captions};
}

// With a group title the radio box becomes a line inside that group; with an empty title it is
// placed in the page grid beside the group boxes.
Row RadioGroupRow(const char* group, const char* caption, const char* name, int S::*field, const QStringList& items,
                  const char* firmware = "")
{
    return {group, caption, name, Row::RadioGroup, nullptr, field, items, "", "", 0, 0, firmware};
}

// The position in these lists is the number kept in the model, so Voltage is 0, Current 1 and Watt
// 2. Reordering or inserting an entry changes the meaning of stored settings. The lists must stay
// above the tables that copy them, because objects of one source file are initialized in the order
// of their definition.
const QStringList kAOChannels = {"Voltage", "Current", "Watt"};
const QStringList kOperators = {"  <", "  >"};
const QStringList kLimitSigns = {" +", " -", " +-"};
const QStringList kOutputObjects = {"None", "E_imp", "E_exp", "E_total"};
const QStringList kAlarmVars380 = {"None", "Voltage (V)", "Current (A)", "Watt   (kW)"};
const char* const kSameAsReading = "Range: The same as reading data";

// Titles in page order, two boxes to a grid row: Security and Communication share the first. A
// title is also the key by which a row finds its box, so it must match the group text of the rows
// letter for letter.
const QStringList kGroups360 = {"Security", "Communication", "Raw Channel of AO", "Other", "RO1 Output Mode",
                                "RO2 Output Mode", "Current Divider", "Alarm Limit", "Voltage Sensor"};

// Rows of one group appear in the order given here. The page keeps a reference to this list and
// not a copy, which works because the list lives as long as the program.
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

// The DI 1 Type and DI 2 Type boxes have no title here, since their rows carry an empty group.
// They are placed after these ten boxes, at positions 10 and 11, which gives grid row 5, columns 0
// and 1.
const QStringList kGroups380 = {"Security", "Communication", "Raw Channel of AO1", "Raw Channel of AO2", "Other",
                                "RO1 Output Mode", "RO2 Output Mode", "Current", "RO Alarm Limit", "Voltage"};

// The rows of one relay's output mode on the 380 page.
QList<Row> RelayRows380(int relay)
{
    static const QString ro1 = QStringLiteral("RO1"), ro2 = QStringLiteral("RO2");
    // Any number other than 1 gives the rows of the second relay.
    const bool first = relay == 1;
    // The first four rows and the pulse constant go to the relay's own box. The last four form one
    // line in the box both relays share: the alarm variable opens the line, and operator, setpoint
    // and delay join it. They must stay adjacent and in this order, or a joined control lands on
    // the other relay's line. The three pulse output rows need firmware 2.11, like the Energy
    // Pulse button.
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
    const bool first = output == 1;
    const char* group = first ? "Raw Channel of AO1" : "Raw Channel of AO2";
    // Five rows make three lines: the channel, then for each limit a sign combo with its percent
    // edit joined to it. An edit must directly follow its combo to land on the right line.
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

// The order matters within a group and for the two boxes without a group; between groups it does
// not, since the title picks the box. The helper functions run while this list is initialized and
// read the caption lists above, so those have to be defined earlier.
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

// --- general settings ------------------------------------------------------------------------------

TFrameFK3_GeneralSettings::TFrameFK3_GeneralSettings(TFormFalko350* frame, const QList<Row>& rows,
                                                     const QStringList& groups)
    : TFrameFK3_Page(frame)
    , m_table(rows)
{
    // m_table is a reference to the list handed in, so that list must outlive the page; both
    // subclasses pass a table of this file.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelMain"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // Keyed by the untranslated title, so rows find their form in any language although the box
    // shows the translation.
    QHash<QString, QFormLayout*> forms;
    int boxes = 0;
    // Fills the grid from left to right, two boxes to a row: box 5 goes to row 2, column 1.
    auto place = [&](QWidget* box) {
        grid->addWidget(box, boxes / 2, boxes % 2);
        ++boxes;
    };
    for (const QString& title : groups) {
        auto* box = new QGroupBox(tr(qPrintable(title)), panel);
        forms.insert(title, new QFormLayout(box));
        place(box);
    }
    // The line most recently started in each group, which is where a joined row is added.
    QHash<QString, QHBoxLayout*> lastLine;
    for (const Row& row : m_table) {
        const QString group = QString::fromLatin1(row.group);
        const QString name = QString::fromLatin1(row.name);
        if (group.isEmpty()) {
            // A radio group that stands as a box of its own.
            QWidget* box = AddRowControl(row, panel);
            place(box);
            m_rowWidgets[name] << box;
            continue;
        }
        // The result is used without a check, so a row whose group is missing from the titles
        // would dereference null here.
        QFormLayout* form = forms.value(group);
        QWidget* parent = form->parentWidget();
        QHBoxLayout* line = lastLine.value(group);
        QWidget* lineWidget = nullptr;
        // A joined row reuses the group's last line and leaves lineWidget null, which further down
        // keeps the line from being added to the form a second time.
        if (!row.join || !line) {
            lineWidget = new QWidget(parent);
            line = new QHBoxLayout(lineWidget);
            line->setContentsMargins(0, 0, 0, 0);
            lastLine.insert(group, line);
        }
        // The control gets the line widget as its parent. HideRow and the password caption lookup
        // below both go from a control to its parent to find the line.
        QWidget* control = AddRowControl(row, line->parentWidget());
        // A radio strip gets no stretch, so it keeps its natural width; edits and combos share the
        // spare width of the line.
        line->addWidget(control, row.kind == Row::Radios ? 0 : 1);
        if (*row.unit) {
            auto* unit = new QLabel(QString::fromLatin1(row.unit), line->parentWidget());
            line->addWidget(unit);
            // Unit, control and caption are collected under the row's name, so that HideRow can
            // take them away together.
            m_rowWidgets[name] << unit;
        }
        m_rowWidgets[name] << control;
        if (lineWidget) {
            if (*row.caption) {
                // The form creates the caption label itself, so it has to be fetched back with
                // labelForField before it can be listed among the row's widgets.
                form->addRow(tr(row.caption), lineWidget);
                m_rowWidgets[name] << form->labelForField(lineWidget);
            } else {
                form->addRow(lineWidget);
            }
        }
    }
    Content->insertWidget(0, panel);

    EditPassword = Control<QLineEdit>(QStringLiteral("EditPassword"));
    // The form knows the line widget as its field and not the edit inside it, hence the step to
    // the parent. Both tables must keep a Security group with an EditPassword row, since neither
    // lookup result is checked before use.
    Label388 = qobject_cast<QLabel*>(forms.value(QStringLiteral("Security"))->labelForField(EditPassword->parentWidget()));
    if (Label388)
        Label388->setObjectName(QStringLiteral("Label388"));
    ButtonChangePassword = AddCommand(EditPassword->parentWidget(), QStringLiteral("ButtonChangePassword"),
                                      tr("Change Password"));
    // Adding the button to the form moves it out of the password line to a line of its own, so
    // ApplyConnection can show it while the edit is hidden.
    forms.value(QStringLiteral("Security"))->addRow(ButtonChangePassword);
    ButtonUpdate = AddCommand(PanelButtom, QStringLiteral("ButtonUpdate"), tr("Update Device"));
    PanelButtom->layout()->addWidget(ButtonUpdate);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameFK3_GeneralSettings::ButtonUpdateClick);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameFK3_GeneralSettings::ButtonChangePasswordClick);

    // Needs all controls and radio lists in place, so it runs after the loop. A virtual call in a
    // constructor reaches this class's version, which is enough here because the subclasses
    // override SendSettings alone.
    UpdateFromModel();
    ApplyConnection(Form && Form->Connection && Form->Connection->IsNetwork);
    // The firmware checks below ask the form; without one, no row is hidden on account of its
    // firmware.
    if (!Form)
        return;
    // Hidden controls still show and store their fields.
    for (const Row& row : m_table)
        if (*row.firmware && !Form->FirmwareFrom(row.firmware))
            HideRow(QString::fromLatin1(row.name));
    // Energy Pulse is the fourth output mode and goes together with the pulse rows that need 2.11.
    // The size check confines this to the 380 table, as the 360 table has three modes. The button
    // is hidden and not removed, so the positions, which are the stored numbers, stay as they are.
    if (!Form->FirmwareFrom("2.11"))
        for (const auto& buttons : {m_radios.value(QStringLiteral("RadioButtonRO1Output")),
                                    m_radios.value(QStringLiteral("RadioButtonRO2Output"))})
            if (buttons.size() == 4)
                buttons[3]->hide();
}

// Returns the widget to be laid out, which can differ from the one registered in m_controls under
// the row's name. The later reads and writes go through m_controls and m_radios, not through the
// returned widget.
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
        // The layout gets the wrapper with the step buttons, while m_controls keeps the inner
        // edit, so the text is read and written as for a plain edit.
        return row.kind == Row::UpDown ? MakeUpDownEdit(parent, edit, row.low, row.high) : edit;
    }
    case Row::Combo:
    case Row::Baud: {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(name);
        // Items are added without translation; a Baud row finds and stores its value by this very
        // text.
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
            // A RadioGroup registers its box under the row's name, so HideRow can find the line it
            // stands on.
            m_controls.insert(name, group);
        } else {
            // A parent of its own keeps the set independent, because Qt makes radio buttons with
            // the same parent exclude one another.
            box = new QWidget(parent);
            layout = new QHBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        QList<QRadioButton*> buttons;
        for (int i = 0; i < row.items.size(); ++i) {
            auto* button = new QRadioButton(tr(qPrintable(row.items[i])), box);
            if (row.kind == Row::Radios) {
                // Single buttons are registered by name and position, for example
                // RadioButtonRO1Output0 for Latch. The row's own name leads to the whole set in
                // m_radios.
                button->setObjectName(name + QString::number(i));
                m_controls.insert(button->objectName(), button);
            }
            layout->addWidget(button);
            buttons << button;
        }
        // The list order is the caption order, so the position of the checked button is the number
        // the model keeps.
        m_radios.insert(name, buttons);
        return box;
    }
    }
    return nullptr;
}

void TFrameFK3_GeneralSettings::HideRow(const QString& name)
{
    // An entry can be null, since labelForField may find no label.
    for (QWidget* w : m_rowWidgets.value(name))
        if (w)
            w->hide();
    // A line of its own goes with its row.
    if (QWidget* control = m_controls.value(name); control && control->parentWidget()) {
        // Once the edit and the "ms" label of a Pulse Width row are hidden, nothing on the line is
        // left and the line goes too. On a shared line the other controls keep it. For a box
        // without a group the parent is PanelMain, which stays while another box is left in it.
        QWidget* line = control->parentWidget();
        bool allHidden = true;
        // isHidden reports an explicit hide. isVisible would not do: the constructor calls this
        // before the page is on screen, when isVisible is false for all children.
        for (QWidget* child : line->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            allHidden = allHidden && child->isHidden();
        if (allHidden && line != this)
            line->hide();
    }
}

void TFrameFK3_GeneralSettings::ApplyConnection(bool network)
{
    // Either the button or the edit is shown. The hidden edit still holds the model's password,
    // and StoreToModel writes it back unchanged.
    ButtonChangePassword->setVisible(network);
    EditPassword->setVisible(!network);
    if (Label388)
        Label388->setVisible(!network);
}

void TFrameFK3_GeneralSettings::UpdateFromModel()
{
    if (!Form)
        return;
    // The form is itself a Falko350Settings, so the member pointers of the table apply to it
    // directly.
    Falko350Settings& model = *Form;
    for (const Row& row : m_table) {
        const QString name = QString::fromLatin1(row.name);
        switch (row.kind) {
        case Row::Edit:
        case Row::UpDown:
            Control<QLineEdit>(name)->setText(model.*row.text);
            break;
        case Row::Combo:
            Control<QComboBox>(name)->setCurrentIndex(model.*row.choice);
            break;
        case Row::Baud: {
            auto* combo = Control<QComboBox>(name);
            // findText gives -1 for a rate that is not listed, and the combo then shows no
            // selection.
            combo->setCurrentIndex(combo->findText(model.*row.text));
            break;
        }
        case Row::Radios:
        case Row::RadioGroup:
            TFormFalko350::SetRadioIndex(model.*row.choice, m_radios.value(name));
            break;
        }
    }
}

// The mirror of UpdateFromModel over the same table, so a new row needs no code here unless it
// brings a new kind. Texts are stored as typed; the ranges in the tooltips are not checked at this
// point.
void TFrameFK3_GeneralSettings::StoreToModel()
{
    if (!Form)
        return;
    Falko350Settings& model = *Form;
    for (const Row& row : m_table) {
        const QString name = QString::fromLatin1(row.name);
        switch (row.kind) {
        case Row::Edit:
        case Row::UpDown:
            model.*row.text = Control<QLineEdit>(name)->text();
            break;
        case Row::Combo:
            model.*row.choice = Control<QComboBox>(name)->currentIndex();
            break;
        case Row::Baud:
            model.*row.text = Control<QComboBox>(name)->currentText();
            break;
        case Row::Radios:
        case Row::RadioGroup:
            model.*row.choice = TFormFalko350::GetRadioIndex(m_radios.value(name));
            break;
        }
    }
}

// The words serve just to recognize the block by start and count. An accepted reply refills all
// the controls from the model, so entries typed but not yet sent are replaced.
void TFrameFK3_GeneralSettings::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (Accepts(start, values.size()))
        UpdateFromModel();
}

void TFrameFK3_GeneralSettings::ButtonUpdateClick()
{
    // Asked before anything is stored: a refusal leaves the model as it was and the entries on the
    // page.
    if (!AskCommand(kUpdateQuestion))
        return;
    StoreToModel();
    // Takes no values, so the entries reach the send through the model alone and StoreToModel has
    // to come first. The subclass chooses the 360 or the 380 form of the send.
    SendSettings();
}

void TFrameFK3_GeneralSettings::ButtonChangePasswordClick()
{
    TFormFK3_Changepassword dialog(Form, window());
    // Runs modally, and its result is not needed because the dialog puts its own requests on the
    // queue.
    dialog.exec();
}

TFrameFK36_GeneralSettings::TFrameFK36_GeneralSettings(TFormFalko350* frame)
    : TFrameFK3_GeneralSettings(frame, kRows360, kGroups360)
{
    // The count of 21 registers equals the hexadecimal 15 in the read request the password dialog
    // queues for this group. If one changes, the other has to follow, or the reply is no longer
    // accepted here.
    m_blocks = {{0x0100, {21}}, {0x0117, {2}}};
}

bool TFrameFK36_GeneralSettings::SendSettings() { return Form && Form->SendGeneralSettings360(); }

TFrameFK38_GeneralSettings::TFrameFK38_GeneralSettings(TFormFalko350* frame)
    : TFrameFK3_GeneralSettings(frame, kRows380, kGroups380)
{
    // The 34 registers match the hexadecimal 22 that the password dialog asks for when ModelIndex
    // is 1.
    m_blocks = {{0x0100, {34}}, {0x0125, {1}}, {0x012A, {6}}};
}

bool TFrameFK38_GeneralSettings::SendSettings() { return Form && Form->SendGeneralSettings380(); }

// --- password dialog -------------------------------------------------------------------------------

TFormFK3_Changepassword::TFormFK3_Changepassword(TFormFalko350Form* form, QWidget* parent)
    : QDialog(parent)
    , m_form(form)
{
    setWindowTitle(tr("Change password"));
    auto* layout = new QFormLayout(this);
    auto makeEdit = [this, layout](const QString& name, const QString& caption) {
        QLineEdit* edit = MakePasswordEntry(this, name);
        layout->addRow(caption, edit);
        return edit;
    };
    EditOldPassword = makeEdit(QStringLiteral("EditOldPassword"), tr("Old password: "));
    EditNewPassword = makeEdit(QStringLiteral("EditNewPassword"), tr("New password: "));
    EditRepeatPassword = makeEdit(QStringLiteral("EditRepeatPassword"), tr("Confirm new password:"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    // Ok leads to the checks and not straight to accept, so nothing is queued before they have
    // run.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormFK3_Changepassword::ButtonOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFormFK3_Changepassword::ButtonOKClick()
{
    auto tell = [](const QString& text) {
        Prompt().message(QStringLiteral("Confirm"), text, UserPrompt::Icon::Warning, UserPrompt::Buttons::Ok);
    };
    // A password never read from the meter matches no entry, not even an empty one.
    if (!m_form || m_form->MeterPassword.isEmpty() || EditOldPassword->text() != m_form->MeterPassword) {
        tell(tr("Old password is incorrect"));
    } else if (EditNewPassword->text() != EditRepeatPassword->text()) {
        tell(tr("The new password entered twice is inconsistent"));
    } else {
        const QString entry = EditNewPassword->text();
        // At least one character, and all of them from 0 to 9: an empty entry, "-5" and "12a" are
        // refused. The plain comparison also keeps out the digits of other scripts, which
        // QChar::isDigit would let through.
        bool digits = !entry.isEmpty();
        for (QChar c : entry)
            digits = digits && c >= u'0' && c <= u'9';
        if (!digits) {
            // The refused entry is a would-be password: it is never echoed.
            Prompt().error(tr("'%1' is not a valid integer value").arg(QString(entry.size(), u'*')));
        } else {
            // Two entries go on the queue: the write of one register at 0100 with the new
            // password, then a read of the block from 0100, so that the pages show what the meter
            // now holds. The plus binds tighter than the shift operator, so the header and the
            // password bytes form a single request. The read asks for 34 registers with ModelIndex
            // 1 and for 21 otherwise, the sizes the general settings pages accept.
            m_form->PageQueue << QStringLiteral("01,10,01,00,00,01,02") + WordToQueryBytes(entry.toInt())
                              << (m_form->ModelIndex == 1 ? QStringLiteral("01,03,01,00,00,22")
                                                          : QStringLiteral("01,03,01,00,00,15"));
            // The acknowledgement of a write at 0100 takes PendingAddress: the address stays.
            m_form->PendingAddress = m_form->DeviceAddress;
            m_form->PasswordAccepted = false;
        }
    }
    accept();
}

// --- data-log settings -----------------------------------------------------------------------------

TFrameFK38_DataLogSettings::TFrameFK38_DataLogSettings(TFormFalko350* frame)
    : TFrameFK3_Page(frame)
{
    m_blocks = {{0x0500, {37}}};
    QFrame* panel = AddPanel(QStringLiteral("PanelMain"));
    auto* grid = new QGridLayout(panel);

    auto* items = new QGroupBox(tr("Logging Items"), panel);
    auto* itemsLayout = new QGridLayout(items);
    ListBoxLoggingSoure = new QListWidget(items);
    ListBoxLoggingSoure->setObjectName(QStringLiteral("ListBoxLoggingSoure"));
    ListBoxLoggingSoure->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The row number in this list is later passed to DataLogRegisterAddress, so the list must keep
    // the order of DataLogItems and must not be sorted.
    for (const Falko350DataLogItem& item : Falko350Format::DataLogItems())
        ListBoxLoggingSoure->addItem(tr(item.Name));
    ListBoxLoggingDest = new QListWidget(items);
    ListBoxLoggingDest->setObjectName(QStringLiteral("ListBoxLoggingDest"));
    ListBoxLoggingDest->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QVBoxLayout;
    ButtonAdd = new QPushButton(tr("Add >>"), items);
    ButtonAdd->setObjectName(QStringLiteral("ButtonAdd"));
    ButtonDelete = new QPushButton(tr("Delete"), items);
    ButtonDelete->setObjectName(QStringLiteral("ButtonDelete"));
    ButtonDeleteAll = new QPushButton(tr("Delete All"), items);
    ButtonDeleteAll->setObjectName(QStringLiteral("ButtonDeleteAll"));
    buttons->addStretch(1);
    for (QPushButton* b : {ButtonAdd, ButtonDelete, ButtonDeleteAll})
        buttons->addWidget(b);
    buttons->addStretch(1);
    itemsLayout->addWidget(ListBoxLoggingSoure, 0, 0);
    itemsLayout->addLayout(buttons, 0, 1);
    itemsLayout->addWidget(ListBoxLoggingDest, 0, 2);
    grid->addWidget(items, 0, 0, 1, 2);

    auto* space = new QGroupBox(tr("Space Allocation"), panel);
    auto* spaceForm = new QFormLayout(space);
    auto blueLabel = [space](const char* name) {
        auto* label = new QLabel(space);
        label->setObjectName(QString::fromLatin1(name));
        label->setStyleSheet(QStringLiteral("color: blue"));
        return label;
    };
    LabelMaxRecords = blueLabel("LabelMaxRecords");
    LabelRegistersUsed = blueLabel("LabelRegistersUsed");
    LabelRegistersRemaining = blueLabel("LabelRegistersRemaining");
    spaceForm->addRow(tr("Max Records"), LabelMaxRecords);
    spaceForm->addRow(tr("Registers Used"), LabelRegistersUsed);
    spaceForm->addRow(tr("Registers Remaining"), LabelRegistersRemaining);
    grid->addWidget(space, 1, 0);

    auto* mode = new QGroupBox(tr("Logging Mode"), panel);
    auto* modeForm = new QFormLayout(mode);
    ComboLoggingMode = new QComboBox(mode);
    ComboLoggingMode->setObjectName(QStringLiteral("ComboLoggingMode"));
    // The position is the stored mode: 0 Continuous, 1 Interval, 2 Scheduling.
    // ComboLoggingModeChange tests these numbers. The tooltip explains the modes in another order.
    ComboLoggingMode->addItems({tr("Continuous"), tr("Interval"), tr("Scheduling")});
    ComboLoggingMode->setToolTip(QStringList{"Continuous: ", "  Start logging immediately, No stop (first-in first-out)",
                                             "Scheduling: ", "  Start logging at hh:mm, No stop (first-in first-out)",
                                             "Interval: ", "  Start logging at yyyy-MM-dd hh:mm:ss, ",
                                             "  Stop at yyyy-MM-dd hh:mm:ss (or till memory is full)"}
                                     .join(QLatin1Char('\n')));
    modeForm->addRow(tr("Mode"), ComboLoggingMode);
    EditLoggingInterval = new QLineEdit(QStringLiteral("1"), mode);
    EditLoggingInterval->setObjectName(QStringLiteral("EditLoggingInterval"));
    EditLoggingInterval->setToolTip(tr("Range: 1~1440"));
    auto* interval = new QWidget(mode);
    auto* intervalLine = new QHBoxLayout(interval);
    intervalLine->setContentsMargins(0, 0, 0, 0);
    // The step buttons stay within 1 to 1440 minutes, up to one full day, and wrap round at the
    // ends.
    intervalLine->addWidget(MakeUpDownEdit(interval, EditLoggingInterval, 1, 1440));
    intervalLine->addWidget(new QLabel(QStringLiteral("min"), interval));
    modeForm->addRow(tr("Interval"), interval);
    auto datePicker = [mode](const char* name) {
        // Starts at the same 2000-01-01 that stands in for a date the meter does not hold.
        auto* picker = new QDateEdit(QDate(2000, 1, 1), mode);
        picker->setObjectName(QString::fromLatin1(name));
        picker->setCalendarPopup(true);
        return picker;
    };
    auto timePicker = [mode](const char* name) {
        auto* picker = new QTimeEdit(QTime(0, 0), mode);
        picker->setObjectName(QString::fromLatin1(name));
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return picker;
    };
    DatePickerStartTime = datePicker("DatePickerStartTime");
    TimePickerStartTime = timePicker("TimePickerStartTime");
    DatePickerEndTime = datePicker("DatePickerEndTime");
    TimePickerEndTime = timePicker("TimePickerEndTime");
    TimePickerScheduling = timePicker("TimePickerScheduling");
    auto pair = [mode](QWidget* a, QWidget* b) {
        auto* line = new QWidget(mode);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a);
        h->addWidget(b);
        return line;
    };
    modeForm->addRow(tr("Start Time"), pair(DatePickerStartTime, TimePickerStartTime));
    modeForm->addRow(tr("End Time"), pair(DatePickerEndTime, TimePickerEndTime));
    modeForm->addRow(tr("Start Time"), TimePickerScheduling);
    CheckDataLogEnabled = new QCheckBox(tr("Enabled"), mode);
    CheckDataLogEnabled->setObjectName(QStringLiteral("CheckDataLogEnabled"));
    modeForm->addRow(CheckDataLogEnabled);
    grid->addWidget(mode, 1, 1);

    // Update is the one button here registered as a command, so it follows SetCommandsEnabled. The
    // list buttons change nothing but this page and are plain buttons.
    ButtonUpdate = AddCommand(PanelButtom, QStringLiteral("ButtonUpdate"), tr("Update Device"));
    PanelButtom->layout()->addWidget(ButtonUpdate);

    connect(ButtonAdd, &QPushButton::clicked, this, &TFrameFK38_DataLogSettings::ButtonAddClick);
    connect(ButtonDelete, &QPushButton::clicked, this, &TFrameFK38_DataLogSettings::ButtonDeleteClick);
    connect(ButtonDeleteAll, &QPushButton::clicked, this, &TFrameFK38_DataLogSettings::ButtonDeleteAllClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameFK38_DataLogSettings::ButtonUpdateClick);
    connect(ComboLoggingMode, &QComboBox::currentIndexChanged, this,
            &TFrameFK38_DataLogSettings::ComboLoggingModeChange);

    // Selects the first item so that Add has something to work on at once. This relies on
    // DataLogItems holding at least one entry.
    if (ListBoxLoggingSoure->selectedItems().isEmpty())
        ListBoxLoggingSoure->item(0)->setSelected(true);
    UpdateFromModel();
}

// As on the general settings pages, the words identify the block and the content comes from the
// model, so an accepted reply replaces entries that were not sent.
void TFrameFK38_DataLogSettings::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (Accepts(start, values.size()))
        UpdateFromModel();
}

int TFrameFK38_DataLogSettings::MaxRecords(int items)
{
    // An empty list counts as one item, so the page shows the same maximum for none and for one.
    const int m = items > 0 ? items : 1;
    // The division comes first and drops its remainder, so the order matters. One item gives 65536
    // / 12 = 5461, times 63 = 344043, where multiplying first would give 344064. With 13 items it
    // is 65536 / 60 = 1092, times 63 = 68796.
    return (65536 / (4 * m + 8)) * 63;
}

void TFrameFK38_DataLogSettings::UpdateFromModel()
{
    if (!Form)
        return;
    // A meter whose log was never set holds no dates; the page shows and keeps 2000-01-01.
    for (QDate* date : {&Form->LogStartDate, &Form->LogEndDate})
        if (!date->isValid())
            *date = QDate(2000, 1, 1);
    CheckDataLogEnabled->setChecked(Form->DataLogEnabled);
    // The list is rebuilt from the model, so items added or deleted but not sent are lost. The
    // usage labels and delete buttons depend on the count and are refreshed right after.
    ListBoxLoggingDest->clear();
    ListBoxLoggingDest->addItems(DataLogLabels(Form->LoggingDestSet));
    UpdateRegisterUsage();
    ComboLoggingMode->setCurrentIndex(Form->LoggingMode);
    // Called directly because the combo signals a change of index only: with the mode already
    // selected, the pickers would otherwise not be set.
    ComboLoggingModeChange();
    EditLoggingInterval->setText(Form->LoggingInterval);
    DatePickerStartTime->setDate(Form->LogStartDate);
    DatePickerEndTime->setDate(Form->LogEndDate);
    TimePickerStartTime->setTime(Form->LogStartTime);
    TimePickerEndTime->setTime(Form->LogEndTime);
    TimePickerScheduling->setTime(Form->LogSchedulingTime);
}

void TFrameFK38_DataLogSettings::StoreToModel()
{
    if (!Form)
        return;
    Form->DataLogEnabled = CheckDataLogEnabled->isChecked();
    // The labels are gathered in the order of the list and turned into the model's form by
    // DataLogLabelsText, the counterpart of DataLogLabels used for display.
    QStringList labels;
    for (int i = 0; i < ListBoxLoggingDest->count(); ++i)
        labels << ListBoxLoggingDest->item(i)->text();
    Form->LoggingDestSet = DataLogLabelsText(labels);
    Form->LoggingMode = ComboLoggingMode->currentIndex();
    Form->LoggingInterval = EditLoggingInterval->text();
    Form->LogStartDate = DatePickerStartTime->date();
    Form->LogEndDate = DatePickerEndTime->date();
    Form->LogStartTime = TimePickerStartTime->time();
    Form->LogEndTime = TimePickerEndTime->time();
    Form->LogSchedulingTime = TimePickerScheduling->time();
    // The same rule as in UpdateFromModel, so the model holds two valid dates when the settings
    // are sent.
    for (QDate* date : {&Form->LogStartDate, &Form->LogEndDate})
        if (!date->isValid())
            *date = QDate(2000, 1, 1);
}

void TFrameFK38_DataLogSettings::ComboLoggingModeChange()
{
    const int mode = ComboLoggingMode->currentIndex();
    // Without a selected mode the pickers keep their state.
    if (mode < 0)
        return;
    // Start and end belong to mode 1, Interval, and the time of day to mode 2, Scheduling; in
    // Continuous all five are disabled. A disabled picker keeps its value and StoreToModel still
    // stores it. The casts give the list one element type, since the pickers are of two classes.
    for (QWidget* picker : {static_cast<QWidget*>(DatePickerStartTime), static_cast<QWidget*>(TimePickerStartTime),
                            static_cast<QWidget*>(DatePickerEndTime), static_cast<QWidget*>(TimePickerEndTime)})
        picker->setEnabled(mode == 1);
    TimePickerScheduling->setEnabled(mode == 2);
}

void TFrameFK38_DataLogSettings::ButtonAddClick()
{
    for (int i = 0; i < ListBoxLoggingSoure->count(); ++i) {
        if (!ListBoxLoggingSoure->item(i)->isSelected())
            continue;
        // The label is derived from the register address of row i and not from the text on screen,
        // which has been translated.
        const QString label = Falko350Format::DataLogItemText(Falko350Format::DataLogRegisterAddress(i));
        // An item already chosen is skipped, so adding the same selection twice changes nothing.
        // MatchFixedString compares the whole text without regard to case.
        if (ListBoxLoggingDest->findItems(label, Qt::MatchFixedString).isEmpty())
            ListBoxLoggingDest->addItem(label);
    }
    UpdateRegisterUsage();
}

void TFrameFK38_DataLogSettings::ButtonDeleteClick()
{
    // Deleting a list item also takes it out of its list widget. selectedItems returns a separate
    // list, so the loop is not disturbed by the removals.
    qDeleteAll(ListBoxLoggingDest->selectedItems());
    UpdateRegisterUsage();
}

void TFrameFK38_DataLogSettings::ButtonDeleteAllClick()
{
    ListBoxLoggingDest->clear();
    UpdateRegisterUsage();
}

void TFrameFK38_DataLogSettings::UpdateRegisterUsage()
{
    // An item takes two of 26 registers: 5 items use 10 and leave 16, and 13 items use them all.
    // This has to run after any change of the list, because it also enables the delete buttons.
    const int n = ListBoxLoggingDest->count();
    ButtonDelete->setEnabled(n > 0);
    ButtonDeleteAll->setEnabled(n > 0);
    LabelMaxRecords->setText(QString::number(MaxRecords(n)));
    LabelRegistersUsed->setText(QString::number(2 * n));
    LabelRegistersRemaining->setText(QString::number(26 - 2 * n));
}

void TFrameFK38_DataLogSettings::ButtonUpdateClick()
{
    if (!AskCommand(kUpdateQuestion))
        return;
    // SendDataLogSettings takes no arguments, so the entries have to be in the model before it is
    // called.
    StoreToModel();
    Form->SendDataLogSettings();
}
