/*
 * Shows the energy counters and lets the user preset one by clicking its value, or reset them all
 * with a button. The row table gives each label its word offset, which is stored as the label's
 * tag and later tells SendEnergyPreset which counter to write. Clicks reach EnergyClick through
 * the event filter. Both commands ask the user before anything is sent.
 */
#include "series/dornix/frmQB_RTEnergy.h"

#include "foundation/UserPrompt.h"
#include "device/ReadingRows.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

constexpr DornixFormatter KWh = RegisterPair<&DornixFormat::FormatEnergyKWh>;
constexpr DornixFormatter Kvarh = RegisterPair<&DornixFormat::FormatEnergyKvarh>;

constexpr uint16_t kEnergy = DornixBlocks::Energy.start;

// Energies: the word is also the label's tag, the offset its preset writes to. The classic
// meters count no apparent energy.
const QList<DornixValueRow> kEnergyRows = [] {
    QList<DornixValueRow> rows;
    // With the apparent energies left out, a row that is not kWh is formatted as kvarh.
    for (const EnergyBlockRow& e : EnergyBlockRows())
        if (e.kind != MeterEnergy::KVAh)
            rows << DornixValueRow{e.name, e.caption, kEnergy, e.word, e.kind == MeterEnergy::KWh ? KWh : Kvarh};
    return rows;
}();

}  // namespace

TFrameQB_RTEnergy::TFrameQB_RTEnergy(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    // The panel must be built first, because Value finds only labels that AddValuePanel has
    // registered.
    AddValuePanel(QStringLiteral("PanelEnergy"), QString(), kEnergyRows, 2);
    for (const DornixValueRow& row : kEnergyRows) {
        QLabel* label = Value(QString::fromLatin1(row.name));
        label->setProperty("tag", row.word);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        // Listed as a command, the label is enabled and disabled together with the buttons.
        m_commands << label;
    }
    ButtonClearEnergy = AddCommand(PanelButtom, QStringLiteral("ButtonClearEnergy"), tr("Reset Energy"));
    PanelButtom->layout()->addWidget(ButtonClearEnergy);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, &TFrameQB_RTEnergy::ButtonClearEnergyClick);
}

bool TFrameQB_RTEnergy::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // A release on a disabled label is not taken as a click and goes on to the base class.
    if (label && event->type() == QEvent::MouseButtonRelease && label->isEnabled()) {
        EnergyClick(label);
        return true;
    }
    return TFrameQB_Page::eventFilter(watched, event);
}

void TFrameQB_RTEnergy::EnergyClick(QLabel* label)
{
    if (!Form || !Form->ConfirmDevicePassword())
        return;
    const QString text = label->text();
    // The dialog starts with the number alone: "1234.5 kWh" gives "1234.5". A text without a unit
    // is offered whole.
    const qsizetype unit = text.indexOf(QStringLiteral(" k"));
    const QString initial = unit >= 0 ? text.left(unit) : text;
    const QFont font = Form->font();
    const auto entry = Prompt().input(tr("Initializing energy (Are you sure?)"),
                                      tr("Please input new value: (kWh/kvarh)"), initial, &font);
    if (!entry)
        return;
    const TFormDeviceLogic::WritingCommand command(*Form, CommandNow());
    // Word 2 with the entry 1234.5 writes two registers from 0x0156 + 2 = 0x0158, holding 12345
    // (0x3039), high word first.
    Form->SendEnergyPreset(label->property("tag").toInt(), *entry);
}

void TFrameQB_RTEnergy::ButtonClearEnergyClick()
{
    if (!AskCommand(tr("Are you sure you want to reset energy?"), QStringLiteral("Confirm")))
        return;
    // Function 0x10 writes 0x10 = 16 registers from 0x0156. The byte count 0x20 = 32 has to match
    // the number of zero bytes appended.
    Queue(QStringLiteral("01,10,01,56,00,10,20") + QStringLiteral(",00").repeated(32));
}
