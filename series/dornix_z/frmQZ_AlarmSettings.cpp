/*
 * Builds the page that edits sixteen alarm rules, their waveform triggers and the capture mode of
 * four digital inputs. The constructor creates the editors in three panels and pairs each with a
 * settings key, either through the Add helpers or by appending to m_bindings itself. Editor names
 * and keys are put together from the rule number, so the loop, the bindings and the notes on
 * dependent fields have to agree on the same patterns. The model is read into the page only after
 * the last editor exists, and the layout is then narrowed for one model.
 */
#include "series/dornix_z/frmQZ_AlarmSettings.h"

#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include "device/SettingsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>

#include <algorithm>

const QStringList& TFrameQZ_AlarmSettings::ParameterItems()
{
    // Built on the first call and shared by every later one, so the sixteen parameter combo boxes
    // are filled from the same list.
    static const QStringList items = [] {
        QStringList list;
        // Power factor, load type, crest factor, THFF and K factor carry no unit.
        static const QMap<ZQuantity, QString> units = {
            {ZQuantity::Frequency, " (Hz)"},       {ZQuantity::Voltage, " (V)"},
            {ZQuantity::Current, " (A)"},          {ZQuantity::ActivePower, " (kW)"},
            {ZQuantity::ReactivePower, " (kvar)"}, {ZQuantity::ApparentPower, " (kVA)"},
            {ZQuantity::Percent, " (%)"},          {ZQuantity::Percent2, " (%)"},
        };
        for (const ZParameterType& type : DornixZFormat::ParameterTypes()) {
            // A name beginning with "THFF " gets no unit even when its quantity has one in the
            // map. A quantity absent from the map yields an empty string, so such a name stays as
            // it is.
            const QString unit = type.Name.startsWith(QLatin1String("THFF ")) ? QString() : units.value(type.Quantity);
            // Items keep the order of ParameterTypes(), so an item's index in a combo box is also
            // the index of its type there.
            list << type.Name + unit;
        }
        return list;
    }();
    return items;
}

TFrameQZ_AlarmSettings::TFrameQZ_AlarmSettings(TFormDornixZ* frame)
    : TFrameQZ_SettingsPage(frame, 48, &TFormDornixZForm::SendAlarmSettings)
{
    auto* panels = new QWidget(this);
    auto* panelGrid = new QGridLayout(panels);
    panelGrid->setContentsMargins(0, 0, 0, 0);
    AddToContent(panels, 1);
    PanelAlarmSetAlarm = new QFrame(panels);
    PanelAlarmSetAlarm->setObjectName(QStringLiteral("PanelAlarmSetAlarm"));
    PanelAlarmSetWave1 = new QFrame(panels);
    PanelAlarmSetWave1->setObjectName(QStringLiteral("PanelAlarmSetWave1"));
    PanelAlarmSetWave2 = AddGroup(QStringLiteral("PanelAlarmSetWave2"), tr("DI Triggering Waveform Capture"), panels);
    panelGrid->addWidget(PanelAlarmSetAlarm, 0, 0);
    panelGrid->addWidget(PanelAlarmSetWave1, 0, 1);
    panelGrid->addWidget(PanelAlarmSetWave2, 1, 0, 1, 2);

    auto* rules = new QGridLayout(PanelAlarmSetAlarm);
    AddCheck(rules, 0, 0, tr("Enable Alarm"), QStringLiteral("CheckEnabledAlarm"), QStringLiteral("AlarmEnabled"));
    AddCheck(rules, 0, 2, tr("Enable Backlight Flashing"), QStringLiteral("CheckEnabledAlarmFlashlight"),
             QStringLiteral("BacklightFlickerEnabled"));
    QPushButton* update = AddUpdateButton(QStringLiteral("ButtonSetAlarmSettings"));
    update->setParent(PanelAlarmSetAlarm);
    rules->addWidget(update, 0, 5);
    const QStringList headings = {tr("Limit\nID"), tr("Enable"), tr("Alarm Channel"), tr("Setting"), tr("Setpoint"),
                                  tr("Delay (ms)"), tr("AND"), "==>>\nDO1", "==>>\nDO2", "==>>\nRO1", "==>>\nRO2"};
    for (int c = 0; c < headings.size(); ++c)
        rules->addWidget(new QLabel(headings[c], PanelAlarmSetAlarm), 1, c);
    auto* waves = new QGridLayout(PanelAlarmSetWave1);
    waves->addWidget(new QLabel(tr("Waveform\nTrigger"), PanelAlarmSetWave1), 1, 0);
    const char* outputs[] = {"DO1", "DO2", "RO1", "RO2"};
    // The hint of a temporary combo box gives the height a rule's row needs. The waveform grid
    // holds only check boxes in those rows and would otherwise come out lower.
    const int channelHeight = QComboBox().sizeHint().height();
    for (int k = 1; k <= 16; ++k) {
        const QString n = QString::number(k);
        const QString rule = QStringLiteral("AlarmRule") + n;
        // Row 0 holds the general switches and row 1 the headings, so rule 1 stands in row 2 and
        // rule 16 in row 17.
        const int line = 1 + k;
        rules->addWidget(new QLabel(QStringLiteral("#") + n, PanelAlarmSetAlarm), line, 0);
        AddCheck(rules, line, 1, QString(), QStringLiteral("CheckEnabledAlarmCh") + n, rule + QStringLiteral("Enabled"));
        AddComboAt(rules, line, 2, QStringLiteral("ComboAlarmVar") + n, rule + QStringLiteral("Items"),
                   ParameterItems());
        AddComboAt(rules, line, 3, QStringLiteral("ComboAlarmCondition") + n, rule + QStringLiteral("Operator"),
                   {QStringLiteral("  >"), QStringLiteral("  ="), QStringLiteral("  <")});
        // These two editors are made without a helper, so their bindings are added by hand below.
        // For rule 3, EditAlarmTarget3 is tied to AlarmRule3TargetValue and EditAlarmDelay3 to
        // AlarmRule3Delay.
        const struct {
            const char* name;
            const char* key;
            const char* hint;
            int column;
        } edits[] = {{"EditAlarmTarget", "TargetValue", "Please input Setpoint value for the Alarm Channel!", 4},
                     {"EditAlarmDelay", "Delay", "Range: 0~30000", 5}};
        for (const auto& e : edits) {
            auto* edit = new QLineEdit(PanelAlarmSetAlarm);
            edit->setObjectName(QString::fromLatin1(e.name) + n);
            edit->setToolTip(tr(e.hint));
            edit->setMaximumWidth(80);
            rules->addWidget(edit, line, e.column);
            m_bindings += {edit->objectName(), rule + QString::fromLatin1(e.key), ZBind::Text};
        }
        // One AND box stands between the two rows of each pair.
        if (k % 2 == 1) {
            // Only odd rules get here: k = 1 gives "1And2" and k = 15 gives "15And16", eight boxes
            // in all. Each spans two grid rows, for the first pair rows 2 and 3.
            const QString pair = QStringLiteral("%1And%2").arg(k).arg(k + 1);
            auto* both = new QCheckBox(PanelAlarmSetAlarm);
            both->setObjectName(QStringLiteral("CheckEnabledAlarm") + pair);
            rules->addWidget(both, line, 6, 2, 1);
            m_bindings += {both->objectName(), QStringLiteral("AlarmRule") + pair, ZBind::Flag};
        }
        // The four outputs fill columns 7 to 10, in the order of the last four headings. For rule
        // 3 and RO1 the box is CheckEnabledAlarmOutputRO1_3 and its key AlarmRule3ToRO1.
        for (int o = 0; o < 4; ++o)
            AddCheck(rules, line, 7 + o, QString(),
                     QStringLiteral("CheckEnabledAlarmOutput%1_%2").arg(QLatin1String(outputs[o])).arg(k),
                     rule + QStringLiteral("To") + QLatin1String(outputs[o]));
        AddCheck(waves, line, 0, QString(), QStringLiteral("CheckEnabledAlarmWave") + n,
                 rule + QStringLiteral("CaptureWaveform"));
    }
    // The waveform column stands beside the rules' rows.
    for (int line = 0; line <= 17; ++line) {
        // Row 0 has to hold the update button, the other rows a combo box; a taller cell already
        // laid out wins. Both grids then get the same minimum, which keeps a rule's waveform box
        // level with the rule.
        const int height = std::max(rules->cellRect(line, 0).height(),
                                    line == 0 ? update->sizeHint().height() : channelHeight);
        rules->setRowMinimumHeight(line, height);
        waves->setRowMinimumHeight(line, height);
    }
    QGridLayout* inputs = GridOf(PanelAlarmSetWave2);
    for (int n = 1; n <= 4; ++n)
        AddCombo(inputs, n - 1, QStringLiteral("DI %1:").arg(n), QStringLiteral("ComboDI%1Wave").arg(n),
                 QStringLiteral("DI%1TriggerWaveformCapture").arg(n),
                 {tr("Disabled"), tr("From OFF to ON"), tr("From ON to OFF"), tr("Any Change")});
    // A setpoint means something only under its rule's item and operator.
    NoteRowsReadWith(this, 1, 16, QStringLiteral("EditAlarmTarget%1"),
                     {QStringLiteral("ComboAlarmVar%1"), QStringLiteral("ComboAlarmCondition%1")});
    // This has to follow the creation of all editors, because it works from the bindings collected
    // above.
    UpdateFromModel();
    // For this model the waveform panels are only hidden. Their editors still exist and stay
    // bound, so lookups by name keep working, and the fixed width stops the remaining panel from
    // stretching over the freed space.
    if (Form && Form->ModelNumber == 2) {
        PanelAlarmSetWave1->hide();
        PanelAlarmSetWave2->hide();
        PanelAlarmSetAlarm->setFixedWidth(672);
    }
}
