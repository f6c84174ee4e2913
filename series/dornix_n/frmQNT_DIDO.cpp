/*
 * Lays out two panels, one with the digital inputs and relay states, the other with the input
 * counters, and turns button clicks into queued telegrams. Firmware decides which relay controls
 * are visible and which registers the counter commands use. Switching and clearing both end in the
 * page's Queue, and nothing is queued when the user declines the clearing.
 */
#include "series/dornix_n/frmQNT_DIDO.h"
#include "device/RelaySwitch.h"
#include "device/ValueLabel.h"

#include "foundation/glbMain.h"
#include "series/dornix_n/DornixTNPagePanels.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using DornixTNPagePanels::AddButton;
using DornixTNPagePanels::kInputs;

namespace {

const QList<QNValueRow> kCounters = {{"DI 1 Counter:", "LabelDI1Counter"}, {"DI 2 Counter:", "LabelDI2Counter"},
                                     {"DI 3 Counter:", "LabelDI3Counter"}, {"DI 4 Counter:", "LabelDI4Counter"}};

}  // namespace

TFrameQNT_DIDO::TFrameQNT_DIDO(TFormDornixTN* owner)
    : TFrameQN_Page(owner)
{
    QFrame* states = AddValuePanel(QStringLiteral("Panel20"), kInputs, 4);
    auto* grid = static_cast<QGridLayout*>(states->layout());
    SpeedDO1 = AddButton(states, "SpeedDO1", tr("Control"));
    SpeedDO2 = AddButton(states, "SpeedDO2", tr("Control"));
    QPushButton* buttons[] = {SpeedDO1, SpeedDO2};
    // Each relay takes three grid columns for caption, state and button: relay 1 uses columns 0 to
    // 2, relay 2 starts at 3 * (2 - 1) = 3.
    for (int relay = 1; relay <= 2; ++relay) {
        auto* caption = new QLabel(tr("RO %1:").arg(relay), states);
        caption->setObjectName(QStringLiteral("CaptionLabelDO%1").arg(relay));
        auto* state = new TValueLabel(states);
        state->setObjectName(QStringLiteral("LabelDO%1").arg(relay));
        const int column = 3 * (relay - 1);
        grid->addWidget(caption, 1, column);
        grid->addWidget(state, 1, column + 1);
        grid->addWidget(buttons[relay - 1], 1, column + 2);
        // Relay states show from firmware 2.01, but the buttons follow their own rule below, so
        // firmware 2.01 up to 3.12 shows the states without a way to switch.
        if (!FirmwareFrom("2.01")) {
            caption->setVisible(false);
            state->setVisible(false);
        }
    }
    connect(SpeedDO1, &QPushButton::clicked, this, &TFrameQNT_DIDO::SpeedDO1Click);
    connect(SpeedDO2, &QPushButton::clicked, this, &TFrameQNT_DIDO::SpeedDO2Click);
    // Relays are switched from this page only from firmware 3.12.
    SpeedDO1->setVisible(FirmwareFrom("3.12"));
    SpeedDO2->setVisible(FirmwareFrom("3.12"));

    QFrame* counters = AddValuePanel(QStringLiteral("Panel1"), kCounters, 2);
    ButtonClearDICounters = AddButton(counters, "ButtonClearDICounters", tr("Clear DI Counters"));
    static_cast<QGridLayout*>(counters->layout())->addWidget(ButtonClearDICounters, 2, 0, 1, 2);
    connect(ButtonClearDICounters, &QPushButton::clicked, this, &TFrameQNT_DIDO::ButtonClearDICountersClick);
}

// Coils count from zero while captions count from one: relay 2 is coil 1 with the name "2". An
// empty request means there is nothing to send.
void TFrameQNT_DIDO::SwitchRelay(int relay)
{
    if (!Form())
        return;
    const QString request = RelaySwitchRequest(*this, *Form(), {.coil = relay - 1, .name = QString::number(relay)});
    if (!request.isEmpty())
        Queue({request});
}

void TFrameQNT_DIDO::ButtonClearDICountersClick()
{
    if (!ConfirmCommand(tr("Are you sure you want to clear DI counters?")))
        return;
    // The clear command goes to 0x1902 from firmware 3.01 and to 0x03D2 before. The second
    // telegram reads eight words back, from 0x2160 or 0x03A0, and must follow the clear to fetch
    // the counts left by it.
    if (FirmwareFrom("3.01"))
        Queue({QStringLiteral("01,10,19,02,00,01,02,00,0A"), QStringLiteral("01,03,21,60,00,08")});
    else
        Queue({QStringLiteral("01,10,03,D2,00,01,02,00,0A"), QStringLiteral("01,03,03,A0,00,08")});
}
