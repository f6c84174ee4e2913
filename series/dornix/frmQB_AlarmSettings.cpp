/*
 * Builds the alarm settings page, with nine rules and a common delay, on top of
 * TSettingsBlockPage. The constructor names the register blocks the page depends on, builds the
 * rule grid and loads it from the model. UpdateFromModel and StoreToModel move values through the
 * shared control helpers, using the same binding kind in both directions. Sending goes through
 * SendFromControls, which is handed the store and send steps as one callback.
 */
#include "series/dornix/frmQB_AlarmSettings.h"

#include "device/SettingsControlTable.h"
#include "device/SettingsControls.h"

#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

TFrameQB_AlarmSettings::TFrameQB_AlarmSettings(TFormDornix* frame)
    : TSettingsBlockPage(frame)
{
    // The general block brings the ratios the setpoints are shown by.
    m_blocks = {{0x0330, {31}}, {0x0100, {19}}};
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelAlarm"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    const char* const headings[] = {"Limit/ID", "Enable", "Alarm Channel", "Setting", "Setpoint", "==>> DO1", "==>> DO2"};
    for (int c = 0; c < 7; ++c)
        grid->addWidget(new QLabel(tr(headings[c]), panel), 0, c);
    // The list is filled in type order, so a channel's combo index is also its parameter type
    // number.
    QStringList channels;
    for (int t = 0; t < DornixFormat::ParameterTypeCount; ++t) {
        const DornixParameterType* type = DornixFormat::ParameterType(t);
        channels << tr(type->name) + QString::fromUtf8(type->unit);  // the unit text brings its own blank
    }
    // Counts from 1 because row 0 holds the headings and the object names carry the number; the
    // array index is one less.
    for (int n = 1; n <= 9; ++n) {
        RuleRow& rule = Rules[n - 1];
        grid->addWidget(new QLabel(QStringLiteral("#%1").arg(n), panel), n, 0);
        rule.enabled = new QCheckBox(panel);
        rule.enabled->setObjectName(QStringLiteral("CheckEnabledAlarmCh%1").arg(n));
        rule.channel = new QComboBox(panel);
        // This name, like those of the condition and setpoint, has to fit the %1 patterns given to
        // NoteRowsReadWith at the end of the constructor.
        rule.channel->setObjectName(QStringLiteral("ComboAlarmVar%1").arg(n));
        rule.channel->addItems(channels);
        rule.condition = new QComboBox(panel);
        rule.condition->setObjectName(QStringLiteral("ComboAlarmCondition%1").arg(n));
        // The stored operator is the index: 0 for below, 1 for above.
        rule.condition->addItems({QStringLiteral("  <"), QStringLiteral("  >")});
        rule.target = new QLineEdit(panel);
        rule.target->setObjectName(QStringLiteral("EditAlarmTarget%1").arg(n));
        rule.target->setToolTip(tr("Please input Setpoint value for the Alarm Channel!"));
        // A refusal of the setpoint names it by its row and column.
        NoteFieldCaption(rule.target, QStringLiteral("Alarm rule %1, Setpoint").arg(n),
                         tr("Alarm rule #%1, Setpoint").arg(n));
        rule.toDO1 = new QCheckBox(panel);
        rule.toDO1->setObjectName(QStringLiteral("CheckEnabledAlarmOutputDO1_%1").arg(n));
        rule.toDO2 = new QCheckBox(panel);
        rule.toDO2->setObjectName(QStringLiteral("CheckEnabledAlarmOutputDO2_%1").arg(n));
        // Same order as the headings after Limit/ID, so cell c goes into column c + 1.
        QWidget* cells[] = {rule.enabled, rule.channel, rule.condition, rule.target, rule.toDO1, rule.toDO2};
        for (int c = 0; c < 6; ++c)
            grid->addWidget(cells[c], n, c + 1);
    }
    auto* delay = new QHBoxLayout;
    delay->addWidget(new QLabel(tr("Alarm Delay"), panel));
    ComboAlarmDelay = new QComboBox(panel);
    ComboAlarmDelay->setObjectName(QStringLiteral("ComboAlarmDelay"));
    // Entry i stands for i times 300 ms, from 0 to 76500. The model keeps the index, so an
    // AlarmDelay of 4 shows as 1200.
    for (int i = 0; i < 256; ++i)
        ComboAlarmDelay->addItem(QString::number(i * 300));
    delay->addWidget(ComboAlarmDelay);
    delay->addWidget(new QLabel(QStringLiteral("ms"), panel));
    delay->addStretch(1);
    grid->addLayout(delay, 10, 0, 1, 7);
    Content->insertWidget(0, panel);

    ButtonSetAlarmSettings = AddCommand(PanelButtom, QStringLiteral("ButtonSetAlarmSettings"), tr("Update Device"));
    PanelButtom->layout()->addWidget(ButtonSetAlarmSettings);
    connect(ButtonSetAlarmSettings, &QPushButton::clicked, this, &TFrameQB_AlarmSettings::ButtonSetAlarmSettingsClick);
    // A setpoint means something only under its rule's item and operator.
    NoteRowsReadWith(this, 1, 9, QStringLiteral("EditAlarmTarget%1"),
                     {QStringLiteral("ComboAlarmVar%1"), QStringLiteral("ComboAlarmCondition%1")});
    UpdateFromModel();
}

// Copies the model into the controls, and does nothing without a model. The binding kind tells the
// helper which property to set: a check state, a combo index or the text of an edit.
void TFrameQB_AlarmSettings::UpdateFromModel()
{
    if (!Form)
        return;
    for (int n = 0; n < 9; ++n) {
        const DornixAlarmRule& model = Form->AlarmRule[n];
        RuleRow& rule = Rules[n];
        ShowInControl(rule.enabled, SettingsBind::Check, model.Enabled);
        ShowInControl(rule.toDO1, SettingsBind::Check, model.ToDO1);
        ShowInControl(rule.toDO2, SettingsBind::Check, model.ToDO2);
        ShowInControl(rule.channel, SettingsBind::ComboIndex, model.Items);
        ShowInControl(rule.condition, SettingsBind::ComboIndex, model.Operator);
        ShowInControl(rule.target, SettingsBind::Edit, model.TargetValue);
    }
    ShowInControl(ComboAlarmDelay, SettingsBind::ComboIndex, Form->AlarmDelay);
}

// The reverse of UpdateFromModel. Each control must be read with the kind it was shown with, and
// the conversion at the end of the line must fit that kind: toBool for Check, toInt for
// ComboIndex, toString for Edit.
void TFrameQB_AlarmSettings::StoreToModel()
{
    if (!Form)
        return;
    for (int n = 0; n < 9; ++n) {
        DornixAlarmRule& model = Form->AlarmRule[n];
        const RuleRow& rule = Rules[n];
        model.Enabled = ValueOfControl(rule.enabled, SettingsBind::Check).toBool();
        model.ToDO1 = ValueOfControl(rule.toDO1, SettingsBind::Check).toBool();
        model.ToDO2 = ValueOfControl(rule.toDO2, SettingsBind::Check).toBool();
        model.Items = ValueOfControl(rule.channel, SettingsBind::ComboIndex).toInt();
        model.Operator = ValueOfControl(rule.condition, SettingsBind::ComboIndex).toInt();
        model.TargetValue = ValueOfControl(rule.target, SettingsBind::Edit).toString();
    }
    Form->AlarmDelay = ValueOfControl(ComboAlarmDelay, SettingsBind::ComboIndex).toInt();
}

// Declining the question ends here with neither the model nor the device touched.
void TFrameQB_AlarmSettings::ButtonSetAlarmSettingsClick()
{
    if (!AskCommand(tr("Are you sure you want to send these parameters to the device?"), QStringLiteral("Confirm")))
        return;
    // Storing and sending stay together in the callback, in this order, because SendAlarmSettings
    // takes no arguments and the model must already hold the values from the controls. The lambda
    // captures this, so the page has to outlive the call.
    SendFromControls([this] {
        StoreToModel();
        Form->SendAlarmSettings();
    });
}
