/*
 * Builds and fills a scrolling page with two tables of energies and one of maximum demands, five
 * tariffs across. The constructor creates every table from the row descriptions below, names each
 * value label after its row and tariff, then hides what the firmware lacks. Incoming register
 * blocks are told apart by their start address, and the values reach their labels through the same
 * names. A click on an energy presets its register and asks for the table again. Saving reads the
 * texts back from the labels, so a file holds what the page shows.
 */
#include "series/dornix_vi/frmQMT_TimeEnergyPage.h"

#include "foundation/glbMain.h"
#include "device/PageColumn.h"
#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Design positions: the tables' columns and rows, the group boxes in Panel4.
constexpr int kColumnLeft[] = {120, 232, 344, 456, 568};
// Tops of the five energy rows. The demand table has eight rows of three lines each and computes
// its tops from the two constants further down.
constexpr int kRowTop[] = {46, 78, 110, 142, 174};
constexpr int kGroupLeft = 9;
constexpr int kGroupWidth = 697;
constexpr int kDemandRowTop = 46;
// A demand row takes three labels of 17 pixels, 51 in all, which leaves 15 free before the next
// row.
constexpr int kDemandRowStep = 66;
constexpr int kPanelWidth = 765;

// The order is the tariff index used throughout: register offsets, label names and reset registers
// count from it. The words are translated for headings, but enter the demand labels' object names
// untranslated, so that lookups work in any language.
const char* const kTariffs[] = {"Sharp", "Peak", "Valley", "Normal", "Total"};
// The tariff words of the energy labels.
const char* const kTariffNames[] = {"sharp", "peak", "trough", "even", "total"};

// Energy rows: header, label stem, formatter; the register offset is 10 x tariff + 2 x row.
struct EnergyRow {
    const char* header;
    const char* stem;
    ViWordFormatter format;
};
// The order of the rows is the order of the registers within a tariff, so a row moved here would
// show another row's value. Eq_exp (row 3) of the valley tariff (2) is at offset 10 x 2 + 2 x 3 =
// 26.
const EnergyRow kEnergyRows[] = {
    {"Ep_imp", "LabelEp_pos_", ViWords::EnergyKWh},  {"Ep_exp", "LabelEp_neg_", ViWords::EnergyKWh},
    {"Eq_imp", "Eq_L_", ViWords::EnergyKvarh},       {"Eq_exp", "Eq_C_", ViWords::EnergyKvarh},
    {"Es", "LabelEs_", ViWords::EnergyKVAh},
};

using Formatter = QString (DornixVIFormat::*)(int) const;

// Demand rows: header, the label stem of each tariff (they differ in case), the suffix after
// the tariff word and the value's formatter. Date and time labels put "Date" or "Time" before
// the suffix.
struct DemandRow {
    const char* header;
    const char* stems[5];
    const char* suffix;
    Formatter format;
};
// Here too the row order is the register order: ShowDemands takes the row from a record's position
// in the block. The stems must stay as spelled for any code that looks the labels up by name.
const DemandRow kDemandRows[] = {
    {"Watt (imp)", {"labelWatt", "labelWatt", "labelWatt", "labelWatt", "labelWatt"}, "_imp", &DornixVIFormat::FormatActivePower},
    {"Watt (exp)", {"labelWatt", "labelWatt", "labelWatt", "labelWatt", "labelWatt"}, "_exp", &DornixVIFormat::FormatActivePower},
    {"VAR (imp)", {"labelVar", "labelVar", "labelVAR", "labelVAR", "labelVAR"}, "_L", &DornixVIFormat::FormatReactivePower},
    {"VAR (exp)", {"labelVar", "labelVar", "labelVAR", "labelVAR", "labelVAR"}, "_C", &DornixVIFormat::FormatReactivePower},
    {"VA", {"labelVa", "labelVA", "labelVA", "labelVA", "labelVA"}, "", &DornixVIFormat::FormatApparentPower},
    {"I A ", {"labelIa", "labelIa", "labelIa", "labelIa", "labelIA"}, "", &DornixVIFormat::FormatCurrent},
    {"I B", {"labelIb", "labelIb", "labelIb", "labelIb", "labelIb"}, "", &DornixVIFormat::FormatCurrent},
    {"I C", {"labelIc", "labelIc", "labelIc", "labelIc", "labelIc"}, "", &DornixVIFormat::FormatCurrent},
};

// Builds the object name that links a cell to its value: row 0, tariff 0 with "_Inc" gives
// "LabelEp_pos_sharp_Inc". Creating, filling and saving the table all go through this function, so
// a change here keeps them in step.
QString EnergyLabelName(int row, int tariff, const QString& suffix)
{
    return QLatin1String(kEnergyRows[row].stem) + QLatin1String(kTariffNames[tariff]) + suffix;
}

// The part goes between tariff and suffix: row 0, tariff 0 with "Date" gives
// "labelWattSharpDate_imp". The suffix is what keeps the import and export rows apart, as their
// stems are the same.
QString DemandLabelName(int row, int tariff, const char* part = "")
{
    const DemandRow& r = kDemandRows[row];
    return QLatin1String(r.stems[tariff]) + QLatin1String(kTariffs[tariff]) + QLatin1String(part) + QLatin1String(r.suffix);
}

QLabel* Place(QLabel* label, int left, int top, int width = 104)
{
    label->setGeometry(left, top, width, 17);
    return label;
}

}  // namespace

// Static, taking the form as an argument, so the question can be asked without a page.
bool TFrameQMT_TimeEnergyPage::HasIncrementalEnergy(const TFormDornixVIForm& form) { return form.InTOURange(); }

TFrameQMT_TimeEnergyPage::TFrameQMT_TimeEnergyPage(TFormDornixVI* owner, const Layout& layout)
    : TFrameQM_Page(owner)
    , m_layout(layout)
{
    // The order of the steps matters: Panel4 has to exist before the tables, which take it as
    // their parent, and the demand table reads m_layout, set in the initializer list.
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(ScrollBox1);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    Panel4 = new QWidget(inner);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // The full height ends 7 pixels below the demand table, which starts at 448 and is 632 high:
    // 1080 + 7 = 1087.
    Panel4->setFixedSize(kPanelWidth, 1087);
    GroupBox1 = AddEnergyTable(layout.accumulatedCaption, QString(), 16);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox4 = AddEnergyTable(layout.incrementalCaption, QStringLiteral("_Inc"), 232);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    AddDemandTable(layout.demandCaption);
    Panel1 = new QWidget(inner);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedSize(kPanelWidth, 56);
    ButtonSave = new QPushButton(tr("Save"), Panel1);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(tr("Save to File"));
    ButtonSave->setGeometry(456, 16, 65, 25);
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameQMT_TimeEnergyPage::ButtonSaveClick);
    column->addWidget(Panel4);
    column->addWidget(Panel1);
    column->addStretch(1);
    // The scroll area takes ownership of the inner widget. Its layout has to be in place before
    // this call, or the widget would not be shown.
    ScrollBox1->setWidget(inner);
    ScrollBox1->setWidgetResizable(true);
    KeepFittedToContent(ScrollBox1);
    // Counting back from the end puts the box ahead of the last two items already in the column.
    Content->insertWidget(Content->count() - 2, ScrollBox1);
    FillColumnWith(Content, ScrollBox1);
    // The tables' whole width beside the vertical scroll bar: the box scrolls only down.
    ScrollBox1->setMinimumWidth(kPanelWidth + ScrollBox1->verticalScrollBar()->sizeHint().width());
    ScrollOnlyDown(ScrollBox1);

    // The tables the meter has by its firmware.
    const bool incremental = Form() && HasIncrementalEnergy(*Form());
    // The current month keeps its demand table on any firmware. Without incremental energies that
    // table moves up into the gap at 232, and the panel shrinks to 232 + 632 + 7 = 871.
    if (layout.currentMonth) {
        if (!incremental) {
            GroupBox4->hide();
            GroupBox3->move(kGroupLeft, 232);
            Panel4->setFixedHeight(871);
        }
    } else if (!incremental) {
        // Only the accumulated table is left, ending at 16 + 209 = 225, with 16 pixels below it.
        GroupBox4->hide();
        GroupBox3->hide();
        Panel4->setFixedHeight(241);
    } else if (FirmwareBelow350()) {
        // Both energy tables stay, the second ending at 232 + 209 = 441, again with 16 pixels
        // below. Hidden tables keep their labels, so a block that arrives for them is still
        // written without harm to the layout.
        GroupBox3->hide();
        Panel4->setFixedHeight(457);
    }
    LimitToReferenceWidth(Panel4);
    LimitToReferenceWidth(Panel1);
}

bool TFrameQMT_TimeEnergyPage::FirmwareBelow350() const { return !FirmwareFrom("3.50"); }

// Adds one energy table to Panel4 at the given top. The suffix does two jobs: it keeps the label
// names of the two tables distinct, and a non-empty one sends clicks to the incremental handler.
QGroupBox* TFrameQMT_TimeEnergyPage::AddEnergyTable(const char* caption, const QString& suffix, int top)
{
    auto* box = new QGroupBox(tr(caption), Panel4);
    box->setGeometry(kGroupLeft, top, kGroupWidth, 209);
    for (int t = 0; t < 5; ++t)
        Place(new QLabel(tr(kTariffs[t]), box), kColumnLeft[t], 20);
    for (int q = 0; q < 5; ++q) {
        Place(new QLabel(tr(kEnergyRows[q].header), box), 16, kRowTop[q], 90);
        for (int t = 0; t < 5; ++t) {
            auto* label = new ViClickLabel(box, 104);
            label->setObjectName(EnergyLabelName(q, t, suffix));
            // The tag is the value's register offset within its block. Preset adds it to the block
            // address, and ShowEnergies computes the same offset, so the two formulas must agree.
            label->setProperty("tag", 10 * t + 2 * q);
            SetTextColor(label, ValueColor());
            QFont underlined = label->font();
            underlined.setUnderline(true);
            label->setFont(underlined);
            label->setCursor(Qt::PointingHandCursor);
            label->setToolTip(tr("Click and modify it!"));
            Place(label, kColumnLeft[t], kRowTop[q]);
            // The label and the flag are captured by value, since the loop variable and the suffix
            // are gone when the click comes.
            connect(label, &ViClickLabel::clicked, this, [this, label, incremental = !suffix.isEmpty()] {
                if (incremental)
                    LabelEp_pos_sharp_IncClick(label);
                else
                    LabelEp_pos_sharpClick(label);
            });
        }
    }
    return box;
}

// Every cell is three labels stacked 17 pixels apart: the value, then the date and the time that
// belong to it. Only the value gets the value colour.
void TFrameQMT_TimeEnergyPage::AddDemandTable(const char* caption)
{
    GroupBox3 = new QGroupBox(tr(caption), Panel4);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(kGroupLeft, 448, kGroupWidth, 632);
    for (int t = 0; t < 5; ++t)
        Place(new QLabel(tr(kTariffs[t]), GroupBox3), kColumnLeft[t], 20);
    for (int r = 0; r < 8; ++r) {
        const int top = kDemandRowTop + kDemandRowStep * r;
        Place(new QLabel(tr(kDemandRows[r].header), GroupBox3), 16, top, 90);
        for (int t = 0; t < 5; ++t) {
            auto* value = Place(new TValueLabel(GroupBox3, 104), kColumnLeft[t], top);
            value->setObjectName(DemandLabelName(r, t));
            SetTextColor(value, ValueColor());
            Place(new TValueLabel(GroupBox3, 104), kColumnLeft[t], top + 17)->setObjectName(DemandLabelName(r, t, "Date"));
            Place(new TValueLabel(GroupBox3, 104), kColumnLeft[t], top + 34)->setObjectName(DemandLabelName(r, t, "Time"));
        }
    }
    // Only the current month's demands can be cleared, so the prior month's page gets no buttons.
    if (!m_layout.currentMonth)
        return;
    const char* const buttons[] = {"ButtonClearSharp", "ButtonClearPeak", "ButtonClearValley", "ButtonClearNormal",
                                   "ButtonClearTotal"};
    for (int t = 0; t < 5; ++t) {
        auto* button = new QPushButton(tr("Clear %1").arg(tr(kTariffs[t])), GroupBox3);
        button->setObjectName(QLatin1String(buttons[t]));
        button->setGeometry(kColumnLeft[t], 582, 97, 25);
        connect(button, &QPushButton::clicked, this, [this, t] { ButtonClearClick(t); });
    }
}

// The demands come in two blocks, because three tariffs of 8 records of 4 words fill 0x60 words.
// For the current month they start at 0x7500 and 0x7560. A block with any other start is ignored.
void TFrameQMT_TimeEnergyPage::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == m_layout.accumulatedBlock)
        ShowEnergies(words, QString());
    else if (start == m_layout.incrementalBlock)
        ShowEnergies(words, QStringLiteral("_Inc"));
    else if (start == m_layout.demandBlock)
        ShowDemands(words, 0, 3);
    else if (start == m_layout.demandBlock + 0x60)
        ShowDemands(words, 3, 2);
}

void TFrameQMT_TimeEnergyPage::ShowEnergies(const QList<uint16_t>& words, const QString& suffix)
{
    const TFormDornixVIForm* form = Form();
    if (!form)
        return;
    // The largest offset used is 10 x 4 + 2 x 4 = 48, so 50 words fill the table. The two further
    // words of the current month's accumulated read are past the last cell.
    for (int t = 0; t < 5; ++t)
        for (int q = 0; q < 5; ++q)
            SetValue(findChild<QLabel*>(EnergyLabelName(q, t, suffix)), kEnergyRows[q].format(*form, words, 10 * t + 2 * q));
}

// Takes a block of 4-word records, eight rows for each tariff in turn. The words must hold 32 for
// every tariff asked for, since the four words of a record are indexed without a check.
void TFrameQMT_TimeEnergyPage::ShowDemands(const QList<uint16_t>& words, int firstTariff, int tariffs)
{
    const TFormDornixVIForm* form = Form();
    if (!form)
        return;
    // In the second block, i = 9 gives tariff 3 + 1 = 4 and row 1, the total of "Watt (exp)", from
    // words 36 to 39.
    for (int i = 0; i < 8 * tariffs; ++i) {
        const int tariff = firstTariff + i / 8;
        const int row = i % 8;
        const QList<uint16_t> w = words.mid(4 * i, 4);
        SetValue(findChild<QLabel*>(DemandLabelName(row, tariff)), (form->Format().*kDemandRows[row].format)(w[0]));
        // The third word of a record serves both the date and the time, so the two calls overlap
        // on w[2].
        SetValue(findChild<QLabel*>(DemandLabelName(row, tariff, "Date")), DornixVIParse::FormatRegisterDate(w[1], w[2]));
        SetValue(findChild<QLabel*>(DemandLabelName(row, tariff, "Time")), DornixVIParse::FormatRegisterTime(w[2], w[3]));
    }
}

// The register is the block plus the label's tag: peak Eq_imp has tag 10 + 4 = 14, which gives
// 0x720E in the current month's accumulated table. The whole table is read again only when
// PresetEnergy returns true.
void TFrameQMT_TimeEnergyPage::Preset(QLabel* label, uint16_t block, uint16_t count)
{
    if (!label)
        return;
    if (PresetEnergy(this, label, uint16_t(block + label->property("tag").toInt())))
        Queue({TFormDornixVIForm::ReadRequest(block, count)});
}

// Serves every cell of the accumulated table, not just the one in its name; the label passed in
// tells which.
void TFrameQMT_TimeEnergyPage::LabelEp_pos_sharpClick(QLabel* label)
{
    Preset(label, m_layout.accumulatedBlock, m_layout.accumulatedCount);
}

// The count is fixed at 50, the size of the table in both months, whereas the accumulated count
// comes from the layout.
void TFrameQMT_TimeEnergyPage::LabelEp_pos_sharp_IncClick(QLabel* label) { Preset(label, m_layout.incrementalBlock, 50); }

// The tariff picks both the question and the register, so it has to be 0 to 4: valley (2) gives
// 0x103C. Nothing is queued unless the question is confirmed.
void TFrameQMT_TimeEnergyPage::ButtonClearClick(int tariff)
{
    static const char* const questions[] = {
        "Are you sure you want to reset the sharp demand?", "Are you sure you want to reset the peak demand?",
        "Are you sure you want to reset the valley demand?", "Are you sure you want to reset the normal demand?",
        "Are you sure you want to reset the total demand?"};
    if (!ConfirmCommand(tr(questions[tariff])))
        return;
    // One reset register per tariff from 0x103A.
    Queue({QStringLiteral("01,10") + WordToQueryBytes(ProgramWord(0x103A + tariff)) + QStringLiteral(",00,01,02,00,0A"),
           TFormDornixVIForm::ReadRequest(m_layout.demandBlock, 0x60)});
}

// Collects the tables from the label texts, so values not yet received are saved as the labels
// show them.
QList<QStringList> TFrameQMT_TimeEnergyPage::TableLines() const
{
    QStringList tariffs;
    for (const char* tariff : kTariffs)
        tariffs << tr(tariff);
    // A label that isn't found gives an empty cell, which keeps the later columns in place.
    const auto text = [this](const QString& name) {
        const QLabel* label = findChild<QLabel*>(name);
        return label ? label->text() : QString();
    };
    QList<QStringList> lines;
    // The first line of a table is its title in brackets followed by the tariff headings, so
    // titles and row headers share the first column.
    const auto energyTable = [&](const QGroupBox* box, const QString& suffix) {
        lines << (QStringList{QLatin1Char('(') + box->title() + QLatin1Char(')')} + tariffs);
        for (int q = 0; q < 5; ++q) {
            QStringList cells{tr(kEnergyRows[q].header)};
            for (int t = 0; t < 5; ++t)
                cells << text(EnergyLabelName(q, t, suffix));
            lines << cells;
        }
    };
    energyTable(GroupBox1, QString());
    // isHidden is true after hide() but not merely because the page itself is out of view. Testing
    // visibility instead would drop tables when the page isn't on screen.
    if (!GroupBox4->isHidden()) {
        lines << QStringList();
        energyTable(GroupBox4, QStringLiteral("_Inc"));
    }
    // The prior month's demand table is written only where the meter has it.
    if (m_layout.currentMonth || !GroupBox3->isHidden()) {
        lines << QStringList();
        lines << (QStringList{QLatin1Char('(') + GroupBox3->title() + QLatin1Char(')')} + tariffs);
        for (int r = 0; r < 8; ++r) {
            QStringList cells{tr(kDemandRows[r].header)};
            // Only the demand values are saved; their dates and times stay on the page.
            for (int t = 0; t < 5; ++t)
                cells << text(DemandLabelName(r, t));
            lines << cells;
        }
    }
    return lines;
}

bool TFrameQMT_TimeEnergyPage::SaveTableAsText(const QString& fileName) const
{
    // The leading :: reaches the free function. Without it the name would find this one-argument
    // member and the call would not compile.
    return ::SaveTableAsText(TableLines(), fileName);
}

bool TFrameQMT_TimeEnergyPage::SaveTableAsCsv(const QString& fileName) const
{
    return ::SaveTableAsCsv(TableLines(), fileName);
}

bool TFrameQMT_TimeEnergyPage::SaveTableAsExcel(const QString& fileName) const
{
    return ::SaveTableAsExcel(TableLines(), fileName);
}

// Takes the table lines at the moment of the click.
void TFrameQMT_TimeEnergyPage::ButtonSaveClick() { SaveTable(TableLines()); }

TFrameQMT_SumTimeEnergy::TFrameQMT_SumTimeEnergy(TFormDornixVI* owner)
    : TFrameQMT_TimeEnergyPage(owner, {"Current Month TOU (Accumulated)", "Current Month TOU (Incremental)", "Maximum Demand", 0x7200, 0x34, 0x7300, 0x7500, true})
{
}

// The prior month's energies start 50 registers, 0x32, after the current month's: 0x7232 against
// 0x7200 and 0x7332 against 0x7300. The final false leaves out the clear buttons and makes the
// demand table depend on the firmware.
TFrameQMT_UltimoTimeEnergy::TFrameQMT_UltimoTimeEnergy(TFormDornixVI* owner)
    : TFrameQMT_TimeEnergyPage(owner, {"Prior Month TOU (Accumulated)", "Prior Month TOU (Incremental)", "Prior Month Maximum Demand", 0x7232, 0x32, 0x7332, 0x7600, false})
{
}
