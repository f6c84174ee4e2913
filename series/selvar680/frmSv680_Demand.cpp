// The demand pages of both submeter models.
#include "series/selvar680/frmSv680_Demand.h"

#include "foundation/glbMain.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using F = TFormSelvar680Form;
using Formatter = QString (F::*)(quint16, quint16) const;

// A demand group is nine registers: the present value at 0, the prediction at 2 and the maximum at
// 4, two registers each, then the time of the maximum in the three from 6 to 8.
constexpr int kGroupSize = 9;

struct Quantity {
    const char* letter;
    const char* caption;
    Formatter format;
};

// The index in this table is the quantity number that GroupRegister and ValueOf take. The letter
// goes into the label names, and format turns a register pair into text.
const Quantity kQuantities[] = {
    {"I", "I", &F::FormatFloatCurrent},
    {"P", "Watt", &F::FormatFloatActivePower},
    {"Q", "VAR", &F::FormatFloatReactivePower},
    {"S", "VA", &F::FormatFloatApparentPower},
};
// Index 3 is the total, whose letter S in a label name is not the apparent power: "Su_S_Dema" has
// the quantity first and the phase after it.
const char* const kPhases[] = {"A", "B", "C", "S"};
const char* const kPhaseCaptions[] = {"A", "B", "C", "Total"};
// Value columns in screen order, with the offset of their value in a group.
const char* const kColumns[] = {"Dema", "DemaMax", "DemaMaxTime", "DemaFore"};
const char* const kColumnCaptions[] = {"Current", "Maximum", "Time Stamp", "Prediction"};
const int kColumnOffsets[] = {0, 4, 6, 2};

// Blocks whose last registers are not used.
int UsedCount(uint16_t start, int count)
{
    // A block of 74 registers counts as 72, which is eight groups of nine, or two channels of 36.
    if (count == 74 || start == 0x3045)
        return count - 2;
    return count;
}

} // namespace

TFrameSv680_Demand::TFrameSv680_Demand(TFormSelvar680* owner)
    : TFrameSv680_UserPage(owner)
    , m_full(Form() && Form()->ModelIndex != 0)
{
    auto buildPanel = [this](const QString& name, bool user) {
        QWidget* panel = AddPanel(name);
        auto* grid = new QGridLayout(panel);
        auto* title = new QLabel(tr("Demand"), panel);
        QFont font = title->font();
        font.setBold(true);
        font.setUnderline(true);
        title->setFont(font);
        grid->addWidget(title, 0, 0);
        for (int c = 0; c < 4; ++c)
            grid->addWidget(new QLabel(tr(kColumnCaptions[c]), panel), 0, c + 1);
        int row = 1;
        // The smaller model runs through quantity 1 alone, the active power; the full one takes
        // all four.
        for (int q = m_full ? 0 : 1; q < (m_full ? 4 : 2); ++q) {
            for (int p = 0; p < 4; ++p) {
                if (q == 0 && p == 3)
                    continue;  // there is no current total
                auto* caption = new QLabel(tr(kQuantities[q].caption) + u' ' + QLatin1String(kPhaseCaptions[p]), panel);
                // Only the user's captions need a name, since EnableUserLabels finds them by it to
                // enable or grey them.
                if (user)
                    caption->setObjectName(QStringLiteral("Label%1u_%2").arg(QLatin1String(kQuantities[q].letter),
                                                                            QLatin1String(kPhases[p])));
                grid->addWidget(caption, row, 0);
                for (int c = 0; c < 4; ++c) {
                    QString name = QStringLiteral("%1%2_%3_%4").arg(QLatin1String(kQuantities[q].letter),
                                                                    user ? QStringLiteral("u") : QStringLiteral("in"),
                                                                    QLatin1String(kPhases[p]), QLatin1String(kColumns[c]));
                    if (!m_full && user && p == 3 && c == 2)
                        name = QStringLiteral("Pu_S_DemaMaxtime");  // the model-0 page spells it so
                    grid->addWidget(ValueLabel(name, panel), row, c + 1);
                }
                ++row;
            }
        }
        return panel;
    };
    buildPanel(QStringLiteral("Panel1"), false);
    AddPanel(QStringLiteral("Bevel1"))->setFixedHeight(12);
    QWidget* bar = AddPanel(UserBar(PanelParent()));
    auto* clear = new QPushButton(tr("Clear Demand"), bar);
    clear->setObjectName(QStringLiteral("ButtonClearDema"));
    connect(clear, &QPushButton::clicked, this, &TFrameSv680_Demand::ButtonClearDemaClick);
    // The cast is unchecked, so the bar from UserBar must have a QHBoxLayout.
    static_cast<QHBoxLayout*>(bar->layout())->insertWidget(2, clear);
    buildPanel(QStringLiteral("Panel4"), true);
}

QString TFrameSv680_Demand::PageClass() const
{
    return QString::fromLatin1(m_full ? Sv680Pages::Sv687_Demand : Sv680Pages::Sv680_Demand);
}

// Finds the label by the name the constructor gave it. The smaller model has no labels for
// current, reactive or apparent power, so callers have to test for null.
QLabel* TFrameSv680_Demand::ValueOf(bool user, int quantity, int phase, int column) const
{
    const QString circuit = user ? QStringLiteral("u") : QStringLiteral("in");
    const QString name = QStringLiteral("%1%2_%3_%4").arg(QLatin1String(kQuantities[quantity].letter), circuit,
                                                          QLatin1String(kPhases[phase]), QLatin1String(kColumns[column]));
    if (QLabel* label = Child<QLabel>(name))
        return label;
    return user && phase == 3 && column == 2 ? Child<QLabel>(QStringLiteral("Pu_S_DemaMaxtime")) : nullptr;
}

// The areas follow each other without a gap. Incoming totals for P, Q and S fill 27 registers from
// 0x2D00, then three phases of 36 end at 27 + 108 = 135, which is 0x2D87. There the 18 user
// channels of 36 begin, and after 648 registers the user totals of 27 each start at 0x300F.
// Incoming phase B active power is at 0x2D00 + 27 + 36 + 9 = 0x2D48.
int TFrameSv680_Demand::GroupRegister(bool user, int quantity, int phase) const
{
    // There is no current total, and without this test quantity - 1 would be negative in the total
    // formulas below.
    if (quantity == 0 && phase == 3)
        return -1;
    if (!user)
        return 0x2D00 + (phase == 3 ? kGroupSize * (quantity - 1) : 27 + 36 * phase + kGroupSize * quantity);
    if (phase == 3) {
        const int k = UserTotalNumber();
        return k ? 0x300F + 27 * (k - 1) + kGroupSize * (quantity - 1) : -1;
    }
    // The first channel that UserRowOfChannel puts in this row supplies the values; if none does,
    // -1 tells ShowReadings to skip the row.
    for (int c = 1; c <= 18; ++c)
        if (UserRowOfChannel(c) == phase)
            return 0x2D87 + 36 * (c - 1) + kGroupSize * quantity;
    return -1;
}

void TFrameSv680_Demand::ShowReadings(uint16_t start, const QList<uint16_t>& words)
{
    const TFormSelvar680Form* form = Form();
    const bool userBlock = start >= 0x2D87;
    if (userBlock && !UserSelected())
        return;
    // A one-channel user has phase A only: the first channel block empties the others.
    if (start == 0x2D87 && Wiring() == 1)
        for (int q = 0; q < 4; ++q)
            for (int p = 1; p < 4; ++p)
                for (int c = 0; c < 4; ++c)
                    if (QLabel* label = ValueOf(true, q, p, c))
                        SetText(label, QString());
    const int used = UsedCount(start, int(words.size()));
    for (int q = 0; q < 4; ++q) {
        for (int p = 0; p < 4; ++p) {
            const int reg = GroupRegister(userBlock, q, p);
            // Shows only groups that lie wholly in the used part of the block; a register of -1
            // fails the first test. For a 74-register block from 0x2D87, channel 2's last group
            // covers 63 to 71 and is shown, while channel 3 starts at 72 and waits for another
            // block.
            if (reg < start || reg + kGroupSize > start + used)
                continue;
            const int o = reg - start;
            for (int c = 0; c < 4; ++c) {
                QLabel* label = ValueOf(userBlock, q, p, c);
                if (!label)
                    continue;
                // For channel 2's active power in that block o is 36 + 9 = 45, so the maximum is
                // read from words 49 and 50 and its time from 51 to 53.
                const int at = o + kColumnOffsets[c];
                SetText(label, c == 2 ? FormatPackedDateTime(words[at], words[at + 1], words[at + 2])
                                      : (form->*kQuantities[q].format)(words[at], words[at + 1]));
            }
        }
    }
}

void TFrameSv680_Demand::EnableUserLabels()
{
    bool states[4];
    // If RowStates returns false the array is not read and the labels keep their state.
    if (!RowStates(states))
        return;
    for (int q = 0; q < 4; ++q) {
        for (int p = 0; p < 4; ++p) {
            if (auto* caption = Child<QLabel>(QStringLiteral("Label%1u_%2").arg(QLatin1String(kQuantities[q].letter),
                                                                                     QLatin1String(kPhases[p]))))
                caption->setEnabled(states[p]);
            for (int c = 0; c < 4; ++c)
                if (QLabel* label = ValueOf(true, q, p, c))
                    label->setEnabled(states[p]);
        }
    }
}

void TFrameSv680_Demand::ButtonClearDemaClick()
{
    if (ConfirmCommand(tr("Are you sure you want to reset demand?")))
        Queue({QStringLiteral("01,10,08,37,00,01,02,00,02")});
}
