/*
 * Shows five energy totals that can be preset by a click, a reset button, and the THD values below
 * them. Unlike the real-time energy page it knows one register map, so the label tags are the
 * registers themselves.
 */
#include "series/dornix_n/frmQN_EnergyTHD.h"

#include "series/dornix_n/DornixTNPagePanels.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using DornixTNPagePanels::AddEnergy;
using DornixTNPagePanels::NewPanel;
using DornixTNPagePanels::Tag;

TFrameQN_EnergyTHD::TFrameQN_EnergyTHD(TFormDornixTN* owner)
    : QNViewPage(owner)
{
    QFrame* energy = NewPanel(this, QStringLiteral("Panel25"));
    // Registers are two apart, from 342 (0x0156) to 350 (0x015E). Here the tag goes to the preset
    // unchanged.
    const struct {
        const char* caption;
        const char* name;
        int tag;
    } energies[] = {{"Ep_imp", "LabelEp_pos", 342}, {"Ep_exp", "LabelEp_neg", 344}, {"Eq_imp", "LabelEq_L", 346},
                    {"Eq_exp", "LabelEq_C", 348},   {"Es", "LabelEs", 350}};
    int row = 0;
    for (const auto& e : energies) {
        QNClickLabel* value = AddEnergy(energy, row++, 0, QLatin1String(e.caption), QLatin1String(e.name), e.tag);
        connect(value, &QNClickLabel::clicked, this, [this, value] { LabelEp_posClick(value); });
    }
    ButtonClearEnergy = AddButton(energy, QStringLiteral("ButtonClearEnergy"), tr("Reset Energy"));
    static_cast<QGridLayout*>(energy->layout())->addWidget(ButtonClearEnergy, 0, 2);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, &TFrameQN_EnergyTHD::ButtonClearEnergyClick);
    AddToContent(energy);
    AddTHDValues();
}

// Blocks that start elsewhere are ignored, so the THD values change only with the block at 0x0400.
void TFrameQN_EnergyTHD::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == 0x0400)
        ShowTHDValues(words);
}

// The last argument is false because these meters' presets are in tenths.
void TFrameQN_EnergyTHD::LabelEp_posClick(QLabel* label) { PresetEnergy(label, uint16_t(Tag(label)), false); }

// The reset is queued only after the user confirms it.
void TFrameQN_EnergyTHD::ButtonClearEnergyClick()
{
    if (ConfirmCommand(tr("Are you sure you want to reset energy?")))
        Queue({QStringLiteral("01,10,01,0E,00,02,04,00,01,00,0A")});
}
