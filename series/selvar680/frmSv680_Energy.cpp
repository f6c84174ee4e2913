// The energy page of the submeter: real-time and monthly energies, clear and presets.
#include "series/selvar680/frmSv680_Energy.h"

#include "foundation/glbMain.h"
#include "device/EnergyPreset.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using F = TFormSelvar680Form;
using Formatter = QString (F::*)(quint16, quint16) const;

// The value families of the page: real-time Ep, Eq, Es and the two month grids of Ep.
struct Family {
    // The stem is the start of the label's object name, so Ep can appear in three families with
    // one caption and still have separate labels.
    const char* stem;      // label stem before the circuit: "RTEp", "CMEp"
    const char* caption;   // row caption stem: "Ep"
    uint16_t base;         // first register of the family
    bool month;            // rows of 10 registers by tariff
    bool clickable;        // presets by click
    bool model0;           // shown on model 0
    Formatter format;
};

// The order is part of the code: the constructor takes monthGrids[fi - 3], so the three real-time
// families must stay ahead of the two month ones, and kEmptiedByBlock and the energyFamily
// property hold indexes into this table.
const Family kFamilies[] = {
    {"RTEp", "Ep", 0x2500, false, true, true, &F::FormatEnergyKWh},
    {"RTEq", "Eq", 0x2B00, false, true, false, &F::FormatEnergyKvarh},
    {"RTEs", "Es", 0x2B38, false, true, false, &F::FormatEnergyKVAh},
    {"CMEp", "Ep", 0x2600, true, true, true, &F::FormatEnergyKWh},
    {"PMEp", "Ep", 0x2900, true, false, true, &F::FormatEnergyKWh},
};
constexpr int kFamilyCount = int(std::size(kFamilies));

// Row index 3 is the total, named S and captioned without a suffix; indexes 0 to 2 are the rows
// that channel registers feed.
const char* const kRows[] = {"A", "B", "C", "S"};
const char* const kRowCaptions[] = {"_a", "_b", "_c", ""};
// Month columns in screen order, with their offset in a row of 10 registers.
const char* const kColumns[] = {"T1", "T2", "T3", "T4", "Total"};
const char* const kColumnCaptions[] = {"Sharp", "Peak", "Valley", "Normal", "Total"};
// The total is stored first in a row of registers but shown last, hence offset 0 for column 4. A
// value takes two registers, so the offsets step by 2.
const int kColumnOffsets[] = {2, 4, 6, 8, 0};
// The incoming rows of a month grid: total first, then A, B, C.
const int kIncomingMonthRow[] = {0x0A, 0x14, 0x1E, 0x00};

// Where a value label's counter lives, stored on the label.
constexpr char kFamilyProperty[] = "energyFamily";
constexpr char kUserProperty[] = "energyUser";
constexpr char kRowProperty[] = "energyRow";
constexpr char kColumnProperty[] = "energyColumn";

// Builds the object name under which a label is created and later found again by ShowReadings and
// EnableUserLabels, so both sides must go through here. Family 3, user side, row 1, column 4 gives
// CMEpu_B_Total; a real-time name ignores the column, as in RTEpin_A.
QString ValueName(const Family& f, bool user, int row, int column)
{
    const QString name = QLatin1String(f.stem) + (user ? QStringLiteral("u_") : QStringLiteral("in_")) + QLatin1String(kRows[row]);
    return f.month ? name + u'_' + QLatin1String(kColumns[column]) : name;
}

// Captions are named on the user panel alone, where EnableUserLabels has to find them; RTEp row 3
// gives LabelRTEpu_S.
QString CaptionName(const Family& f, int row) { return QStringLiteral("Label%1u_%2").arg(QLatin1String(f.stem), QLatin1String(kRows[row])); }

// The register of a value: of the incoming circuit, of channel c (rows A..C) or of multi-channel
// user k (total row).
int IncomingRegister(const Family& f, int row, int column)
{
    // Current-month Ep, row B, Peak: 0x2600 + 0x14 + 4 = 0x2618. Real-time Ep of row B is 0x2500 +
    // 2 = 0x2502, with the total after C at base + 6.
    return f.month ? f.base + kIncomingMonthRow[row] + kColumnOffsets[column] : f.base + 2 * row;
}
int ChannelRegister(const Family& f, int channel, int column)
{
    // Channels count from 1 and follow the incoming values. Month data starts after four rows of
    // 10, so channel 3 of family 0x2600 begins at 0x2628 + 20 = 0x263C; real-time data starts
    // after four pairs, at base + 8.
    return f.month ? f.base + 0x28 + 10 * (channel - 1) + kColumnOffsets[column] : f.base + 8 + 2 * (channel - 1);
}
int UserTotalRegister(const Family& f, int user, int column)
{
    // The totals begin where 18 channels end: 0x28 + 18 * 10 = 0xDC for a month and 8 + 18 * 2 =
    // 44 for real time. User 1 of family 0x2500 thus lies at 0x252C.
    return f.month ? f.base + 0xDC + 10 * (user - 1) + kColumnOffsets[column] : f.base + 44 + 2 * (user - 1);
}

// Blocks whose last registers are not used.
int UsedCount(int count) { return count == 62 || count == 58 ? count - 2 : count; }

// The user rows a one-channel user empties at each arrival of the block of its family.
const struct {
    // Compared for equality with the start of a reply, so a block that begins elsewhere empties
    // nothing. 0x2628 and 0x2928 are the month bases plus 0x28, where the channel rows begin.
    uint16_t start;
    int family;
} kEmptiedByBlock[] = {{0x2500, 0}, {0x2B00, 1}, {0x2B38, 2}, {0x2628, 3}, {0x2928, 4}};

} // namespace

TFrameSv680_Energy::TFrameSv680_Energy(TFormSelvar680* owner)
    : TFrameSv680_UserPage(owner)
{
    // Model 0 hides Eq and Es, as does a null form. Their labels are still created, so lookups by
    // name find them.
    const bool full = Form() && Form()->ModelIndex != 0;
    // One lambda builds both panels, so they share one layout and differ in object names and in
    // the energyUser property, which later selects the register rule.
    auto buildGroups = [&](QWidget* panel, bool user) {
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        auto* realTime = new QGroupBox(tr("Real Time"), panel);
        realTime->setObjectName(user ? QStringLiteral("GroupBox3") : QStringLiteral("GroupBox6"));
        auto* rtGrid = new QGridLayout(realTime);
        column->addWidget(realTime);
        QGridLayout* monthGrids[2];
        const char* const monthTitles[][3] = {{"Current Month TOU", "GroupBox1", "GroupBox4"},
                                              {"Prior Month TOU", "GroupBox2", "GroupBox5"}};
        for (int m = 0; m < 2; ++m) {
            auto* box = new QGroupBox(tr(monthTitles[m][0]), panel);
            box->setObjectName(QString::fromLatin1(monthTitles[m][user ? 2 : 1]));
            monthGrids[m] = new QGridLayout(box);
            // Row 0 of a month grid holds the tariff captions, one column to the right because
            // column 0 belongs to the row captions.
            for (int c = 0; c < 5; ++c)
                monthGrids[m]->addWidget(new QLabel(tr(kColumnCaptions[c]), box), 0, c + 1);
            column->addWidget(box);
        }
        for (int fi = 0; fi < kFamilyCount; ++fi) {
            const Family& f = kFamilies[fi];
            const bool shown = full || f.model0;
            // The real-time families share one grid, while families 3 and 4 map to month grids 0
            // and 1.
            QGridLayout* grid = f.month ? monthGrids[fi - 3] : rtGrid;
            QWidget* parent = grid->parentWidget();
            for (int row = 0; row < 4; ++row) {
                auto* caption = new QLabel(QLatin1String(f.caption) + QLatin1String(kRowCaptions[row]), parent);
                if (user)
                    caption->setObjectName(CaptionName(f, row));
                const int gridRow = f.month ? row + 1 : row;
                // Real-time families stand side by side as caption and value: Ep in columns 0 and
                // 1, Eq in 2 and 3, Es in 4 and 5.
                const int gridColumn = f.month ? 0 : 2 * fi;
                grid->addWidget(caption, gridRow, gridColumn);
                caption->setVisible(shown);
                for (int c = 0; c < (f.month ? 5 : 1); ++c) {
                    QLabel* value = ValueLabel(ValueName(f, user, row, c), parent);
                    // ValueClick has just the label to go by, so what it needs to work out the
                    // register travels on the label.
                    value->setProperty(kFamilyProperty, fi);
                    value->setProperty(kUserProperty, user);
                    value->setProperty(kRowProperty, row);
                    value->setProperty(kColumnProperty, c);
                    value->setVisible(shown);
                    if (f.clickable) {
                        QFont font = value->font();
                        font.setUnderline(true);
                        value->setFont(font);
                        value->setCursor(Qt::PointingHandCursor);
                        value->setToolTip(tr("Click and modify it!"));
                        value->installEventFilter(this);
                    }
                    grid->addWidget(value, gridRow, f.month ? c + 1 : gridColumn + 1);
                }
            }
        }
    };
    buildGroups(AddPanel(QStringLiteral("PanelIncoming")), false);
    AddPanel(QStringLiteral("Bevel1"))->setFixedHeight(12);
    QWidget* bar = AddPanel(UserBar(PanelParent()));
    auto* clear = new QPushButton(tr("Clear Energy"), bar);
    clear->setObjectName(QStringLiteral("ButtonClearEnergy"));
    connect(clear, &QPushButton::clicked, this, &TFrameSv680_Energy::ButtonClearEnergyClick);
    // The cast relies on UserBar giving the bar a QHBoxLayout; index 2 puts the button after the
    // first two items.
    static_cast<QHBoxLayout*>(bar->layout())->insertWidget(2, clear);
    buildGroups(AddPanel(QStringLiteral("PanelUser")), true);
}

// Fills the labels whose registers lie in one reply, words[0] being register start. A block may
// cover part of a family or several of them, because the labels are tested against the range one
// by one.
void TFrameSv680_Energy::ShowReadings(uint16_t start, const QList<uint16_t>& words)
{
    const TFormSelvar680Form* form = Form();
    const int end = start + UsedCount(int(words.size()));
    const bool selected = UserSelected();
    // Rows B, C and the total are emptied before the fill below, so values this reply does hold
    // for them are written afterwards. Without this step, values of a user shown earlier could
    // stay in rows that get none.
    if (selected && Wiring() == 1)
        for (const auto& e : kEmptiedByBlock)
            if (e.start == start)
                for (int row = 1; row < 4; ++row)
                    for (int c = 0; c < (kFamilies[e.family].month ? 5 : 1); ++c)
                        if (auto* label = Child<QLabel>(ValueName(kFamilies[e.family], true, row, c)))
                            SetText(label, QString());
    // Needs both registers of a value inside the used part, which also keeps the two reads in
    // bounds. A block of 62 words at 0x2500 ends at 0x253C after UsedCount, so a value at 0x253A
    // is shown and one at 0x253C is skipped.
    auto show = [&](const Family& f, bool user, int row, int column, int reg) {
        if (reg < start || reg + 2 > end)
            return;
        if (auto* label = Child<QLabel>(ValueName(f, user, row, column)))
            SetText(label, (form->*f.format)(words[reg - start], words[reg - start + 1]));
    };
    for (const Family& f : kFamilies) {
        for (int row = 0; row < 4; ++row) {
            for (int c = 0; c < (f.month ? 5 : 1); ++c) {
                show(f, false, row, c, IncomingRegister(f, row, c));
                if (!selected)
                    continue;
                // The total goes by the number of the multi-channel user, not by channel; with 0
                // the label is left as it is.
                if (row == 3) {
                    if (const int k = UserTotalNumber())
                        show(f, true, row, c, UserTotalRegister(f, k, c));
                    continue;
                }
                for (int channel = 1; channel <= 18; ++channel)
                    if (UserRowOfChannel(channel) == row)
                        show(f, true, row, c, ChannelRegister(f, channel, c));
            }
        }
    }
}

// Sets the user captions and values by row. When RowStates returns false they keep their state.
// This matters beyond looks, since eventFilter ignores clicks on a disabled label.
void TFrameSv680_Energy::EnableUserLabels()
{
    bool states[4];
    if (!RowStates(states))
        return;
    for (const Family& f : kFamilies)
        for (int row = 0; row < 4; ++row) {
            if (auto* caption = Child<QLabel>(CaptionName(f, row)))
                caption->setEnabled(states[row]);
            for (int c = 0; c < (f.month ? 5 : 1); ++c)
                if (auto* label = Child<QLabel>(ValueName(f, true, row, c)))
                    label->setEnabled(states[row]);
        }
}

// The queued text writes the value 1 to register 0x0837, the same register whose other bits clear
// the logs.
void TFrameSv680_Energy::ButtonClearEnergyClick()
{
    // Resetting the energies cannot be undone: Enter answers No.
    if (ConfirmCommand(tr("Are you sure you want to reset energy?"), UserPrompt::Buttons::YesNoDefaultNo))
        Queue({QStringLiteral("01,10,08,37,00,01,02,00,01")});
}

// Acts on the button's release and still hands the event to the base class, so a click is not
// swallowed here.
bool TFrameSv680_Energy::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto* label = qobject_cast<QLabel*>(watched); label && label->isEnabled())
            ValueClick(label);
    return TFrameSv680_UserPage::eventFilter(watched, event);
}

void TFrameSv680_Energy::ValueClick(QLabel* label)
{
    TFormSelvar680Form* form = Form();
    // An unset property would read as 0 through toInt and pass for the first family, so a label
    // without one is refused.
    if (!form || !label || !label->property(kFamilyProperty).isValid())
        return;
    const Family& f = kFamilies[label->property(kFamilyProperty).toInt()];
    if (!f.clickable)
        return;
    // A preset overwrites a counter: it passes the write gate as every write does.
    if (!form->ConfirmDevicePassword())
        return;
    const bool user = label->property(kUserProperty).toBool();
    const int row = label->property(kRowProperty).toInt();
    const int column = label->property(kColumnProperty).toInt();
    // The register is that of the user shown when the value was clicked, whatever is selected
    // while the box is open.
    const int n = form->SelectedUserNumber;
    // The incoming register is the default; labels of the user panel replace it below.
    int reg = IncomingRegister(f, row, column);
    if (user && row == 3) {
        // User 2, current month, Sharp: 0x2600 + 0xDC + 10 + 2 = 0x26E8.
        reg = UserTotalRegister(f, n, column);
    } else if (user) {
        // The channels of a multi-channel user lie three apart. User 2 has 2, 5 and 8; user 4
        // starts at 10 and has 10, 13 and 16.
        const int a = form->SelectedUserWiring == 1 ? n : n <= 3 ? n : n + 6;
        // A one-channel user's real-time rows all name its channel.
        const int channel = form->SelectedUserWiring == 1 && !f.month ? n : a + 3 * row;
        reg = ChannelRegister(f, channel, column);
    }
    const std::optional<WirePair> value = AskEnergyPresetValue(label->text(), form->font(), [](const QString& text) {
        return EnergyPresetWords(text, 10, EnergyCounter::Signed);
    });
    // Without a value nothing is queued and the counter stays as it was.
    if (value)
        Queue({EnergyPresetWrite(uint16_t(reg), *value)});
}
