#pragma once

#include "device/HarmonicChart.h"
#include "series/dornix_z/frmQZ_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

class TFormDornixZ;

// Page units served by TFrameQZ_Harmonics: TFrameQZ_THD_V (page 4) and TFrameQZ_THD_I (page 5).

// Pages 4 and 5: three harmonic spectra of one block, each with its zoom buttons.
class TFrameQZ_Harmonics : public TFrameQZ_Page {
    Q_OBJECT
public:
    using ChartRow = SpectrumPhaseRow;
    TFrameQZ_Harmonics(TFormDornixZ* frame, int pageId, uint16_t block, const QList<ChartRow>& charts);
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;
    bool KeepsBlock(uint16_t start, qsizetype) const override { return start == m_block; }

    // The left axis maximum after one press of the up or down button.
    static double AxisStep(double maximum, bool up);
    // A bar's mark text: a mark reading "0.0" is shown empty.
    static QString SeriesTHD_VaGetMarkText(double value);
    // Titles and axis labels at the page's font size.
    void SetChartFontSizes();

    using Chart = HarmonicChart;
    QList<Chart> Charts;
    Chart* ChartOf(const QString& suffix);

private:
    uint16_t m_block;
    QList<ChartRow> m_rows;
};

class TFrameQZ_THD_V : public TFrameQZ_Harmonics {
    Q_OBJECT
public:
    explicit TFrameQZ_THD_V(TFormDornixZ* frame);
};

class TFrameQZ_THD_I : public TFrameQZ_Harmonics {
    Q_OBJECT
public:
    explicit TFrameQZ_THD_I(TFormDornixZ* frame);
};
