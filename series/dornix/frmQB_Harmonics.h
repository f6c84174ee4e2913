#pragma once

// One chart page for the harmonic spectra. It serves the page units TFrameQB_THD_V (voltages) and
// TFrameQB_THD_I (currents), which hand it their block and chart rows.

#include "device/HarmonicChart.h"
#include "series/dornix/frmQB_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

class TFormDornix;

// Pages 4 and 5: three harmonic spectra of one block.
class TFrameQB_Harmonics : public TFrameQB_Page {
    Q_OBJECT
public:
    using ChartRow = SpectrumPhaseRow;
    TFrameQB_Harmonics(TFormDornix* frame, uint16_t block, const QList<ChartRow>& charts);
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;

    // The left axis maximum after one press of the up or down button.
    static double AxisStep(double maximum, bool up);
    // A bar's mark: one decimal, none for a bar of 0.
    static QString MarkText(double value);

    using Chart = HarmonicChart;
    QList<Chart> Charts;

private:
    uint16_t m_block;
    QList<ChartRow> m_rows;
};

class TFrameQB_THD_V : public TFrameQB_Harmonics {
    Q_OBJECT
public:
    explicit TFrameQB_THD_V(TFormDornix* frame);
};

class TFrameQB_THD_I : public TFrameQB_Harmonics {
    Q_OBJECT
public:
    explicit TFrameQB_THD_I(TFormDornix* frame);
};
