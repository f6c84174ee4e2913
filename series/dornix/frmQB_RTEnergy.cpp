#include "series/dornix/frmQB_RTEnergy.h"

#include "app/UserPrompt.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

QString KWh(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatEnergyKWh(v[w], v[w + 1]); }
QString Kvarh(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatEnergyKvarh(v[w], v[w + 1]); }

constexpr uint16_t kEnergy = 0x0156;

// Energies: the word is also the label's tag, the offset its preset writes to.
const QList<DornixValueRow> kEnergyRows = {
    {"LabelEp_pos", "Ep_imp", kEnergy, 0, KWh},     {"LabelEp_neg", "Ep_exp", kEnergy, 2, KWh},
    {"LabelEq_L", "Eq_imp", kEnergy, 4, Kvarh},     {"LabelEq_C", "Eq_exp", kEnergy, 6, Kvarh},
    {"LabelEp_total", "Ep_total", kEnergy, 8, KWh}, {"LabelEp_net", "Ep_net", kEnergy, 10, KWh},
    {"LabelEq_total", "Eq_total", kEnergy, 12, Kvarh}, {"LabelEq_net", "Eq_net", kEnergy, 14, Kvarh},
};

}  // namespace

TFrameQB_RTEnergy::TFrameQB_RTEnergy(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    AddValuePanel(QStringLiteral("PanelEnergy"), QString(), kEnergyRows, 2);
    for (const DornixValueRow& row : kEnergyRows) {
        QLabel* label = Value(QString::fromLatin1(row.name));
        label->setProperty("tag", row.word);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        m_commands << label;
    }
    ButtonClearEnergy = AddCommand(PanelButtom, QStringLiteral("ButtonClearEnergy"), tr("Reset Energy"));
    PanelButtom->layout()->addWidget(ButtonClearEnergy);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, &TFrameQB_RTEnergy::ButtonClearEnergyClick);
}

bool TFrameQB_RTEnergy::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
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
    const qsizetype unit = text.indexOf(QStringLiteral(" k"));
    const QString initial = unit >= 0 ? text.left(unit) : text;
    const QFont font = Form->font();
    const auto entry = Prompt().input(tr("Initializing energy (Are you sure?)"),
                                      tr("Please input new value: (kWh/kvarh)"), initial, &font);
    if (!entry)
        return;
    Form->SendEnergyPreset(label->property("tag").toInt(), *entry);
}

void TFrameQB_RTEnergy::ButtonClearEnergyClick()
{
    if (!AskCommand(tr("Are you sure you want to reset energy?"), QStringLiteral("Confirm")))
        return;
    Queue(QStringLiteral("01,10,01,56,00,10,20") + QStringLiteral(",00").repeated(32));
}
