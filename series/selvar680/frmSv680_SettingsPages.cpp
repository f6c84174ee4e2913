// The settings pages of users and CTs, alarms, inputs, relays and events, and the pulse-input
// naming.
#include "series/selvar680/frmSv680_SettingsPages.h"

#include "app/ProgramSettings.h"
#include "app/ShellHooks.h"
#include "app/UserPrompt.h"
#include "app/frmAdvancedOptionsSettings.h"
#include "app/glbMain.h"
#include "series/selvar680/Selvar680SettingsFile.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <memory>

namespace {

using B = Sv680Bind;
using F = TFormSelvar680Form;

// Captions for a table whose rows may start at any number: the last is first + count - 1, so 101
// and 18 give 101 to 118. A count of zero gives an empty list.
QStringList Numbered(const QString& pattern, int first, int count)
{
    QStringList captions;
    for (int n = first; n < first + count; ++n)
        captions << pattern.arg(n);
    return captions;
}

// The user table binds this list by index, so the order is part of the stored value: None is 0,
// 101 to 118 are 1 to 18, and 301/201 to 306/206 are 19 to 24. An item put in the middle would
// shift the meaning of the indexes after it.
QStringList ChannelItems()
{
    QStringList items{"None"};
    for (int ch = 101; ch <= 118; ++ch)
        items << QString::number(ch);
    for (int u = 1; u <= 6; ++u)
        items << QStringLiteral("%1/%2").arg(300 + u).arg(200 + u);
    return items;
}

// Returns a reference, so callers work on the program's own lists when there is a program. Without
// one they share a single fallback, built on the first such call and kept until the process ends.
ProgramSettings& NamingLists()
{
    if (ProgramSettings* program = Shell().Program())
        return *program;
    static ProgramSettings defaults = [] {
        ProgramSettings s;
        s.PulseCategoryList = ProgramSettings::DefaultPulseCategories();
        s.PulseUnitList = ProgramSettings::DefaultPulseUnits();
        return s;
    }();
    return defaults;
}

}  // namespace

// --- User and CT ----------------------------------------------------------------------------------

TFrameSv680_UserAndCTSettings::TFrameSv680_UserAndCTSettings(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    QWidget* panel = Main;
    QVBoxLayout* column = MainColumn;
    auto* tables = new QHBoxLayout;
    QGroupBox* users = Controls.BuildTable(
        panel, tr("User and Channel Mapping"), {}, tr("User\nID"), Numbered(QStringLiteral("#%1"), 1, 18),
        {{"User\nName", "EditUserName%1", B::Edit, "UserName%1", {}, "At most 6 chars (ASCII)", 6},
         {"Channel", "ComboUser%1Ch", B::ComboIndex, "User%1Ch", ChannelItems()},
         {"Enable\nDisplay", "CheckEnableUser%1", B::Check, "EnableUser%1"}});
    // The last argument starts the row numbers at 101, which makes the keys Ch101CCT to Ch118CCT.
    // It has to agree with the captions, which are numbered separately.
    QGroupBox* cts = Controls.BuildTable(panel, tr("CT Model (Only for EM Module)"), {}, {},
                                         Numbered(tr("Channel %1"), 101, 18),
                                         {{"", "EditCh%1CCT", B::Edit, "Ch%1CCT", {}, "Range: 5~2000"},
                                          {"", "", B::None, "", {}, "", 0, "A (Full-scale)"}},
                                         101);
    tables->addWidget(users);
    tables->addWidget(cts);
    column->addLayout(tables);
    column->addWidget(Controls.Build(panel, {{"", "Wiring of Three-phase User", "RadioGroup3PhaseWiring", B::Radio,
                                              "Phase3Wiring", {"1LN", "3LN", "2LN"}, "", "", "", 0, 3}}));
    // Names hold letters and digits only.
    const QRegularExpression allowed(QStringLiteral("[0-9A-Za-z]*"));
    for (int k = 1; k <= 18; ++k) {
        auto* edit = Controls.Control<QLineEdit>(QStringLiteral("EditUserName%1").arg(k));
        // The edit is the validator's parent, so the two are deleted together. An empty name
        // passes, because the pattern may match nothing.
        edit->setValidator(new QRegularExpressionValidator(allowed, edit));
        static_cast<QComboBox*>(Controls.Control(QStringLiteral("ComboUser%1Ch").arg(k)))->setMaxVisibleItems(9);
    }
    QPushButton* update = AddButton(QStringLiteral("ButtonSetUserSettings"), tr("Update Device"));
    QPushButton* reset = AddButton(QStringLiteral("ButtonResetInitiallization"), tr("Restore to Defaults"));
    connect(update, &QPushButton::clicked, this, &TFrameSv680_UserAndCTSettings::ButtonSetUserSettingsClick);
    connect(reset, &QPushButton::clicked, this, &TFrameSv680_UserAndCTSettings::ButtonResetInitiallizationClick);
    UpdateFromModel();
}

void TFrameSv680_UserAndCTSettings::ButtonSetUserSettingsClick()
{
    // The send runs only after the write gate, the question and StoreToModel have passed, so it
    // works on the values just taken from the page.
    UpdateDevice([this] { return Form()->SendUserAndCTSettings(); });
}

void TFrameSv680_UserAndCTSettings::ButtonResetInitiallizationClick()
{
    if (!ConfirmCommand(tr("Are you sure you want to restore User and CT Settings to factory defaults?")))
        return;
    // A Modbus write of one register, 0x08AD, with the value 0x00AA, then two reads to fetch what
    // the restore left. The reads join up: 74 registers from 0x083F end at 0x0888, and the next 18
    // start at 0x0889.
    Queue({QStringLiteral("01,10,08,AD,00,01,02,00,AA"), F::ReadRequest(0x083F, 74), F::ReadRequest(0x0889, 18)});
}

// --- Alarm ----------------------------------------------------------------------------------------

TFrameSv680_AlarmSettings::TFrameSv680_AlarmSettings(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    QWidget* panel = Main;
    QVBoxLayout* column = MainColumn;
    column->addWidget(Controls.Build(panel, {{"Alarm", "Enable Alarm", "CheckEnabledAlarm", B::Check, "AlarmEnabled"}}));
    const QStringList groups = {F::AlarmGroupName(0), F::AlarmGroupName(29), F::AlarmGroupName(143),
                                F::AlarmGroupName(173)};
    // The column without a header gets no items here: ComboAlarmVarChange fills it from the chosen
    // group. In the Output column None takes index 0, so RO1 is 1 and RO4 is 4.
    column->addWidget(Controls.BuildTable(
        panel, {}, QStringLiteral("PanelAlarms"), tr("Limit\nID"), Numbered(QStringLiteral("#%1"), 1, 10),
        {{"Enable", "CheckEnabledAlarmCh%1", B::Check, "EnabledAlarmCh%1"},
         {"Alarm Channel", "ComboAlarmVar%1", B::ComboIndex, "AlarmVar%1", groups},
         {"", "ComboAlarmVar%1DataType", B::ComboAnyCase, "AlarmVar%1DataType"},
         {"Setting", "ComboAlarmCondition%1", B::ComboIndex, "AlarmCondition%1", {"  >", "  =", "  <"}},
         {"Setpoint", "EditAlarmTarget%1", B::Edit, "AlarmTarget%1", {}, "Please enter the percentage of the rated value!"},
         {"Delay (ms)", "EditAlarmDelay%1", B::Edit, "AlarmDelay%1", {}, "Range: 0~30000"},
         {"Output", "ComboAlarmOutputRO_%1", B::ComboIndex, "AlarmOutputRO_%1", {"None", "RO1", "RO2", "RO3", "RO4"}}}));
    // Qt emits activated only for a choice made by the user, so setting a combo from the model
    // does not get here. UpdateFromModel therefore refills the lists itself.
    for (int c = 1; c <= 10; ++c)
        connect(Controls.Control<QComboBox>(QStringLiteral("ComboAlarmVar%1").arg(c)), &QComboBox::activated, this,
                [this, c] { ComboAlarmVarChange(c); });
    QPushButton* update = AddButton(QStringLiteral("ButtonSetAlarmSettings"), tr("Update Device"));
    connect(update, &QPushButton::clicked, this, &TFrameSv680_AlarmSettings::ButtonSetAlarmSettingsClick);
    UpdateFromModel();
}

// Refills the parameter combo of the same channel. Without a form the list stays as it is.
void TFrameSv680_AlarmSettings::ComboAlarmVarChange(int channel)
{
    if (Form())
        Form()->FillAlarmParameterList(Controls.Control<QComboBox>(QStringLiteral("ComboAlarmVar%1").arg(channel)),
                                       Controls.Control<QComboBox>(QStringLiteral("ComboAlarmVar%1DataType").arg(channel)));
}

void TFrameSv680_AlarmSettings::UpdateFromModel()
{
    // The groups first, then each channel's list of its group, then the names in those lists.
    TFrameSv680_SettingsPage::UpdateFromModel();
    for (int c = 1; c <= 10; ++c)
        ComboAlarmVarChange(c);
    // The parameter lists were refilled after the first pass had set them, so the names have to be
    // selected again. With one pass alone, a saved name could be missing from a list that still
    // held another group's items.
    TFrameSv680_SettingsPage::UpdateFromModel();
}

void TFrameSv680_AlarmSettings::ButtonSetAlarmSettingsClick()
{
    UpdateDevice([this] { return Form()->SendAlarmSettings(); });
}

// --- DI, RO and Event -----------------------------------------------------------------------------

TFrameSv680_DIROandEventAlarmSettings::TFrameSv680_DIROandEventAlarmSettings(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    QWidget* panel = Main;
    QVBoxLayout* column = MainColumn;
    column->addWidget(Controls.BuildTable(
        panel, tr("DI Type "), {}, {}, Numbered(QStringLiteral("DI%1"), 1, 8),
        {{"", "ComboDI%1Type", B::ComboIndex, "DI%1Type", {"State", "Counter"}},
         {"", "EditDI%1Pulse", B::Edit, "DI%1Pulse", {}, "Range: 1~65535"},
         {"", "", B::None, "", {}, "", 0, "Pulse = 1"},
         {"", "", B::None, "", {}, "", 0, "1 Unit ="},
         {"", "EditDI%1dimension", B::Edit, "DI%1dimension", {}, "Range: 0.00~655.35"},
         {"", "ComboBoDI%1Units", B::ComboIndex, "DI%1Units", Selvar680DiUnitNames()},
         {"", "ButtonClearDI%1", B::None, "", {}, "", 0, "Clear DI%1"}}));
    auto* relays = new QHBoxLayout;
    relays->addWidget(Controls.BuildTable(panel, tr("RO Type"), {}, {}, Numbered(QStringLiteral("RO%1"), 1, 4),
                                          {{"", "ComboBoRO%1Type", B::ComboIndex, "RO%1Type", {"Relay Control", "Alarm"}}}));
    relays->addWidget(Controls.BuildTable(panel, tr("RO Output Mode"), {}, {}, Numbered(QStringLiteral("RO%1"), 1, 4),
                                          {{"", "ComboBoRO%1OutMode", B::ComboIndex, "RO%1OutMode", {"Latch", "Momentary"}}}));
    relays->addWidget(Controls.Build(
        panel, {{"RO", "RO Pulse Width", "EditROPulseWidth", B::Edit, "ROPulseWidth", {}, "Range: 50~3000", "ms"},
                {"RO", "RO Alarm Output Time", "EditROOutPutTime", B::Edit, "ROOutPutTime", {}, "Range: 1~60000", "S"}},
        1));
    column->addLayout(relays);
    // The number of rows follows the event list. Relay 1 has index 0 here, while on the alarm page
    // None comes first and RO1 has index 1, so the two index values can't be exchanged.
    column->addWidget(Controls.BuildTable(
        panel, {}, QStringLiteral("PanelEvents"), tr("System Event Alarm "), Selvar680SystemEvents(),
        {{"Enable", "CheckEnabledEventAlarmCh%1", B::Check, "EventAlarmCh%1"},
         {"Output", "CBEventAlarmOutputRO_%1", B::ComboIndex, "EventAlarmOutputRO_%1",
          {"Relay 1", "Relay 2", "Relay 3", "Relay 4"}}}));
    for (int n = 1; n <= 8; ++n) {
        connect(Controls.Control<QComboBox>(QStringLiteral("ComboDI%1Type").arg(n)), &QComboBox::activated, this,
                [this, n] { ComboDITypeChange(n); });
        connect(Controls.Control<QPushButton>(QStringLiteral("ButtonClearDI%1").arg(n)), &QPushButton::clicked, this,
                [this, n] { ButtonClearDIClick(n); });
    }
    QPushButton* update = AddButton(QStringLiteral("ButtonSetDIROSettings"), tr("Update Device"));
    connect(update, &QPushButton::clicked, this, &TFrameSv680_DIROandEventAlarmSettings::ButtonSetDIROSettingsClick);
    UpdateFromModel();
}

// Switches the pulse, dimension and unit fields together, as they belong to counting. The type
// combo and the clear button are left alone.
void TFrameSv680_DIROandEventAlarmSettings::EnableCounterRow(int input, bool enabled)
{
    for (const char* name : {"EditDI%1Pulse", "EditDI%1dimension", "ComboBoDI%1Units"})
        Controls.Control(QString::fromLatin1(name).arg(input))->setEnabled(enabled);
}

// Reacts only to the block that starts at 0x080F. The words are not read here: the values come
// from the form's settings, which must already hold the new block.
void TFrameSv680_DIROandEventAlarmSettings::ShowBlock(uint16_t start, const QList<uint16_t>&)
{
    if (start != 0x080F || !Form())
        return;
    UpdateFromModel();
    for (int n = 1; n <= 8; ++n)
        EnableCounterRow(n, !Form()->Settings.DiIsState[n - 1]);
}

void TFrameSv680_DIROandEventAlarmSettings::ComboDITypeChange(int input)
{
    // Index 0 is State and 1 is Counter, so the fields open for a counter. Only the page changes
    // here; the model gets the type when the page is stored.
    EnableCounterRow(input, Controls.Control<QComboBox>(QStringLiteral("ComboDI%1Type").arg(input))->currentIndex() != 0);
}

void TFrameSv680_DIROandEventAlarmSettings::ButtonClearDIClick(int input)
{
    if (!ConfirmCommand(tr("Are you sure you want to reset DI %1 Counter?").arg(input)))
        return;
    // One bit selects the input in the low byte of register 0x0838: DI1 sends 01, DI4 sends 08 and
    // DI8 sends 80. The input must be 1 to 8 for the bit to fit this byte.
    Queue({QStringLiteral("01,10,08,38,00,01,02,00") + F::ByteToQueryByte(1 << (input - 1))});
}

void TFrameSv680_DIROandEventAlarmSettings::ButtonSetDIROSettingsClick()
{
    UpdateDevice([this] { return Form()->SendDIROEventSettings(); });
}

// --- Pulse Input ----------------------------------------------------------------------------------

TFrameSv680_PulseInputSettings::TFrameSv680_PulseInputSettings(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    QWidget* panel = Main;
    QVBoxLayout* column = MainColumn;
    column->addWidget(Controls.BuildTable(panel, {}, QStringLiteral("PanelInputs"), tr("DI Name"),
                                          Numbered(QStringLiteral("DI %1"), 1, 8),
                                          {{"DI Type", "LabelDI%1", B::None},
                                           {"Name", "EditDI%1", B::Edit, "DI%1_Name", {}, "", 40},
                                           {"Category", "ComboBoxDI%1", B::ComboAnyCase, "DI%1_Category"},
                                           {"Unit", "ComboBoxDI%1_Unit", B::ComboAnyCase, "DI%1_Unit"},
                                           {"Ratio", "EditDI%1_Ratio", B::Edit, "DI%1_Ratio"}}));
    QPushButton* advanced = AddButton(QStringLiteral("ButtonAdvanced"), tr("Advanced Options ..."));
    QPushButton* apply = AddButton(QStringLiteral("ButtonUpdate"), tr("Apply"));
    connect(advanced, &QPushButton::clicked, this, &TFrameSv680_PulseInputSettings::ButtonAdvancedClick);
    connect(apply, &QPushButton::clicked, this, &TFrameSv680_PulseInputSettings::ButtonUpdateClick);
    // The order matters: the combos need their items before the model's category and unit can be
    // selected, and the lock comes last since it looks up buttons made above.
    LoadChoiceLists();
    UpdateFromModel();
    LockWhileLogging();
}

// Clearing a combo drops its selection too, so a caller has to follow with UpdateFromModel, as the
// constructor and ButtonAdvancedClick do. The clear also keeps a second call from adding the items
// twice.
void TFrameSv680_PulseInputSettings::LoadChoiceLists()
{
    const ProgramSettings& lists = NamingLists();
    for (int n = 1; n <= 8; ++n) {
        auto* category = Controls.Control<QComboBox>(QStringLiteral("ComboBoxDI%1").arg(n));
        auto* unit = Controls.Control<QComboBox>(QStringLiteral("ComboBoxDI%1_Unit").arg(n));
        category->clear();
        category->addItems(lists.PulseCategoryList);
        unit->clear();
        unit->addItems(lists.PulseUnitList);
    }
}

// Checks the logging state at the time of the call, so a page built while logging runs is locked
// from the start.
void TFrameSv680_PulseInputSettings::LockWhileLogging()
{
    if (!Shell().LoggingActive())
        return;
    for (int n = 1; n <= 8; ++n)
        for (const char* name : {"EditDI%1", "ComboBoxDI%1", "ComboBoxDI%1_Unit", "EditDI%1_Ratio"})
            Controls.Control(QString::fromLatin1(name).arg(n))->setEnabled(false);
    for (const char* name : {"ButtonAdvanced", "ButtonUpdate"})
        findChild<QWidget*>(QLatin1String(name))->setEnabled(false);
}

// Replaces the base's store, so the texts are stripped and the ratios checked on this path too.
void TFrameSv680_PulseInputSettings::StoreToModel() { StoreNaming(); }

// Copies the page to the form in a fixed order: names, categories, units, then ratios. Only the
// ratios can fail to convert, so after a bad one the new texts are already in the settings.
// Without a form nothing is stored and no message is shown.
bool TFrameSv680_PulseInputSettings::StoreNaming()
{
    F* form = Form();
    if (!form)
        return false;
    TSelvar680Settings& s = form->Settings;
    for (int n = 0; n < 8; ++n)
        s.PulseInputNames[n] = StripCategoryNameChars(Controls.Control<QLineEdit>(QStringLiteral("EditDI%1").arg(n + 1))->text());
    for (int n = 0; n < 8; ++n)
        s.PulseInputCategories[n] =
            StripCategoryNameChars(Controls.Control<QComboBox>(QStringLiteral("ComboBoxDI%1").arg(n + 1))->currentText());
    for (int n = 0; n < 8; ++n)
        s.PulseInputUnits[n] =
            StripCategoryNameChars(Controls.Control<QComboBox>(QStringLiteral("ComboBoxDI%1_Unit").arg(n + 1))->currentText());
    // The ratios: the first that is no number stops here, what came before it stored.
    form->PulseInputRatios.resize(8, 1.0);
    // If the third row holds abc, ratios 1 and 2 are new, 3 to 8 keep their old values, and the
    // columns below are not rebuilt.
    for (int n = 0; n < 8; ++n) {
        const QString text = Controls.Control<QLineEdit>(QStringLiteral("EditDI%1_Ratio").arg(n + 1))->text().trimmed();
        bool ok = false;
        // Uses the default locale, so where the comma is the decimal sign 1,5 is read as 1.5. An
        // empty field does not convert and ends in the error below.
        const double ratio = QLocale().toDouble(text, &ok);
        if (!ok) {
            Prompt().error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
            return false;
        }
        form->PulseInputRatios[n] = ratio;
    }
    // A ratio of 0 is replaced by 1, so entering 0 has the same effect as entering 1.
    for (double& ratio : form->PulseInputRatios)
        if (ratio == 0)
            ratio = 1.0;
    form->PulseInputColumns = Selvar680PulseInputColumns(*form);
    return true;
}

// Runs for the block at 0x080F and takes the input kinds from the form's settings, not from the
// words. Unlike the DI page it does not show the model again, so names being typed stay.
void TFrameSv680_PulseInputSettings::ShowBlock(uint16_t start, const QList<uint16_t>&)
{
    if (start != 0x080F || !Form())
        return;
    for (int n = 1; n <= 8; ++n) {
        const bool state = Form()->Settings.DiIsState[n - 1];
        Controls.Control<QLabel>(QStringLiteral("LabelDI%1").arg(n))->setText(state ? tr("State") : tr("Counter"));
        // A counter's fields are left as they are, so a lock set during logging is not lifted
        // here.
        if (!state)
            continue;
        for (const char* name : {"EditDI%1", "ComboBoxDI%1", "ComboBoxDI%1_Unit", "EditDI%1_Ratio"}) {
            QWidget* control = Controls.Control(QString::fromLatin1(name).arg(n));
            control->setEnabled(false);
            Sv680PaintButtonFace(control);
        }
    }
}

// Showing the model again brings back what was really stored: stripped texts, and 1 where 0 was
// entered. After a failure the page keeps the user's text so it can be corrected.
void TFrameSv680_PulseInputSettings::ButtonUpdateClick()
{
    if (StoreNaming())
        UpdateFromModel();
}

void TFrameSv680_PulseInputSettings::ButtonAdvancedClick()
{
    std::unique_ptr<TFormAdvancedOptionsSettings> dialog(
        TFormAdvancedOptionsSettings::CreateWithKind(this, NamingLists(), 0));
    if (Sv680RunModal(*dialog) != QDialog::Accepted)
        return;
    // The dialog may have changed the lists, so they are loaded again, and the selections this
    // clears are then set from the model. Choices not yet applied give way to the stored ones.
    LoadChoiceLists();
    UpdateFromModel();
}
