/*
 * Shows live readings: four panels of measured values, a panel of current demands and a table of
 * up to four named analog inputs. Static row tables tie each label to a register block, a word
 * offset and a formatting function; the constructor builds the panels from them, and ShowBlock
 * fills them when a block with the matching start address arrives. Analog inputs are handled
 * apart, because their names and scaling come from the form. The demand registers can be reset
 * after a confirmation.
 */
#include "series/dornix_vi/frmQM_Base.h"

#include "device/InputNaming.h"
#include "device/ReadingRows.h"
#include "device/ShownTexts.h"
#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

namespace W = ViWords;
constexpr uint16_t kRealTime = TFrameQM_Base::RealTimeStart;
constexpr uint16_t kCurrentDemand = TFrameQM_Base::CurrentDemandStart;
constexpr uint16_t kAnalogInputs = TFrameQM_Base::AnalogInputsStart;

// RealTimeRows indexes this by a reading's quantity, so the order has to match that enumeration.
const RealTimeTexts<TFormDornixVIForm> kTexts = {
    W::FloatFrequency, W::Voltage,        W::Current,      W::ActivePower,  W::ReactivePower,
    W::ApparentPower,  W::FloatPowerFactor, W::FloatPercent, W::FloatCharCode};

// The real-time singles of a panel, by their place in the block's readings.
QList<ViValueRow> RealTimeRows(const QList<int>& readings)
{
    QList<ViValueRow> rows;
    for (int i : readings) {
        const RealTimeReadingRow& r = RealTimeReadingRows(true)[i];
        rows << ViValueRow{r.name, r.caption, kRealTime, r.word, kTexts[int(r.quantity)]};
    }
    return rows;
}

// Voltages and currents; the powers; the power factors, then frequency, neutral current,
// unbalances and load type.
const QList<ViValueRow> kMeterRows = RealTimeRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
// These tables are filled at program start in their order of definition, so kTexts has to stay
// above them.
const QList<ViValueRow> kPowerRows = RealTimeRows({14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25});
// The list need not follow the block's order: readings 0 and 13 come after the power factors.
// Together with the two tables above it covers readings 0 to 32 once each.
const QList<ViValueRow> kOtherRows = RealTimeRows({26, 27, 28, 29, 0, 13, 30, 31, 32});

// Each value takes two words, so the offsets rise by 2; word 66 is register 0x4000 + 66 = 0x4042.
const QList<ViValueRow> kDemandRows = {
    {"LabelDmd_Psum_float", "Dmd Watt Total", kRealTime, 66, W::ActivePower},
    {"LabelDmd_Qsum_float", "Dmd VAR Total", kRealTime, 68, W::ReactivePower},
    {"LabelDmd_Ssum_float", "Dmd VA Total", kRealTime, 70, W::ApparentPower},
};

// The current demand's firmwares that follow the reading mode; the others always scale it.
QString CurrentDemand(const TFormDornixVIForm& f, const QList<uint16_t>& w, int i)
{
    // True from 3.18 up to but not including 3.20, and again from 3.36 on. With 3.19 the result
    // depends on the primary flag; with 3.20 the scaled format is used whatever the flag says.
    const bool followsMode = (f.FirmwareFrom("3.18") && f.FirmwareBelow("3.20")) || f.FirmwareFrom("3.36");
    // A mode the meter has not reported shows nothing where the demand follows it.
    if (followsMode && !f.Meter.RealTimeIsPrimary)
        return {};
    // The flag is an optional. It is read only where followsMode is true, and there the return
    // above has ruled out an empty one.
    return followsMode && *f.Meter.RealTimeIsPrimary ? f.Format().FormatFloatCurrent(w[i], w[i + 1])
                                                     : f.Format().FormatScaledFloatCurrent(w[i], w[i + 1]);
}

const QList<ViValueRow> kCurrentDemandRows = {
    {"LabelDmd_Ia_float", "Dmd I A", kCurrentDemand, 0, CurrentDemand},
    {"LabelDmd_Ib_float", "Dmd I B", kCurrentDemand, 2, CurrentDemand},
    {"LabelDmd_Ic_float", "Dmd I C", kCurrentDemand, 4, CurrentDemand},
};


}  // namespace

TFrameQM_Base::TFrameQM_Base(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    for (QFrame* panel : {AddValuePanel(this, QStringLiteral("Panel147"), QStringLiteral("Power Meter"), kMeterRows, 4),
                          AddValuePanel(this, QStringLiteral("Panel148"), QString(), kPowerRows, 4),
                          AddValuePanel(this, QStringLiteral("Panel149"), QString(), kOtherRows, 4),
                          AddValuePanel(this, QStringLiteral("Panel2"), QString(), kDemandRows, 4)})
        LimitToReferenceWidth(panel);
    auto* other = findChild<QFrame*>(QStringLiteral("Panel149"));
    ButtonResetDemand = new QPushButton(tr("Reset Demand"), other);
    ButtonResetDemand->setObjectName(QStringLiteral("ButtonResetDemand"));
    // The cast relies on AddValuePanel giving its panels a grid layout.
    static_cast<QGridLayout*>(other->layout())->addWidget(ButtonResetDemand, 2, 2, 1, 2);
    connect(ButtonResetDemand, &QPushButton::clicked, this, &TFrameQM_Base::ButtonResetDemandClick);
    PanelDmd_I = AddValuePanel(this, QStringLiteral("PanelDmd_I"), QString(), kCurrentDemandRows, 4);
    LimitToReferenceWidth(PanelDmd_I);

    auto* inputs = new QFrame(this);
    inputs->setObjectName(QStringLiteral("Panel1"));
    inputs->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(inputs);
    grid->addWidget(AddPanelTitle(inputs, QStringLiteral("Analog Input")), 0, 0, 1, 4);
    const char* const columns[] = {"Name", "Category", "Reading", "Unit"};
    for (int c = 0; c < 4; ++c) {
        grid->addWidget(new QLabel(tr(columns[c]), inputs), 1, c);
        for (int row = 1; row <= 4; ++row) {
            auto* label = new TValueLabel(inputs);
            // ShowAnalogInputs finds the labels by these names ("LabelName1" to "LabelUnit4").
            // They are made from the untranslated headings, so changing a heading changes the
            // names too.
            label->setObjectName(QStringLiteral("Label%1%2").arg(QLatin1String(columns[c])).arg(row));
            if (c == 2)
                SetTextColor(label, ValueColor());
            grid->addWidget(label, row + 1, c);
        }
    }
    AddToContent(inputs);
    LimitToReferenceWidth(inputs);

    // Decided once, for the firmware known when the page is built.
    PanelDmd_I->setVisible(FirmwareFrom("1.40"));
}

void TFrameQM_Base::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == kRealTime) {
        for (const QList<ViValueRow>* rows : {&kMeterRows, &kPowerRows, &kOtherRows, &kDemandRows})
            ShowValueRows(this, *rows, start, words);
    } else if (start == kCurrentDemand) {
        ShowValueRows(this, kCurrentDemandRows, start, words);
    } else if (start == kAnalogInputs) {
        ShowAnalogInputs(words);
    }
}

void TFrameQM_Base::ShowAnalogInputs(const QList<uint16_t>& words)
{
    const TFormDornixVIForm* form = Form();
    if (!form)
        return;
    // Unnamed inputs take no row; the rows after the last named one are emptied, so an input
    // renamed or cleared leaves no old name or reading behind.
    int row = 1;
    // The table row and the input index run separately: with only inputs 0 and 2 named, rows 1 and
    // 2 show words[4] and words[6]. The block needs eight words if input 3 is named.
    for (const int i : NamedInputs(form->AnalogInputColumns, 4)) {
        const TInputColumn& input = form->AnalogInputColumns[i];
        const auto ratio = ReadDecimalText(input.Ratio);
        // An empty offset counts as 0, whereas an empty ratio gets no default.
        const auto offset = ReadDecimalText(input.Offset.isEmpty() ? QStringLiteral("0") : input.Offset);
        // Raw 2000 with ratio 0.01 and offset 4 gives 2000 * 0.01 - 4 = 16. If either text cannot
        // be read as a number, the reading stays empty while name, category and unit still appear.
        const QString reading =
            ratio && offset ? RegionalNumberText(double(words[4 + i]) * *ratio - *offset) : QString();
        SetValue(Child<QLabel>(QStringLiteral("LabelName%1").arg(row)), input.Name);
        SetValue(Child<QLabel>(QStringLiteral("LabelCategory%1").arg(row)), input.Category);
        SetValue(Child<QLabel>(QStringLiteral("LabelReading%1").arg(row)), reading);
        SetValue(Child<QLabel>(QStringLiteral("LabelUnit%1").arg(row)), input.Unit);
        ++row;
    }
    for (; row <= 4; ++row)
        for (const char* part : {"LabelName%1", "LabelCategory%1", "LabelReading%1", "LabelUnit%1"})
            SetValue(findChild<QLabel*>(QString::fromLatin1(part).arg(row)), QString());
}

void TFrameQM_Base::ButtonResetDemandClick()
{
    // Once confirmed, writes the value 1 to the single register 0x100F.
    if (ConfirmCommand(tr("Are you sure you want to reset demand registers?")))
        Queue({QStringLiteral("01,10,10,0F,00,01,02,00,01")});
}
