/*
 * Lays out a page of value labels from the row table of its page id and, on the presettable pages,
 * turns each label into a click target. The constructor stores the register address in the label's
 * Tag property; the event filter passes a click on to LabelEp_posClick, which reads that address
 * back and queues the write.
 */
#include "series/dornix_z/frmQZ_ValueGrid.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/EntryCheck.h"
#include "series/dornix_z/DornixZPageRows.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QEvent>
#include <QLabel>
#include <QObject>

namespace {

// The energy pages whose values can be preset: the real-time, current-month and cumulative ones.
bool IsPresettable(int pageId) { return (pageId >= 8 && pageId <= 12) || (pageId >= 17 && pageId <= 20); }

} // namespace

TFrameQZ_ValueGrid::TFrameQZ_ValueGrid(TFormDornixZ* frame, int pageId)
    : TFrameQZ_Page(frame, pageId)
    , m_presettable(IsPresettable(pageId))
{
    // Several rows can name the same panel, so names are gathered once each, in order of first
    // appearance.
    QStringList panels;
    for (const ZValueRow& row : DornixZValueRows(pageId))
        if (!panels.contains(row.panel))
            panels << row.panel;
    for (const QString& panel : panels)
        AddValuePanel(panel, 2);
    const bool energy = pageId <= 29;
    for (const ZValueRow& row : DornixZValueRows(pageId)) {
        QLabel* label = Value(row.name);
        if (energy)
            label->setFont(QFont(QStringLiteral("Tahoma"), 8));
        if (!m_presettable)
            continue;
        // The register pair the value comes from is the one a preset writes.
        label->setProperty("Tag", int(row.block + row.word));
        // Copied after the Tahoma font is set, so the underline adds to that font instead of
        // replacing it.
        QFont underlined = label->font();
        underlined.setUnderline(true);
        label->setFont(underlined);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        m_commands << label;
    }
}

bool TFrameQZ_ValueGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // Acts on the release of any mouse button; returning true keeps the event from the label
    // itself.
    if (label && event->type() == QEvent::MouseButtonRelease && label->isEnabled()) {
        LabelEp_posClick(label);
        return true;
    }
    return TFrameQZ_Page::eventFilter(watched, event);
}

void TFrameQZ_ValueGrid::LabelEp_posClick(QLabel* label)
{
    if (!label || !Form || !label->isEnabled() || !Form->ConfirmDevicePassword())
        return;
    const QString text = label->text();
    // A label reading "12.5 kWh" offers "12.5" for editing; a text without " k" is offered whole.
    const qsizetype unit = text.indexOf(QStringLiteral(" k"));
    const QFont font = Form->font();
    const auto entry = Prompt().input(tr("Initializing energy (Are you sure?)"),
                                      tr("Please input new value: (kWh/kvarh/kVAh)"),
                                      unit >= 0 ? text.left(unit) : text, &font);
    if (!entry)
        return;
    try {
        // The meter's energies are unsigned: a negative entry would read back as 429496724.6.
        const QString field = tr("the energy value");
        // The register pair counts tenths, so an entry of 12.5 is sent as 125.
        const qint64 tenths = EntryCheck::StepValue(*entry, 0.1, 0, INT32_MAX, field);
        // Writes two registers, four bytes, from the Tag address. A ConversionError leaves before
        // Queue is called, so a bad entry sends nothing.
        Queue(QStringLiteral("00,10") + WordToQueryBytes(ProgramWord(label->property("Tag").toInt()))
              + QStringLiteral(",00,02,04") + PairToQueryBytes(EntryCheck::Unsigned32(tenths, *entry, field)));
    } catch (const ConversionError& e) {
        Prompt().error(e.message());
    }
}
