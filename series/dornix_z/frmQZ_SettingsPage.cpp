/*
 * Builds the settings pages and moves values between their controls and the settings model. The
 * helpers that add a field give its control an object name and append a binding of that name to a
 * model key; UpdateFromModel, StoreToModel and RefusedDaysOfYear then walk m_bindings and find the
 * controls by name. Each page's constructor adds its fields first and calls UpdateFromModel
 * afterwards, since only bound controls are filled. Update Device asks the user, checks days
 * against months, stores the fields and runs the page's writer.
 */
#include "series/dornix_z/frmQZ_SettingsPage.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/DateTimeEntry.h"
#include "device/SettingsControls.h"
#include "device/SettingsWrite.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <algorithm>

namespace {

// AddDate starts its pickers on this date and UpdateFromModel passes the same one for a date never
// set, so the two agree.
const QDate kNoDate(2000, 1, 1);

// The order matters: a month is moved by its place in this list or by the code at that place,
// never by its text.
QStringList Months()
{
    return {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

// The up-downs of these pages: their arrows in the grid column beside the edit.
UpDownLook ZUpDownLook(const QString& name) { return {name}; }

} // namespace

// --- the shared settings page --------------------------------------------------------------------

QGridLayout* TFrameQZ_SettingsPage::GridOf(QWidget* widget) { return static_cast<QGridLayout*>(widget->layout()); }

// The base class adds no controls. The writer is the form's method that UpdateDeviceClick runs
// once the fields are stored, so each page passes the one for its own settings.
TFrameQZ_SettingsPage::TFrameQZ_SettingsPage(TFormDornixZ* frame, int pageId, Writer writer)
    : TFrameQZ_Page(frame, pageId)
    , m_writer(writer)
{
}

namespace {

// The register values a list's items stand for, where they are not the items' places.
QList<int> CodesOf(const QString& key)
{
    // An unknown key and a field without codes both give an empty list, which callers take to mean
    // that an item's place is its value.
    const ZSettingsField* field = DornixZSettings::FieldOf(key);
    return field ? field->Codes() : QList<int>();
}

// The kit's bind of a control the bindings move as text, item or flag; None for the pickers and
// radio pairs the page moves itself.
SettingsBind KitBind(ZBind kind, const QWidget* control)
{
    switch (kind) {
    case ZBind::Text: return SettingsBind::Edit;
    // One kind serves two controls: a combo box is moved by its current index, and anything else
    // is taken to be a group box of radio buttons, as AddRadioGroup binds it.
    case ZBind::ItemIndex: return qobject_cast<const QComboBox*>(control) ? SettingsBind::ComboIndex : SettingsBind::Radio;
    case ZBind::ItemText: return SettingsBind::ComboText;
    case ZBind::Flag: return SettingsBind::Check;
    default: return SettingsBind::None;
    }
}

} // namespace

void TFrameQZ_SettingsPage::UpdateFromModel()
{
    if (!Form)
        return;
    DornixZSettings& model = Form->Settings;
    for (const ZBinding& b : m_bindings) {
        // The control is found by object name, so names must be unique within a page. The casts
        // below are unchecked: a binding's kind must fit the type of the control it names.
        QWidget* control = findChild<QWidget*>(b.control);
        if (b.kind == ZBind::Time) {
            // A time the meter holds as none (24:00:00) shows as midnight and goes back as read.
            ShowInPicker(static_cast<QTimeEdit*>(control), model.Value(b.key), QTime(0, 0));
        } else if (b.kind == ZBind::Date) {
            // A date never set shows as 2000-01-01 and goes back as read.
            ShowInPicker(static_cast<QDateEdit*>(control), model.Value(b.key), kNoDate);
        } else if (b.kind == ZBind::RadioPair) {
            // The binding names both buttons of the pair, the first in control and the other in
            // second, because one model value sets them together.
            TFormDornixZ::SetRadioPair(model.Int(b.key), static_cast<QRadioButton*>(control),
                                       findChild<QRadioButton*>(b.second));
        } else if (const QList<int> codes = CodesOf(b.key); !codes.isEmpty() && !model.Value(b.key).isValid()) {
            // A list of codes never read shows its first item, as a list of places does.
            ShowInControl(control, KitBind(b.kind, control), codes.first());
        } else {
            ShowKeyedField<&DornixZSettings::Int>(control, KitBind(b.kind, control), b.key, model);
        }
    }
}

// Returns the keys of both halves of each pair that fails, so that StoreToModel leaves out month
// and day together. When a refusal string is passed, it receives the message of the first failing
// pair only; an empty result means nothing was refused.
QStringList TFrameQZ_SettingsPage::RefusedDaysOfYear(QString* refusal) const
{
    // A season's start or end and the yearly reset are a month list and a day edit: changed by the
    // user, the two must make a day of the year. What the meter reported, or a file brought, goes
    // back as it is.
    QStringList refused;
    for (const ZBinding& day : m_bindings) {
        if (!day.key.endsWith(QLatin1String("Day")))
            continue;
        // The month is found by key alone: TOUSeason1FromDay loses its last three letters and
        // becomes TOUSeason1FromMonth. A new day field is checked only if its keys follow this
        // pattern.
        const QString monthKey = day.key.chopped(3) + QStringLiteral("Month");
        const auto month = std::find_if(m_bindings.begin(), m_bindings.end(),
                                        [&](const ZBinding& b) { return b.key == monthKey; });
        QWidget* dayControl = findChild<QWidget*>(day.control);
        QWidget* monthControl = month != m_bindings.end() ? findChild<QWidget*>(month->control) : nullptr;
        // A day without a bound month, such as TOUMonthlyBalanceAssignedDay, is passed over. A
        // change to either half is enough for a check: with 31 left in the edit, moving the month
        // from Jan to Apr has the pair checked again.
        if (!dayControl || !monthControl
            || (!SettingsRecord::Changed(dayControl) && !SettingsRecord::Changed(monthControl)))
            continue;
        const QString text = ValueOfControl(dayControl, SettingsBind::Edit).toString();
        bool ok = false;
        const qint64 value = text.trimmed().toLongLong(&ok, 10);
        if (!ok)
            continue;  // no number: the writer refuses it as such
        // A day that does not fit its month is reported by an exception. It is caught inside the
        // loop, so the remaining pairs are still checked and all refused keys are gathered.
        try {
            // The list holds the meter's month codes, 1 for January.
            CheckTypedDayOfYear(ValueOfControl(monthControl, SettingsBind::ComboIndex).toInt(), value, text.trimmed(),
                                DornixZSettings::Caption(day.key));
        } catch (const ConversionError& error) {
            if (refusal && refused.isEmpty())
                *refusal = error.message();
            refused << day.key << monthKey;
        }
    }
    return refused;
}

void TFrameQZ_SettingsPage::StoreToModel()
{
    if (!Form)
        return;
    DornixZSettings& model = Form->Settings;
    // A day of the year the meter must not take never reaches the model.
    const QStringList refused = RefusedDaysOfYear();
    for (const ZBinding& b : m_bindings) {
        // A refused key keeps the value the model already had, while the other fields are still
        // stored. UpdateDeviceClick does not get this far with a refused day, so the skip matters
        // to other callers.
        if (refused.contains(b.key))
            continue;
        const QWidget* control = findChild<QWidget*>(b.control);
        if (b.kind == ZBind::Time) {
            // Times, dates and radio pairs must be handled before the last branch, because KitBind
            // gives None for them and the generic store would have no way to read the control.
            model.SetTime(b.key, ValueOfPicker(static_cast<const QTimeEdit*>(control)).toTime());
        } else if (b.kind == ZBind::Date) {
            model.SetDate(b.key, ValueOfPicker(static_cast<const QDateEdit*>(control)).toDate());
        } else if (b.kind == ZBind::RadioPair) {
            model.SetInt(b.key, TFormDornixZ::GetRadioPair(static_cast<const QRadioButton*>(control),
                                                           findChild<QRadioButton*>(b.second)));
        } else {
            StoreKeyedField<&DornixZSettings::SetInt>(control, KitBind(b.kind, control), b.key, model);
        }
    }
}

// The order is question, day check, store, write. A "No" or a refused day ends the click before
// StoreToModel, so the model is untouched and the controls still show what was entered.
void TFrameQZ_SettingsPage::UpdateDeviceClick()
{
    if (!AskCommand(tr("Are you sure you want to send these parameters to the device?")))
        return;
    // The model keeps what the fields hold only when it was sent.
    SendFromControls([&] {
        // Checked before anything is stored.
        QString refusal;
        if (!RefusedDaysOfYear(&refusal).isEmpty()) {
            ReportRefusal(*Form, refusal);
            return;
        }
        // The writer takes no arguments, so the entered values can reach it only through the model
        // and must be stored first.
        StoreToModel();
        // Refused, nothing of the group is queued; the fields keep what was typed.
        SendReportingRefusal(*Form, [&] { (Form->*m_writer)(); });
    });
}

QGroupBox* TFrameQZ_SettingsPage::AddGroup(const QString& name, const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent ? parent : this);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    // The spare width goes to column 10, which keeps the fields packed to the left. Fields
    // therefore belong in the columns before it.
    grid->setColumnStretch(10, 1);
    // A group without a parent goes straight into the page's content column. With a parent, even
    // the page itself, the caller must place the returned box.
    if (!parent)
        AddToContent(box);
    return box;
}

// The caption goes to column 0, the edit to column 1 and the unit to column 3. Column 2 stays
// free, so a caller that adds more controls on the same line must keep to this plan.
QLineEdit* TFrameQZ_SettingsPage::AddEdit(QGridLayout* grid, int line, const QString& caption, const QString& name,
                                          const QString& key, const QString& hint, const QString& unit)
{
    QWidget* parent = grid->parentWidget();
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("Label_") + name);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    edit->setMaximumWidth(110);
    grid->addWidget(label, line, 0);
    grid->addWidget(edit, line, 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, parent), line, 3);
    m_bindings += {name, key, ZBind::Text};
    return edit;
}

QLineEdit* TFrameQZ_SettingsPage::AddUpDownEdit(QGridLayout* grid, int line, const QString& caption,
                                                const QString& name, const QString& key, const QString& hint,
                                                const QString& upDown, int low, int high, const QString& unit)
{
    QLineEdit* edit = AddEdit(grid, line, caption, name, key, hint, unit);
    // Only a start text: 0 when low is 0, otherwise 1. The constructors call UpdateFromModel at
    // their end, which puts the model's value in its place when there is a Form.
    edit->setText(QString::number(low == 0 ? 0 : 1));
    // The field goes to the cell AddEdit used for the edit. AddEdit has bound the edit by its name
    // already, so the up-down needs no binding of its own.
    grid->addWidget(MakeUpDownField(grid->parentWidget(), edit, low, high, UpDownRule::WrapAtEnds, ZUpDownLook(upDown)), line, 1);
    return edit;
}

QComboBox* TFrameQZ_SettingsPage::AddCombo(QGridLayout* grid, int line, const QString& caption, const QString& name,
                                           const QString& key, const QStringList& items, ZBind kind)
{
    // An empty caption leaves column 0 free, as for the month list of the TOU reset, whose line
    // carries no label.
    if (!caption.isEmpty())
        grid->addWidget(new QLabel(caption, grid->parentWidget()), line, 0);
    return AddComboAt(grid, line, 1, name, key, items, kind);
}

// Places a list in a column of the caller's choice, for lines that hold several fields. The kind
// decides through KitBind whether the item's index or its text is moved to and from the model.
QComboBox* TFrameQZ_SettingsPage::AddComboAt(QGridLayout* grid, int line, int column, const QString& name,
                                             const QString& key, const QStringList& items, ZBind kind)
{
    auto* combo = new QComboBox(grid->parentWidget());
    combo->setObjectName(name);
    combo->addItems(items);
    // A list of the meter's codes (a month counted from 1) shows a code no item stands for as read.
    if (const QList<int> codes = CodesOf(key); !codes.isEmpty())
        SetListCodes(combo, codes);
    grid->addWidget(combo, line, column);
    m_bindings += {name, key, kind};
    return combo;
}

QCheckBox* TFrameQZ_SettingsPage::AddCheck(QGridLayout* grid, int line, int column, const QString& caption,
                                           const QString& name, const QString& key)
{
    auto* check = new QCheckBox(caption, grid->parentWidget());
    check->setObjectName(name);
    grid->addWidget(check, line, column);
    m_bindings += {name, key, ZBind::Flag};
    return check;
}

// The name goes both to the picker and to the binding; if the two differed, findChild would return
// null and the unchecked cast in UpdateFromModel would pass that on.
QTimeEdit* TFrameQZ_SettingsPage::AddTime(QGridLayout* grid, int line, int column, const QString& name,
                                          const QString& key)
{
    QTimeEdit* picker = NewTimePicker(grid->parentWidget(), name);
    grid->addWidget(picker, line, column);
    m_bindings += {name, key, ZBind::Time};
    return picker;
}

QDateEdit* TFrameQZ_SettingsPage::AddDate(QGridLayout* grid, int line, int column, const QString& name,
                                          const QString& key)
{
    auto* picker = new QDateEdit(kNoDate, grid->parentWidget());
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    grid->addWidget(picker, line, column);
    m_bindings += {name, key, ZBind::Date};
    return picker;
}

// Creates the buttons in item order, named by the group's name and their place, such as
// RadioGroupDOWorkings0. Because a parent is normally passed, AddGroup does not place the box; the
// constructors here hand the result to AddToContent themselves.
QGroupBox* TFrameQZ_SettingsPage::AddRadioGroup(QWidget* parent, const QString& name, const QString& title,
                                                const QStringList& items, const QString& key, int columns)
{
    QGroupBox* box = AddGroup(name, title, parent);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        radio->setObjectName(name + QString::number(i));
        GridOf(box)->addWidget(radio, i / columns, i % columns);
    }
    if (const QList<int> codes = CodesOf(key); !codes.isEmpty())
        SetRadioCodes(box, codes);
    // The binding names the group box, not its buttons. The box is no combo box, so KitBind treats
    // it as a radio group.
    m_bindings += {name, key, ZBind::ItemIndex};
    return box;
}

// Takes two lines of column 0, line and line + 1, so the next field in the box starts at line + 2.
// Qt makes radio buttons of the same parent exclude one another, so each pair needs a box of its
// own.
void TFrameQZ_SettingsPage::AddRadioPair(QGridLayout* grid, int line, const QString& first,
                                         const QString& firstCaption, const QString& second,
                                         const QString& secondCaption, const QString& key)
{
    QWidget* parent = grid->parentWidget();
    auto* a = new QRadioButton(firstCaption, parent);
    a->setObjectName(first);
    auto* b = new QRadioButton(secondCaption, parent);
    b->setObjectName(second);
    grid->addWidget(a, line, 0);
    grid->addWidget(b, line + 1, 0);
    m_bindings += {first, key, ZBind::RadioPair, second};
}

// The bottom panel is passed as parent, which makes AddCommand lay the button out as well. The
// question is asked in UpdateDeviceClick, not here.
QPushButton* TFrameQZ_SettingsPage::AddUpdateButton(const QString& name)
{
    QPushButton* button = AddCommand(PanelButtom, name, tr("Update Device"));
    connect(button, &QPushButton::clicked, this, &TFrameQZ_SettingsPage::UpdateDeviceClick);
    return button;
}

// --- Digital I/O, Demand, Other ------------------------------------------------------------------

TFrameQZ_OutputSettings::TFrameQZ_OutputSettings(TFormDornixZ* frame)
    : TFrameQZ_SettingsPage(frame, 44, &TFormDornixZForm::SendIOSettings)
{
    AddToContent(AddRadioGroup(this, QStringLiteral("RadioGroupDOWorkings"), tr("DO Type"),
                               {tr("Energy Pulse"), tr("Alarm")}, QStringLiteral("DOType"), 2));
    QGridLayout* pulse = GridOf(AddGroup(QStringLiteral("GroupBoxDOPulse"), tr("DO Energy Pulse Mode")));
    // Both outputs share this list, and its order carries meaning, since a selection is moved by
    // place or code and not by text.
    const QStringList outputs = {tr("None"), "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp"};
    AddCombo(pulse, 0, tr("DO1 Output"), QStringLiteral("ComboDO1Output"), QStringLiteral("DO1Output"), outputs);
    AddCombo(pulse, 1, tr("DO2 Output"), QStringLiteral("ComboDO2Output"), QStringLiteral("DO2Output"), outputs);
    AddEdit(pulse, 2, tr("Pulse Width"), QStringLiteral("EditDOPulseWidth"), QStringLiteral("DOPulseWidth"),
            tr("Range: 20~1000"), tr("ms"));
    // The edit counts tenths: 10 stands for 1 kWh or 1 kvarh per pulse.
    AddEdit(pulse, 3, tr("1 Pulse ="), QStringLiteral("EditDOPulseConst"), QStringLiteral("DOPulseConst"),
            tr("Range: 1~6000"), tr("* 0.1kWh/kvarh"));
    AddToContent(AddRadioGroup(this, QStringLiteral("RadioGroupROWorkings"), tr("RO Type"),
                               {tr("Relay Control"), tr("Alarm")}, QStringLiteral("ROType"), 2));
    for (int relay = 1; relay <= 2; ++relay) {
        const QString n = QString::number(relay);
        QGridLayout* mode = GridOf(AddGroup(QStringLiteral("GroupBoxRO%1").arg(n), tr("RO%1 Output Mode").arg(n)));
        AddRadioPair(mode, 0, QStringLiteral("RadioButtonRO%1Output0").arg(n), tr("Latch"),
                     QStringLiteral("RadioButtonRO%1Output1").arg(n), tr("Momentary"),
                     QStringLiteral("RO%1Output").arg(n));
        AddEdit(mode, 2, tr("On Time"), QStringLiteral("EditRO%1PulseWidth").arg(n),
                QStringLiteral("RO%1MomentaryOnTime").arg(n), tr("Range: 50~3000"), tr("ms"));
    }
    AddUpdateButton(QStringLiteral("ButtonSetOutputSettings"));
    // Must stay last: a field added after this call would not show the model's value.
    UpdateFromModel();
}

TFrameQZ_DemandSettings::TFrameQZ_DemandSettings(TFormDornixZ* frame)
    : TFrameQZ_SettingsPage(frame, 45, &TFormDornixZForm::SendDemandSettings)
{
    // The edit named for the period holds the sub-interval, and the other the window.
    QGridLayout* intervals = GridOf(AddGroup(QStringLiteral("GroupBoxDemandIntervals"), tr("Demand Intervals")));
    AddUpDownEdit(intervals, 0, tr("Averaging Interval Window"), QStringLiteral("EditDemandTime"),
                  QStringLiteral("DemandPeriod"), tr("Range: 1~60"), QStringLiteral("UpDown4"), 1, 60, tr("min"));
    AddUpDownEdit(intervals, 1, tr("Sub-Intervals"), QStringLiteral("EditDemandPeriod"),
                  QStringLiteral("DemandSubperiod"), tr("Range: 1~60"), QStringLiteral("UpDown23"), 1, 60, tr("min"));
    AddToContent(AddRadioGroup(this, QStringLiteral("RadioGroupDemandAlgorithmic"), tr("Demand Type"),
                               {tr("Sliding Window Demand"), tr("Fixed Window Demand"), tr("Rolling Window Demand"),
                                tr("Thermal Demand")},
                               QStringLiteral("DemandCalculationMethod")));
    QGridLayout* sync =
        GridOf(AddGroup(QStringLiteral("GroupBoxDISync"), tr("DI Triggering Demand Synchronization")));
    // "Disabled" comes first, so the place of each later item equals its input number, 1 for DI 1
    // up to 4 for DI 4.
    AddCombo(sync, 0, tr("Selection:"), QStringLiteral("ComboDISyncDemandSelect"), QStringLiteral("DISyncDemandSelect"),
             {tr("Disabled"), "DI 1", "DI 2", "DI 3", "DI 4"});
    AddCombo(sync, 1, tr("Condition:"), QStringLiteral("ComboDISyncDemandCondition"),
             QStringLiteral("DISyncDemandCondition"), {tr("From OFF to ON"), tr("From ON to OFF"), tr("Any Change")});
    AddUpdateButton(QStringLiteral("ButtonSetDemandSettings"));
    UpdateFromModel();
}

TFrameQZ_OtherSettings::TFrameQZ_OtherSettings(TFormDornixZ* frame)
    : TFrameQZ_SettingsPage(frame, 50, &TFormDornixZForm::SendOtherSettings)
{
    AddToContent(AddRadioGroup(this, QStringLiteral("RadioGroupMaxMinStat"), tr("Max and Min Recording Mode"),
                               {tr("Monthly"), tr("Daily")}, QStringLiteral("MaxMinStatisticMode"), 2));
    GroupBoxTrend = AddGroup(QStringLiteral("GroupBoxTrend"), tr("Trending Settings"));
    AddUpDownEdit(GridOf(GroupBoxTrend), 0, tr("Logging Data Interval"), QStringLiteral("EditRecordInterval"),
                  QStringLiteral("TrendRecordTimeInterval"), tr("Range: 1~60"), QStringLiteral("UpDown24"), 1, 60,
                  tr("min"));
    AddUpdateButton(QStringLiteral("ButtonSetOtherSettings"));
    UpdateFromModel();
    // Hiding does not remove the binding: the interval is still filled from the model and stored
    // back with the rest. Form is tested because the page can be built without a frame.
    if (Form && Form->ModelNumber == 2)
        GroupBoxTrend->hide();
}

// --- Energy and Voltage Eligibility Ratio ----------------------------------------------------------

namespace {

// The command rows hold plain text that AddCommand translates, the caption when the button is made
// and the question at each click. The requests are queued in the order listed, so the first one
// here goes ahead of the second. None of these rows sets broadcast, so they all go through Queue.
const ZCommandRow kEnergyFreeze = {"ButtonEnergyFreeze", "Start Freezing",
                                   "Are you sure you want to start freezing energy?",
                                   {"00,10,10,30,00,02,04,00,00,00,01", "00,03,10,28,00,14"}};
const ZCommandRow kRTEnergyClear = {"ButtonRTEnergyClear", "Reset Real-Time Energy",
                                    "Are you sure you want to reset real-time energy?",
                                    {"00,10,10,2A,00,01,02,00,01"}};
const ZCommandRow kTOUDefaults = {"ButtonTimeEnergyZoneSettingsDefault", "Restore TOU Schedules to Defaults",
                                  "Are you sure you want to restore TOU schedules settings to factory defaults?",
                                  {"00,10,10,29,00,01,02,00,01"}};
// Ends with the same second request as kEnergyFreeze; a change to that request has to be made in
// both rows.
const ZCommandRow kTOUClear = {"ButtonTimeEnergyClear", "Start Resetting TOU",
                               "Are you sure you want to reset all Time of Use registers?",
                               {"00,10,10,35,00,02,04,00,00,00,01", "00,03,10,28,00,14"}};
const ZCommandRow kVEligibilityClear = {"ButtonVEligibilityClear", "Start Resetting TPVER",
                                        "Are you sure you want to reset all Voltage Eligibility Ratio registers?",
                                        {"00,10,32,AE,00,02,04,00,00,00,01", "00,03,32,A8,00,16"}};
// Shares its second request with kVEligibilityClear, while the first differs.
const ZCommandRow kVEligibilityFreeze = {"ButtonVEligibilityFreeze", "Start Freezing TPVER",
                                         "Are you sure you want to start freezing Voltage Eligibility Ratio?",
                                         {"00,10,32,B6,00,02,04,00,00,00,01", "00,03,32,A8,00,16"}};

} // namespace

TFrameQZ_EnergySettings::TFrameQZ_EnergySettings(TFormDornixZ* frame)
    : TFrameQZ_SettingsPage(frame, 46, &TFormDornixZForm::SendEnergySettings)
{
    AddToContent(AddRadioGroup(this, QStringLiteral("RadioGroupEnergyMeasureMode"), tr("Energy Type"),
                               {tr("Fundamental"), tr("Fund. + Harm.")}, QStringLiteral("EnergyMode")));
    AddToContent(AddRadioGroup(this, QStringLiteral("RadioGroupSPowerMode"), tr("VA Calculation Method"),
                               {tr("Method 1 (Power)"), tr("Method 2 (Volts, I)")},
                               QStringLiteral("PowerSCalculationMethod")));

    GroupBoxEnergyFreezeMode = AddGroup(QStringLiteral("GroupBoxEnergyFreezeMode"), tr("Energy Freeze Mode"));
    QGridLayout* freeze = GridOf(GroupBoxEnergyFreezeMode);
    AddRadioPair(freeze, 0, QStringLiteral("RadioButtonEnergyFreezeMode0"), tr("At Once"),
                 QStringLiteral("RadioButtonEnergyFreezeMode1"), tr("Assign"), QStringLiteral("EnergyFreezeMode"));
    freeze->addWidget(new QLabel(tr("Daily"), GroupBoxEnergyFreezeMode), 1, 1);
    AddTime(freeze, 1, 2, QStringLiteral("TimePickerEnergyFreezeMode1"), QStringLiteral("EnergyFreezeAssignedTime"));
    freeze->addWidget(AddCommand(GroupBoxEnergyFreezeMode, kEnergyFreeze), 0, 3);

    GroupBoxTimeEnergy = AddGroup(QStringLiteral("GroupBoxTimeEnergy"), tr("Time-of-Use (TOU)"));
    QGridLayout* tou = GridOf(GroupBoxTimeEnergy);
    AddCheck(tou, 0, 0, tr("Enable TOU"), QStringLiteral("CheckEnabledTimeEnergy"), QStringLiteral("EnabledTOU"));
    // The billing and reset boxes are children of the TOU box, so they are placed by hand across
    // its four columns. Separate boxes also keep their radio pairs independent of each other.
    QGroupBox* billingBox = AddGroup(QStringLiteral("GroupBoxBilling"), tr("Monthly Billing Mode"), GroupBoxTimeEnergy);
    tou->addWidget(billingBox, 1, 0, 1, 4);
    QGridLayout* billing = GridOf(billingBox);
    AddRadioPair(billing, 0, QStringLiteral("RadioButtonTimeEnergySettlementMode0"), tr("End of Month"),
                 QStringLiteral("RadioButtonTimeEnergySettlementMode1"), tr("Assign"),
                 QStringLiteral("TOUMonthlyBalanceMode"));
    billing->addWidget(new QLabel(tr("Monthly"), billingBox), 1, 1);
    // This day repeats monthly and has no month list, so RefusedDaysOfYear finds no partner for it
    // and leaves it alone.
    AddUpDownEdit(billing, 2, tr("Day"), QStringLiteral("EditTimeEnergySettlementMode1_D"),
                                          QStringLiteral("TOUMonthlyBalanceAssignedDay"), tr("Range: 1~31"),
                                          QStringLiteral("UpDown1"), 1, 31);
    AddTime(billing, 2, 4, QStringLiteral("TimePickerTimeEnergySettlementMode1"),
            QStringLiteral("TOUMonthlyBalanceAssignedTime"));
    QGroupBox* clearBox = AddGroup(QStringLiteral("GroupBoxTOUClear"), tr("TOU Registers Reset Mode"), GroupBoxTimeEnergy);
    tou->addWidget(clearBox, 2, 0, 1, 4);
    QGridLayout* clear = GridOf(clearBox);
    AddRadioPair(clear, 0, QStringLiteral("RadioButtonTimeEnergyClearMode0"), tr("At Once"),
                 QStringLiteral("RadioButtonTimeEnergyClearMode1"), tr("Assign"), QStringLiteral("TOUClearMode"));
    // Together with the day edit below this makes a pair that RefusedDaysOfYear checks, as the
    // keys differ only in their Month and Day endings.
    AddCombo(clear, 2, QString(), QStringLiteral("ComboTimeEnergyClearMode1_M"), QStringLiteral("TOUClearAssignedMonth"),
             Months());
    AddUpDownEdit(clear, 3, tr("Day"), QStringLiteral("EditTimeEnergyClearMode1_D"), QStringLiteral("TOUClearAssignedDay"),
                  tr("Range: 1~31"), QStringLiteral("UpDown5"), 1, 31);
    AddTime(clear, 3, 4, QStringLiteral("TimePickerTimeEnergyClearMode1"), QStringLiteral("TOUClearAssignedTime"));
    clear->addWidget(AddCommand(clearBox, kTOUClear), 0, 4);

    GroupBoxTimeEnergyZone = AddGroup(QStringLiteral("GroupBoxTimeEnergyZone"), tr("TOU Schedules Settings"));
    GridOf(GroupBoxTimeEnergyZone)->addWidget(AddCommand(GroupBoxTimeEnergyZone, kTOUDefaults), 0, 0);
    QGroupBox* realTime = AddGroup(QStringLiteral("GroupBoxRTEnergy"), tr("Real-Time Energy"));
    GridOf(realTime)->addWidget(AddCommand(realTime, kRTEnergyClear), 0, 0);

    AddUpdateButton(QStringLiteral("ButtonSetEnergySettings"));
    UpdateFromModel();
    // Models 2 and 3 lose the freeze and both TOU groups, while the energy type, VA method and
    // real-time energy groups stay visible. The hidden fields remain bound, so they are still
    // filled and stored. Hiding the TOU box also hides the billing and reset boxes inside it.
    if (Form && (Form->ModelNumber == 2 || Form->ModelNumber == 3)) {
        GroupBoxEnergyFreezeMode->hide();
        GroupBoxTimeEnergyZone->hide();
        GroupBoxTimeEnergy->hide();
    }
}

TFrameQZ_VEligibilitySettings::TFrameQZ_VEligibilitySettings(TFormDornixZ* frame)
    : TFrameQZ_SettingsPage(frame, 49, &TFormDornixZForm::SendVoltageEligibilitySettings)
{
    QGridLayout* range = GridOf(AddGroup(QStringLiteral("GroupBoxVRange"), tr("Voltage Eligibility Range")));
    // Each entry holds the edit's name, its caption and the model key, in that order. The entry's
    // place is also its grid line, and the loop below counts to six, so it must change with the
    // table.
    const char* limits[][3] = {
        {"EditVaLimitAbove", "High Limit V A", "UaEligibleUpperLimit"},
        {"EditVaLimitBelow", "Low Limit V A", "UaEligibleLowerLimit"},
        {"EditVbLimitAbove", "High Limit V B", "UbEligibleUpperLimit"},
        {"EditVbLimitBelow", "Low Limit V B", "UbEligibleLowerLimit"},
        {"EditVcLimitAbove", "High Limit V C", "UcEligibleUpperLimit"},
        {"EditVcLimitBelow", "Low Limit V C", "UcEligibleLowerLimit"},
    };
    for (int i = 0; i < 6; ++i)
        AddEdit(range, i, tr(limits[i][1]), limits[i][0], limits[i][2], tr("Please input primary voltage value!"),
                tr("V"));
    struct Mode {
        const char* group;
        const char* title;
        const char* part;  // "Clear" or "Freeze"
        const ZCommandRow* command;
    };
    const Mode modes[] = {
        {"GroupBoxVClear", "Voltage Eligibility Ratio Reset Mode", "Clear", &kVEligibilityClear},
        {"GroupBoxVFreeze", "Voltage Eligibility Ratio Freeze Mode", "Freeze", &kVEligibilityFreeze},
    };
    // The part completes every name and key: "Clear" gives RadioButtonVEligibilityClearMode0 bound
    // to VoltageEligibilityClearMode, and "Freeze" the matching set. The model's keys must
    // therefore keep the same form for both.
    for (const Mode& m : modes) {
        QGroupBox* box = AddGroup(m.group, tr(m.title));
        QGridLayout* grid = GridOf(box);
        const QString part = QString::fromLatin1(m.part);
        AddRadioPair(grid, 0, QStringLiteral("RadioButtonVEligibility%1Mode0").arg(part), tr("At Once"),
                     QStringLiteral("RadioButtonVEligibility%1Mode1").arg(part), tr("Assign"),
                     QStringLiteral("VoltageEligibility%1Mode").arg(part));
        // A date picker can hold only real dates, and the key ends in Date rather than Day, so
        // RefusedDaysOfYear does not look at it.
        AddDate(grid, 1, 1, QStringLiteral("DatePickerVEligibility%1Mode1").arg(part),
                QStringLiteral("VoltageEligibility%1AssignedDate").arg(part));
        AddTime(grid, 1, 2, QStringLiteral("TimePickerVEligibility%1Mode1").arg(part),
                QStringLiteral("VoltageEligibility%1AssignedTime").arg(part));
        grid->addWidget(AddCommand(box, *m.command), 0, 3);
    }
    AddUpdateButton(QStringLiteral("ButtonSetVEligibilitySettings"));
    UpdateFromModel();
}

// --- TOU Schedules -------------------------------------------------------------------------------

TFrameQZ_TimeEnergyZone::TFrameQZ_TimeEnergyZone(TFormDornixZ* frame)
    : TFrameQZ_SettingsPage(frame, 47, &TFormDornixZForm::SendTOUSettings)
{
    // One plain widget holds all four schedules, so the content column sees a single entry and the
    // boxes can stand two by two inside it.
    auto* schedules = new QWidget(this);
    auto* twoByTwo = new QGridLayout(schedules);
    twoByTwo->setContentsMargins(0, 0, 0, 0);
    AddToContent(schedules);
    const QStringList tariffs = {tr("Sharp"), tr("Peak"), tr("Valley"), tr("Normal")};
    for (int n = 1; n <= 4; ++n) {
        const QString zone = QStringLiteral("TimeEnergyZone%1").arg(n);
        const QString season = QStringLiteral("TOUSeason%1").arg(n);
        QGroupBox* box = AddGroup(QStringLiteral("GroupBox") + zone, tr("TOU Schedule #%1").arg(n), schedules);
        twoByTwo->addWidget(box, (n - 1) / 2, (n - 1) % 2);
        QGridLayout* grid = GridOf(box);
        AddCheck(grid, 0, 0, tr("Enable"), QStringLiteral("CheckEnabled") + zone, season + QStringLiteral("Enabled"));
        // The start and end rows: month, day with its up-down, time.
        const struct {
            const char* caption;
            const char* control;  // Begin or End
            const char* field;    // From or To
            int upDown;
        } ends[] = {{"Start Time", "Begin", "From", 3 + 4 * n}, {"End Time", "End", "To", 5 + 4 * n}};
        // The up-down numbers step by four with each schedule: 7 and 9 for schedule 1, 19 and 21
        // for schedule 4.
        for (int e = 0; e < 2; ++e) {
            const QString control = zone + QString::fromLatin1(ends[e].control);
            // Controls and keys use different words for the same end: for schedule 2 the end row
            // joins TimeEnergyZone2End with TOUSeason2To, so its day edit EditTimeEnergyZone2End_D
            // is bound to TOUSeason2ToDay.
            const QString field = season + QString::fromLatin1(ends[e].field);
            const int line = 1 + e;
            grid->addWidget(new QLabel(tr(ends[e].caption), box), line, 0);
            AddComboAt(grid, line, 1, QStringLiteral("Combo") + control + QStringLiteral("_M"),
                       field + QStringLiteral("Month"), Months());
            // Built by hand because AddUpDownEdit puts its caption and edit in columns 0 and 1,
            // which the row's caption and month list already use here.
            auto* day = new QLineEdit(QStringLiteral("1"), box);
            day->setObjectName(QStringLiteral("Edit") + control + QStringLiteral("_D"));
            day->setToolTip(tr("Range: 1~31"));
            day->setMaximumWidth(40);
            grid->addWidget(new QLabel(tr("Day"), box), line, 2);
            grid->addWidget(MakeUpDownField(box, day, 1, 31, UpDownRule::WrapAtEnds,
                                            ZUpDownLook(QStringLiteral("UpDown%1").arg(ends[e].upDown))),
                            line, 3);
            // Without this binding the day would be neither filled nor stored. Its key matches the
            // month's apart from the ending, which brings the pair under the check in
            // RefusedDaysOfYear.
            m_bindings += {day->objectName(), field + QStringLiteral("Day"), ZBind::Text};
            AddTime(grid, line, 4, QStringLiteral("TimePicker") + control, field + QStringLiteral("Time"));
        }
        const QStringList headings = {tr("Section"), tr("Enable"), tr("Start Time"), tr("End Time"), tr("Tariff")};
        for (int c = 0; c < headings.size(); ++c)
            grid->addWidget(new QLabel(headings[c], box), 3, c == 0 ? 0 : c + 0);
        // Each section adds four bindings. With the enable box and the six start and end fields
        // that makes 39 for a schedule and 156 for the page.
        for (int k = 1; k <= 8; ++k) {
            const QString per = zone + QStringLiteral("Per%1").arg(k);
            const QString sector = season + QStringLiteral("Sector%1").arg(k);
            const int line = 3 + k;
            grid->addWidget(new QLabel(QStringLiteral("#%1").arg(k), box), line, 0);
            // The caption is empty because the heading above the column already says "Enable". For
            // schedule 1, section 3 the control is CheckEnabledTimeEnergyZone1Per3 and the key
            // TOUSeason1Sector3Enabled.
            AddCheck(grid, line, 1, QString(), QStringLiteral("CheckEnabled") + per, sector + QStringLiteral("Enabled"));
            AddTime(grid, line, 2, QStringLiteral("TimePicker") + per + QStringLiteral("Begin"),
                    sector + QStringLiteral("FromTime"));
            AddTime(grid, line, 3, QStringLiteral("TimePicker") + per + QStringLiteral("End"),
                    sector + QStringLiteral("ToTime"));
            // The selected tariff is moved by place or code, so the order of the tariffs list must
            // match the values the model uses.
            AddComboAt(grid, line, 4, QStringLiteral("Combo") + per + QStringLiteral("Charge"),
                       sector + QStringLiteral("Tariff"), tariffs);
        }
    }
    AddUpdateButton(QStringLiteral("ButtonSetTimeEnergyZone"));
    UpdateFromModel();
}
