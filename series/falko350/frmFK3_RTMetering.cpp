/*
 * Shows relay states on the real-time pages and turns clicks on relay buttons and on energy or
 * charge values into write requests. A preset label carries its kind and register as properties,
 * so one event filter and one PresetClick serve all of them. Both kinds of click end in the page's
 * Queue, and a refused or cancelled one queues nothing. The value panels have to exist before
 * MakePreset or AddRelayControls is called, since both find their labels by name.
 */
#include "series/falko350/frmFK3_RTMetering.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/EnergyPreset.h"
#include "device/RelaySwitch.h"
#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace FalkoRTValue {

// Reads two words, so the block must reach w + 1. The text is empty until the form knows the
// analog output kind.
QString Analog(const TFormFalko350Form& f, const QList<uint16_t>& v, int w)
{
    return f.FormatFloatAnalogValue(v[w], v[w + 1]);
}

}  // namespace FalkoRTValue

TFrameFK3_RTMetering::TFrameFK3_RTMetering(TFormFalko350* frame)
    : TFrameFK3_Page(frame)
{
}

void TFrameFK3_RTMetering::AddRelayControls()
{
    // Created without a question of their own, because RelayClick obtains the request through
    // RelaySwitchRequest.
    SpeedRO1 = AddCommand(this, QStringLiteral("SpeedRO1"), tr("Control"));
    SpeedRO2 = AddCommand(this, QStringLiteral("SpeedRO2"), tr("Control"));
    for (QPushButton* b : {SpeedRO1, SpeedRO2})
        b->setToolTip(tr("Control Relay"));
    PlaceBeside(QStringLiteral("LabelRO1"), SpeedRO1);
    PlaceBeside(QStringLiteral("LabelRO2"), SpeedRO2);
    connect(SpeedRO1, &QPushButton::clicked, this, &TFrameFK3_RTMetering::SpeedRO1Click);
    connect(SpeedRO2, &QPushButton::clicked, this, &TFrameFK3_RTMetering::SpeedRO2Click);
}

void TFrameFK3_RTMetering::MakePreset(const QString& name, bool charge, uint16_t reg)
{
    // The name must belong to a value row already added: the label is used without a null test.
    QLabel* label = Value(name);
    label->setProperty("charge", charge);
    label->setProperty("register", reg);
    label->setCursor(Qt::PointingHandCursor);
    QFont underlined = label->font();
    underlined.setUnderline(true);
    label->setFont(underlined);
    label->setToolTip(tr("Click and modify it!"));
    label->installEventFilter(this);
    m_commands << label;
}

bool TFrameFK3_RTMetering::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // The filter sees the release before the label does, so the enabled state is tested here.
    // Returning true ends the event's handling.
    if (label && event->type() == QEvent::MouseButtonRelease && label->isEnabled()) {
        PresetClick(label);
        return true;
    }
    return TFrameFK3_Page::eventFilter(watched, event);
}

void TFrameFK3_RTMetering::PresetClick(QLabel* label)
{
    if (!label || !Form || !Form->ConfirmDevicePassword())
        return;
    const bool charge = label->property("charge").toBool();
    const QString text = label->text();
    // Cuts the unit off for the input box: "12.34 kWh" is cut at " k" and offers "12.34", while a
    // charge is cut at " A". A text without the unit is offered whole.
    const qsizetype unit = text.indexOf(charge ? QStringLiteral(" A") : QStringLiteral(" k"));
    const QString initial = unit >= 0 ? text.left(unit) : text;
    const QFont font = Form->font();
    const auto entry = charge ? Prompt().input(tr("Initializing charge (Are you sure?)"),
                                               tr("Please input new value: (Ah)"), initial, &font)
                              : Prompt().input(tr("Initializing energy (Are you sure?)"),
                                               tr("Please input new value: (kWh)"), initial, &font);
    if (!entry)
        return;
    // The words are built before Queue runs, so an entry that cannot be converted shows its error
    // and sends nothing. An entry of 12.34 is scaled by 100 to 1234.
    try {
        // The counters are signed: hundredths of the unit, rounded to the nearest.
        Queue(EnergyPresetWrite(uint16_t(label->property("register").toInt()),
                                EnergyPresetWords(*entry, 100, EnergyCounter::Signed)));
    } catch (const ConversionError& e) {
        Prompt().error(e.message());
    }
}

void TFrameFK3_RTMetering::ShowCoils(const QList<bool>& states)
{
    // Coil 0 belongs to LabelRO1 and coil 1 to LabelRO2; a shorter list leaves the remaining label
    // unchanged.
    for (int i = 0; i < 2 && i < states.size(); ++i)
        ShowStyledState(Value(QStringLiteral("LabelRO%1").arg(i + 1)), states[i]);
}

void TFrameFK3_RTMetering::RelayClick(int relay)
{
    if (!Form)
        return;
    // Relays count from 1 and coils from 0, so relay 2 switches coil 1. An empty request means
    // there is nothing to send.
    const QString request = RelaySwitchRequest(*this, *Form,
                                               {.coil = relay - 1,
                                                .name = QString::number(relay),
                                                .caption = QStringLiteral("Confirm"),
                                                .icon = UserPrompt::Icon::Question});
    if (!request.isEmpty())
        Queue(request);
}
