/*
 * Shows two relay states and four digital inputs in one grid and lets the user switch the relays.
 * Each state label is registered in m_values under its object name, and ShowCoils and ShowInputs
 * rebuild that name from the list index to find it. The two buttons pass their relay number to
 * SpeedDOClick, which queues the resulting request.
 */
#include "series/dornix/frmQB_DIDO.h"

#include "foundation/glbMain.h"
#include "device/RelaySwitch.h"
#include "device/ValueLabel.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TFrameQB_DIDO::TFrameQB_DIDO(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelDIDO"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(16);
    // Fills columns 0 and 1 of a row and leaves column 2 free for the relay buttons.
    auto addState = [&](int row, const QString& caption, const QString& name) {
        grid->addWidget(new QLabel(caption, panel), row, 0);
        auto* state = new TValueLabel(panel, 50);
        state->setObjectName(name);
        grid->addWidget(state, row, 1);
        m_values.insert(name, state);
    };
    addState(0, tr("Relay 1:"), QStringLiteral("LabelDO1"));
    addState(1, tr("Relay 2:"), QStringLiteral("LabelDO2"));
    SpeedDO1 = AddCommand(panel, QStringLiteral("SpeedDO1"), tr("Control"));
    SpeedDO2 = AddCommand(panel, QStringLiteral("SpeedDO2"), tr("Control"));
    grid->addWidget(SpeedDO1, 0, 2);
    grid->addWidget(SpeedDO2, 1, 2);
    // The relays take rows 0 and 1, so DI 1 lands in row 2 and DI 4 in row 5.
    for (int i = 1; i <= 4; ++i)
        addState(1 + i, tr("DI %1:").arg(i), QStringLiteral("LabelDI%1").arg(i));
    Content->insertWidget(0, panel);
    connect(SpeedDO1, &QPushButton::clicked, this, [this] { SpeedDOClick(1); });
    connect(SpeedDO2, &QPushButton::clicked, this, [this] { SpeedDOClick(2); });
}

void TFrameQB_DIDO::ShowCoils(const QList<bool>& states)
{
    // Entry 0 belongs to LabelDO1. Surplus entries are ignored, and a shorter list leaves the
    // remaining labels as they were.
    for (int i = 0; i < 2 && i < states.size(); ++i)
        ShowStyledState(Value(QStringLiteral("LabelDO%1").arg(i + 1)), states[i]);
}

void TFrameQB_DIDO::ShowInputs(const QList<bool>& states)
{
    for (int i = 0; i < 4 && i < states.size(); ++i)
        ShowStyledState(Value(QStringLiteral("LabelDI%1").arg(i + 1)), states[i]);
}

void TFrameQB_DIDO::SpeedDOClick(int relay)
{
    if (!Form)
        return;
    // Relays are numbered from 1 for the user but coils from 0, so relay 2 is switched as coil 1.
    const QString request = RelaySwitchRequest(
        *this, *Form, {.coil = relay - 1, .name = QString::number(relay), .icon = UserPrompt::Icon::Question});
    // An empty text means there is no request to send.
    if (!request.isEmpty())
        Queue(request);
}
