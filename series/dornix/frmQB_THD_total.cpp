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

// The THD totals (block 0) and the factors after the 30 orders of each phase (voltages 1,
// currents 2), each with its block.
QList<DornixValueRow> Rows(int block)
{
    const uint16_t blocks[] = {kThd, kVoltageHarmonics, kCurrentHarmonics};
    const DornixFormatter formats[] = {Percent2, Thousandths, Tenths};
    QList<DornixValueRow> rows;
    for (const HarmonicFactorRow& r : block == 0 ? HarmonicTotalRows() : HarmonicFactorRows(block == 1))
        rows << DornixValueRow{r.name, r.caption, blocks[block], r.word, formats[int(r.kind)]};
    return rows;
}

}  // namespace

TFrameQB_THD_total::TFrameQB_THD_total(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    static const QList<DornixValueRow> totalRows = Rows(0);
    static const QList<DornixValueRow> voltageRows = Rows(1);
    static const QList<DornixValueRow> currentRows = Rows(2);
    AddValuePanel(QStringLiteral("Panel10"), QString(), totalRows, 2);
    PanelTHD_V_part = AddValuePanel(QStringLiteral("PanelTHD_V_part"), QString(), voltageRows, 4);
    PanelTHD_I_part = AddValuePanel(QStringLiteral("PanelTHD_I_part"), QString(), currentRows, 3);
    PanelTHD_V_part->setVisible(PlusModel());
    PanelTHD_I_part->setVisible(PlusModel());
}
