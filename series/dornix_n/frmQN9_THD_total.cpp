/*
 * Shows total harmonic distortion and the harmonic factors of each phase as text. One static list
 * gives each word of block 0x23C0 its caption, label name and formatter; the constructor builds
 * three panels from it and ShowBlock walks it to fill the labels. The order of that list therefore
 * has to match the block.
 */
#include "series/dornix_n/frmQN9_THD_total.h"

#include "device/HarmonicFactorRows.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

namespace {

using WordText = QString (DornixTNFormat::*)(int) const;

struct THDValue {
    QByteArray caption;
    QByteArray name;
    WordText text;
};

// In block order: word k is the k-th value.
const QList<THDValue>& BlockOrder()
{
    static const QList<THDValue> values = [] {
        const WordText p2 = &DornixTNFormat::FormatPercent2;
        QList<THDValue> v = {{"THD Volts AN/AB", "LabelTHD_Va", p2}, {"THD Volts BN/CA", "LabelTHD_Vb", p2},
                             {"THD Volts CN/BC", "LabelTHD_Vc", p2}, {"THD Volts Average", "LabelTHD_Vavg", p2},
                             {"THD I A", "LabelTHD_Ia", p2},         {"THD I B", "LabelTHD_Ib", p2},
                             {"THD I C", "LabelTHD_Ic", p2},         {"THD I N", "LabelTHD_I4", p2},
                             {"THD I Average", "LabelTHD_Iavg", p2}};
        // Then the factors of each phase, the currents' with phase N.
        const WordText texts[] = {p2, &DornixTNFormat::FormatThousandths, &DornixTNFormat::FormatTenths};
        // Voltage rows come before current rows. The kind of a row indexes texts, so 0, 1 and 2
        // select percent, thousandths and tenths.
        for (bool voltages : {true, false})
            for (const HarmonicFactorRow& r : HarmonicFactorRows(voltages, !voltages))
                v << THDValue{r.caption, r.name, texts[int(r.kind)]};
        return v;
    }();
    return values;
}

}  // namespace

TFrameQN9_THD_total::TFrameQN9_THD_total(TFormDornixTN* owner)
    : QNViewPage(owner)
{
    const QList<THDValue>& values = BlockOrder();
    QList<QNValueRow> totals, voltages, currents;
    // Entries 0 to 8 are totals, 9 to 20 voltage factors and the rest current factors, so the
    // limit 21 holds only while the voltage call supplies twelve rows.
    for (int i = 0; i < values.size(); ++i)
        (i < 9 ? totals : i < 21 ? voltages : currents)
            << QNValueRow{values[i].caption.constData(), values[i].name.constData()};
    // The table shows the current average before N.
    totals.swapItemsAt(7, 8);
    AddValuePanel(QStringLiteral("Panel10"), totals, 4);
    AddValuePanel(QStringLiteral("PanelTHD_V_part"), voltages, 4);
    AddValuePanel(QStringLiteral("PanelTHD_I_part"), currents, 3);
}

void TFrameQN9_THD_total::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start != 0x23C0)
        return;
    const DornixTNFormat format = Form()->Format();
    // Labels are addressed by name, so the swapped display rows do not matter here: word 7 goes to
    // LabelTHD_I4 and word 8 to LabelTHD_Iavg.
    const QList<THDValue>& values = BlockOrder();
    for (int i = 0; i < values.size() && i < words.size(); ++i)
        Frame()->SetLabel(QString::fromLatin1(values[i].name), (format.*values[i].text)(words[i]));
}
