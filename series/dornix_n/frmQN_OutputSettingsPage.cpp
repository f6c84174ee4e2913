/*
 * Builds the page for pulse, alarm, input and module settings from a table of rows and sends the
 * stored values to the meter. Rows chooses captions, ranges and entries by variant and firmware,
 * and QNSettingsPage receives the result. The constructor then adds what the table does not hold,
 * the Latch and Momentary pair, and removes choices that older firmware lacks. Each row names the
 * setting it is bound to; the radio pair has no row, so AfterUpdate and BeforeStore carry its
 * value.
 */
#include "series/dornix_n/frmQN_OutputSettingsPage.h"

#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include "device/SettingsControls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using V = QNOutputSettingsPage::Variant;
using B = SettingsBind;

// Parameter types by code (the list position is the code sent to the meter).
const QStringList kOldParameters = {
    "Frequency (Hz)", "Volts AN (V)", "Volts BN (V)", "Volts CN (V)", "Volts AB (V)", "Volts BC (V)", "Volts CA (V)",
    "I A (A)", "I B (A)", "I C (A)", "I N (A)", "Watt A (kW)", "Watt B (kW)", "Watt C (kW)", "Watt Total (kW)",
    "VAR A (kvar)", "VAR B (kvar)", "VAR C (kvar)", "VAR Total (kvar)", "VA Total (kVA)", "Pwr Factor A",
    "Pwr Factor B", "Pwr Factor C", "Pwr Factor Total", "Unbalance V (%)", "Unbalance I (%)", "Dmd Watt Total (kW)",
    "Dmd VAR Total (kvar)", "Dmd I A (A)", "Dmd I B (A)", "Dmd I C (A)", "VA A (kVA)", "VA B (kVA)", "VA C (kVA)",
    "Dmd VA Total (kVA)"};

// The position is the code here too, so "None" and the "---" entry must keep their places. The
// codes differ from the old list: "I N (A)" is 14 here and 10 there, although both lists are bound
// to the same setting keys.
const QStringList kNewParameters = {
    "None", "Frequency (Hz)", "Volts AN (V)", "Volts BN (V)", "Volts CN (V)", "Volts LN Average (V)", "Volts AB (V)",
    "Volts BC (V)", "Volts CA (V)", "Volts LL Average (V)", "I A (A)", "I B (A)", "I C (A)", "---", "I N (A)",
    "I Total (A)", "I Average (A)", "Watt A (kW)", "Watt B (kW)", "Watt C (kW)", "Watt Total (kW)", "VAR A (kvar)",
    "VAR B (kvar)", "VAR C (kvar)", "VAR Total (kvar)", "VA A (kVA)", "VA B (kVA)", "VA C (kVA)", "VA Total (kVA)",
    "Pwr Factor A", "Pwr Factor B", "Pwr Factor C", "Pwr Factor Total", "Unbalance V (%)", "Unbalance I (%)",
    "Dmd Watt Total (kW)", "Dmd VAR Total (kvar)", "Dmd VA Total (kVA)", "Dmd I A (A)", "Dmd I B (A)", "Dmd I C (A)",
    "Dmd I N (A)", "THD Volts AN/AB (%)", "THD Volts BN/CA (%)", "THD Volts CN/BC (%)", "THD Volts Average (%)",
    "THD I A (%)", "THD I B (%)", "THD I C (%)", "THD I N (%)", "THD I Average (%)", "Reverse Phase Sequence"};

// Bound by index, so the order must not change: "None" is 0 and "Eq_exp" is 4.
const QStringList kOutputs = {"None", "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp"};
// Bound by text and not by index, so an entry can be dropped without changing the meaning of the
// others. 57600 must stay last, because QN takes only the first six.
const QStringList kBaudrates = {"1200", "2400", "4800", "9600", "19200", "38400", "57600"};

}  // namespace

// Runs before the base class is constructed, so it has to work from its two arguments alone.
QList<QNSettingsRow> QNOutputSettingsPage::Rows(Variant v, bool from201)
{
    const bool qn9 = v == V::QN9;
    const bool qn = v == V::QN;
    // "Remote Control" must remain the last entry, since the constructor deletes the last button
    // on firmware below 3.12.
    const QStringList types = qn9 ? QStringList{"Energy Pulse Output", "Alarm 1 Output", "Alarm 2 Output",
                                                "Alarm 1 or 2 Output", "Remote Control"}
                                  : QStringList{"Energy Pulse", "Alarm"};
    // The pulse constant counts pulses per kWh from firmware 2.01 (always on the 3.01 page).
    const bool perKWh = qn9 || (v == V::QNT && from201);
    const char* const pulseMode = "DO Energy Pulse Mode";
    const char* const alarmLimit = "DO Alarm Limit";
    const QString blanks = qn ? QStringLiteral("  ") : QStringLiteral(" ");
    const QStringList operators = {blanks + "<", blanks + ">"};
    // The pulse constant changes caption, range and unit together, because its meaning is
    // inverted. With perKWh an entry of 10 means 10 pulses for 1 kWh; without it, 10 means one
    // pulse for 10 * 0.1 = 1 kWh.
    QList<QNSettingsRow> rows = {
        {"", "DO1 Type", "RadioGroupDO1Type", B::Radio, "DO1Type", types},
        {"", "DO2 Type", "RadioGroupDO2Type", B::Radio, "DO2Type", types},
        {pulseMode, "DO1 Output", "ComboDO1Output", B::ComboIndex, "DO1Output", kOutputs},
        {pulseMode, "DO2 Output", "ComboDO2Output", B::ComboIndex, "DO2Output", kOutputs},
        {pulseMode, "Pulse Width", "EditDOPulseWidth", B::Edit, "DOPulseWidth", {}, qn9 ? "Range: 20~3000" : "Range: 20~1000",
         "ms"},
        {pulseMode, perKWh ? "1 kWh/kvarh =" : "1 Pulse =", "EditDOPulseConst", B::Edit, "DOPulseConst", {},
         perKWh ? "Range: 1~60000" : "Range: 1~6000", perKWh ? "Pulse" : "* 0.1kWh/kvarh"},
    };
    // Control and setting names are built from the number: for 1 they are ComboDO1AlarmVar,
    // ComboDO1AlarmOperator and EditDO1AlarmSetpoint. The constructor links the setpoint to the
    // other two by these names, so they have to change together.
    for (int n = 1; n <= 2; ++n) {
        const QString limit = qn9 ? QStringLiteral("Limit %1").arg(n) : QStringLiteral("DO%1").arg(n);
        const QString key = QStringLiteral("DO%1Alarm").arg(n);
        rows << QNSettingsRow{alarmLimit, limit + " Alarm Channel", "Combo" + key + "Var", B::ComboIndex, key + "Items",
                              qn9 ? kNewParameters : kOldParameters, "Channel name and unit"}
             << QNSettingsRow{alarmLimit, limit + " Setting", "Combo" + key + "Operator", B::ComboIndex, key + "Operator",
                              operators}
             << QNSettingsRow{alarmLimit, limit + " Setpoint", "Edit" + key + "Setpoint", B::Edit, key + "Setpoint", {},
                              "Please input Setpoint value for the Alarm Channel!"};
    }
    // The top of the range is 255 steps of 300, which is 76500.
    rows << QNSettingsRow{alarmLimit, "Delay (ms)", "EditDOAlarmDelay", B::Edit, "DOAlarmDelay", {},
                          "Range: 0~76500 (should be 300 multiples)"};
    // QN has neither the alarm backlight nor the digital input rows.
    if (!qn) {
        rows << QNSettingsRow{"", "Alarm Backlight", "RadioGroupAlarmBacklight", B::Radio, "AlarmBacklight", {"On", "Off"}};
        for (int k = 1; k <= 4; ++k)
            rows << QNSettingsRow{"", QStringLiteral("DI %1 Type").arg(k), QStringLiteral("RadioGroupDI%1Type").arg(k), B::Radio,
                                  QStringLiteral("DI%1Type").arg(k), {"State", "Counter"}};
        rows << QNSettingsRow{"DI Pulse Const", "Pulse = 1", "EditDIPulseConst", B::Edit, "DIPulseConst", {}, "Range: 1~65535"};
    }
    // QN9 gets no module rows, so its page has no EditDevAddr and the constructor must test for
    // that control.
    if (!qn9) {
        const char* const module = "Module Communication";
        // QNT starts with the full list; the constructor takes 57600 out again when the firmware
        // is below 2.01.
        rows << QNSettingsRow{module, "Baud Rate", "ComboDevBaud", B::ComboText, "Baudrate2",
                              qn ? kBaudrates.mid(0, 6) : kBaudrates, "", "bps"};
        if (!qn)
            rows << QNSettingsRow{"", "Parity", "RadioGroupParity", B::Radio, "Parity2", {"Even", "Odd", "None 2", "None 1"}};
        rows << QNSettingsRow{module, "Address", "EditDevAddr", B::Edit, "Address"};
    }
    return rows;
}

// Without an owner the firmware test counts as false and the rows for firmware below 2.01 are
// used.
QNOutputSettingsPage::QNOutputSettingsPage(TFormDornixTN* owner, Variant variant)
    : QNSettingsPage(owner, Rows(variant, owner && owner->FirmwareFrom("2.01")), 3)
{
    // The address is shown but cannot be edited here.
    if (auto* address = Control<QLineEdit>(QStringLiteral("EditDevAddr")))
        address->setReadOnly(true);
    ButtonSetOutputSettings = AddUpdateButton("ButtonSetOutputSettings");
    connect(ButtonSetOutputSettings, &QPushButton::clicked, this, &QNOutputSettingsPage::ButtonSetOutputSettingsClick);

    if (variant == Variant::QN9) {
        auto* group = new QGroupBox(tr("DO Control Output"), this);
        group->setObjectName(QStringLiteral("GroupBoxDOControlOutput"));
        auto* line = new QHBoxLayout(group);
        // Both buttons have the group box as parent, which makes Qt treat them as mutually
        // exclusive.
        RadioButtonROOutput0 = new QRadioButton(tr("Latch"), group);
        RadioButtonROOutput0->setObjectName(QStringLiteral("RadioButtonROOutput0"));
        RadioButtonROOutput1 = new QRadioButton(tr("Momentary"), group);
        RadioButtonROOutput1->setObjectName(QStringLiteral("RadioButtonROOutput1"));
        line->addWidget(RadioButtonROOutput0);
        line->addWidget(RadioButtonROOutput1);
        AddToContent(group);
        if (!FirmwareFrom("3.12")) {
            // No remote control of the relays before 3.12.
            for (const char* name : {"RadioGroupDO1Type", "RadioGroupDO2Type"}) {
                // Children are listed in the order they were added, so the last one is "Remote
                // Control" as long as the buttons follow the order of the table.
                const QList<QRadioButton*> buttons = Control(QLatin1String(name))->findChildren<QRadioButton*>();
                delete buttons.last();
            }
            // The pair is hidden and not deleted, so its pointers stay valid and the ROOutput
            // value still passes through it unchanged in kind when settings are loaded and stored.
            group->setVisible(false);
        }
    }
    if (variant == Variant::QNT && !FirmwareFrom("2.01")) {
        auto* baudrate = Control<QComboBox>(QStringLiteral("ComboDevBaud"));
        // Looked up by text, so the removal does not depend on the position in the list.
        baudrate->removeItem(baudrate->findText(QStringLiteral("57600")));
    }
    // A setpoint means something only under its limit's item and operator.
    NoteRowsReadWith(this, 1, 2, QStringLiteral("EditDO%1AlarmSetpoint"),
                     {QStringLiteral("ComboDO%1AlarmVar"), QStringLiteral("ComboDO%1AlarmOperator")});
    // Comes last so that the first fill finds the radio pair and the shortened lists in place.
    UpdateFromModel();
}

// The radio pointer is null outside QN9, so the test also serves as the variant check; Form() is
// tested because the page may have none.
void QNOutputSettingsPage::AfterUpdate()
{
    if (RadioButtonROOutput0 && Form())
        DornixTNFormat::SetRadioPair(Form()->Settings.Integer(QStringLiteral("ROOutput")), RadioButtonROOutput0,
                                     RadioButtonROOutput1);
}

// The counterpart of AfterUpdate: it puts the choice back into the settings, as no table row does
// that for ROOutput.
void QNOutputSettingsPage::BeforeStore()
{
    if (RadioButtonROOutput0 && Form())
        Form()->Settings.SetInteger(QStringLiteral("ROOutput"),
                                    DornixTNFormat::GetRadioPair(RadioButtonROOutput0, RadioButtonROOutput1));
}

// The page only names the form's send method; WriteSettings takes care of the rest.
void QNOutputSettingsPage::ButtonSetOutputSettingsClick() { WriteSettings(&TFormDornixTNForm::SendIOSettings); }

TFrameQN_OutputSettings::TFrameQN_OutputSettings(TFormDornixTN* owner)
    : QNOutputSettingsPage(owner, Variant::QN)
{
}

TFrameQNT_OutputSettings::TFrameQNT_OutputSettings(TFormDornixTN* owner)
    : QNOutputSettingsPage(owner, Variant::QNT)
{
}

TFrameQN9_OutputSettings::TFrameQN9_OutputSettings(TFormDornixTN* owner)
    : QNOutputSettingsPage(owner, Variant::QN9)
{
}
