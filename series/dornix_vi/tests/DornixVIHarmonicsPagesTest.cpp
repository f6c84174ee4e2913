/*
 * Feeds register replies to a form and reads back the labels, bars and chart visibility of its
 * harmonics pages. Make sets up a meter of a given model and firmware, Open brings up one page and
 * Reply hands over a block, so they run in that order, and a further Make begins a new case. The
 * THD page turns the last words of each phase in the spectrum blocks into texts, while the
 * spectrum pages turn the leading words into bars. Model and firmware decide which of two chart
 * sets receives those bars.
 */
#include "DornixVIPageFixture.h"

#include "series/dornix_vi/frmQM_HarmonicsPage.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QBarSet>
#include <QChartView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixVIForm;

class DornixVIHarmonicsPagesTest : public DornixVIPageFixture {
protected:
    PinnedLocale locale;

    // Null while another kind of page is current. The two helpers below use the result directly,
    // so a test opens a spectrum page before calling them.
    TFrameQM_HarmonicsPage* Spectrum() const { return qobject_cast<TFrameQM_HarmonicsPage*>(Frame()->CurrentPage.data()); }
    bool ChartShown(const QString& name) const
    {
        // isVisibleTo tells whether the chart would show if the page did, so no window has to be
        // on screen. A name without a chart counts as not shown.
        const QChartView* view = Spectrum()->ChartView(name);
        return view && view->isVisibleTo(Spectrum());
    }
    QList<double> Points(const QString& series) const
    {
        // Stays empty for a name without a series as well as for a series without values; the
        // tests use this to prove that a chart set was left unfilled.
        QList<double> points;
        const QBarSet* set = Spectrum()->Series(series);
        for (int i = 0; set && i < set->count(); ++i)
            points << set->at(i);
        return points;
    }
};

TEST_F(DornixVIHarmonicsPagesTest, ThdPageShowsTotalsAndTheFactorsOfBothSpectrumBlocks)
{
    Make(1, "3.50");
    Open(F::PageTHD);
    QList<uint16_t> thd = Zeros(8);
    thd[0] = 345;
    thd[7] = 1000;
    Reply(0x405A, thd);
    EXPECT_EQ(Text("LabelTHD_Va"), form->Format().FormatPercent2(345));
    EXPECT_EQ(Text("LabelTHD_Iavg"), form->Format().FormatPercent2(1000));

    // Each phase takes 34 words, harmonic orders first and factors from offset 30 on, so word 34 +
    // 30 = 64 belongs to phase b.
    QList<uint16_t> voltages = Zeros(102);
    voltages[34 + 30] = 120;   // odd THD of phase b
    voltages[68 + 32] = 1414;  // crest factor of phase c
    Reply(0x4062, voltages);
    EXPECT_EQ(Text("LabelTHD_Vb_odd"), form->Format().FormatPercent2(120));
    EXPECT_EQ(Text("LabelTHD_Vc_crest"), form->Format().FormatThousandths(1414));
    // Currents have 33 words a phase, one fewer than voltages, so phase c starts at 66 here and
    // not at 68.
    QList<uint16_t> currents = Zeros(99);
    currents[66 + 32] = 27;  // K factor of phase c
    currents[33 + 31] = 5;
    Reply(0x40C8, currents);
    EXPECT_EQ(Text("LabelTHD_Ic_K"), form->Format().FormatTenths(27));
    EXPECT_EQ(Text("LabelTHD_Ib_even"), form->Format().FormatPercent2(5));
}

TEST_F(DornixVIHarmonicsPagesTest, ChartSetAndRangeButtonsFollowModelFirmwareAndOption)
{
    // Firmware decides for model 0, which changes chart set between 3.00 and 3.01, while model 1
    // has the newer set at 2.50 already. The last row shows that the newer set can come without
    // the range button.
    const struct {
        int model;
        const char* firmware;
        int option;
        bool oldCharts;
        bool rangeButton;
    } rows[] = {
        {0, "3.00", 0, true, false},
        {0, "3.01", 0, false, true},
        {1, "2.50", 0, false, true},
        {3, "3.50", 2, false, false},
    };
    for (const auto& row : rows) {
        for (int page : {F::PageVoltageSpectrum, F::PageCurrentSpectrum}) {
            SCOPED_TRACE(QStringLiteral("model %1 %2 option %3 page %4").arg(row.model).arg(row.firmware).arg(row.option).arg(page).toStdString());
            Make(row.model, row.firmware);
            // Set on the new form before Open, so that the page comes up with the option already
            // in place.
            form->Meter.FrequencyOption = row.option;
            Open(page);
            const QString s = page == F::PageVoltageSpectrum ? QStringLiteral("Vb") : QStringLiteral("Ib");
            EXPECT_EQ(ChartShown("ChartTHD_" + s), row.oldCharts);
            EXPECT_EQ(ChartShown("ChartTHD_R" + s), !row.oldCharts);
            EXPECT_EQ(ChartShown("ChartTHD_R" + s + "2"), !row.oldCharts);
            EXPECT_EQ(Shown("SpBtnCyc_" + s), row.rangeButton);
            EXPECT_TRUE(Shown("SpBtnUp_" + s));
        }
    }
}

TEST_F(DornixVIHarmonicsPagesTest, SpectrumBlocksFillTheSeriesOfTheChartSetInUse)
{
    Make(0, "3.00");
    Open(F::PageVoltageSpectrum);
    QList<uint16_t> words = Zeros(102);
    words[0] = 250;        // order 2 of phase a
    words[34 + 29] = 75;   // order 31 of phase b
    Reply(0x4062, words);
    QList<double> a = Points("SeriesTHD_Va");
    // The bar index is the harmonic order, but the block starts at order 2, so order n is word n -
    // 2 of its phase. Words are hundredths: 250 in word 0 becomes 2.5 at bar 2. The size is
    // asserted first because the next lines index the list.
    ASSERT_EQ(a.size(), 32);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[2], 2.5);
    EXPECT_EQ(Points("SeriesTHD_Vb")[31], 0.75);
    EXPECT_TRUE(Points("SeriesTHD_RVa").isEmpty());

    Make(0, "3.01");
    Open(F::PageCurrentSpectrum);
    QList<uint16_t> currents = Zeros(99);
    currents[66 + 1] = 1234;  // order 3 of phase c
    Reply(0x40C8, currents);
    // The newer set spells this series with a capital C, unlike SeriesTHD_Ic below.
    EXPECT_EQ(Points("SeriesTHD_RIC").size(), 32);
    EXPECT_EQ(Points("SeriesTHD_RIC")[3], 12.34);
    EXPECT_TRUE(Points("SeriesTHD_Ic").isEmpty());
    // The voltage block is not this page's.
    Reply(0x4500, Zeros(96));
    // A block of zeros is enough here, since the check is for missing bars and not for their
    // height.
    EXPECT_TRUE(Points("SeriesTHD_RIa2").isEmpty());
    QList<uint16_t> high = Zeros(96);
    // The high block has 32 words a phase starting at order 32, so order 63 is offset 31. The set
    // still counts its bars from order 0, hence 64 of them.
    high[32 + 31] = 50;  // order 63 of phase b
    Reply(0x4560, high);
    const QList<double> b2 = Points("SeriesTHD_RIb2");
    ASSERT_EQ(b2.size(), 64);
    EXPECT_EQ(b2[31], 0.0);
    EXPECT_EQ(b2[63], 0.5);
}

TEST_F(DornixVIHarmonicsPagesTest, ZoomStepsMoveAllChartsOfAPhase)
{
    const QList<double> up = {15, 20, 30, 40, 50, 100, 150, 200, 250, 300, 350, 400, 400};
    double m = 10;
    // The assertion also stores the result, so each step starts from the one before. The last
    // value is listed twice to show that stepping stops at 400, and at 5 on the way down.
    for (double expected : up)
        EXPECT_EQ(m = TFrameQM_HarmonicsPage::ZoomStep(m, true), expected);
    const QList<double> down = {350, 300, 250, 200, 150, 100, 50, 40, 30, 20, 15, 10, 5, 5};
    for (double expected : down)
        EXPECT_EQ(m = TFrameQM_HarmonicsPage::ZoomStep(m, false), expected);

    Make(1, "3.50");
    Open(F::PageVoltageSpectrum);
    // One step up from the initial 10 gives 15, on the charts of both sets and both ranges, while
    // phase a keeps its 10.
    qobject_cast<QToolButton*>(Widget("SpBtnUp_Vc"))->click();
    for (const char* chart : {"ChartTHD_Vc", "ChartTHD_RVc", "ChartTHD_RVc2"})
        EXPECT_EQ(Spectrum()->AxisMaximum(QLatin1String(chart)), 15.0) << chart;
    EXPECT_EQ(Spectrum()->AxisMaximum("ChartTHD_RVa"), 10.0);
}

TEST_F(DornixVIHarmonicsPagesTest, RangeSwitchShowsOneRangeAtATimeAndZeroBarsHaveNoMark)
{
    Make(2, "3.50");
    Open(F::PageCurrentSpectrum);
    auto* cycle = qobject_cast<QToolButton*>(Widget("SpBtnCyc_Ia"));
    cycle->click();
    EXPECT_FALSE(ChartShown("ChartTHD_RIa"));
    EXPECT_TRUE(ChartShown("ChartTHD_RIa2"));
    cycle->click();
    EXPECT_TRUE(ChartShown("ChartTHD_RIa"));
    EXPECT_FALSE(ChartShown("ChartTHD_RIa2"));

    EXPECT_EQ(TFrameQM_HarmonicsPage::SeriesTHD_VaGetMarkText(0.0), QString());
    // With one decimal 0.04 would read as zero, so it gets no mark either.
    EXPECT_EQ(TFrameQM_HarmonicsPage::SeriesTHD_VaGetMarkText(0.04), QString());
    EXPECT_EQ(TFrameQM_HarmonicsPage::SeriesTHD_VaGetMarkText(2.5), QStringLiteral("2.5"));
    // A comma locale writes zero as "0,0": zero bars stay bare there too.
    const PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TFrameQM_HarmonicsPage::SeriesTHD_VaGetMarkText(0.0), QString());
    EXPECT_EQ(TFrameQM_HarmonicsPage::SeriesTHD_VaGetMarkText(2.5), QStringLiteral("2,5"));
}

}  // namespace
