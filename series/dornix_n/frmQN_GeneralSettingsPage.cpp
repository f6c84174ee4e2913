/*
 * Builds the general settings page for four meter variants from a list of rows made by Rows, then
 * trims it by model and firmware. Hidden controls stay in place and are still stored, so
 * BeforeStore gives hidden number fields usable values before a write. AfterUpdate refreshes what
 * depends on other data: the CT secondary units and the over-current half-cycle copy. The update
 * button picks the form's sending method by variant, and the password is changed either in its
 * field or, over a network connection, in a dialog.
 */
#include "series/dornix_n/frmQN_GeneralSettingsPage.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/PageDialog.h"
#include "device/SettingsControls.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_n/frmQNT_ChangePassword.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

using V = QNGeneralSettingsPage::Variant;
using B = SettingsBind;

// The fastest rate stands last, so that variants without it can take the first six entries.
const QStringList kBaudrates = {"1200", "2400", "4800", "9600", "19200", "38400", "57600"};
// Parity is bound by index, so the order of this list is part of the stored value: "Even" is 0 and
// "None 1" is 3.
const QStringList kParities = {"Even", "Odd", "None 2", "None 1"};
const QStringList kDirections = {"Positive", "Negative"};
const char* const kCTHint = "Range: 1~50000 or 5~50000";
const char* const kSecondaryHint = "Range: 1 or 5";

// The shortest decimal text of a number, as the page shows a number it kept.
QString NumberText(double value)
{
    // Without group separators one million reads 1000000, a plain text for the edit. Fifteen
    // significant digits keep a typed decimal such as 0.1 free of binary noise.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

}  // namespace

// Makes the rows for one variant. It is static and takes the variant as an argument because the
// constructor calls it for the base class, before m_variant is set.
QList<QNSettingsRow> QNGeneralSettingsPage::Rows(Variant v)
{
    const bool qn9 = v == V::QN9;
    const bool qn = v == V::QN;
    QList<QNSettingsRow> rows;
    rows << QNSettingsRow{.group = "Security", .caption = "Password", .name = "EditPassword", .bind = B::Edit,
                          .key = "Password", .hint = "Range: 0~9999", .labelName = "Label388"};
    if (qn9) {
        for (const char* channel : {"Communication Channel 1", "Communication Channel 2"}) {
            // Index 22 is the last character of the channel caption. Channel 2 gives
            // "EditDevAddr2" and "Address2", while channel 1 keeps the names without a number.
            const QString suffix = channel[22] == '2' ? QStringLiteral("2") : QString();
            rows << QNSettingsRow{channel, "Address", "EditDevAddr" + suffix, B::Edit, "Address" + suffix, {}, "Range: 1~247"}
                 << QNSettingsRow{channel, "Baud Rate", "ComboBaudrate" + suffix, B::ComboText, "Baudrate" + suffix,
                                  kBaudrates, "", "bps"}
                 << QNSettingsRow{channel, "Parity", "ComboParity" + suffix, B::ComboIndex, "Parity" + suffix, kParities};
        }
    } else {
        rows << QNSettingsRow{"Communication", "Address", "EditDevAddr", B::Edit, "Address", {}, "Range: 1~247"}
             << QNSettingsRow{"Communication", "Baud Rate", "ComboDevBaud", B::ComboText, "Baudrate",
                              v == V::QNT ? kBaudrates : kBaudrates.mid(0, 6), "", "bps"};
        // The QN variant has no parity row, so code that uses this control must not expect it
        // there.
        if (!qn)
            rows << QNSettingsRow{"", "Parity", "RadioGroupParity", B::Radio, "Parity", kParities};
    }
    // These lists are bound by index, so their order differs with the variant: "1CT" is index 2
    // here but index 1 for QN. Sorting them or making them alike would change the meaning of
    // stored values.
    QStringList voltages = {"3LN", "3LL", "2LL", "1LN", "1LL"};
    QStringList currents = {"3CT", "2CT", "1CT"};
    if (qn) {
        voltages = {"3LN", "2LN", "2LL", "3LL"};
        currents = {"3CT", "1CT", "2CT"};
    } else if (v == V::QNW) {
        voltages = {"3LN", "3LL", "2LL"};
        currents = {"3CT"};
    }
    rows << QNSettingsRow{"Wiring", "Voltage", "ComboVWire", B::ComboIndex, "VoltageWiring", voltages}
         << QNSettingsRow{"Wiring", "Current", "ComboIWire", B::ComboIndex, "CurrentWiring", currents}
         << QNSettingsRow{"PT and CT Ratios", "PT1", "EditPT1", B::Edit, "PT1", {}, "Range: 50.0~1000000.0", "V"}
         << QNSettingsRow{"PT and CT Ratios", "PT2", "EditPT2", B::Edit, "PT2", {}, "Range: 50.0~400.0", "V"}
         << QNSettingsRow{"PT and CT Ratios", "CT1", "EditCT1", B::Edit, "CT1", {}, kCTHint, "A"}
         << QNSettingsRow{"PT and CT Ratios", "CT2", "EditCT2", B::Edit, "CT2", {}, kSecondaryHint, "A"};
    if (qn9)
        rows << QNSettingsRow{"PT and CT Ratios", "CT41", "EditCT41", B::Edit, "CT41", {}, kCTHint, "A"}
             << QNSettingsRow{"PT and CT Ratios", "CT42", "EditCT42", B::Edit, "CT42", {}, kSecondaryHint, "A"};
    rows << QNSettingsRow{"", "VAR Calculation Method", "RadioGroupQMode", B::Radio, "PowerQCalculationMethod",
                          {"Method 1 (True)", "Method 2 (Generalized)"}};
    if (v == V::QNT || qn9)
        rows << QNSettingsRow{"", "VAR/PF  Convention", "RadioGroupVARPF", B::Radio, "VARPF", {"IEC", "IEEE"}};
    rows << QNSettingsRow{"Other", "Turn On the Backlight", "EditLightTime", B::Edit, "BacklightTime", {}, "Range: 0~120", "min"};
    if (v == V::QNT || qn)
        rows << QNSettingsRow{"Demand", "Averaging Interval Window", "EditDemandTime", B::Edit, "DemandWndInterval", {},
                              "Range: 1~30", "min"};
    // The rows from here on belong to QN9 alone; the other variants are complete.
    if (!qn9)
        return rows;
    const char* const seals = "Non-Standard Seal Options of Seals";
    rows << QNSettingsRow{"Demand", "Averaging Interval Window", "EditDemandCycle", B::Edit, "DemandWndInterval", {},
                          "Range: 1~30", "min"}
         << QNSettingsRow{"Demand", "Sub-Interval", "EditDemandSubCycle", B::Edit, "DemandSubCycle", {}, "Range: 1~30", "min"}
         << QNSettingsRow{"Demand", "Type", "ComboDemandType", B::ComboIndex, "DemandType",
                          {"Sliding Window Demand", "Fixed Window Demand", "Rolling Window Demand", "Thermal Demand"}}
         << QNSettingsRow{"", "I N Value", "RadioGroupINValueType", B::Radio, "INValueType", {"Calculated", "Measured"}}
         << QNSettingsRow{"", "Energy Reading", "RadioGroupEnergyType", B::Radio, "EnergyReadingType", {"Primary", "Secondary"}}
         << QNSettingsRow{"", "I L1 Direction", "RadioGroupIaDirection", B::Radio, "IaDirection", kDirections}
         << QNSettingsRow{"", "I L2 Direction", "RadioGroupIbDirection", B::Radio, "IbDirection", kDirections}
         << QNSettingsRow{"", "I L3 Direction", "RadioGroupIcDirection", B::Radio, "IcDirection", kDirections}
         << QNSettingsRow{seals, "Communication Channel 1", "CheckCommCh1", B::Check, "SealsCommCh1"}
         << QNSettingsRow{seals, "Communication Channel 2", "CheckCommCh2", B::Check, "SealsCommCh2"}
         << QNSettingsRow{seals, "Device Run-Time", "CheckDeviceRunTime", B::Check, "SealsDeviceRunTime"}
         << QNSettingsRow{seals, "DI Counters", "CheckDICounters", B::Check, "SealsDICounters"}
         << QNSettingsRow{seals, "Device Clock + TOU Related", "CheckClockandTOU", B::Check, "SealsClockandTOU"}
         << QNSettingsRow{"Wiring Check", "Enabled", "CheckWiringCheck", B::Check, "WiringCheckEnabled"}
         << QNSettingsRow{"Wiring Check", "Expected Load Type", "ComboWiringLoadType", B::ComboIndex, "WiringCheckLoadType",
                          {"R", "L", "C"}}
         << QNSettingsRow{"Wiring Check", "Expected Power Factor", "EditWiringPF", B::Edit, "WiringCheckPF", {},
                          "Range: -1.0~1.0"}
         << QNSettingsRow{"|GroupBoxRated", "Rated Voltage:", "EditRatedU", B::Edit, "RatedU", {}, "Range: 50~400", "V"}
         << QNSettingsRow{"|GroupBoxRated", "Rated Current:", "EditRatedI", B::Edit, "RatedI", {}, "Range: 0.5~5", "A"}
         << QNSettingsRow{"Voltage Sag", "Level Threshold:", "EditSAGLevel", B::Edit, "SAGLevel", {}, "Range: 20~100", "%"}
         << QNSettingsRow{"Voltage Sag", "Half-cycle Threshold:", "EditSAGHalfcycle", B::Edit, "SAGHalfcycle", {},
                          "Range: 4~200"}
         << QNSettingsRow{"Voltage Fail", "Threshold:", "EditVFailLevel", B::Edit, "VFailLevel", {}, "Range: 20~100", "%"}
         << QNSettingsRow{"Over-Current", "Level Threshold:", "EditOverILevel", B::Edit, "OverILevel", {}, "Range: 50~150", "%"}
         << QNSettingsRow{"Over-Current", "Half-cycle Threshold:", "EditOverIHalfcycle", B::Edit, "", {}, "Range: 4~200"};
    return rows;
}

// The base makes the controls first. This body then adds the buttons, trims the page by model and
// firmware, and fills it from the model, in that order, so that the combos have their final items
// when values are selected.
QNGeneralSettingsPage::QNGeneralSettingsPage(TFormDornixTN* owner, Variant variant)
    : QNSettingsPage(owner, Rows(variant), 3)
    , m_variant(variant)
{
    // The load type's items stand for the meter's letters (shown again below with them).
    SetListCodes(Control<QComboBox>(QStringLiteral("ComboWiringLoadType")), kDornixTNLoadTypeCodes);
    EditPassword = Control<QLineEdit>(QStringLiteral("EditPassword"));
    // The meter's password is never shown in the clear.
    EditPassword->setEchoMode(QLineEdit::Password);
    QGroupBox* security = Controls.Group(QStringLiteral("Security"));
    ButtonChangePassword = new QPushButton(tr("Change Password"), security);
    ButtonChangePassword->setObjectName(QStringLiteral("ButtonChangePassword"));
    static_cast<QFormLayout*>(security->layout())->addRow(ButtonChangePassword);
    // The button's object name has a final "s" for QN and none for the other variants.
    ButtonSetBaseSetting =
        AddUpdateButton(variant == Variant::QN ? "ButtonSetBaseSettings" : "ButtonSetBaseSetting");
    connect(ButtonSetBaseSetting, &QPushButton::clicked, this, &QNGeneralSettingsPage::ButtonSetBaseSettingClick);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &QNGeneralSettingsPage::ButtonChangePasswordClick);

    if (variant == Variant::QN9) {
        auto* note = new QLabel(tr("Note: Some parameters cannot be set when seals status is sealed!"),
                                Controls.Group(QStringLiteral("Non-Standard Seal Options of Seals")));
        note->setObjectName(QStringLiteral("LabelSealNote"));
        static_cast<QFormLayout*>(note->parentWidget()->layout())->insertRow(0, note);
        // The over-current half-cycle is not typed: it follows the sag half-cycle through the
        // connection below.
        Control<QLineEdit>(QStringLiteral("EditOverIHalfcycle"))->setReadOnly(true);
        connect(Control<QLineEdit>(QStringLiteral("EditSAGHalfcycle")), &QLineEdit::textChanged, this,
                &QNGeneralSettingsPage::EditSAGHalfcycleChange);
        // Model 2 keeps the full page, model 1 loses the clock seal, and model 0 also loses the
        // rated, sag, fail and over-current groups. Other models lose the most, among them demand
        // and the second channel.
        switch (ModelIndex()) {
        case 0:
            HideControl(QStringLiteral("CheckClockandTOU"));
            for (const char* group : {"GroupBoxRated", "Voltage Sag", "Voltage Fail", "Over-Current"})
                HideGroup(group);
            break;
        case 1:
            HideControl(QStringLiteral("CheckClockandTOU"));
            break;
        case 2:
            break;
        default:
            for (const char* control : {"RadioGroupVARPF", "CheckDICounters", "CheckCommCh2", "CheckClockandTOU"})
                HideControl(QLatin1String(control));
            for (const char* group : {"Demand", "Wiring Check", "Communication Channel 2", "GroupBoxRated", "Voltage Sag",
                                      "Voltage Fail", "Over-Current"})
                HideGroup(group);
            break;
        }
    }
    if (variant == Variant::QNT) {
        if (!FirmwareFrom("2.01")) {
            // The items are taken from the end of each list, so those left keep their indexes:
            // after "1LL" and "1LN" go, "3LN", "3LL" and "2LL" are still 0, 1 and 2. Removing from
            // the middle would shift the stored codes.
            const struct {
                const char* combo;
                const char* item;
            } removed[] = {{"ComboDevBaud", "57600"}, {"ComboVWire", "1LL"}, {"ComboVWire", "1LN"},
                           {"ComboIWire", "1CT"}, {"ComboIWire", "2CT"}};
            for (const auto& r : removed) {
                auto* combo = Control<QComboBox>(QLatin1String(r.combo));
                combo->removeItem(combo->findText(QLatin1String(r.item)));
            }
        } else if (ModelIndex() >= 3) {
            HideControl(QStringLiteral("RadioGroupVARPF"));
            HideGroup("Demand");
        }
    }
    UpdateFromModel();
    // The button and the password field replace each other: a network connection shows the button
    // that opens the dialog, other connections show the field with its caption.
    const bool network = NetworkConnection();
    ButtonChangePassword->setVisible(network);
    Controls.Label(QStringLiteral("EditPassword"))->setVisible(!network);
    EditPassword->setVisible(!network);
}

// A caption with no group is passed over. Rows that name their group "|GroupBoxRated" are looked
// up without the bar.
void QNGeneralSettingsPage::HideGroup(const char* caption)
{
    if (QGroupBox* group = Controls.Group(QLatin1String(caption)))
        group->setVisible(false);
}

// Hides the caption along with the control, so that no lone label stays behind.
void QNGeneralSettingsPage::HideControl(const QString& name)
{
    if (QWidget* control = Controls.Control(name))
        control->setVisible(false);
    if (QLabel* label = Controls.Label(name))
        label->setVisible(false);
}

// The over-current half-cycle has no model key, so it is copied here in any case: an update that
// leaves the sag text the same gives no change signal.
void QNGeneralSettingsPage::AfterUpdate()
{
    if (m_variant == Variant::QN9) {
        EditSAGHalfcycleChange();
        ShowCTSecondary("EditCT2");
        ShowCTSecondary("EditCT42");
    } else if (m_variant == Variant::QNT) {
        ShowCTSecondary("EditCT2");
    }
}

// Fits the unit, colour and hint of a CT secondary field to the meter's current input. Nothing
// happens when the field, its unit label or the form is not there.
void QNGeneralSettingsPage::ShowCTSecondary(const char* name)
{
    auto* edit = Control<QLineEdit>(QLatin1String(name));
    QLabel* unit = Controls.Unit(QLatin1String(name));
    if (!edit || !unit || !Form())
        return;
    const int code = Form()->CurrentInputCode;
    const bool oldQNT = m_variant == Variant::QNT && !FirmwareFrom("2.01");
    // Codes 333 and 100 show mV and make the field read-only; 200 and 668 show mA and leave it
    // editable; other codes show A. QNT meters before firmware 2.01 show A whatever the code.
    const bool millivolts = !oldQNT && (code == 333 || code == 100);
    const bool milliamperes = !oldQNT && (code == 200 || code == 668);
    unit->setText(millivolts ? QStringLiteral("mV") : milliamperes ? QStringLiteral("mA") : QStringLiteral("A"));
    edit->setReadOnly(millivolts);
    if (millivolts)
        PaintButtonFace(edit);
    else
        PaintWindow(edit);
    // For the millivolt and milliampere inputs the hint gives the equivalent in place of the 1 or
    // 5 range.
    edit->setToolTip(millivolts || milliamperes ? tr("Equivalent to 1 A") : tr(kSecondaryHint));
}

void QNGeneralSettingsPage::EditSAGHalfcycleChange()
{
    auto* sag = Control<QLineEdit>(QStringLiteral("EditSAGHalfcycle"));
    auto* overCurrent = Control<QLineEdit>(QStringLiteral("EditOverIHalfcycle"));
    if (sag && overCurrent)
        overCurrent->setText(sag->text());
}

// Leaves a field with text that reads as a number. With a fallback of 15, an empty field becomes
// "15" and " 20.0 " becomes "20". The range is not checked: a number outside it stays.
void QNGeneralSettingsPage::KeepNumber(const char* name, double fallback)
{
    auto* edit = Control<QLineEdit>(QLatin1String(name));
    if (!edit)
        return;
    bool ok = false;
    const double value = QLocale().toDouble(edit->text().trimmed(), &ok);
    edit->setText(NumberText(ok ? value : fallback));
}

void QNGeneralSettingsPage::BeforeStore()
{
    // Hidden groups are written all the same: they go with usable values.
    const auto hidden = [this](const char* caption) {
        // This asks isHidden, not isVisible: a group that was not hidden itself still counts as
        // invisible while its page is not on screen, and its fields would then be touched wrongly.
        const QGroupBox* group = Controls.Group(QLatin1String(caption));
        return group && group->isHidden();
    };
    // QNT has one demand field, EditDemandTime, while QN9 uses the two fields handled further
    // down.
    if (m_variant == Variant::QNT && hidden("Demand"))
        KeepNumber("EditDemandTime", 1);
    if (m_variant != Variant::QN9)
        return;
    if (hidden("Demand")) {
        KeepNumber("EditDemandCycle", 15);
        KeepNumber("EditDemandSubCycle", 1);
    }
    if (hidden("Wiring Check"))
        KeepNumber("EditWiringPF", 1.0);
    if (hidden("Communication Channel 2")) {
        KeepNumber("EditDevAddr2", 1);
        auto* baudrate = Control<QComboBox>(QStringLiteral("ComboBaudrate2"));
        // A combo without a selection has index -1, so the first rate, 1200, is taken. A rate
        // already selected stays.
        if (baudrate->currentIndex() < 0)
            baudrate->setCurrentIndex(0);
    }
    if (hidden("GroupBoxRated")) {
        KeepNumber("EditRatedU", 400);
        KeepNumber("EditRatedI", 5.0);
    }
    // Setting the sag half-cycle also sets the over-current half-cycle through the change signal.
    if (hidden("Voltage Sag")) {
        KeepNumber("EditSAGLevel", 50);
        KeepNumber("EditSAGHalfcycle", 10);
    }
    if (hidden("Voltage Fail"))
        KeepNumber("EditVFailLevel", 20);
    // Just the level needs a value here, as the half-cycle field comes from the sag group.
    if (hidden("Over-Current"))
        KeepNumber("EditOverILevel", 100);
}

// QNW sends its settings with the short form of the command; the other three variants share the
// full one.
void QNGeneralSettingsPage::ButtonSetBaseSettingClick()
{
    if (m_variant == Variant::QNW)
        WriteSettings(&TFormDornixTNForm::SendGeneralSettingsShort);
    else
        WriteSettings(&TFormDornixTNForm::SendGeneralSettings);
}

// The dialog gets this page as its owner and reaches the form through it, both for its logic and
// for queuing the write.
void QNGeneralSettingsPage::ButtonChangePasswordClick()
{
    RunPageDialog(new TFormQNT_ChangePassword(this));
}

// This class and the three after it add nothing but the choice of variant; what differs between
// them is decided in the shared page.
TFrameQN_BaseSettings::TFrameQN_BaseSettings(TFormDornixTN* owner)
    : QNGeneralSettingsPage(owner, Variant::QN)
{
}

TFrameQNT_BaseSettings::TFrameQNT_BaseSettings(TFormDornixTN* owner)
    : QNGeneralSettingsPage(owner, Variant::QNT)
{
}

TFrameQNW_BaseSettings::TFrameQNW_BaseSettings(TFormDornixTN* owner)
    : QNGeneralSettingsPage(owner, Variant::QNW)
{
}

TFrameQN9_BaseSettings::TFrameQN9_BaseSettings(TFormDornixTN* owner)
    : QNGeneralSettingsPage(owner, Variant::QN9)
{
}
