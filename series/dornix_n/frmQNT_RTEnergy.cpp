/*
 * Shows total and phase energies as clickable values, with the pulse inputs below, for two
 * register maps. The constructor makes the labels of both maps, gives each energy a tag, and then
 * hides those the meter's firmware or model does not have. A click reads the tag again, adds the
 * base address of the map in use and hands the register to PresetEnergy, so tags, bases and hidden
 * labels must be changed together.
 */
#include "series/dornix_n/frmQNT_RTEnergy.h"
#include "device/ValueLabel.h"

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
using DornixTNPagePanels::kEnergyParts;

TFrameQNT_RTEnergy::TFrameQNT_RTEnergy(TFormDornixTN* owner)
    : QNViewPage(owner)
{
    QFrame* totals = NewPanel(this, QStringLiteral("Panel25"));
    const char* const kinds[] = {"Ep", "Eq", "Es"};
    // Tags are register offsets in the newer map: 16 registers per kind and two per value. The
    // fourth part of Eq has k = 1 and r = 3, so its tag is 16 + 6 = 22.
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < kEnergyParts.size(); ++r) {
            const QString caption = QLatin1String(kinds[k]) + u'_' + kEnergyParts[r];
            QNClickLabel* value = AddEnergy(totals, r, k, caption, QStringLiteral("Label") + caption, 16 * k + 2 * r);
            connect(value, &QNClickLabel::clicked, this, [this, value] { LabelEp_impClick(value); });
        }
    // This single apparent total belongs to the older map, where 350 is the register itself. It is
    // hidden from firmware 3.01.
    QNClickLabel* es = AddEnergy(totals, 8, 0, QStringLiteral("Es"), QStringLiteral("LabelEs"), 350);
    connect(es, &QNClickLabel::clicked, this, [this, es] { LabelEp_impClick(es); });
    ButtonClearEnergy = AddButton(totals, QStringLiteral("ButtonClearEnergy"), tr("Reset Energy"));
    static_cast<QGridLayout*>(totals->layout())->addWidget(ButtonClearEnergy, 8, 5);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, &TFrameQNT_RTEnergy::ButtonClearEnergyClick);
    AddToContent(totals);

    // Per phase: import of A, B, C, then export of A, B, C, in each kind's column.
    QFrame* phases = NewPanel(this, QStringLiteral("Panel1"));
    // Rows run by direction first, but registers run by phase first. Eq_exp_c has k = 1, dir = 1
    // and p = 2: it stands in row 3 + 2 = 5, column 1, with tag 12 + 8 + 2 = 22. Its object name
    // is "LabelEqc_exp", with the phase before the direction, unlike the caption.
    for (int k = 0; k < 3; ++k)
        for (int dir = 0; dir < 2; ++dir)
            for (int p = 0; p < 3; ++p) {
                const QString phase(QChar(u'a' + p));
                const QString part = dir ? QStringLiteral("exp") : QStringLiteral("imp");
                const QString caption = QLatin1String(kinds[k]) + u'_' + part + u'_' + phase;
                const QString name = QStringLiteral("Label") + QLatin1String(kinds[k]) + phase + u'_' + part;
                QNClickLabel* value = AddEnergy(phases, 3 * dir + p, k, caption, name, 12 * k + 4 * p + 2 * dir);
                connect(value, &QNClickLabel::clicked, this, [this, value] { LabelEpa_impClick(value); });
            }
    // Tags 24, 26 and 28 also occur among the Es import and export labels above. The two sets
    // never show together, as the firmware branch below hides one of them.
    for (int p = 0; p < 3; ++p) {
        const QString phase(QChar(u'a' + p));
        QNClickLabel* value =
            AddEnergy(phases, p, 3, QStringLiteral("Es_") + phase, QStringLiteral("LabelEs") + phase, 24 + 2 * p);
        connect(value, &QNClickLabel::clicked, this, [this, value] { LabelEpa_impClick(value); });
    }
    AddToContent(phases);

    QFrame* pulses = NewPanel(this, QStringLiteral("Panel2"), tr("Pulse Input"));
    auto* grid = static_cast<QGridLayout*>(pulses->layout());
    const char* const columns[] = {"Name", "Category", "Reading", "Unit"};
    for (int c = 0; c < 4; ++c) {
        grid->addWidget(new QLabel(tr(columns[c]), pulses), 1, c);
        // Captions take grid row 1, so input 1 is in row 2 and input 4 in row 5. Names such as
        // "LabelReading1" carry the input number, not the grid row.
        for (int row = 1; row <= 4; ++row) {
            auto* label = new TValueLabel(pulses);
            label->setObjectName(QStringLiteral("Label") + QLatin1String(columns[c]) + QString::number(row));
            if (c >= 2)
                SetTextColor(label, ValueColor());
            grid->addWidget(label, row + 1, c);
        }
    }
    AddToContent(pulses);

    const int model = ModelIndex();
    if (!FirmwareFrom("3.01")) {
        // The older map has import and export totals and one apparent total, and per phase one
        // apparent energy.
        for (const char* kind : {"Ep", "Eq", "Es"})
            for (int r = (QLatin1String(kind) == QLatin1String("Es") ? 0 : 2); r < kEnergyParts.size(); ++r)
                HideValue((QStringLiteral("Label") + QLatin1String(kind) + u'_' + kEnergyParts[r]).toLatin1().constData());
        // Labels the older map keeps get absolute registers in place of offsets. The tag is read
        // at the click, so replacing the property is enough.
        const int oldTags[] = {342, 344, 346, 348};
        const char* const oldNames[] = {"LabelEp_imp", "LabelEp_exp", "LabelEq_imp", "LabelEq_exp"};
        for (int i = 0; i < 4; ++i)
            findChild<QLabel*>(QLatin1String(oldNames[i]))->setProperty("tag", oldTags[i]);
        for (const char* phase : {"a", "b", "c"})
            for (const char* part : {"_imp", "_exp"})
                HideValue((QStringLiteral("LabelEs") + QLatin1String(phase) + QLatin1String(part)).toLatin1().constData());
        // With older firmware the pulse inputs show for models 1 and 2, and the phase energies for
        // models 0 to 2.
        if (model == 0 || model > 2)
            pulses->setVisible(false);
        if (model > 2)
            phases->setVisible(false);
    } else {
        // The newer map splits apparent energy by part and direction, so the single totals go.
        for (const char* name : {"LabelEs", "LabelEsa", "LabelEsb", "LabelEsc"})
            HideValue(name);
        if (model > 2) {
            phases->setVisible(false);
            pulses->setVisible(false);
        }
    }
}

// The preset is scaled as the meter counts the energies: thousandths where it reports secondary
// energies (firmware "3.01" and later, by its energy reading), tenths otherwise.
bool TFrameQNT_RTEnergy::ScaledByReading() const { return FirmwareFrom("3.01"); }

// From 3.01 the tag is added to 0x2080: tag 22 gives 0x2096. Before that the tag is already the
// register, so 342 gives 0x0156.
void TFrameQNT_RTEnergy::LabelEp_impClick(QLabel* label)
{
    const int tag = Tag(label);
    PresetEnergy(label, uint16_t(FirmwareFrom("3.01") ? 0x2080 + tag : tag), ScaledByReading());
}

void TFrameQNT_RTEnergy::LabelEpa_impClick(QLabel* label)
{
    PresetEnergy(label, uint16_t((FirmwareFrom("3.01") ? 0x20B0 : 0x0160) + Tag(label)), ScaledByReading());
}

// Both telegrams write the same two words, to 0x1019 or to 0x010E depending on the firmware. No
// read-back is queued here.
void TFrameQNT_RTEnergy::ButtonClearEnergyClick()
{
    if (ConfirmCommand(tr("Are you sure you want to reset energy?")))
        Queue({FirmwareFrom("3.01") ? QStringLiteral("01,10,10,19,00,02,04,00,01,00,0A")
                                    : QStringLiteral("01,10,01,0E,00,02,04,00,01,00,0A")});
}
