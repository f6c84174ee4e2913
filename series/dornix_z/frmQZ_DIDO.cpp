/*
 * Shows the states of two relays and four inputs and lets the user switch the relays. Incoming
 * states go to labels found by number, while a button press goes through SpeedDOClick(), which
 * obtains a request and queues it.
 */
#include "series/dornix_z/frmQZ_DIDO.h"

#include "device/RelaySwitch.h"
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
    // The cast relies on AddValuePanel giving the panel a grid layout. Column 2 puts each button
    // in the row of its relay.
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
    // States beyond the second are ignored, and with a shorter list the remaining labels keep what
    // they show.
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
    if (!Form)
        return;
    // Relays are numbered from 1 but coils from 0, so relay 2 is sent as coil 1 and still named
    // "2" to the user.
    const QString request = RelaySwitchRequest(*this, *Form,
                                               {.coil = relay - 1,
                                                .name = QString::number(relay),
                                                .address = QStringLiteral("00"),
                                                .caption = QStringLiteral("Confirm")});
    // An empty request means that there is nothing to send.
    if (!request.isEmpty())
        Queue(request);
}
