// The harmonics page of the Selvar 687.
#include "series/selvar680/frmSv687_Harmonious.h"

#include "device/PageTextSize.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using F = TFormSelvar680Form;

// Column 0 holds the row captions, columns 1 to 6 the summary figures and columns 7 to 36 the
// orders 2 to 31, which makes 37. Row 0 holds the column captions, rows 1 to 3 the voltage phases
// and rows 4 to 6 the current phases of the chosen user.
constexpr int kColumns = 37;
constexpr int kRows = 7;
constexpr int kFirstHarmonicColumn = 7;
constexpr int kChannelHarmonics = 31;  // THD and orders 2..31 per channel

// A cell that has no value.
const QString kNoValue = QStringLiteral("  --");

// The tens digit is tested before the last digit, so that 11 to 13 take "th" like the other teens:
// 12 gives "12th", while 22 gives "22nd" and 31 gives "31st".
QString OrderCaption(int order)
{
    const int last = order % 10;
    const char* suffix = (order / 10 == 1 || last > 3 || last == 0) ? "th" : last == 1 ? "st" : last == 2 ? "nd" : "rd";
    return QString::number(order) + QLatin1String(suffix);
}

// The first channel of each current-harmonics block and the registers of it in use.
struct HarmonicsBlock {
    uint16_t start;
    int firstChannel;
};
// Each block spans three channels of 31 words, 93 or 0x5D in all, so the starts lie that far
// apart: 0x3300 + 0x5D = 0x335D.
const HarmonicsBlock kCurrentBlocks[] = {{0x3300, 1},  {0x335D, 4},  {0x33BA, 7},
                                         {0x3417, 10}, {0x3474, 13}, {0x34D1, 16}};

} // namespace

TFrameSv687_Harmonious::TFrameSv687_Harmonious(TFormSelvar680* owner)
    : TFrameSv680_UserPage(owner)
{
    QWidget* incoming = AddPanel(QStringLiteral("PanelIncoming"));
    auto* top = new QGridLayout(incoming);
    const char* const incomingRows[][2] = {
        {"Unbalance I", "LabelI_unbl"}, {"THD Volts Average", "LabelTHD_Vavg"}, {"Unbalance V", "LabelU_unbl"}};
    for (int i = 0; i < 3; ++i) {
        top->addWidget(new QLabel(tr(incomingRows[i][0]), incoming), 0, 2 * i);
        top->addWidget(ValueLabel(QString::fromLatin1(incomingRows[i][1]), incoming), 0, 2 * i + 1);
    }
    AddPanel(QStringLiteral("Bevel1"))->setFixedHeight(12);

    QWidget* user = AddPanel(QStringLiteral("PanelUser"));
    auto* column = new QVBoxLayout(user);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget* bar = UserBar(user);
    // The cast relies on UserBar laying its bar out in a QHBoxLayout; the two inserts below need
    // that type to place the unbalance at positions 2 and 3 of the row.
    auto* barRow = static_cast<QHBoxLayout*>(bar->layout());
    auto* caption = new QLabel(tr("Unbalance I"), bar);
    caption->setObjectName(QStringLiteral("LabelUbI"));
    barRow->insertWidget(2, caption);
    barRow->insertWidget(3, ValueLabel(QStringLiteral("LabelIu_unbl"), bar));
    column->addWidget(bar);

    StringGridUI = new QTableWidget(kRows, kColumns, user);
    StringGridUI->setObjectName(QStringLiteral("StringGridUI"));
    StringGridUI->horizontalHeader()->hide();
    StringGridUI->verticalHeader()->hide();
    StringGridUI->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridUI->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridUI->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridUI->setToolTip(tr("Note: Blank means no harmonic!"));
    // The grid grows with the text size: 6 pixels of column and 1 of row per point above 8.
    const int grow = PageTextSize() - 8;
    StringGridUI->horizontalHeader()->setDefaultSectionSize(StringGridUI->horizontalHeader()->defaultSectionSize() + 6 * grow);
    StringGridUI->verticalHeader()->setDefaultSectionSize(StringGridUI->verticalHeader()->defaultSectionSize() + grow);
    // Read after the growth above, so the wider columns scale with the text too. At 10 points,
    // grow is 2 and the default column gains 12 pixels.
    const int width = StringGridUI->horizontalHeader()->defaultSectionSize();
    StringGridUI->setColumnWidth(0, 2 * width);
    for (int c = 1; c <= 6; ++c)
        StringGridUI->setColumnWidth(c, 3 * width / 2);
    const char* const captions[] = {"THD", "Odd THD", "Even THD", "THFF", "Crest Factor", "K Factor"};
    for (int c = 1; c <= 6; ++c)
        SetCell(0, c, tr(captions[c - 1]));
    for (int c = kFirstHarmonicColumn; c < kColumns; ++c)
        SetCell(0, c, OrderCaption(c - kFirstHarmonicColumn + 2));
    const char* const rowCaptions[] = {"Harmonic V A", "Harmonic V B", "Harmonic V C",
                                       "Harmonic I A", "Harmonic I B", "Harmonic I C"};
    for (int r = 1; r < kRows; ++r)
        SetCell(r, 0, tr(rowCaptions[r - 1]));
    // The corner needs an item even though it shows nothing, because the colouring below
    // dereferences the item of each cell in row 0 and column 0.
    SetCell(0, 0, QString());
    // The caption cells are fixed: black text on the button face.
    auto fixed = [this](QTableWidgetItem* item) {
        item->setBackground(palette().button());
        item->setForeground(Qt::black);
    };
    for (int c = 0; c < kColumns; ++c)
        fixed(StringGridUI->item(0, c));
    for (int r = 1; r < kRows; ++r)
        fixed(StringGridUI->item(r, 0));
    // Voltages have no K factor, and currents have neither THFF nor crest factor. ShowReadings
    // does not write these cells, so the mark put here stays until a user row is refilled.
    for (int r = 1; r <= 3; ++r)
        SetCell(r, 6, kNoValue);
    for (int r = 4; r <= 6; ++r)
        SetCell(r, 4, kNoValue), SetCell(r, 5, kNoValue);
    column->addWidget(StringGridUI);
}

// An empty result means either a blank cell or one that has not been given an item yet.
QString TFrameSv687_Harmonious::Cell(int row, int column) const
{
    const QTableWidgetItem* item = StringGridUI->item(row, column);
    return item ? item->text() : QString();
}

// Creates the item on first use, and the table then owns it. Later calls change only the text of
// the same item, so the colours of the caption cells survive.
void TFrameSv687_Harmonious::SetCell(int row, int column, const QString& text)
{
    QTableWidgetItem* item = StringGridUI->item(row, column);
    if (!item) {
        StringGridUI->setItem(row, column, new QTableWidgetItem(text));
        return;
    }
    if (item->text() != text)
        item->setText(text);
}

// Starts at column 1 to spare the row caption.
void TFrameSv687_Harmonious::FillUserRow(int row, const QString& text)
{
    for (int c = 1; c < kColumns; ++c)
        SetCell(row, c, text);
}

// Prepares the current rows for the chosen user before readings arrive, wiping what the previous
// user left there. The voltage rows are not touched.
void TFrameSv687_Harmonious::EnableUserLabels()
{
    const bool selected = UserSelected();
    const int wiring = Wiring();
    // A selected user with a wiring outside 1 to 3 leaves labels and rows as they were, since the
    // wiring serves as the number of phases below.
    if (selected && (wiring < 1 || wiring > 3))
        return;
    // Unbalance compares phases, so its caption and value are greyed for a single-phase user and
    // when no user is selected.
    const bool multi = selected && wiring != 1;
    for (const char* name : {"LabelUbI", "LabelIu_unbl"})
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
            label->setEnabled(multi);
    // Rows the user has are emptied for its values; the others carry the no-value mark.
    const int phases = selected ? wiring : 0;
    // With wiring 2, rows 4 and 5 are emptied and row 6 gets the mark; with no user, all three
    // rows get it.
    for (int p = 0; p < 3; ++p)
        FillUserRow(4 + p, p < phases ? QString() : kNoValue);
    if (!selected)
        return;
    // The emptying above also cleared the THFF and crest factor cells, which currents do not have,
    // so their mark is set again.
    for (int r = 4; r <= 6; ++r)
        SetCell(r, 4, kNoValue), SetCell(r, 5, kNoValue);
}

// Dispatches on the start register of the reply. The voltage block is shown whether or not a user
// is selected; the other blocks fill only the rows of the selected user's channels.
void TFrameSv687_Harmonious::ShowReadings(uint16_t start, const QList<uint16_t>& words)
{
    const TFormSelvar680Form* form = Form();
    // A zero harmonic is left blank, as the grid's tooltip tells the user; the summary columns
    // show their zeros.
    auto harmonic = [form](quint16 value) { return value == 0 ? QString() : form->FormatPercent2(value); };
    if (start == 0x3200) {
        SetText(findChild<QLabel*>(QStringLiteral("LabelU_unbl")), form->FormatPercent(words[0]));
        SetText(findChild<QLabel*>(QStringLiteral("LabelTHD_Vavg")), form->FormatPercent2(words[4]));
        SetText(findChild<QLabel*>(QStringLiteral("LabelI_unbl")), form->FormatPercent(words[95]));
        for (int p = 0; p < 3; ++p) {
            SetCell(p + 1, 1, form->FormatPercent2(words[1 + p]));
            // Words 5 to 94 hold 30 orders for each phase in turn: order 2 of phase B is word 35
            // and goes to row 2, column 7.
            for (int h = 0; h < 30; ++h)
                SetCell(p + 1, kFirstHarmonicColumn + h, harmonic(words[5 + 30 * p + h]));
            SetCell(p + 1, 2, form->FormatPercent2(words[96 + 4 * p]));
            SetCell(p + 1, 3, form->FormatPercent2(words[97 + 4 * p]));
            // The crest factor comes before THFF in the registers but after it in the grid, hence
            // column 5 before column 4. For phase C these are words 106 and 107, the last ones
            // read here.
            SetCell(p + 1, 5, form->FormatThousandths(words[98 + 4 * p]));
            SetCell(p + 1, 4, form->FormatPercent2(words[99 + 4 * p]));
        }
        return;
    }
    if (!UserSelected())
        return;
    // The grid row of a channel: phase C only for a three-phase user.
    auto rowOf = [this](int channel) {
        const int phase = UserRowOfChannel(channel);
        return phase < 0 || (phase == 2 && Wiring() != 3) ? -1 : 4 + phase;
    };
    if (start == 0x32A0) {
        for (int c = 1; c <= 18; ++c) {
            const int row = rowOf(c);
            if (row < 0)
                continue;
            // Three words per channel: odd THD, even THD and K factor. Channel 4 starts at word 9.
            const int at = 3 * (c - 1);
            SetCell(row, 2, form->FormatPercent2(words[at]));
            SetCell(row, 3, form->FormatPercent2(words[at + 1]));
            SetCell(row, 6, form->FormatTenths(words[at + 2]));
        }
        return;
    }
    for (const HarmonicsBlock& block : kCurrentBlocks) {
        if (block.start != start)
            continue;
        for (int c = block.firstChannel; c < block.firstChannel + 3; ++c) {
            const int row = rowOf(c);
            if (row < 0)
                continue;
            // The offset counts from the block's own first channel: in the block of channels 4 to
            // 6, channel 5 has its THD at word 31 and its orders 2 to 31 at words 32 to 61.
            const int at = kChannelHarmonics * (c - block.firstChannel);
            SetCell(row, 1, form->FormatPercent2(words[at]));
            for (int h = 0; h < 30; ++h)
                SetCell(row, kFirstHarmonicColumn + h, harmonic(words[at + 1 + h]));
        }
    }
    // The last block carries the users' current unbalance behind its 93 harmonic words, so total
    // number 1 reads word 93. A total number of 0 leaves the label alone.
    if (start == 0x34D1)
        if (const int n = UserTotalNumber())
            SetText(findChild<QLabel*>(QStringLiteral("LabelIu_unbl")), form->FormatPercent(words[92 + n]));
}
