/*
 * Builds the settings page for digital inputs, relays and system-event alarms, and keeps the
 * counter fields of each input in step with its type. Values come from the form's model: once when
 * the page is built, and again when the input configuration block arrives. Most edits wait for the
 * update button, which sends them through the form. Clearing a counter is different, as it queues
 * its own command as soon as the user confirms.
 */
#include "series/selvar680/frmSv680_DIROandEventAlarmSettings.h"

#include "foundation/glbMain.h"
#include "device/SettingsControls.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using B = Sv680Bind;

TFrameSv680_DIROandEventAlarmSettings::TFrameSv680_DIROandEventAlarmSettings(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    QWidget* panel = Main;
    QVBoxLayout* column = MainColumn;
    // Columns with B::None have no setting behind them: two are fixed texts and the last is the
    // clear button. The type's item order matters, because ComboDITypeChange takes index 0 as
    // "State".
    column->addWidget(Controls.BuildTable(
        panel, tr("DI Type "), {}, {}, Sv680Numbered(QStringLiteral("DI%1"), 1, 8),
        {{"", "ComboDI%1Type", B::ComboIndex, "DI%1Type", {"State", "Counter"}},
         {"", "EditDI%1Pulse", B::Edit, "DI%1Pulse", {}, "Range: 1~65535"},
         {"", "", B::None, "", {}, "", 0, "Pulse = 1"},
         {"", "", B::None, "", {}, "", 0, "1 Unit ="},
         {"", "EditDI%1dimension", B::Edit, "DI%1dimension", {}, "Range: 0.00~655.35"},
         {"", "ComboBoDI%1Units", B::ComboIndex, "DI%1Units", Selvar680DiUnitNames()},
         {"", "ButtonClearDI%1", B::None, "", {}, "", 0, "Clear DI%1"}}));
    auto* relays = new QHBoxLayout;
    relays->addWidget(Controls.BuildTable(panel, tr("RO Type"), {}, {}, Sv680Numbered(QStringLiteral("RO%1"), 1, 4),
                                          {{"", "ComboBoRO%1Type", B::ComboIndex, "RO%1Type", {"Relay Control", "Alarm"}}}));
    relays->addWidget(Controls.BuildTable(panel, tr("RO Output Mode"), {}, {}, Sv680Numbered(QStringLiteral("RO%1"), 1, 4),
                                          {{"", "ComboBoRO%1OutMode", B::ComboIndex, "RO%1OutMode", {"Latch", "Momentary"}}}));
    relays->addWidget(Controls.Build(
        panel, {{"RO", "RO Pulse Width", "EditROPulseWidth", B::Edit, "ROPulseWidth", {}, "Range: 50~3000", "ms"},
                {"RO", "RO Alarm Output Time", "EditROOutPutTime", B::Edit, "ROOutPutTime", {}, "Range: 1~60000", "S"}},
        1));
    column->addLayout(relays);
    column->addWidget(Controls.BuildTable(
        panel, {}, QStringLiteral("PanelEvents"), tr("System Event Alarm "), Selvar680SystemEvents(),
        {{"Enable", "CheckEnabledEventAlarmCh%1", B::Check, "EventAlarmCh%1"},
         {"Output", "CBEventAlarmOutputRO_%1", B::ComboIndex, "EventAlarmOutputRO_%1",
          {"Relay 1", "Relay 2", "Relay 3", "Relay 4"}}}));
    // The handlers capture the input number by value, since they run long after the loop has
    // ended.
    for (int n = 1; n <= 8; ++n) {
        // The units' items stand for registers 1..5: a register 0 shows as read.
        SetListOffset(Controls.Control<QComboBox>(QStringLiteral("ComboBoDI%1Units").arg(n)), 1);
        connect(Controls.Control<QComboBox>(QStringLiteral("ComboDI%1Type").arg(n)), &QComboBox::activated, this,
                [this, n] { ComboDITypeChange(n); });
        connect(Controls.Control<QPushButton>(QStringLiteral("ButtonClearDI%1").arg(n)), &QPushButton::clicked, this,
                [this, n] { ButtonClearDIClick(n); });
    }
    QPushButton* update = AddButton(QStringLiteral("ButtonSetDIROSettings"), tr("Update Device"));
    connect(update, &QPushButton::clicked, this, &TFrameSv680_DIROandEventAlarmSettings::ButtonSetDIROSettingsClick);
    UpdateFromModel();
}

// Switches the three fields that have a meaning only for a counter. The clear button is not among
// them and keeps its state. ShowBlock calls this with the kind the meter reported,
// ComboDITypeChange with the user's choice.
void TFrameSv680_DIROandEventAlarmSettings::EnableCounterRow(int input, bool enabled)
{
    for (const char* name : {"EditDI%1Pulse", "EditDI%1dimension", "ComboBoDI%1Units"})
        Controls.Control(QString::fromLatin1(name).arg(input))->setEnabled(enabled);
}

void TFrameSv680_DIROandEventAlarmSettings::ShowBlock(uint16_t start, const QList<uint16_t>&)
{
    // The words themselves are not used: the values come from the form's settings, so the form has
    // to have taken in this block before the page is told of it.
    if (start != 0x080F || !Form())
        return;
    ShowModelKeepingChanges();
    // DiIsState counts inputs from 0 and the control names from 1, so DI1 goes by element 0.
    for (int n = 1; n <= 8; ++n)
        EnableCounterRow(n, !Form()->Settings.DiIsState[n - 1]);
}

void TFrameSv680_DIROandEventAlarmSettings::ComboDITypeChange(int input)
{
    // Any index but 0 enables the fields, including the -1 that QComboBox returns when nothing is
    // selected.
    EnableCounterRow(input, Controls.Control<QComboBox>(QStringLiteral("ComboDI%1Type").arg(input))->currentIndex() != 0);
}

void TFrameSv680_DIROandEventAlarmSettings::ButtonClearDIClick(int input)
{
    if (!ConfirmCommand(tr("Are you sure you want to reset DI %1 Counter?").arg(input)))
        return;
    // The last byte is a mask with one bit for each input: DI 1 gives 0x01, DI 4 gives 0x08 and DI
    // 8 gives 0x80. The input has to be 1 to 8, as a larger number would shift the bit out of the
    // byte. The 00 before it is the high byte of the single register written.
    Queue({QStringLiteral("01,10,08,38,00,01,02,00") + ByteToQueryByte(ProgramByte(1 << (input - 1)))});
}

void TFrameSv680_DIROandEventAlarmSettings::ButtonSetDIROSettingsClick()
{
    UpdateDevice([this] { return Form()->SendDIROEventSettings(); });
}
