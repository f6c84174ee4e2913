/*
 * Builds and runs the page on which sixteen alarm rules and two global switches are edited. One
 * table of field descriptions drives creation, display and storage of the rule rows; control names
 * and setting keys come from patterns filled with the rule number, and controls are found again by
 * name. UpdateFromModel copies the form's settings into the controls and then applies
 * ComboAlarmVarChange to each row, while StoreToModel copies them back. ComboAlarmVarChange also
 * runs when another channel is picked, and fits the condition and setpoint to that channel.
 */
#include "series/dornix_vi/frmQM_AlarmSettings.h"

#include "device/SettingsControlTable.h"
#include "device/SettingsControls.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

using C = DornixVIConversion;

// These codes double as indexes into the channel lists. The lists reach 51 and beyond only when
// ParameterCount() gives 80, so older firmware offers neither the phase sequence nor the inputs.
constexpr int kPhaseSequenceCode = 51;
constexpr int kFirstInputCode = 52;

// One control of every rule row and its field; %1 is the rule's number.
struct RuleField {
    const char* control;
    const char* key;
    ViBind bind;
};

// The order is the column order of the page: the first five entries take columns 1 to 5, the other
// five columns 7 to 11. The constructor, UpdateFromModel and StoreToModel all walk this table, so
// a new entry takes part in all three and also needs a heading for its column.
const RuleField kRuleFields[] = {
    {"CheckEnabledAlarmCh%1", "AlarmRule%1Enabled", ViBind::Check},
    {"ComboAlarmVar%1", "AlarmRule%1Items", ViBind::ComboIndex},
    {"ComboAlarmCondition%1", "AlarmRule%1Operator", ViBind::ComboIndex},
    {"EditAlarmTarget%1", "AlarmRule%1TargetValue", ViBind::Edit},
    {"EditAlarmDelay%1", "AlarmRule%1Delay", ViBind::Edit},
    {"CheckEnabledAlarmOutputDO1_%1", "AlarmRule%1ToDO1", ViBind::Check},
    {"CheckEnabledAlarmOutputDO2_%1", "AlarmRule%1ToDO2", ViBind::Check},
    {"CheckEnabledAlarmOutputDO3_%1", "AlarmRule%1ToDO3", ViBind::Check},
    {"CheckEnabledAlarmOutputDO4_%1", "AlarmRule%1ToDO4", ViBind::Check},
    {"ComboAlarmOutputRO_%1", "AlarmRule%1ToRO", ViBind::ComboIndex},
};

QString Arg(const char* pattern, int n) { return QString::fromLatin1(pattern).arg(n); }

// Pairs count from 1: pair 2 joins rules 3 and 4 and gives "CheckEnabledAlarm3And4".
QString AndName(int pair) { return QStringLiteral("CheckEnabledAlarm%1And%2").arg(2 * pair - 1).arg(2 * pair); }
QString AndKey(int pair) { return QStringLiteral("AlarmRule%1And%2").arg(2 * pair - 1).arg(2 * pair); }

// Power factors, thousandths, tenths, angles and on/off states get an empty suffix, so their
// caption is the bare name.
QString Suffix(C conversion)
{
    switch (conversion) {
    case C::Frequency: return QStringLiteral(" (Hz)");
    case C::Voltage: return QStringLiteral(" (V)");
    case C::Current: return QStringLiteral(" (A)");
    case C::ActivePower: return QStringLiteral(" (kW)");
    case C::ReactivePower: return QStringLiteral(" (kvar)");
    case C::ApparentPower: return QStringLiteral(" (kVA)");
    case C::Percent:
    case C::Percent2: return QStringLiteral(" (%)");
    case C::CharCode:
    case C::Integer: return QStringLiteral(" (") + QObject::tr("Integer") + QStringLiteral(")");
    case C::PowerFactor:
    case C::Thousandths:
    case C::Tenths:
    case C::Angle:
    case C::OnOff: return {};
    }
    return {};
}

}  // namespace

QStringList TFrameQM_AlarmSettings::ParameterCaptions(int count)
{
    QStringList captions;
    // A code the catalogue lacks is skipped and moves the later entries up, so position and code
    // agree only while the catalogue covers each code below count. ComboAlarmVarChange depends on
    // that agreement.
    for (int code = 0; code < count; ++code)
        if (const DornixVIParameterCode* parameter = DornixVICatalogue::ParameterCode(code))
            captions << tr(parameter->name) + Suffix(parameter->conversion);
    return captions;
}

int TFrameQM_AlarmSettings::ParameterCount() const
{
    // The newest firmware has to be tested first, because 3.01 also passes the test for 1.40.
    return FirmwareFrom("3.01") ? 80 : FirmwareFrom("1.40") ? 51 : 48;
}

TFrameQM_AlarmSettings::TFrameQM_AlarmSettings(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelAlarmSettings"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    auto* global = new QHBoxLayout;
    for (const auto& [name, caption] : {std::pair{"CheckEnabledAlarm", "Enable Alarm"},
                                        std::pair{"CheckEnabledAlarmFlashlight", "Enable Backlight Flashing"}}) {
        auto* check = new QCheckBox(tr(caption), panel);
        check->setObjectName(QLatin1String(name));
        global->addWidget(check);
    }
    global->addStretch(1);
    grid->addLayout(global, 0, 0, 1, 13);
    const char* const headings[] = {"ID",       "Enable", "Alarm Channel", "Setting", "Setpoint", "Delay (ms)", "AND",
                                    "==>> DO211", "==>> DO212", "==>> DO221", "==>> DO222", "==>> RO***"};
    grid->addWidget(new QLabel(tr("Limit"), panel), 1, 0);
    for (int c = 0; c < 12; ++c)
        grid->addWidget(new QLabel(tr(headings[c]), panel), 2, c);

    const QStringList parameters = ParameterCaptions(ParameterCount());
    for (int n = 1; n <= RuleCount; ++n) {
        // Rows 0 to 2 hold the global switches, the "Limit" title and the headings, so rule 1 sits
        // in row 3 and rule 16 in row 18.
        const int row = 2 + n;
        grid->addWidget(new QLabel(QStringLiteral("#%1").arg(n), panel), row, 0);
        int column = 1;
        for (const RuleField& field : kRuleFields) {
            QWidget* control = nullptr;
            switch (field.bind) {
            case ViBind::Check: control = new QCheckBox(panel); break;
            case ViBind::Edit: control = new QLineEdit(panel); break;
            default: control = new QComboBox(panel); break;
            }
            control->setObjectName(Arg(field.control, n));
            // Column 6 belongs to the AND box. After the delay in column 5 the counter stands at
            // 6, so the first output moves on to 7 and the last one ends at 11, in step with the
            // headings.
            const int at = column == 6 ? ++column : column;
            grid->addWidget(control, row, at);
            NoteFieldCaption(control, Arg(field.key, n), tr("Alarm rule #%1, %2").arg(n).arg(tr(headings[at])));
            ++column;
        }
        auto* channel = Control<QComboBox>(Arg("ComboAlarmVar%1", n));
        channel->addItems(parameters);
        auto* condition = Control<QComboBox>(Arg("ComboAlarmCondition%1", n));
        condition->addItems({"  >", "  =", "  <"});
        // With this offset "=", at index 1, stands for the meter's value 2.
        SetListOffset(condition, 1);  // the meter counts its conditions from 1
        Control(Arg("EditAlarmTarget%1", n))->setToolTip(tr("Please input Setpoint value for the Alarm Channel!"));
        Control(Arg("EditAlarmDelay%1", n))->setToolTip(tr("Range: 0~30000"));
        Control<QComboBox>(Arg("ComboAlarmOutputRO_%1", n))
            ->addItems({"", "111", "112", "311", "312", "121", "122", "321", "322"});
        // Connected after addItems, because filling an empty list moves its index from -1 to 0 and
        // would already run the handler. The number is captured by value since each row needs its
        // own.
        connect(channel, &QComboBox::currentIndexChanged, this, [this, n] { ComboAlarmVarChange(n); });
        // Odd rules open a pair; the box spans their row and the next.
        if (n % 2 == 1) {
            // The AND of a pair sits between its two rows.
            auto* pair = new QCheckBox(panel);
            pair->setObjectName(AndName((n + 1) / 2));
            grid->addWidget(pair, row, 6, 2, 1);
        }
    }
    Content->insertWidget(0, panel);
    LimitToReferenceWidth(panel);
    // A setpoint means something only under its rule's item and operator.
    NoteRowsReadWith(this, 1, RuleCount, QStringLiteral("EditAlarmTarget%1"),
                     {QStringLiteral("ComboAlarmVar%1"), QStringLiteral("ComboAlarmCondition%1")});

    ButtonSetAlarmSettings = new QPushButton(tr("Update Device"), PanelButtom);
    ButtonSetAlarmSettings->setObjectName(QStringLiteral("ButtonSetAlarmSettings"));
    PanelButtom->layout()->addWidget(ButtonSetAlarmSettings);
    connect(ButtonSetAlarmSettings, &QPushButton::clicked, this, &TFrameQM_AlarmSettings::ButtonSetAlarmSettingsClick);
    // Has to come after the controls are created, since it looks them up by name.
    UpdateFromModel();
}

void TFrameQM_AlarmSettings::UpdateFromModel()
{
    if (!Form())
        return;
    const DornixVISettings& s = Form()->Settings;
    ShowField(Control(QStringLiteral("CheckEnabledAlarm")), ViBind::Check, QStringLiteral("AlarmEnabled"), s);
    ShowField(Control(QStringLiteral("CheckEnabledAlarmFlashlight")), ViBind::Check,
              QStringLiteral("BacklightFlickerEnabled"), s);
    for (int n = 1; n <= RuleCount; ++n) {
        for (const RuleField& field : kRuleFields) {
            // The handlers run below, once every row holds the model.
            QWidget* control = Control(Arg(field.control, n));
            // Without the blocker, setting the channel would run ComboAlarmVarChange while the
            // row's condition and setpoint still hold their old contents.
            const QSignalBlocker block(control);
            ShowField(control, field.bind, Arg(field.key, n), s);
        }
    }
    for (int pair = 1; pair <= RuleCount / 2; ++pair)
        ShowField(Control(AndName(pair)), ViBind::Check, AndKey(pair), s);
    // Applying a channel's limits may change the condition and the setpoint, so these two controls
    // are named to RunShowRule along with the handler.
    for (int n = 1; n <= RuleCount; ++n)
        RunShowRule({{Control(Arg("ComboAlarmCondition%1", n)), ViBind::ComboIndex},
                     {Control(Arg("EditAlarmTarget%1", n)), ViBind::Edit}},
                    [this, n] { ComboAlarmVarChange(n); });
}

// Uses the same names and keys as UpdateFromModel, so each setting returns to the field it came
// from. Without a form nothing is stored.
void TFrameQM_AlarmSettings::StoreToModel()
{
    if (!Form())
        return;
    DornixVISettings& s = Form()->Settings;
    StoreField(Control(QStringLiteral("CheckEnabledAlarm")), ViBind::Check, QStringLiteral("AlarmEnabled"), s);
    StoreField(Control(QStringLiteral("CheckEnabledAlarmFlashlight")), ViBind::Check,
               QStringLiteral("BacklightFlickerEnabled"), s);
    for (int n = 1; n <= RuleCount; ++n)
        for (const RuleField& field : kRuleFields)
            StoreField(Control(Arg(field.control, n)), field.bind, Arg(field.key, n), s);
    for (int pair = 1; pair <= RuleCount / 2; ++pair)
        StoreField(Control(AndName(pair)), ViBind::Check, AndKey(pair), s);
}

// The code decides between three cases. 51 hides both controls and sets them to index 0 and "0";
// 52 and up locks the condition at "=" but leaves the setpoint editable; lower codes, and -1, show
// and enable both without touching their contents.
void TFrameQM_AlarmSettings::ComboAlarmVarChange(int rule)
{
    auto* channel = Control<QComboBox>(Arg("ComboAlarmVar%1", rule));
    // A code the list does not name ("(as read: N)") is none of the codes below: its condition
    // and setpoint stay as read.
    const int code = ShowsAsReadChoice(channel) ? -1 : channel->currentIndex();
    auto* condition = Control<QComboBox>(Arg("ComboAlarmCondition%1", rule));
    auto* setpoint = Control<QLineEdit>(Arg("EditAlarmTarget%1", rule));
    // The phase sequence has nothing to compare; an input is either on or off.
    const bool sequence = code == kPhaseSequenceCode;
    condition->setVisible(!sequence);
    setpoint->setVisible(!sequence);
    condition->setEnabled(code < kFirstInputCode);
    if (sequence) {
        condition->setCurrentIndex(0);
        setpoint->setText(QStringLiteral("0"));
    } else if (code >= kFirstInputCode) {
        condition->setCurrentIndex(1);
    }
}

void TFrameQM_AlarmSettings::ButtonSetAlarmSettingsClick() { WriteSettings(&TFormDornixVIForm::SendAlarmSettings); }
