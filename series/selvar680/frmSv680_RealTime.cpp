// The real-time metering page of both submeter models, from its value-row tables.
#include "series/selvar680/frmSv680_RealTime.h"

#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using F = TFormSelvar680Form;
using Formatter = QString (F::*)(quint16, quint16) const;

// One incoming value: its offset in the 0x2000 block, label, caption, formatter, and whether
// model 0 shows it.
struct IncomingRow {
    // Counted in words; the value takes this word and the next, and both go to the formatter.
    int offset;
    const char* label;
    const char* caption;
    Formatter format;
    bool model0;
};

// The order here is the order on the page, not that of the registers: the total load at offset 34
// follows the phase loads at 60 to 64. Rows can be moved freely as long as each keeps its offset.
const IncomingRow kIncomingRows[] = {
    {2, "LabelU1", "Volts AN", &F::FormatFloatVoltage, false},
    {4, "LabelU2", "Volts BN", &F::FormatFloatVoltage, false},
    {6, "LabelU3", "Volts CN", &F::FormatFloatVoltage, false},
    {8, "LabelUNavg", "Volts LN Average", &F::FormatFloatVoltage, false},
    {10, "LabelU12", "Volts AB", &F::FormatFloatVoltage, false},
    {12, "LabelU23", "Volts BC", &F::FormatFloatVoltage, false},
    {14, "LabelU31", "Volts CA", &F::FormatFloatVoltage, false},
    {16, "LabelULavg", "Volts LL Average", &F::FormatFloatVoltage, false},
    {18, "LabelIL1", "I A", &F::FormatFloatCurrent, false},
    {20, "LabelIL2", "I B", &F::FormatFloatCurrent, false},
    {22, "LabelIL3", "I C", &F::FormatFloatCurrent, false},
    {24, "LabelILavg", "I Average", &F::FormatFloatCurrent, false},
    {60, "LabelLoadA", "Load A", &F::FormatFloatLoadType, false},
    {62, "LabelLoadB", "Load B", &F::FormatFloatLoadType, false},
    {64, "LabelLoadC", "Load C", &F::FormatFloatLoadType, false},
    {34, "LabelLoadTotal", "Load Total", &F::FormatFloatLoadType, false},
    {36, "LabelPin_A", "Watt A", &F::FormatFloatActivePower, true},
    {38, "LabelPin_B", "Watt B", &F::FormatFloatActivePower, true},
    {40, "LabelPin_C", "Watt C", &F::FormatFloatActivePower, true},
    {26, "LabelPin_S", "Watt Total", &F::FormatFloatActivePower, true},
    {42, "LabelQin_A", "VAR A", &F::FormatFloatReactivePower, false},
    {44, "LabelQin_B", "VAR B", &F::FormatFloatReactivePower, false},
    {46, "LabelQin_C", "VAR C", &F::FormatFloatReactivePower, false},
    {28, "LabelQin_S", "VAR Total", &F::FormatFloatReactivePower, false},
    {48, "LabelSin_A", "VA A", &F::FormatFloatApparentPower, false},
    {50, "LabelSin_B", "VA B", &F::FormatFloatApparentPower, false},
    {52, "LabelSin_C", "VA C", &F::FormatFloatApparentPower, false},
    {30, "LabelSin_S", "VA Total", &F::FormatFloatApparentPower, false},
    {54, "LabelPFin_A", "Pwr Factor A", &F::FormatFloatPowerFactor, false},
    {56, "LabelPFin_B", "Pwr Factor B", &F::FormatFloatPowerFactor, false},
    {58, "LabelPFin_C", "Pwr Factor C", &F::FormatFloatPowerFactor, false},
    {32, "LabelPFin_S", "Pwr Factor Total", &F::FormatFloatPowerFactor, false},
    {0, "LabelF", "Frequency", &F::FormatFloatFrequency, false},
};

// Nine rows a column: the 33 values of the full model in four columns of captions and values,
// which the page's width holds at every text size; the four watts of the other model in one.
constexpr int kIncomingRowsPerColumn = 9;

// The line voltages a meter without harmonics measures no better than greyed.
const char* const kLineVoltages[] = {"LabelU12", "LabelU23", "LabelU31", "LabelULavg"};

// One user quantity: label stem (LabelPu_A), caption name stem (WattAu) and text, its offset in
// a channel record and in a user-total record (-1: no total), and whether model 0 shows it.
struct UserRow {
    const char* stem;
    const char* captionName;
    const char* caption;
    int channelOffset;
    int totalOffset;
    Formatter format;
    bool model0;
};

// The offsets differ between the two record kinds because a total record has no current: active
// power is at 2 in a channel record but at 0 in a total record.
const UserRow kUserRows[] = {
    {"I", "I", "I", 0, -1, &F::FormatFloatCurrent, false},
    {"Load", "Load", "Load", 10, 8, &F::FormatFloatLoadType, false},
    {"P", "Watt", "Watt", 2, 0, &F::FormatFloatActivePower, true},
    {"Q", "VAR", "VAR", 4, 2, &F::FormatFloatReactivePower, false},
    {"S", "VA", "VA", 6, 4, &F::FormatFloatApparentPower, false},
    {"PF", "PwrFactor", "Pwr Factor", 8, 6, &F::FormatFloatPowerFactor, false},
};

// Six values of two words each make a channel record of 12 words; the total record lacks the
// current and so has five values in 10 words.
constexpr int kChannelRecord = 12;
constexpr int kTotalRecord = 10;
// Value labels end in these letters, with S for the total, while caption names use the texts of
// kPhaseCaptions. The total watts are thus LabelPu_S, with the caption WattTotalu.
const char* const kPhases[] = {"A", "B", "C", "S"};
const char* const kPhaseCaptions[] = {"A", "B", "C", "Total"};

QString UserLabelName(const UserRow& row, int phase)
{
    return QStringLiteral("Label%1u_%2").arg(QLatin1String(row.stem), QLatin1String(kPhases[phase]));
}

QString UserCaptionName(const UserRow& row, int phase)
{
    return QStringLiteral("%1%2u").arg(QLatin1String(row.captionName), QLatin1String(kPhaseCaptions[phase]));
}

// Value rows in a grid, captions and values side by side, rowsPerColumn down each column.
void PlaceRow(QGridLayout* grid, int index, int rowsPerColumn, QLabel* caption, QLabel* value)
{
    // Each group of rows takes two grid columns. With nine rows a column, index 10 gives column 2
    // and row 1, so the caption goes to column 2 and the value to column 3.
    const int column = 2 * (index / rowsPerColumn);
    grid->addWidget(caption, index % rowsPerColumn, column);
    grid->addWidget(value, index % rowsPerColumn, column + 1);
}

} // namespace

// Creates only the labels its model shows. Without a form the page falls back to the reduced set,
// since m_full is then false. The later methods look labels up by name and pass over missing ones,
// so they can walk the full tables for both models.
TFrameSv680_RealTime::TFrameSv680_RealTime(TFormSelvar680* owner)
    : TFrameSv680_UserPage(owner)
    , m_full(Form() && Form()->ModelIndex != 0)
{
    QWidget* incoming = AddPanel(QStringLiteral("PanelIncoming"));
    auto* grid = new QGridLayout(incoming);
    int index = 0;
    for (const IncomingRow& row : kIncomingRows) {
        if (!m_full && !row.model0)
            continue;
        // The index advances only for rows that are shown, so the four watts of the reduced page
        // fill rows 0 to 3 without gaps.
        PlaceRow(grid, index++, kIncomingRowsPerColumn, new QLabel(tr(row.caption), incoming),
                 ValueLabel(QString::fromLatin1(row.label), incoming));
    }
    AddPanel(QStringLiteral("Bevel1"))->setFixedHeight(12);

    QWidget* user = AddPanel(QStringLiteral("PanelUser"));
    auto* column = new QVBoxLayout(user);
    column->addWidget(UserBar(user));
    auto* userGrid = new QGridLayout;
    column->addLayout(userGrid);
    index = 0;
    for (const UserRow& row : kUserRows) {
        if (!m_full && !row.model0)
            continue;
        // Four cells make one grid column, one for each phase and the total. The currents take
        // cells 0 to 2, cell 3 is skipped, and Load A starts the next column at cell 4.
        for (int phase = 0; phase < 4; ++phase) {
            if (row.totalOffset < 0 && phase == 3)
                continue;
            auto* caption = new QLabel(tr(row.caption) + u' ' + QLatin1String(kPhaseCaptions[phase]), user);
            // The caption needs a name of its own because EnableUserLabels finds it by that name
            // to grey it together with its value.
            caption->setObjectName(UserCaptionName(row, phase));
            PlaceRow(userGrid, index++, 4, caption, ValueLabel(UserLabelName(row, phase), user));
        }
        if (row.totalOffset < 0)
            ++index;  // the current has no total: keep the columns aligned
    }
    // A meter without harmonics gives no line voltages worth reading.
    if (m_full && Form() && Form()->NoHarmonics)
        for (const char* name : kLineVoltages)
            if (auto* label = Child<QLabel>(QString::fromLatin1(name)))
                label->setEnabled(false);
}

QString TFrameSv680_RealTime::PageClass() const
{
    return QString::fromLatin1(m_full ? Sv680Pages::Sv687_Base : Sv680Pages::Sv680_Base);
}

// Greys or enables values and captions by phase, the fourth state standing for the total. If
// RowStates gives no states, the labels keep the look they have. Names without a label, such as a
// total current, are passed over.
void TFrameSv680_RealTime::EnableUserLabels()
{
    bool states[4];
    if (!RowStates(states))
        return;
    for (const UserRow& row : kUserRows)
        for (int phase = 0; phase < 4; ++phase)
            for (const QString& name : {UserLabelName(row, phase), UserCaptionName(row, phase)})
                if (auto* control = Child<QLabel>(name))
                    control->setEnabled(states[phase]);
}

// Sorts a reply by its start register: incoming circuit, user totals or one of the channel blocks.
// The incoming values are shown whether or not a user is chosen; the rest needs a chosen user.
void TFrameSv680_RealTime::ShowReadings(uint16_t start, const QList<uint16_t>& words)
{
    const TFormSelvar680Form* form = Form();
    // The label is looked up before the words are read, so a quantity this model does not show
    // costs nothing but the lookup.
    auto show = [&](const QString& name, Formatter format, int offset) {
        if (auto* label = Child<QLabel>(name))
            SetText(label, (form->*format)(words[offset], words[offset + 1]));
    };
    if (start == 0x2000) {
        for (const IncomingRow& row : kIncomingRows)
            show(QString::fromLatin1(row.label), row.format, row.offset);
        return;
    }
    if (!UserSelected())
        return;
    // Total records are numbered from 1, and 0 means there is none to show. For number 3 the
    // record starts at word 20, so the watts come from words 20 and 21 and the power factor from
    // 26 and 27.
    if (start == 0x21D8) {
        if (const int n = UserTotalNumber())
            for (const UserRow& row : kUserRows)
                if (row.totalOffset >= 0)
                    show(UserLabelName(row, 3), row.format, kTotalRecord * (n - 1) + row.totalOffset);
        return;
    }
    // Six channel records of 12 words fill 72 words, or 0x48, which is why the second block starts
    // at 0x2148. A start that matches neither of the two named blocks is taken as channels 13 to
    // 18.
    const int firstChannel = start == 0x2100 ? 1 : start == 0x2148 ? 7 : 13;
    // A one-channel user has only phase A: the first block of channels empties the others.
    if (start == 0x2100 && Wiring() == 1)
        for (const UserRow& row : kUserRows)
            for (int phase = 1; phase < 4; ++phase)
                if (auto* label = Child<QLabel>(UserLabelName(row, phase)))
                    SetText(label, QString());
    // Channel 8 in the block from 0x2148 is the second record, so its watts are at 12 + 2, words
    // 14 and 15. A channel that does not belong to the chosen user has a negative row and is
    // skipped.
    for (int c = firstChannel; c < firstChannel + 6; ++c) {
        const int phase = UserRowOfChannel(c);
        if (phase < 0)
            continue;
        for (const UserRow& row : kUserRows)
            show(UserLabelName(row, phase), row.format, kChannelRecord * (c - firstChannel) + row.channelOffset);
    }
}
