/*
 * Builds the alarm settings page from tables that tie each control to a named setting, then fills
 * it from the form's model. The parameter list of a channel depends on its group, so the group has
 * to be in place before the list is filled and a name selected. That order is kept both when the
 * user picks another group and when the model is loaded. Sending goes back through the form.
 */
#include "series/selvar680/frmSv680_AlarmSettings.h"

#include "device/SettingsControls.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

using B = Sv680Bind;
using F = TFormSelvar680Form;

TFrameSv680_AlarmSettings::TFrameSv680_AlarmSettings(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    QWidget* panel = Main;
    QVBoxLayout* column = MainColumn;
    column->addWidget(Controls.Build(panel, {{"Alarm", "Enable Alarm", "CheckEnabledAlarm", B::Check, "AlarmEnabled"}}));
    const QStringList groups = {F::AlarmGroupName(0), F::AlarmGroupName(29), F::AlarmGroupName(143),
                                F::AlarmGroupName(173)};
    // The %1 in control and setting names becomes the row number, so row 3 ties EditAlarmTarget3
    // to AlarmTarget3. The loops below and the other methods find the controls by these names, so
    // a rename has to be made in all of them.
    column->addWidget(Controls.BuildTable(
        panel, {}, QStringLiteral("PanelAlarms"), tr("Limit\nID"), Sv680Numbered(QStringLiteral("#%1"), 1, 10),
        {{"Enable", "CheckEnabledAlarmCh%1", B::Check, "EnabledAlarmCh%1"},
         {"Alarm Channel", "ComboAlarmVar%1", B::ComboIndex, "AlarmVar%1", groups},
         {"", "ComboAlarmVar%1DataType", B::ComboAnyCase, "AlarmVar%1DataType"},
         {"Setting", "ComboAlarmCondition%1", B::ComboIndex, "AlarmCondition%1", {"  >", "  =", "  <"}},
         {"Setpoint", "EditAlarmTarget%1", B::Edit, "AlarmTarget%1", {}, "Please enter the percentage of the rated value!"},
         {"Delay (ms)", "EditAlarmDelay%1", B::Edit, "AlarmDelay%1", {}, "Range: 0~30000"},
         {"Output", "ComboAlarmOutputRO_%1", B::ComboIndex, "AlarmOutputRO_%1", {"None", "RO1", "RO2", "RO3", "RO4"}}}));
    // The conditions' items stand for registers 1..3: a register 0 shows as read.
    for (int c = 1; c <= 10; ++c)
        SetListOffset(Controls.Control<QComboBox>(QStringLiteral("ComboAlarmCondition%1").arg(c)), 1);
    // QComboBox emits activated on a user's choice but not when code sets the index, which is why
    // UpdateFromModel calls ComboAlarmVarChange itself. The channel is captured by value because
    // the loop variable is gone when the signal arrives.
    for (int c = 1; c <= 10; ++c)
        connect(Controls.Control<QComboBox>(QStringLiteral("ComboAlarmVar%1").arg(c)), &QComboBox::activated, this,
                [this, c] { ComboAlarmVarChange(c); });
    QPushButton* update = AddButton(QStringLiteral("ButtonSetAlarmSettings"), tr("Update Device"));
    connect(update, &QPushButton::clicked, this, &TFrameSv680_AlarmSettings::ButtonSetAlarmSettingsClick);
    // A setpoint means something only under its rule's item (and its data type) and operator.
    NoteRowsReadWith(this, 1, 10, QStringLiteral("EditAlarmTarget%1"),
                     {QStringLiteral("ComboAlarmVar%1"), QStringLiteral("ComboAlarmVar%1DataType"),
                      QStringLiteral("ComboAlarmCondition%1")});
    // A parameter's index is the one of its name within its group.
    NoteRowsReadWith(this, 1, 10, QStringLiteral("ComboAlarmVar%1DataType"), {QStringLiteral("ComboAlarmVar%1")});
    // Comes last because it looks up the combos built above by name.
    UpdateFromModel();
}

// Hands both combos of the channel to the form, which fills the second with the parameters of the
// group chosen in the first. The channel counts from 1 like the control names, while the arrays in
// the form's settings count from 0.
void TFrameSv680_AlarmSettings::ComboAlarmVarChange(int channel)
{
    if (Form())
        Form()->FillAlarmParameterList(Controls.Control<QComboBox>(QStringLiteral("ComboAlarmVar%1").arg(channel)),
                                       Controls.Control<QComboBox>(QStringLiteral("ComboAlarmVar%1DataType").arg(channel)));
}

void TFrameSv680_AlarmSettings::UpdateFromModel()
{
    // The groups first, then each channel's list of its group, then the names in those lists; a
    // channel the user changed keeps its lists as they are.
    TFrameSv680_SettingsPage::UpdateFromModel();
    for (int c = 1; c <= 10; ++c) {
        QComboBox* names = Controls.Control<QComboBox>(QStringLiteral("ComboAlarmVar%1DataType").arg(c));
        // A change to either combo is enough to skip the channel, since refilling the list would
        // lose the user's pick.
        if (SettingsRecord::KeepsChange(Controls.Control(QStringLiteral("ComboAlarmVar%1").arg(c)))
            || SettingsRecord::KeepsChange(names))
            continue;
        ComboAlarmVarChange(c);
        // The first pass set this combo while it still held the list of the earlier group, so its
        // record is dropped before the second pass selects the name in the new list.
        SettingsRecord::Forget(names);
    }
    TFrameSv680_SettingsPage::UpdateFromModel();
    // A parameter the catalogue does not name shows as the meter's number.
    if (Form())
        for (int c = 1; c <= 10; ++c)
            if (Form()->Settings.AlarmParameterNames[c - 1].isEmpty()
                && Form()->AlarmParameterName(Form()->Settings.AlarmParameterIndexes[c - 1], false).isEmpty())
                ShowWordAsRead(Controls.Control<QComboBox>(QStringLiteral("ComboAlarmVar%1DataType").arg(c)),
                               Form()->Settings.AlarmParameterIndexes[c - 1]);
}

void TFrameSv680_AlarmSettings::ButtonSetAlarmSettingsClick()
{
    UpdateDevice([this] { return Form()->SendAlarmSettings(); });
}
