/*
 * Draws three harmonic spectra from one block of values. The base class creates a chart for each
 * row it is given and refills them whenever the matching block arrives. The voltage and current
 * pages add only their block start and their table of rows.
 */
#include "series/dornix/frmQB_Harmonics.h"

#include "device/PageTextSize.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QVBoxLayout>

TFrameQB_Harmonics::TFrameQB_Harmonics(TFormDornix* frame, uint16_t block, const QList<ChartRow>& charts)
    : TFrameQB_Page(frame)
    , m_block(block)
    , m_rows(charts)
{
    QFont font = this->font();
    font.setPointSize(PageTextSize());
    for (const ChartRow& row : charts) {
        HarmonicChartLook look(tr(row.title));
        look.barWidth = 0.6;
        look.zeroBars = true;
        QWidget* line = nullptr;
        // The call also hands back, through line, the widget that goes into the page layout.
        // Charts grows in the order of m_rows, and FillPhaseSpectra is given both lists, so the
        // two orders have to stay equal.
        Charts << MakePhaseSpectrum(this, QString::fromLatin1(row.suffix), look, &line);
        SetSpectrumFonts(Charts.last(), font, font);
        AddToContent(line, 1);
    }
}

double TFrameQB_Harmonics::AxisStep(double maximum, bool up)
{
    return SpectrumZoomStep(maximum, up);
}

QString TFrameQB_Harmonics::MarkText(double value)
{
    return SpectrumMarkText(value);
}

void TFrameQB_Harmonics::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    // A block from another address or of another length is ignored, and the charts keep their last
    // contents.
    if (start != m_block || DornixBlockCount(start) != values.size())
        return;
    FillPhaseSpectra(Charts, m_rows, values);
}

TFrameQB_THD_V::TFrameQB_THD_V(TFormDornix* frame)
    : TFrameQB_Harmonics(frame, DornixBlocks::VoltageHarmonics.start,
                        {{"Va", "Harmonic Spectrum Volts AN/AB (2nd~31st)", 0},
                         {"Vb", "Harmonic Spectrum Volts BN/CA (2nd~31st)", 34},
                         {"Vc", "Harmonic Spectrum Volts CN/BC (2nd~31st)", 68}})
{
}

// The last number of the rows rises by 33 here but by 34 on the voltage page, so the tables are
// not interchangeable.
TFrameQB_THD_I::TFrameQB_THD_I(TFormDornix* frame)
    : TFrameQB_Harmonics(frame, DornixBlocks::CurrentHarmonics.start,
                        {{"Ia", "Harmonic Spectrum I A (2nd~31st)", 0},
                         {"Ib", "Harmonic Spectrum I B (2nd~31st)", 33},
                         {"Ic", "Harmonic Spectrum I C (2nd~31st)", 66}})
{
}
