#include "series/dornix_z/frmQZ_DIDO.h"

#include "app/UserPrompt.h"
#include "app/glbMain.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TFrameQZ_DIDO::TFrameQZ_DIDO(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 1)
{
    QFrame* relays = AddValuePanel(QStringLiteral("PanelRelay"), 1);
    AddValuePanel(QStringLiteral("PanelInput"), 1);
    auto* grid = static_cast<QGridLayout*>(relays->layout());
    SpeedDO1 = AddCommand(relays, QStringLiteral("SpeedDO1"), tr("Control"));
    SpeedDO2 = AddCommand(relays, QStringLiteral("SpeedDO2"), tr("Control"));
    grid->addWidget(SpeedDO1, 0, 2);
    grid->addWidget(SpeedDO2, 1, 2);
    connect(SpeedDO1, &QPushButton::clicked, this, &TFrameQZ_DIDO::SpeedDO1Click);
    connect(SpeedDO2, &QPushButton::clicked, this, &TFrameQZ_DIDO::SpeedDO2Click);
}

void TFrameQZ_DIDO::ShowCoils(const QList<bool>& states)
{
    for (int i = 0; i < 2 && i < states.size(); ++i)
        ShowStyledState(Value(QStringLiteral("LabelDO%1").arg(i + 1)), states[i]);
}

void TFrameQZ_DIDO::ShowInputs(const QList<bool>& states)
{
    for (int i = 0; i < 4 && i < states.size(); ++i)
        ShowStyledState(Value(QStringLiteral("LabelDI%1").arg(i + 1)), states[i]);
}

void TFrameQZ_DIDO::SpeedDOClick(int relay)
{
    if (!Form || !Form->ConfirmDevicePassword())
        return;
    // The question follows the state last shown: no state yet asks to switch on.
    const bool on = Value(QStringLiteral("LabelDO%1").arg(relay))->text() == tr("ON");
    const QString question = on ? tr("Are you sure you want to switch Relay %1 off?").arg(relay)
                                : tr("Are you sure you want to switch Relay %1 on?").arg(relay);
    if (Prompt().message(QStringLiteral("Confirm"), question, UserPrompt::Icon::None, UserPrompt::Buttons::YesNo)
        != UserPrompt::Answer::Yes)
        return;
    Queue(QStringLiteral("00,05") + WordToQueryBytes(ProgramWord(relay - 1)) + (on ? QStringLiteral(",00,00") : QStringLiteral(",FF,00")));
}
