#include "series/dornix_vi/frmQM_THD_total.h"

#include "device/HarmonicFactorRows.h"
#include "series/dornix_vi/DornixVIPageParts.h"

#include <QFrame>

namespace {

namespace W = ViWords;
constexpr uint16_t kThd = 0x405A;
constexpr uint16_t kVoltageHarmonics = 0x4062;
constexpr uint16_t kCurrentHarmonics = 0x40C8;

const QList<ViValueRow> kThdRows = {
    {"LabelTHD_Va", "THD Volts AN/AB", kThd, 0, W::Percent2},   {"LabelTHD_Ia", "THD I A", kThd, 4, W::Percent2},
    {"LabelTHD_Vb", "THD Volts BN/CA", kThd, 1, W::Percent2},   {"LabelTHD_Ib", "THD I B", kThd, 5, W::Percent2},
    {"LabelTHD_Vc", "THD Volts CN/BC", kThd, 2, W::Percent2},   {"LabelTHD_Ic", "THD I C", kThd, 6, W::Percent2},
    {"LabelTHD_Vavg", "THD Volts Average", kThd, 3, W::Percent2}, {"LabelTHD_Iavg", "THD I Average", kThd, 7, W::Percent2},
};

// The factors after the 30 orders of each phase, in the harmonic blocks.
QList<ViValueRow> FactorRows(bool voltages)
{
    const ViWordFormatter formats[] = {W::Percent2, W::Thousandths, W::Tenths};
    QList<ViValueRow> rows;
    for (const HarmonicFactorRow& r : HarmonicFactorRows(voltages))
        rows.append({r.name, r.caption, voltages ? kVoltageHarmonics : kCurrentHarmonics, r.word, formats[int(r.kind)]});
    return rows;
}

const QList<ViValueRow> kVoltagePartRows = FactorRows(true);
const QList<ViValueRow> kCurrentPartRows = FactorRows(false);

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
    for (const QList<ViValueRow>* rows : {&kThdRows, &kVoltagePartRows, &kCurrentPartRows})
        ShowValueRows(this, *rows, start, words);
}
