/*
 * Builds the page of distortion totals and harmonic factors from three row tables. The rows point
 * into three different reply blocks, and the shared page code fills them as each block arrives, so
 * there is no display code here.
 */
#include "series/dornix/frmQB_THD_total.h"

#include "device/HarmonicFactorRows.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QFrame>

namespace {

constexpr DornixFormatter Percent2 = RegisterWord<&DornixFormat::FormatPercent2>;
constexpr DornixFormatter Thousandths = RegisterWord<&DornixFormat::FormatThousandths>;
constexpr DornixFormatter Tenths = RegisterWord<&DornixFormat::FormatTenths>;


// The THD totals (block 0) and the factors after the 30 orders of each phase (voltages 1,
// currents 2), each with its block.
QList<DornixValueRow> Rows(int block)
{
    const DornixBlock blocks[] = {DornixBlocks::Thd, DornixBlocks::VoltageHarmonics, DornixBlocks::CurrentHarmonics};
    const DornixFormatter formats[] = {Percent2, Thousandths, Tenths};
    // The block number picks the start address and the row source together, while r.kind indexes
    // the formats, whose order must follow that enumeration.
    QList<DornixValueRow> rows;
    for (const HarmonicFactorRow& r : block == 0 ? HarmonicTotalRows() : HarmonicFactorRows(block == 1))
        rows << DornixValueRow{r.name, r.caption, blocks[block].start, r.word, formats[int(r.kind)]};
    return rows;
}

}  // namespace

TFrameQB_THD_total::TFrameQB_THD_total(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    // The tables are built with the first page and shared by later ones.
    static const QList<DornixValueRow> totalRows = Rows(0);
    static const QList<DornixValueRow> voltageRows = Rows(1);
    static const QList<DornixValueRow> currentRows = Rows(2);
    AddValuePanel(QStringLiteral("Panel10"), QString(), totalRows, 2);
    PanelTHD_V_part = AddValuePanel(QStringLiteral("PanelTHD_V_part"), QString(), voltageRows, 4);
    PanelTHD_I_part = AddValuePanel(QStringLiteral("PanelTHD_I_part"), QString(), currentRows, 3);
    // Both factor panels exist for either model, so their labels can be filled; the base model
    // only hides them.
    PanelTHD_V_part->setVisible(PlusModel());
    PanelTHD_I_part->setVisible(PlusModel());
}
