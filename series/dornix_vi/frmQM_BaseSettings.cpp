/*
 * Builds the general settings page from a list of row descriptions and moves values between its
 * controls and the form's settings. Rows picks the list for one of three variants, each row giving
 * a control, its kind of binding and a settings key. ViGeneralSettingsPage turns the list into
 * controls, adds the password and update buttons, and shows or stores the model, calling
 * AfterUpdate or AfterStore when done. TFrameQM_BaseSettings uses these two hooks for the second
 * channel's enabled state, which lies on the form outside the settings.
 */
#include "series/dornix_vi/frmQM_BaseSettings.h"

#include "device/SettingsControls.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_vi/frmQM_ChangePassword.h"
#include "device/PageDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using V = ViGeneralSettingsPage::Variant;
using B = ViBind;

// Baud rates are bound by text (ComboText), so their position carries no meaning, unlike in the
// lists bound by index.
const QStringList kBaudrates = {"1200", "2400", "4800", "9600", "19200", "38400"};
const QStringList kBaudrates2 = {"4800", "9600", "19200", "38400"};
// Bound by index, as a combo box for QMB and as radio buttons for QMG: inserting an entry would
// give the later ones another stored value.
const QStringList kParities = {"Even", "Odd", "None 2", "None 1"};
const QStringList kDirections = {"Positive", "Negative"};

}  // namespace

// Variants may name a control differently and still share its key: the first baud rate is
// ComboBaudrate1 for QMB and ComboDevBaud otherwise, both stored as "Baudrate". Code that looks up
// a control by name therefore depends on the variant.
QList<ViSettingsRow> ViGeneralSettingsPage::Rows(Variant v)
{
    const bool qmb = v == V::QMB;
    const bool qm = v == V::QM;
    QList<ViSettingsRow> rows;
    if (qmb) {
        rows << ViSettingsRow{"Communication Channel 1", "Address", "EditDevAddr", B::Edit, "Address", {}, "Range: 1~247", "",
                              "UpDown2", 1, 247}
             << ViSettingsRow{"Communication Channel 1", "Baud Rate", "ComboBaudrate1", B::ComboText, "Baudrate", kBaudrates, "",
                              "bps"}
             << ViSettingsRow{"Communication Channel 1", "Parity", "ComboParity1", B::ComboIndex, "Parity1", kParities}
             << ViSettingsRow{"Communication Channel 1", "Protocol", "ComboProtocol1", B::ComboIndex, "Protocol",
                              {"Modbus", "DNP 3"}}
             << ViSettingsRow{"Communication Channel 2", "Address", "EditDevAddr2", B::Edit, "Address2", {}, "Range: 1~247", "",
                              "UpDown1", 1, 247}
             << ViSettingsRow{"Communication Channel 2", "Baud Rate", "ComboBaudrate2", B::ComboText, "Baudrate2", kBaudrates2,
                              "", "bps"}
             << ViSettingsRow{"Communication Channel 2", "Parity", "ComboParity2", B::ComboIndex, "Parity2", kParities}
             << ViSettingsRow{"Communication Channel 2", "Protocol", "ComboProtocol2", B::ComboIndex, "Protocol2",
                              {"Default", "BACnet", "MESH"}};
    } else {
        // QM and QMG share these rows. Parity is absent here: QMG gets it further down as radio
        // buttons, and QM has no parity row.
        rows << ViSettingsRow{"Communication", "Address", "EditDevAddr", B::Edit, "Address", {}, "Range: 1~247", "", "UpDown1",
                              1, 247}
             << ViSettingsRow{"Communication", "Baud Rate", "ComboDevBaud", B::ComboText, "Baudrate", kBaudrates, "", "bps"}
             << ViSettingsRow{"Communication", "Baud Rate 2", "ComboDevBaud2", B::ComboText, "Baudrate2", kBaudrates2, "",
                              "bps"};
    }
    // The password and ratio rows carry a range text but no numeric limits, unlike the rows that
    // name an UpDown control.
    rows << ViSettingsRow{"Security", "Password", "EditPassword", B::Edit, "Password", {},
                          qm ? "Range: 0~9999" : "Range: 0000~9999"}
         << ViSettingsRow{"PT and CT Ratios", "PT1", "EditPT1", B::Edit, "PT1", {},
                          qm ? "Range: 50.0~500000.0" : "Range: 50.0~1000000.0", "V"}
         << ViSettingsRow{"PT and CT Ratios", "PT2", "EditPT2", B::Edit, "PT2", {}, "Range: 50.0~400.0", "V"}
         << ViSettingsRow{"PT and CT Ratios", "CT1", "EditCT1", B::Edit, "CT1", {}, "Range: 1~50000 or 5~50000", "A"}
         << ViSettingsRow{"PT and CT Ratios", "CT2", "EditCT2", B::Edit, "CT2", {}, "Range: 1 or 5", "A"};
    // The choices are bound by index, so the same wiring has different numbers: "2LL" is 1 for QMG
    // and 2 for the others, and so is "2CT".
    if (v == V::QMG)
        rows << ViSettingsRow{"Wiring", "Voltage", "ComboVWire", B::ComboIndex, "VoltageWiring", {"3LN", "2LL", "3LL"}}
             << ViSettingsRow{"Wiring", "Current", "ComboIWire", B::ComboIndex, "CurrentWiring", {"3CT", "2CT"}};
    else
        rows << ViSettingsRow{"Wiring", "Voltage", "ComboVWire", B::ComboIndex, "VoltageWiring",
                              qm ? QStringList{"3LN", "2LN", "2LL", "3LL"} : QStringList{"3LN", "1LN", "2LL", "3LL", "1LL"}}
             << ViSettingsRow{"Wiring", "Current", "ComboIWire", B::ComboIndex, "CurrentWiring", {"3CT", "1CT", "2CT"}};
    // The same keys carry reciprocal meanings. For QM a 5 means one pulse per 5 * 0.1 = 0.5 kWh;
    // for the others it means 5 pulses per kWh, or 0.2 kWh a pulse.
    if (qm)
        rows << ViSettingsRow{"DO Energy Pulse Const", "1 Pulse =", "EditDOPulseConstP", B::Edit, "DOPulseConstP", {},
                              "Range: 1~6000", "* 0.1kWh"}
             << ViSettingsRow{"DO Energy Pulse Const", "1 Pulse =", "EditDOPulseConstQ", B::Edit, "DOPulseConstQ", {},
                              "Range: 1~6000", "* 0.1kvarh"};
    else
        rows << ViSettingsRow{"DO Energy Pulse Const", "Watt:", "EditDOPulseConstP", B::Edit, "DOPulseConstP", {},
                              "Range: 1~60000", "Pulse/kWh"}
             << ViSettingsRow{"DO Energy Pulse Const", "VAR:", "EditDOPulseConstQ", B::Edit, "DOPulseConstQ", {},
                              "Range: 1~60000", "Pulse/kvarh"};
    rows << ViSettingsRow{"Other", "Turn On the Backlight", "EditLightTime", B::Edit, "BacklightTime", {}, "Range: 0~120", "min",
                          "UpDown3", 0, 120}
         << ViSettingsRow{"Demand|GroupBox19", "Averaging Interval Window", "EditDemandTime", B::Edit, "DemandPeriod", {},
                          "Range: 1~30", "min", "UpDown4", 1, 30}
         << ViSettingsRow{"", "Demand Type", "RadioGroupDemandAlgorithmic", B::Radio, "DemandCalculationMethod",
                          {"Sliding Window Demand", "Thermal Demand"}};
    // QMB adds a second choice with a key of its own, next to the radio group above. Sliding
    // window is 1 and thermal 2 in both: here by index, there by index plus the offset of 1 set in
    // the constructor.
    if (qmb)
        rows << ViSettingsRow{"Demand|GroupBoxDemandAlgorithmic", "", "ComboDemandAlgorithmic", B::ComboIndex,
                              "DemandAlgorithmic",
                              {"Fixed Window Demand", "Sliding Window Demand", "Thermal Demand", "Rolling Window Demand"}}
             << ViSettingsRow{"Demand|GroupBoxDemandAlgorithmic", "Sub-Interval", "EditDemandSubCycle", B::Edit,
                              "DemandSubCycle", {}, "Range: 1~30", "min", "UpDown5", 1, 30};
    if (v == V::QMG)
        rows << ViSettingsRow{"", "Parity1", "RadioGroupParity1", B::Radio, "Parity1", kParities}
             << ViSettingsRow{"", "Parity2", "RadioGroupParity2", B::Radio, "Parity2", kParities};
    // The first caption of a pair is for QM, the second for the other variants. The names and keys
    // below keep the same phase order, since one index serves all three arrays.
    const char* const phases[3][2] = {{"I A Direction", "I L1 Direction"}, {"I B Direction", "I L2 Direction"},
                                      {"I C Direction", "I L3 Direction"}};
    const char* const names[3] = {"RadioGroupIaDirection", "RadioGroupIbDirection", "RadioGroupIcDirection"};
    const char* const keys[3] = {"IaDirection", "IbDirection", "IcDirection"};
    for (int p = 0; p < 3; ++p)
        rows << ViSettingsRow{"", phases[p][qm ? 0 : 1], names[p], B::Radio, keys[p], kDirections};
    rows << ViSettingsRow{"", "VAR/PF Convention", "RadioGroupVARPFConvention", B::Radio, "VARPFConvention", {"IEC", "IEEE"}};
    if (v != V::QMG)
        rows << ViSettingsRow{"", "Energy Type", "RadioGroupEnergyMeasureMode", B::Radio, "EnergyMode",
                              {"Fundamental", "Fund. + Harm."}};
    // The two reading types list their choices in opposite order: index 0 is Primary for
    // "EnergyReadingType" but Secondary for "RTReadingFlag".
    rows << ViSettingsRow{"", "VAR Calculation Method", "RadioGroupQMode", B::Radio, "PowerQCalculationMethod",
                          {"Method 1 (True)", "Method 2 (Generalized)"}}
         << ViSettingsRow{"", "Energy Reading", "RadioGroupEnergyReadingType", B::Radio, "EnergyReadingType",
                          {"Primary", "Secondary"}}
         << ViSettingsRow{"", "SOE Enabled", "RadioGroupModuleSOEEnabled", B::Radio, "ModuleSOEEnabled",
                          {"None", "ZRQ-IO11", "ZRQ-IO21", "ZRQ-IO31", "ZRQ-IO12", "ZRQ-IO22", "ZRQ-IO32"}}
         << ViSettingsRow{"", "Real-Time Reading", "RadioGroupRTReadingFlag", B::Radio, "RTReadingFlag",
                          {"Secondary", "Primary"}};
    if (qmb) {
        const char* const seals = "Non-Standard Seal Options of Seals";
        rows << ViSettingsRow{seals, "Communication Channel 1", "CheckCommCh1", B::Check, "SealsCommCh1"}
             << ViSettingsRow{seals, "Communication Channel 2", "CheckCommCh2", B::Check, "SealsCommCh2"}
             << ViSettingsRow{seals, "Device Run-Time", "CheckDeviceRunTime", B::Check, "SealsDeviceRunTime"}
             << ViSettingsRow{seals, "DI Counters", "CheckDICounters", B::Check, "SealsDICounters"}
             << ViSettingsRow{seals, "Device Clock + TOU Related", "CheckClockandTOU", B::Check, "SealsClockandTOU"}
             << ViSettingsRow{"Load|GroupBoxLoadPercentage", "Percentage of:", "ComboLoadPercentage", B::ComboIndex,
                              "LoadPercentage", {"Current", "Watt Total"}}
             << ViSettingsRow{"Load|GroupBoxLoadPercentage", "Rated Watt Total:", "EditRatedLoadWatt", B::Edit,
                              "RatedLoadWatt", {}, "Range: 1~14400", "W"};
    }
    return rows;
}

// Leaves the model unread: during this constructor a virtual call would not reach a derived
// class's AfterUpdate, so TFrameQM_BaseSettings calls UpdateFromModel in its own constructor.
ViGeneralSettingsPage::ViGeneralSettingsPage(TFormDornixVI* owner, Variant variant)
    : TFrameQM_Page(owner)
{
    QWidget* panel = Controls.Build(this, Rows(variant), 3);
    // The meter counts its demand methods from 1.
    SetListOffset(Controls.Control(QStringLiteral("RadioGroupDemandAlgorithmic")), 1);
    panel->setObjectName(QStringLiteral("PanelBaseSettings"));
    Content->insertWidget(0, panel);
    EditPassword = Control<QLineEdit>(QStringLiteral("EditPassword"));
    // The meter's password is never shown in the clear.
    EditPassword->setEchoMode(QLineEdit::Password);
    LabelPassword = Controls.Label(QStringLiteral("Password"));
    ButtonChangePassword = new QPushButton(tr("Change Password"), Controls.Group(QStringLiteral("Security")));
    ButtonChangePassword->setObjectName(QStringLiteral("ButtonChangePassword"));
    // The cast relies on the group being laid out as a form.
    static_cast<QFormLayout*>(Controls.Group(QStringLiteral("Security"))->layout())->addRow(ButtonChangePassword);
    ButtonSetBaseSettings = new QPushButton(tr("Update Device"), PanelButtom);
    ButtonSetBaseSettings->setObjectName(QStringLiteral("ButtonSetBaseSettings"));
    PanelButtom->layout()->addWidget(ButtonSetBaseSettings);
    connect(ButtonSetBaseSettings, &QPushButton::clicked, this, &ViGeneralSettingsPage::ButtonSetBaseSettingsClick);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &ViGeneralSettingsPage::ButtonChangePasswordClick);
}

// Over a network connection the password field gives way to the change button. Without a frame the
// page counts as not networked, so the field shows.
void ViGeneralSettingsPage::ShowPasswordControls()
{
    const bool network = Frame() && Frame()->IsNetworkConnection();
    ButtonChangePassword->setVisible(network);
    LabelPassword->setVisible(!network);
    EditPassword->setVisible(!network);
}

void ViGeneralSettingsPage::UpdateFromModel()
{
    if (!Form())
        return;
    Controls.Show(Form()->Settings);
    // Runs after the controls are filled and only with a form present, so the hook can use Form()
    // without testing it.
    AfterUpdate();
}

void ViGeneralSettingsPage::StoreToModel()
{
    if (!Form())
        return;
    Controls.Store(Form()->Settings);
    // As in UpdateFromModel, the hook is skipped when there is no form.
    AfterStore();
}

void ViGeneralSettingsPage::ButtonSetBaseSettingsClick() { WriteSettings(&TFormDornixVIForm::SendGeneralSettings); }

void ViGeneralSettingsPage::ButtonChangePasswordClick()
{
    RunPageDialog(new TFormQMChangepassword(this));
}

// --- model 0 below "3.01" ------------------------------------------------------------------------

TFrameQM_BaseSettings::TFrameQM_BaseSettings(TFormDornixVI* owner)
    : TFrameQM_BaseSettings(owner, Variant::QM)
{
}

// Needs a variant whose rows include ComboDevBaud2, that is QM or QMG, because AfterUpdate and
// AfterStore count on finding that control.
TFrameQM_BaseSettings::TFrameQM_BaseSettings(TFormDornixVI* owner, Variant variant)
    : ViGeneralSettingsPage(owner, variant)
{
    UpdateFromModel();
    ShowPasswordControls();
    // Below 2.01 the second baud rate is hidden with its label and unit but still exists, so the
    // hooks go on finding it.
    const bool secondBaudrate = FirmwareFrom("2.01");
    // The casts give the braced list a single element type, which the loop needs. A lookup that
    // finds nothing yields null and is passed over.
    for (QWidget* control : {static_cast<QWidget*>(Controls.Label(QStringLiteral("Baudrate2"))),
                             Control(QStringLiteral("ComboDevBaud2")),
                             static_cast<QWidget*>(findChild<QLabel*>(QStringLiteral("LabelBaudrate2Unit")))})
        if (control)
            control->setVisible(secondBaudrate);
}

void TFrameQM_BaseSettings::AfterUpdate()
{
    // SecondChannelEnabled is kept on the form, not in Settings, so Controls.Show does not carry
    // it.
    Control(QStringLiteral("ComboDevBaud2"))->setEnabled(Form()->SecondChannelEnabled);
}

void TFrameQM_BaseSettings::AfterStore()
{
    // isEnabledTo(this) ignores whether the page itself or one of its ancestors is disabled; plain
    // isEnabled() would store false while the whole page is disabled.
    Form()->SecondChannelEnabled = Control(QStringLiteral("ComboDevBaud2"))->isEnabledTo(this);
}
