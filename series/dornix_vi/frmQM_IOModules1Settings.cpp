/*
 * Edits the settings of one group of I/O modules and, for group 1, the module types. The table
 * rows and the transfer-curve fields are all registered with Controls, so UpdateFromModel and
 * StoreToModel move them together to and from the form's Settings, and the prefix from Module ties
 * each control to its field. The module types have a button of their own, whose requests are built
 * on words the meter has reported. ShowModuleType and ModuleTypeAsRead let a type that the lists
 * do not know survive that write unchanged.
 */
#include "series/dornix_vi/frmQM_IOModules1Settings.h"

#include "foundation/glbMain.h"
#include "device/SettingsControls.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_vi/frmQM_AlarmSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using B = ViBind;

const char* const kDITypes[] = {"DI 1 Type", "DI 2 Type", "DI 3 Type", "DI 4 Type", "DI 5 Type", "DI 6 Type"};
const char* const kPointHints[] = {"The value at point 1", "The value at point 2", "The value at point 3",
                                   "The value at point 4"};
// Shared by the AO type of kind 2 and the AI type of kind 3, so a change here affects both lists.
const QStringList kAnalogTypes = {"0 ~ 20mA", "4 ~ 20mA", "0 ~ 5V", "1 ~ 5V"};

// "M<kind><group>_": the prefix of a module's controls and fields.
QString Module(int group, int kind) { return QStringLiteral("M%1%2_").arg(kind).arg(group); }

}  // namespace

// Lists the rows of one module: digital inputs and pulse constant first, then the outputs of its
// kind. Kind 2 has digital and analog outputs and returns early; kinds 1 and 3 share the relay
// rows, and kind 3 adds the analog input type. Names follow the module prefix: group 1, kind 2
// gives "M21_", so the list "ComboM21_AO1RawCh" belongs to the field "M21_AO1Object".
QList<ViSettingsRow> ViIOModuleSettingsPage::ModuleRows(int group, int kind)
{
    const QString m = Module(group, kind);
    QList<ViSettingsRow> rows;
    // kDITypes needs a caption for each input counted here, so a larger number means a longer
    // table.
    const int inputs = kind == 1 ? 6 : 4;
    for (int n = 1; n <= inputs; ++n)
        rows << ViSettingsRow{"", kDITypes[n - 1], QStringLiteral("RadioGroup%1DI%2Type").arg(m).arg(n), B::Radio,
                              QStringLiteral("%1DI%2Type").arg(m).arg(n), {"State", "Counter"}};
    rows << ViSettingsRow{"DI Pulse Const", "Pulse = 1", "Edit" + m + "DIPulseConst", B::Edit, m + "DIPulseConst", {},
                          "Range: 1~65535"};
    if (kind == 2) {
        // The lists are bound by index, so the order of their items is part of the stored value
        // and not just a matter of display.
        const QStringList outputs = {"None", "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp"};
        const QStringList parameters = TFrameQM_AlarmSettings::ParameterCaptions(30);
        rows << ViSettingsRow{"", "DO Type", "RadioGroup" + m + "DOWorkings", B::Radio, m + "DOType", {"Energy Pulse", "Alarm"}}
             << ViSettingsRow{"DO Energy Pulse Mode", "DO 1 Output", "Combo" + m + "DO1Output", B::ComboIndex, m + "DO1Output",
                              outputs}
             << ViSettingsRow{"DO Energy Pulse Mode", "DO 2 Output", "Combo" + m + "DO2Output", B::ComboIndex, m + "DO2Output",
                              outputs}
             << ViSettingsRow{"DO Energy Pulse Mode", "Pulse Width", "Edit" + m + "DOPulseWidth", B::Edit, m + "DOPulseWidth", {},
                              "Range: 20~1000", "ms"}
             << ViSettingsRow{"Raw Channel of AO", "AO 1:", "Combo" + m + "AO1RawCh", B::ComboIndex, m + "AO1Object", parameters}
             << ViSettingsRow{"Raw Channel of AO", "AO 2:", "Combo" + m + "AO2RawCh", B::ComboIndex, m + "AO2Object", parameters}
             << ViSettingsRow{"Raw Channel of AO", "AO Type:", "Combo" + m + "AOType", B::ComboIndex, m + "AOType", kAnalogTypes};
        return rows;
    }
    rows << ViSettingsRow{"", "RO Type", "RadioGroup" + m + "ROWorkings", B::Radio, m + "ROType", {"Relay Control", "Alarm"}}
         << ViSettingsRow{"", "RO Relay Control Output Mode", "GroupBox" + m + "ROOutput", B::Radio, m + "ROOutput",
                          {"Latch", "Momentary"}}
         << ViSettingsRow{"Momentary", "On Time", "Edit" + m + "ROPulseWidth", B::Edit, m + "ROMomentaryOnTime", {},
                          "Range: 50~3000", "ms"};
    if (kind == 3)
        rows << ViSettingsRow{"Analog Input", "AI Type:", "Combo" + m + "AIType", B::ComboIndex, m + "AIType", kAnalogTypes};
    return rows;
}

ViIOModuleSettingsPage::ViIOModuleSettingsPage(TFormDornixVI* owner, int group)
    : TFrameQM_Page(owner)
    , m_group(group)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelIOModules"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    for (int kind = 1; kind <= 3; ++kind) {
        auto* box = new QGroupBox(QStringLiteral("ZRQ-IO%1%2").arg(kind).arg(group), panel);
        box->setObjectName(QStringLiteral("GroupBoxM%1%2").arg(kind).arg(group));
        auto* inside = new QVBoxLayout(box);
        // Build creates the named controls of the module, so it has to come before the lookups by
        // name further down.
        inside->addWidget(Controls.Build(box, ModuleRows(group, kind), 4));
        if (kind == 2)
            inside->addWidget(BuildCurves(box));
        column->addWidget(box);
        // Kind 2 has no relay rows, so there is no "ROOutput" group to rename.
        if (kind == 2)
            continue;
        // The Latch/Momentary pair keeps its own names.
        const QString m = Module(group, kind);
        auto* pair = Controls.Control<QGroupBox>("GroupBox" + m + "ROOutput");
        // The position in this list becomes the number in the name: for group 1, kind 1 the
        // buttons are "RadioButtonM11_ROOutput0" and "RadioButtonM11_ROOutput1".
        const QList<QRadioButton*> buttons = pair->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setObjectName(QStringLiteral("RadioButton%1ROOutput%2").arg(m).arg(i));
    }
    // The modules go to the top of Content. The page of group 1 counts on this when it inserts its
    // type panel at position 1, directly below.
    Content->insertWidget(0, panel);
    LimitToReferenceWidth(panel);

    ButtonSetIOModulesSettings = new QPushButton(tr("Update Device"), PanelButtom);
    ButtonSetIOModulesSettings->setObjectName(QStringLiteral("ButtonSetIOModules%1Settings").arg(group));
    PanelButtom->layout()->addWidget(ButtonSetIOModulesSettings);
    connect(ButtonSetIOModulesSettings, &QPushButton::clicked, this, &ViIOModuleSettingsPage::ButtonSetIOModulesSettingsClick);

    // Below firmware 1.40 both analog type lists stay visible but cannot be changed.
    if (!FirmwareFrom("1.40")) {
        Controls.Control("Combo" + Module(group, 2) + "AOType")->setEnabled(false);
        Controls.Control("Combo" + Module(group, 3) + "AIType")->setEnabled(false);
    }
    // The curve box is hidden and not left out, because UpdateFromModel and ComboAOSlopeChange
    // look up its controls on every firmware.
    if (!FirmwareFrom("3.01"))
        findChild<QGroupBox*>(QStringLiteral("GroupBoxAOTC"))->setVisible(false);
    // An output's input points are in its parameter's units, its output points in the AO type's.
    const QString m2 = Module(group, 2);
    // In group 1, "EditM21_AO2InputPoint3" is paired with "ComboM21_AO2RawCh", the parameter of
    // its own output, while "EditM21_AO2OutputPoint3" is paired with "ComboM21_AOType", which both
    // outputs share.
    for (int output = 1; output <= 2; ++output)
        for (int point = 1; point <= 4; ++point) {
            const QString ao = m2 + QStringLiteral("AO%1").arg(output);
            NoteReadWith(this, QStringLiteral("Edit%1InputPoint%2").arg(ao).arg(point),
                         {QStringLiteral("Combo%1RawCh").arg(ao)});
            NoteReadWith(this, QStringLiteral("Edit%1OutputPoint%2").arg(ao).arg(point),
                         {QStringLiteral("Combo%1AOType").arg(m2)});
        }
}

// Makes the transfer-curve fields by hand, since they sit in a grid that the row tables do not
// describe. Each output has a slope list and four points, and each point has an input and an
// output value.
QWidget* ViIOModuleSettingsPage::BuildCurves(QWidget* parent)
{
    auto* box = new QGroupBox(tr("AO Input/Output Transfer Curve"), parent);
    box->setObjectName(QStringLiteral("GroupBoxAOTC"));
    auto* grid = new QGridLayout(box);
    const QString m = Module(m_group, 2);
    for (int output = 1; output <= 2; ++output) {
        const QString ao = m + QStringLiteral("AO%1").arg(output);
        // Each output fills three grid rows (slope, input, output), so AO 1 starts at row 0 and AO
        // 2 at row 3.
        const int top = (output - 1) * 3;
        grid->addWidget(new QLabel(QStringLiteral("AO %1").arg(output), box), top, 0);
        auto* slope = new QComboBox(box);
        slope->addItems({tr("Single Slope"), tr("Dual Slope"), tr("Triple Slope")});
        SetListOffset(slope, 1);  // the meter counts its slopes from 1
        // A refusal names the curve's controls by the box, the output and the row.
        const char* curve = "AO Input/Output Transfer Curve";
        const QString aoCaption = QStringLiteral("AO %1").arg(output);
        // Adding the control to Controls is what lets Show, Store and the lookup in
        // ComboAOSlopeChange reach it like a control made by Build.
        Controls.Add({curve, aoCaption, "Combo" + ao + "Slope", B::ComboIndex, ao + "Slope"}, slope);
        grid->addWidget(slope, top, 1, 1, 2);
        // Connected only after the items are in: filling an empty list selects its first item, and
        // the handler would then look for point fields that have not been made yet.
        connect(slope, &QComboBox::currentIndexChanged, this, [this, output] { ComboAOSlopeChange(output); });
        const char* const ranges[] = {"Input", "Output"};
        for (int r = 0; r < 2; ++r) {
            grid->addWidget(new QLabel(tr(r == 0 ? "Input Range" : "Output Range"), box), top + 1 + r, 0);
            for (int point = 1; point <= 4; ++point) {
                const QString name = QStringLiteral("%1%2Point%3").arg(ao, QLatin1String(ranges[r])).arg(point);
                auto* edit = new QLineEdit(box);
                const QString caption = QStringLiteral("%1 %2, point %3").arg(aoCaption, tr(r == 0 ? "Input Range" : "Output Range")).arg(point);
                Controls.Add({curve, caption, "Edit" + name, B::Edit, name, {}, kPointHints[point - 1]}, edit);
                grid->addWidget(edit, top + 1 + r, point);
            }
        }
    }
    return box;
}

void ViIOModuleSettingsPage::UpdateFromModel()
{
    if (!Form())
        return;
    Controls.Show(Form()->Settings);
    // Called outright because Show may leave the index as it was, in which case the list sends no
    // change signal and the colours would not be brought up to date.
    ComboAOSlopeChange(1);
    ComboAOSlopeChange(2);
}

void ViIOModuleSettingsPage::StoreToModel()
{
    if (Form())
        Controls.Store(Form()->Settings);
}

// Colours the inner points of one output's curve by whether the chosen number of slopes uses them.
// Only the colour changes; the fields stay editable and keep their values.
void ViIOModuleSettingsPage::ComboAOSlopeChange(int output)
{
    const QString ao = Module(m_group, 2) + QStringLiteral("AO%1").arg(output);
    const auto* combo = Controls.Control<QComboBox>("Combo" + ao + "Slope");
    const int slope = combo->currentIndex();
    // A word no item names leaves the points as they are.
    if (slope < 0 || ShowsAsReadChoice(combo))
        return;
    for (const char* range : {"Input", "Output"}) {
        for (int point : {2, 3}) {
            QWidget* edit = Controls.Control(QStringLiteral("Edit%1%2Point%3").arg(ao, QLatin1String(range)).arg(point));
            // The index counts from 0, so a point is in use from index point - 1 on. Single slope
            // (0) greys points 2 and 3, dual slope (1) uses point 2 and greys 3, and triple slope
            // (2) uses both. Points 1 and 4 are the ends of the curve and are not repainted.
            if (slope >= point - 1)
                PaintWindowColor(edit);
            else
                PaintButtonFaceColor(edit);
        }
    }
}

void ViIOModuleSettingsPage::ButtonSetIOModulesSettingsClick()
{
    // A group other than 1 is sent as group 2.
    WriteSettings(m_group == 1 ? &TFormDornixVIForm::SendIOModule1Settings : &TFormDornixVIForm::SendIOModule2Settings);
}

// --- group 1 and the module types ------------------------------------------------------------------

namespace {

// Data under this role marks the entry that ShowModuleType adds and holds the meter's word. The
// ordinary items have none, which is how the two functions below tell them apart.
constexpr int kModuleTypeWordRole = Qt::UserRole + 0x51;

}  // namespace

// Selects a known type by its index, or, for a negative index, adds and selects an entry that
// stands for the meter's own word.
void ShowModuleType(QComboBox* combo, int index, quint16 word)
{
    // An entry left from an earlier call goes first, so that at most one is in the list. The loop
    // runs backwards because removing an item shifts those after it.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (combo->itemData(i, kModuleTypeWordRole).isValid())
            combo->removeItem(i);
    if (index >= 0) {
        combo->setCurrentIndex(index);
        return;
    }
    const QChar high(char16_t(word >> 8));
    const QChar low(char16_t(word & 0xFF));
    // The word shows as two characters only if both bytes are printable ASCII, otherwise as a
    // decimal number: 0x4130 gives "A0", and 0x0005 gives "5".
    const bool prints = high.unicode() >= 0x20 && high.unicode() < 0x7F && low.unicode() >= 0x20 && low.unicode() < 0x7F;
    combo->addItem(AsReadItemText(prints ? QString(high) + low : QString::number(word)));
    combo->setItemData(combo->count() - 1, word, kModuleTypeWordRole);
    combo->setCurrentIndex(combo->count() - 1);
}

// Gives the meter's word if the added entry is selected, and nothing for an ordinary item or an
// empty selection.
std::optional<quint16> ModuleTypeAsRead(const QComboBox* combo)
{
    const QVariant word = combo->currentIndex() >= 0 ? combo->itemData(combo->currentIndex(), kModuleTypeWordRole)
                                                       : QVariant();
    return word.isValid() ? std::optional<quint16>(quint16(word.toUInt())) : std::nullopt;
}

TFrameQM_IOModules1Settings::TFrameQM_IOModules1Settings(TFormDornixVI* owner)
    : ViIOModuleSettingsPage(owner, 1)
{
    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("PanelModuleType"));
    auto* row = new QHBoxLayout(panel);
    const struct {
        const char* caption;
        const char* name;
        QStringList items;
    } types[] = {{"I/O Module 1_ Type:", "ComboIOM1_Type", {"ZRQ-IO11", "ZRQ-IO12"}},
                 {"I/O Module 3_ Type:", "ComboIOM3_Type", {"ZRQ-IO31", "ZRQ-IO32"}}};
    for (const auto& type : types) {
        row->addWidget(new QLabel(tr(type.caption), panel));
        auto* combo = new QComboBox(panel);
        combo->setObjectName(QLatin1String(type.name));
        combo->addItems(type.items);
        // Adding the items has selected the first one. Clearing that keeps the page from claiming
        // a type nobody has reported or chosen, and ButtonModuleTypeClick leaves out a module with
        // no selection.
        combo->setCurrentIndex(-1);
        row->addWidget(combo);
    }
    auto* flag = new QLabel(panel);
    flag->setObjectName(QStringLiteral("LabelIOM3_AIFlag"));
    flag->setVisible(false);
    row->addWidget(flag);
    ButtonModuleType = new QPushButton(tr("Update Device"), panel);
    ButtonModuleType->setObjectName(QStringLiteral("ButtonModuleType"));
    row->addWidget(ButtonModuleType);
    row->addStretch(1);
    Content->insertWidget(1, panel);
    LimitToReferenceWidth(panel);
    connect(ButtonModuleType, &QPushButton::clicked, this, &TFrameQM_IOModules1Settings::ButtonModuleTypeClick);
    // The base constructor builds the controls but does not fill them.
    UpdateFromModel();
}

// Collects the meter's words before it asks the user, so a report that cannot be had ends the
// command with no question asked and nothing queued.
void TFrameQM_IOModules1Settings::ButtonModuleTypeClick()
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    // Which modules are fitted, the analog-input flag (the low byte of module 3's type word) and
    // a type no item names are the meter's: the write takes them from what the meter it talks to
    // reported, and reads them first when it has not.
    const QString caption = tr("I/O Module Type");
    const std::optional<QList<uint16_t>> status =
        form->ReportedWordsFor(caption, 0x102E, 10, tr("fitted I/O modules"));
    if (!status)
        return;
    // Word 8 of the block is register 0x1036 and holds two bits per module kind, lowest kind
    // first; a value other than 0 means fitted. With 0x0031, kind 1 reads 1 and kind 3 reads 3, so
    // both are fitted, while kind 2 reads 0 and is not.
    const auto fitted = [&](int kind) { return ((*status)[8] >> ((kind - 1) * 2) & 3) != 0; };
    auto* first = findChild<QComboBox*>(QStringLiteral("ComboIOM1_Type"));
    auto* third = findChild<QComboBox*>(QStringLiteral("ComboIOM3_Type"));
    const bool writesFirst = fitted(1) && first->currentIndex() >= 0;
    const bool writesThird = fitted(3) && third->currentIndex() >= 0;
    // Stays empty when no module is to be written, so it may be dereferenced only under
    // writesFirst or writesThird, as the branches below do.
    std::optional<QList<uint16_t>> types;
    if (writesFirst || writesThird) {
        types = form->ReportedWordsFor(caption, 0xF200, 3, tr("I/O module types"));
        if (!types)
            return;
    }
    if (!ConfirmCommand(SendQuestion()))
        return;
    // The module-type registers take the private function of the meter's model.
    const uint8_t function = ModelIndex() >= 1 && ModelIndex() <= 3 ? 0x6A : 0xB0;
    // For module 3 the chosen letter replaces only the high byte. If the meter reported 0x4330 and
    // the second item is selected, "F" joins the kept low byte 0x30 and "F0" is written to 0xF202.
    QStringList requests;
    // A type no item names goes back as the meter's word; a module not fitted is not written.
    if (writesFirst && ModuleTypeAsRead(first))
        requests << TFormDornixVIForm::DataWriteRequest(function, 0xF200, 1,
                                                        WordToQueryBytes(WireWord::Bits((*types)[0])));
    else if (writesFirst)
        requests << TFormDornixVIForm::DataWriteRequest(
            function, 0xF200, 1, TextToQueryBytes(first->currentIndex() == 0 ? QStringLiteral("A0") : QStringLiteral("D0"), 1));
    // The analog-input flag goes back as the meter reported it.
    if (writesThird && ModuleTypeAsRead(third))
        requests << TFormDornixVIForm::DataWriteRequest(function, 0xF202, 1,
                                                        WordToQueryBytes(WireWord::Bits((*types)[2])));
    else if (writesThird)
        requests << TFormDornixVIForm::DataWriteRequest(
            function, 0xF202, 1,
            TextToQueryBytes((third->currentIndex() == 0 ? QStringLiteral("C") : QStringLiteral("F"))
                                 + QChar(char16_t((*types)[2] & 0xFF)),
                             1));
    // Queued after the writes, this reads all three type words from 0xF200 back, so the answer
    // reflects what the meter now holds.
    requests << QStringLiteral("01,03,F2,00,00,03");
    Queue(requests);
}
