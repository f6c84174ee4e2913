/*
 * Builds the general settings page from one table of rows, then adjusts it to the connection and
 * the meter's firmware. Values travel from the form's model into the controls through
 * UpdateFromModel, and back to the meter through the form when the user presses the update button.
 * The password has two routes: an edit among the other settings, or, on a network connection, a
 * separate dialog. The sub-interval controls follow the chosen demand type, both after a load and
 * after a click.
 */
#include "series/selvar680/frmSv680_BaseSetting.h"

#include "series/selvar680/frmSv680_ChangePassword.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/PageDialog.h"
#include "device/SettingsControls.h"
#include "device/frmPModbus.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using B = Sv680Bind;

// Bound by text in GeneralRows, so the entries are the values themselves, unlike the parities
// below.
const QStringList kBauds = {"1200", "2400", "4800", "9600", "19200", "38400"};
// Bound by position, so the order matters: "None2" stands for index 2, and moving an entry would
// change what a stored index means.
const QStringList kParities = {"Even", "Odd", "None2", "None1"};

// Describes the page as data, with the group, caption, control name, binding and setting name
// first in each row. In a group text such as "Title|GroupBox4" the part after the bar is the
// object name by which the constructor finds the group. Control names like EditPassword, UpDown1
// and DI_Syn_Sourse are looked up again below, so they have to match there.
QList<Sv680Row> GeneralRows()
{
    QStringList sources = Selvar680PulseSources();
    return {
        {"Security", "Password", "EditPassword", B::Edit, "Password", {}, "Range: 0~9999", "", "", 0, 0, 4, "Label388"},
        {"Communication", "Address", "EditDevAddr", B::Edit, "Address", {}, "Range: 1~247", "", "UpDownAddr", 1, 247},
        {"Communication", "RS485 Baud Rate", "ComboDevBaud1", B::ComboText, "Baudrate1", kBauds, "", "bps"},
        {"Communication", "RS485 Parity", "ComboParity1", B::ComboIndex, "Parity1", kParities},
        {"Communication", "Extended Baud Rate", "ComboDevBaud2", B::ComboText, "Baudrate2", kBauds, "", "bps"},
        {"Communication", "Extended Parity", "ComboParity2", B::ComboIndex, "Parity2", kParities},
        {"Communication", "Net Module Type", "ComboNetModuleType", B::ComboIndex, "NetModuleType", {"Web", "WiFi"}},
        {"Channel of Energy Pulse", "DO1", "ComboDO1PulseUser", B::ComboIndex, "DO1PulseUser", sources},
        {"Channel of Energy Pulse", "DO2", "ComboDO2PulseUser", B::ComboIndex, "DO2PulseUser", sources},
        {"Energy Pulse", "Const", "EditEnergyPulseConst", B::Edit, "EnergyPulseConst", {}, "Range: 500~20000"},
        {"Energy Pulse", "Width", "EditEnergyPulseWidth", B::Edit, "EnergyPulseWidth", {}, "Range: 20~100", "ms"},
        {"DI Synchronous Demand", "DI Trigger Condition", "DI_TriggerContion", B::ComboIndex, "DI_TriggerContion",
         {"Do not trigger", "Rising", "Falling", "Changing Trigger "}},
        {"DI Synchronous Demand", "DI Sync-Source", "DI_Syn_Sourse", B::ComboIndex, "DI_Syn_Sourse",
         {"DI1", "DI2", "DI3", "DI4", "DI5", "DI6", "DI7", "DI8"}},
        {"", "VAR/PF Convention", "RadioGroupVARPFConvention", B::Radio, "VARPFConvention", {"IEC", "IEEE"}},
        {"", "VAR Calculation Method", "RGQCalcMethod", B::Radio, "QCalcMethod",
         {"Method 1 (True)", "Method 2 (Generalized)"}},
        {"", "Demand Type", "RGDemandAlgorithmic", B::Radio, "DemandAlgorithmic",
         {"Sliding Window Demand", "Rolling Window Demand", "Fixed Window Demand", "Thermal Demand"}, "", "", "", 0, 2},
        {"Demand", "Averaging Interval Window", "EditDemandCycle", B::Edit, "DemandCycle", {}, "Range: 1~30", "min",
         "UpDown4", 1, 30},
        {"Demand", "Sub-Interval", "EditDemandSubCycle", B::Edit, "DemandSubCycle", {}, "Range: 1~30", "min", "UpDown1",
         1, 30},
        {"Display", "Auto-cycle Start Time", "ECycleStartTime", B::Edit, "CycleStartTime", {}, "Range: 1~60", "min",
         "UpDown3", 1, 60},
        {"Display", "Auto-cycle Show Time", "ECycleShowTime", B::Edit, "CycleShowTime", {}, "Range: 5~100", "S",
         "UpDown5", 5, 100},
        {"Display", "Power Decimal", "EPowerDecimal", B::Edit, "PowerDecimal", {}, "Range: 3~4"},
        {"Display", "Turn On the Backlight", "EditBackLightTime", B::Edit, "BackLightTime", {}, "Range: 0~60", "min",
         "UpDown2", 0, 60},
        {"Other", "Rated Voltage", "EditRatingU", B::Edit, "RatingU", {}, "", "V"},
        {"Non-Standard Seal Options of Seals|GroupBox4", "Communication Parameters", "CheckCommParam", B::Check,
         "SealsCommParam"},
        {"Non-Standard Seal Options of Seals|GroupBox4", "Network Parameters", "CheckNetParam", B::Check, "SealsNetParam"},
        {"Non-Standard Seal Options of Seals|GroupBox4", "Device Run-Time", "CheckDeviceRunTime", B::Check,
         "SealsDeviceRunTime"},
        {"Non-Standard Seal Options of Seals|GroupBox4", "DI Counters", "CheckDICounters", B::Check, "SealsDICounters"},
        {"Non-Standard Seal Options of Seals|GroupBox4", "Device Clock + TOU Related", "CheckClockandTOU", B::Check,
         "SealsClockandTOU"},
        {"Non-Standard Seal Options of Seals|GroupBox4", "RO Related", "CheckRORelated", B::Check, "SealsRORelated"},
    };
}

}  // namespace

TFrameSv680_BaseSetting::TFrameSv680_BaseSetting(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    MainColumn->addWidget(Controls.Build(Main, GeneralRows(), 3));
    QPushButton* update = AddButton(QStringLiteral("ButtonSetBaseSettings"), tr("Update Device"));
    // "Change Password" stands in the password's own group, where the edit it replaces on a
    // network connection stands.
    QWidget* group = Controls.Control(QStringLiteral("EditPassword"));
    // Climbs from the edit to the nearest enclosing group box. If there is none, the loop ends
    // with null and the button gets the main panel as its parent.
    while (group && !qobject_cast<QGroupBox*>(group))
        group = group->parentWidget();
    auto* password = new QPushButton(tr("Change Password"), group ? group : Main);
    password->setObjectName(QStringLiteral("ButtonChangePassword"));
    // addRow exists only on a form layout, hence the cast; a null group or another kind of layout
    // skips this step.
    if (auto* security = group ? qobject_cast<QFormLayout*>(group->layout()) : nullptr)
        security->addRow(password);
    connect(update, &QPushButton::clicked, this, &TFrameSv680_BaseSetting::ButtonSetBaseSettingsClick);
    connect(password, &QPushButton::clicked, this, &TFrameSv680_BaseSetting::ButtonChangePasswordClick);
    // The meter password is a secret: the entry never shows it.
    Controls.Control<QLineEdit>(QStringLiteral("EditPassword"))->setEchoMode(QLineEdit::Password);
    // The sync source's items stand for registers 1..8: a register 0 shows as read.
    SetListOffset(Controls.Control<QComboBox>(QStringLiteral("DI_Syn_Sourse")), 1);
    // QRadioButton emits clicked for a user's action but not when code checks the button, so
    // UpdateFromModel has to call the same handler after loading.
    for (QRadioButton* button : Controls.Group(QStringLiteral("RGDemandAlgorithmic"))->findChildren<QRadioButton*>())
        connect(button, &QRadioButton::clicked, this, &TFrameSv680_BaseSetting::RGDemandAlgorithmicClick);

    UpdateFromModel();
    // Decided once, when the page is built. The edit with its label and the button are shown in
    // turn, never together, and a page without a form is treated as not being on a network.
    const bool network = Form() && Form()->IsNetworkConnection();
    Controls.Control(QStringLiteral("Label388"))->setVisible(!network);
    Controls.Control(QStringLiteral("EditPassword"))->setVisible(!network);
    password->setVisible(network);
    // The two firmware limits add up: 2.05 is below both and loses the seals group and the net
    // module type, while 2.30 loses only the latter. The controls are hidden rather than left out,
    // so looking them up by name still works.
    if (FirmwareBelow("2.10"))
        Controls.Group(QStringLiteral("GroupBox4"))->hide();
    if (FirmwareBelow("2.60")) {
        // The row in GeneralRows gives no label name, unlike the password row with Label388, so
        // this relies on the name the builder gives the label.
        Controls.Control(QStringLiteral("LabelNetModuleType"))->hide();
        Controls.Control(QStringLiteral("ComboNetModuleType"))->hide();
    }
}

void TFrameSv680_BaseSetting::UpdateFromModel()
{
    TFrameSv680_SettingsPage::UpdateFromModel();
    // Has to follow the base call, which loads the demand type; run earlier, it would go by the
    // type shown before.
    RGDemandAlgorithmicClick();
}

void TFrameSv680_BaseSetting::RGDemandAlgorithmicClick()
{
    // Index 1 is "Rolling Window Demand", the second item of the row in GeneralRows. Any other
    // result, including no button being checked, disables the sub-interval.
    const bool rolling = Sv680RadioIndex(Controls.Group(QStringLiteral("RGDemandAlgorithmic"))) == 1;
    Controls.Control(QStringLiteral("EditDemandSubCycle"))->setEnabled(rolling);
    // The up-down changes the same value as the edit, so both are switched together.
    Controls.Control(QStringLiteral("UpDown1"))->setEnabled(rolling);
}

void TFrameSv680_BaseSetting::ButtonSetBaseSettingsClick()
{
    // The sending is passed as a function, so UpdateDevice decides when it runs.
    UpdateDevice([this] { return Form()->SendGeneralSettings(); });
}

void TFrameSv680_BaseSetting::ButtonChangePasswordClick()
{
    // The dialog receives this page and reaches the form through it. It queues its own write,
    // apart from SendGeneralSettings.
    RunPageDialog(new TFormSv680_ChangePassword(this));
}
