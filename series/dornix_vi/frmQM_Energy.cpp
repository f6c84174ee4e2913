/*
 * Builds the energy page from two row tables and fills it with the words the meter sends. The
 * tables serve both directions: the constructor tags the label of each row with its place in the
 * register map, ShowBlock shows incoming words through the same rows, and a click leads from the
 * tag back to the register handed to PresetEnergy. Pulse inputs arrive in a block of their own and
 * are scaled by ratios kept in the logic form.
 */
#include "series/dornix_vi/frmQM_Energy.h"

#include "device/InputNaming.h"
#include "device/ReadingRows.h"
#include "device/ShownTexts.h"
#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

namespace W = ViWords;
constexpr uint16_t kEnergy = 0x4048;
constexpr uint16_t kPhaseEnergy = 0x4620;
constexpr uint16_t kCounters = 0x4349;

// The word of each row is its offset in the block: the preset writes to block + word.
const QList<ViValueRow> kEnergyRows = [] {
    // Indexed by the numeric value of the row's kind, so the order here must follow the numbering
    // of the kinds.
    const ViWordFormatter formats[] = {W::EnergyKWh, W::EnergyKvarh, W::EnergyKVAh};
    QList<ViValueRow> rows;
    for (const EnergyBlockRow& e : EnergyBlockRows())
        rows << ViValueRow{e.name, e.caption, kEnergy, e.word, formats[int(e.kind)]};
    return rows;
}();

// The offsets step by two words per energy: Ep_exp_c at offset 10 starts at register 0x462A.
const QList<ViValueRow> kPhaseRows = {
    {"LabelEpa_imp", "Ep_imp_a", kPhaseEnergy, 0, W::EnergyKWh},   {"LabelEpa_exp", "Ep_exp_a", kPhaseEnergy, 2, W::EnergyKWh},
    {"LabelEpb_imp", "Ep_imp_b", kPhaseEnergy, 4, W::EnergyKWh},   {"LabelEpb_exp", "Ep_exp_b", kPhaseEnergy, 6, W::EnergyKWh},
    {"LabelEpc_imp", "Ep_imp_c", kPhaseEnergy, 8, W::EnergyKWh},   {"LabelEpc_exp", "Ep_exp_c", kPhaseEnergy, 10, W::EnergyKWh},
    {"LabelEqa_L", "Eq_imp_a", kPhaseEnergy, 12, W::EnergyKvarh},  {"LabelEqa_C", "Eq_exp_a", kPhaseEnergy, 14, W::EnergyKvarh},
    {"LabelEqb_L", "Eq_imp_b", kPhaseEnergy, 16, W::EnergyKvarh},  {"LabelEqb_C", "Eq_exp_b", kPhaseEnergy, 18, W::EnergyKvarh},
    {"LabelEqc_L", "Eq_imp_c", kPhaseEnergy, 20, W::EnergyKvarh},  {"LabelEqc_C", "Eq_exp_c", kPhaseEnergy, 22, W::EnergyKvarh},
    {"LabelEsa_en", "Es_a", kPhaseEnergy, 24, W::EnergyKVAh},      {"LabelEsb_en", "Es_b", kPhaseEnergy, 26, W::EnergyKVAh},
    {"LabelEsc_en", "Es_c", kPhaseEnergy, 28, W::EnergyKVAh},
};


}  // namespace

TFrameQM_Energy::TFrameQM_Energy(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    Panel25 = AddValuePanel(this, QStringLiteral("Panel25"), QStringLiteral("Power Meter"), kEnergyRows, 2, true);
    ButtonClearEnergy = new QPushButton(tr("Reset Energy"), Panel25);
    ButtonClearEnergy->setObjectName(QStringLiteral("ButtonClearEnergy"));
    // The cast relies on AddValuePanel giving the panel a grid layout. The button takes columns 2
    // and 3 of row 5.
    static_cast<QGridLayout*>(Panel25->layout())->addWidget(ButtonClearEnergy, 5, 2, 1, 2);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, &TFrameQM_Energy::ButtonClearEnergyClick);
    Panel2 = AddValuePanel(this, QStringLiteral("Panel2"), QString(), kPhaseRows, 2, true);
    Panel2->setToolTip(tr("Click and modify it!"));

    // The labels are looked up by the names in the row table, so both panels must have been built
    // before these loops run.
    for (const ViValueRow& row : kEnergyRows) {
        auto* label = findChild<ViClickLabel*>(QLatin1String(row.name));
        label->setProperty("tag", int(row.block + row.word));
        connect(label, &ViClickLabel::clicked, this, [this, label] { LabelEp_posClick(label); });
    }
    // LabelEpa_impClick adds the block start again, so a click on LabelEqa_L presets 0x4620 + 12 =
    // 0x462C. A full register in this tag would have the start added twice.
    for (const ViValueRow& row : kPhaseRows) {
        auto* label = findChild<ViClickLabel*>(QLatin1String(row.name));
        label->setProperty("tag", row.word);
        connect(label, &ViClickLabel::clicked, this, [this, label] { LabelEpa_impClick(label); });
    }

    auto* pulses = new QFrame(this);
    pulses->setObjectName(QStringLiteral("Panel1"));
    pulses->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(pulses);
    column->addWidget(AddPanelTitle(pulses, QStringLiteral("Pulse Input")));
    ListViewPulseInput = new QTreeWidget(pulses);
    ListViewPulseInput->setObjectName(QStringLiteral("ListViewPulseInput"));
    ListViewPulseInput->setRootIsDecorated(false);
    ListViewPulseInput->setHeaderLabels({tr("Name"), tr("Category"), tr("Reading"), tr("Unit")});
    column->addWidget(ListViewPulseInput);
    // Inserting at count - 2 keeps the last two items of Content below the pulse inputs.
    Content->insertWidget(Content->count() - 2, pulses, 1);

    for (QWidget* panel : {static_cast<QWidget*>(Panel25), static_cast<QWidget*>(pulses), static_cast<QWidget*>(Panel2)})
        LimitToReferenceWidth(panel);
    // The per-phase energies appear from firmware 3.02 on; the labels exist in either case.
    Panel2->setVisible(FirmwareFrom("3.02"));
}

void TFrameQM_Energy::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    // The start register alone tells the blocks apart, and a start that matches none of them
    // changes nothing.
    if (start == kEnergy)
        ShowValueRows(this, kEnergyRows, start, words);
    else if (start == kPhaseEnergy)
        ShowValueRows(this, kPhaseRows, start, words);
    else if (start == kCounters)
        ShowPulseInputs(words);
}

void TFrameQM_Energy::ShowPulseInputs(const QList<uint16_t>& words)
{
    const TFormDornixVIForm* form = Form();
    if (!form)
        return;
    ShowNamedInputRows(ListViewPulseInput, form->PulseInputColumns, 28, [&](int k) {
        // Input k takes words 2k and 2k + 1, high word first, as a signed number: 0x0001, 0x0002
        // gives 65538, and 0xFFFF, 0xFFFF gives -1.
        const qint32 count = qint32((quint32(words[2 * k]) << 16) | words[2 * k + 1]);
        const auto ratio = ReadDecimalText(form->PulseInputColumns[k].Ratio);
        // A ratio of 0.5 turns a count of 10 into 5. A ratio text that yields no number leaves the
        // reading empty.
        return ratio ? RegionalNumberText(*ratio * count) : QString();
    });
}

void TFrameQM_Energy::LabelEp_posClick(QLabel* label)
{
    if (label)
        PresetEnergy(this, label, uint16_t(label->property("tag").toInt()));
}

void TFrameQM_Energy::LabelEpa_impClick(QLabel* label)
{
    if (label)
        PresetEnergy(this, label, uint16_t(kPhaseEnergy + label->property("tag").toInt()));
}

void TFrameQM_Energy::ButtonClearEnergyClick()
{
    // The request writes the value 1 to register 0x1016. The rows are not touched here, so new
    // values show up when ShowBlock next gets the blocks.
    if (ConfirmCommand(tr("Are you sure you want to reset energy?")))
        Queue({QStringLiteral("01,10,10,16,00,01,02,00,01")});
}
