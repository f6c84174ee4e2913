#include "series/dornix/frmQB_THD_total.h"

#include "device/HarmonicFactorRows.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QFrame>

namespace {

QString Percent2(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatPercent2(v[w]); }
QString Thousandths(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatThousandths(v[w]); }
QString Tenths(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatTenths(v[w]); }

constexpr uint16_t kThd = 0x0168;
constexpr uint16_t kVoltageHarmonics = 0x0170;
constexpr uint16_t kCurrentHarmonics = 0x01D6;

const QList<DornixValueRow> kThdRows = {
    {"LabelTHD_Va", "THD Volts AN/AB", kThd, 0, Percent2}, {"LabelTHD_Ia", "THD I A", kThd, 4, Percent2},
    {"LabelTHD_Vb", "THD Volts BN/CA", kThd, 1, Percent2}, {"LabelTHD_Ib", "THD I B", kThd, 5, Percent2},
    {"LabelTHD_Vc", "THD Volts CN/BC", kThd, 2, Percent2}, {"LabelTHD_Ic", "THD I C", kThd, 6, Percent2},
    {"LabelTHD_Vavg", "THD Volts Average", kThd, 3, Percent2}, {"LabelTHD_Iavg", "THD I Average", kThd, 7, Percent2},
};

// The factors after the 30 orders of each phase, in the harmonic blocks.
QList<DornixValueRow> PartRows(bool voltage)
{
    const DornixFormatter formats[] = {Percent2, Thousandths, Tenths};
    QList<DornixValueRow> rows;
    for (const HarmonicFactorRow& r : HarmonicFactorRows(voltage))
        rows << DornixValueRow{r.name, r.caption, voltage ? kVoltageHarmonics : kCurrentHarmonics, r.word,
                               formats[int(r.kind)]};
    return rows;
}

}  // namespace

TFrameQB_THD_total::TFrameQB_THD_total(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    static const QList<DornixValueRow> voltageRows = PartRows(true);
    static const QList<DornixValueRow> currentRows = PartRows(false);
    AddValuePanel(QStringLiteral("Panel10"), QString(), kThdRows, 2);
    PanelTHD_V_part = AddValuePanel(QStringLiteral("PanelTHD_V_part"), QString(), voltageRows, 4);
    PanelTHD_I_part = AddValuePanel(QStringLiteral("PanelTHD_I_part"), QString(), currentRows, 3);
    PanelTHD_V_part->setVisible(PlusModel());
    PanelTHD_I_part->setVisible(PlusModel());
}
