#include "series/dornix_vi/frmQM_THD_total.h"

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

// The factors after the 30 orders of each phase: 34 words a phase for voltages, 33 for currents.
const QList<ViValueRow> kVoltagePartRows = {
    {"LabelTHD_Va_odd", "Odd THD V A", kVoltageHarmonics, 30, W::Percent2},
    {"LabelTHD_Va_even", "Even THD V A", kVoltageHarmonics, 31, W::Percent2},
    {"LabelTHD_Va_crest", "Crest Factor V A", kVoltageHarmonics, 32, W::Thousandths},
    {"LabelTHD_Va_thff", "THFF V A", kVoltageHarmonics, 33, W::Percent2},
    {"LabelTHD_Vb_odd", "Odd THD V B", kVoltageHarmonics, 64, W::Percent2},
    {"LabelTHD_Vb_even", "Even THD V B", kVoltageHarmonics, 65, W::Percent2},
    {"LabelTHD_Vb_crest", "Crest Factor V B", kVoltageHarmonics, 66, W::Thousandths},
    {"LabelTHD_Vb_thff", "THFF V B", kVoltageHarmonics, 67, W::Percent2},
    {"LabelTHD_Vc_odd", "Odd THD V C", kVoltageHarmonics, 98, W::Percent2},
    {"LabelTHD_Vc_even", "Even THD V C", kVoltageHarmonics, 99, W::Percent2},
    {"LabelTHD_Vc_crest", "Crest Factor V C", kVoltageHarmonics, 100, W::Thousandths},
    {"LabelTHD_Vc_thff", "THFF V C", kVoltageHarmonics, 101, W::Percent2},
};

const QList<ViValueRow> kCurrentPartRows = {
    {"LabelTHD_Ia_odd", "Odd THD I A", kCurrentHarmonics, 30, W::Percent2},
    {"LabelTHD_Ia_even", "Even THD I A", kCurrentHarmonics, 31, W::Percent2},
    {"LabelTHD_Ia_K", "K Factor I A", kCurrentHarmonics, 32, W::Tenths},
    {"LabelTHD_Ib_odd", "Odd THD I B", kCurrentHarmonics, 63, W::Percent2},
    {"LabelTHD_Ib_even", "Even THD I B", kCurrentHarmonics, 64, W::Percent2},
    {"LabelTHD_Ib_K", "K Factor I B", kCurrentHarmonics, 65, W::Tenths},
    {"LabelTHD_Ic_odd", "Odd THD I C", kCurrentHarmonics, 96, W::Percent2},
    {"LabelTHD_Ic_even", "Even THD I C", kCurrentHarmonics, 97, W::Percent2},
    {"LabelTHD_Ic_K", "K Factor I C", kCurrentHarmonics, 98, W::Tenths},
};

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
