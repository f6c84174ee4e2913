/*
 * Shows the distortion totals and each phase's harmonic factors as numbers in three panels. Three
 * row tables, built at program start, serve both the constructor, which makes the labels, and
 * ShowBlock, which fills them.
 */
#include "series/dornix_vi/frmQM_THD_total.h"

#include "device/HarmonicFactorRows.h"
#include "series/dornix_vi/DornixVIPageParts.h"

#include <QFrame>

namespace {

namespace W = ViWords;
constexpr uint16_t kThd = 0x405A;
constexpr uint16_t kVoltageHarmonics = 0x4062;
constexpr uint16_t kCurrentHarmonics = 0x40C8;

// The THD totals (block 0) and the factors after the 30 orders of each phase (voltages 1,
// currents 2), each with its block.
QList<ViValueRow> Rows(int block)
{
    const uint16_t blocks[] = {kThd, kVoltageHarmonics, kCurrentHarmonics};
    // Indexed by the row's kind, so the order here must match the order of that enumeration's
    // values.
    const ViWordFormatter formats[] = {W::Percent2, W::Thousandths, W::Tenths};
    QList<ViValueRow> rows;
    for (const HarmonicFactorRow& r : block == 0 ? HarmonicTotalRows() : HarmonicFactorRows(block == 1))
        rows.append({r.name, r.caption, blocks[block], r.word, formats[int(r.kind)]});
    return rows;
}

// Built during static initialization, so the functions supplying the rows must not depend on
// globals of other source files being ready.
const QList<ViValueRow> kThdRows = Rows(0);
const QList<ViValueRow> kVoltagePartRows = Rows(1);
const QList<ViValueRow> kCurrentPartRows = Rows(2);

}  // namespace

TFrameQM_THD_total::TFrameQM_THD_total(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    LimitToReferenceWidth(AddValuePanel(this, QStringLiteral("Panel10"), QString(), kThdRows, 2));
    LimitToReferenceWidth(AddValuePanel(this, QStringLiteral("PanelTHD_V_part"), QString(), kVoltagePartRows, 4));
    LimitToReferenceWidth(AddValuePanel(this, QStringLiteral("PanelTHD_I_part"), QString(), kCurrentPartRows, 3));
}

void TFrameQM_THD_total::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    // Each incoming block is offered to the three tables; their rows carry the block address they
    // belong to.
    for (const QList<ViValueRow>* rows : {&kThdRows, &kVoltagePartRows, &kCurrentPartRows})
        ShowValueRows(this, *rows, start, words);
}
