/*
 * Draws three harmonic spectra from one register block, for voltage on one page and current on the
 * other. The base class makes a chart for each row of its table and refills them when its block
 * arrives; the two derived classes supply only page number, block and rows.
 */
#include "series/dornix_z/frmQZ_Harmonics.h"

#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QChart>

TFrameQZ_Harmonics::TFrameQZ_Harmonics(TFormDornixZ* frame, int pageId, uint16_t block, const QList<ChartRow>& charts)
    : TFrameQZ_Page(frame, pageId)
    , m_block(block)
    , m_rows(charts)
{
    // Charts gets its entries in the order of m_rows. Both lists are later passed together to
    // FillPhaseSpectra, so that order has to be kept.
    for (const ChartRow& row : charts) {
        HarmonicChartLook look(tr(row.title));
        look.minimumSize = QSize(480, 180);
        look.antialiased = false;
        look.blackTitle = true;
        look.gridX = true;
        QWidget* line = nullptr;
        // The call also hands back, through line, the widget that is to be placed on the page.
        Charts << MakePhaseSpectrum(this, QString::fromLatin1(row.suffix), look, &line);
        AddToContent(line, 1);
    }
    SetChartFontSizes();
}

void TFrameQZ_Harmonics::SetChartFontSizes()
{
    for (const Chart& c : std::as_const(Charts))
        SetSpectrumFonts(c, font(), font());
}

// The pointer leads into Charts and holds only while that list is unchanged. An unknown suffix
// gives null; "Va" finds the chart named ChartTHD_Va.
TFrameQZ_Harmonics::Chart* TFrameQZ_Harmonics::ChartOf(const QString& suffix)
{
    for (Chart& c : Charts)
        if (c.chart->objectName() == QStringLiteral("ChartTHD_") + suffix)
            return &c;
    return nullptr;
}

double TFrameQZ_Harmonics::AxisStep(double maximum, bool up)
{
    return SpectrumZoomStep(maximum, up);
}

QString TFrameQZ_Harmonics::SeriesTHD_VaGetMarkText(double value)
{
    return SpectrumMarkText(value);
}

void TFrameQZ_Harmonics::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    // A block other than the page's own leaves the charts as they are.
    if (start != m_block)
        return;
    FillPhaseSpectra(Charts, m_rows, values);
}

TFrameQZ_THD_V::TFrameQZ_THD_V(TFormDornixZ* frame)
    : TFrameQZ_Harmonics(frame, 4, 0x404A,
                        {{"Va", "Harmonic Spectrum Volts AN/AB (2nd~31st)", 0},
                         {"Vb", "Harmonic Spectrum Volts BN/CA (2nd~31st)", 34},
                         {"Vc", "Harmonic Spectrum Volts CN/BC (2nd~31st)", 68}})
{
}

TFrameQZ_THD_I::TFrameQZ_THD_I(TFormDornixZ* frame)
    : TFrameQZ_Harmonics(frame, 5, 0x40B0,
                        {{"Ia", "Harmonic Spectrum I A (2nd~31st)", 0},
                         {"Ib", "Harmonic Spectrum I B (2nd~31st)", 33},
                         {"Ic", "Harmonic Spectrum I C (2nd~31st)", 66}})
{
}
