// The Dornix-N harmonic pages: spectra of the three generations fed from their blocks by model,
// the zoom and range switch, bar marks, and the THD table.
#include "DornixTNFrameFixture.h"

#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmQN9_THD_total.h"
#include "series/dornix_n/frmQN_HarmonicsPage.h"
#include "tests/support/PinnedLocale.h"

#include "device/PageTextSize.h"

#include <QChart>
#include <QToolButton>
#include <QValueAxis>

namespace {

using F = TFormDornixTNForm;
using Words = QList<uint16_t>;

Words Ramp(int count)
{
    Words words(count);
    for (int i = 0; i < count; ++i)
        words[i] = uint16_t(100 * (i + 1));
    return words;
}

// Zeros below the first order, then the words from first on in percent.
QList<double> Expected(int zeros, const Words& words, int first, int count)
{
    // The leading zeros keep list index and harmonic order equal: with two zeros, index 2 is order
    // 2. Expected(2, block, 0, 30) therefore has 32 entries and ends at order 31 with 30.00.
    QList<double> values(zeros, 0.0);
    for (int k = first; k < first + count; ++k)
        values << words[k] / 100.0;
    return values;
}

class DornixTNHarmonicPages : public DornixTNFrameFixture {
protected:
    // Calls Make for the wanted model and firmware before opening the page. A test that goes on to
    // another model has to use the newly returned page instead of the pointer it held before.
    QNHarmonicsPage* OpenSpectrum(int model, const char* firmware, int pageIndex)
    {
        Make(model, firmware);
        return Open<QNHarmonicsPage>(pageIndex);
    }
    // isHidden is asked rather than isVisible, because isVisible is also false while the parent
    // window has not been shown. A null pointer counts as not shown, so EXPECT_FALSE(Shown(...))
    // holds for a missing widget as well.
    static bool Shown(QWidget* w) { return w && !w->isHidden(); }
};

// Firmware 3.01 sends 62 words per channel, and the model decides how they are drawn. Model 0 has
// one chart per phase for orders 2 to 31. Model 2 has two charts per phase, orders 2 to 31 and 32
// to 63, with a button to swap them.
TEST_F(DornixTNHarmonicPages, Spectra301ByModel)
{
    const Words block = Ramp(62);
    auto* page = OpenSpectrum(0, "3.01", F::PageVoltageSpectrum);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PageClass(), "TFrameQN9_THD_V");
    EXPECT_TRUE(Shown(page->Chart("ChartTHD_Va")));
    EXPECT_FALSE(Shown(page->Chart("ChartTHD_RVa")));
    EXPECT_FALSE(Shown(page->Chart("ChartTHD_RVa2")));
    EXPECT_FALSE(Shown(page->findChild<QToolButton*>("SpBtnCyc_Va")));
    // The phase blocks follow each other 62 words apart: 0x23E1, then 0x241F, then 0x245D. The
    // middle one must fill the Vb chart and leave Va empty. The chart for the upper orders also
    // stays empty, since this model does not use it.
    Frame()->RegistersResponse(0x241F, block);
    EXPECT_EQ(page->Chart("ChartTHD_Vb")->Values(), Expected(2, block, 0, 30));
    EXPECT_TRUE(page->Chart("ChartTHD_RVb2")->Values().isEmpty());
    EXPECT_TRUE(page->Chart("ChartTHD_Va")->Values().isEmpty());

    page = OpenSpectrum(2, "3.01", F::PageVoltageSpectrum);
    ASSERT_TRUE(page);
    EXPECT_FALSE(Shown(page->Chart("ChartTHD_Vc")));
    EXPECT_TRUE(Shown(page->Chart("ChartTHD_RVc")));
    EXPECT_TRUE(Shown(page->findChild<QToolButton*>("SpBtnCyc_Vc")));
    EXPECT_EQ(page->Chart("ChartTHD_RVc2")->chart()->title(), "Harmonic Spectrum Volts CN/BC  (32nd~63st)");
    Frame()->RegistersResponse(0x245D, block);
    EXPECT_EQ(page->Chart("ChartTHD_RVc")->Values(), Expected(2, block, 0, 30));
    // The second chart takes words 30 to 61 behind 32 zeros, so word 30 (31.00 %) stands at index
    // 32 and the list ends at index 63.
    EXPECT_EQ(page->Chart("ChartTHD_RVc2")->Values(), Expected(32, block, 30, 32));
    // Another length changes nothing.
    Frame()->RegistersResponse(0x245D, Ramp(61));
    EXPECT_EQ(page->Chart("ChartTHD_RVc")->Values(), Expected(2, block, 0, 30));

    // The argument picks the phase row, here 2 for Vc. One click swaps the lower chart for the
    // upper one and a second click swaps them back, so exactly one of the pair is shown after each
    // click.
    page->SpBtnCycClick(2);
    EXPECT_FALSE(Shown(page->Chart("ChartTHD_RVc")));
    EXPECT_TRUE(Shown(page->Chart("ChartTHD_RVc2")));
    page->SpBtnCycClick(2);
    EXPECT_TRUE(Shown(page->Chart("ChartTHD_RVc")));
    EXPECT_FALSE(Shown(page->Chart("ChartTHD_RVc2")));

    page = OpenSpectrum(1, "3.01", F::PageCurrentSpectrum);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PageClass(), "TFrameQN9_THD_I");
    // Two neighbouring current blocks, again 62 words apart, are sent one after the other. The
    // first must land in the C channel and the second in the fourth, which the chart title calls I
    // N.
    Frame()->RegistersResponse(0x2517, block);
    Frame()->RegistersResponse(0x2555, block);
    // This chart is looked up through the name of its series. The assertion guards the pointer
    // that the next expectation follows.
    ASSERT_TRUE(page->ChartOfSeries("SeriesTHD_RIC"));
    EXPECT_EQ(page->ChartOfSeries("SeriesTHD_RIC")->Values(), Expected(2, block, 0, 30));
    EXPECT_EQ(page->Chart("ChartTHD_RI42")->Values(), Expected(32, block, 30, 32));
    EXPECT_EQ(page->Chart("ChartTHD_RI4")->chart()->title(), "Harmonic Spectrum I N (2nd~31st)");
}

// Before 3.01 one block carries the three phases of a spectrum back to back, and the run per phase
// depends on model and firmware: 24, 14 or 30 words in the cases below. The charts still begin at
// order 2.
TEST_F(DornixTNHarmonicPages, OlderSpectraAndTheirTHDValues)
{
    auto* page = OpenSpectrum(1, "2.00", F::PageVoltageSpectrum);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PageClass(), "TFrameQN_THD_V");
    EXPECT_TRUE(Shown(page->Chart("ChartTHD_DVa")));
    EXPECT_FALSE(Shown(page->Chart("ChartTHD_Va")));
    const Words block73 = Ramp(73);
    Frame()->RegistersResponse(0x0406, block73);
    // With 24 words per phase, Vb takes words 24 to 47 for orders 2 to 25, so its first bar is
    // 25.00 %. Three runs use 72 of the 73 words.
    EXPECT_EQ(page->Chart("ChartTHD_DVb")->Values(), Expected(2, block73, 24, 24));

    page = OpenSpectrum(0, "2.00", F::PageCurrentSpectrum);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PageClass(), "TFrameQN_THD_I");
    EXPECT_TRUE(Shown(page->Chart("ChartTHD_CIa")));
    EXPECT_FALSE(Shown(page->Chart("ChartTHD_Ia")));
    const Words block42 = Ramp(42);
    Frame()->RegistersResponse(0x0430, block42);
    // Here the run is 14 words: phase c takes words 28 to 41, the last third of the 42, for orders
    // 2 to 15.
    EXPECT_EQ(page->Chart("ChartTHD_CIc")->Values(), Expected(2, block42, 28, 14));

    page = OpenSpectrum(2, "2.10", F::PageCurrentSpectrum);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PageClass(), "TFrameQNB_THD_I");
    const Words block90 = Ramp(90);
    Frame()->RegistersResponse(0x0460, block90);
    // This short block ends right before 0x0406, where the older voltage spectra start. Its first
    // two words go to the Va and Vb labels as hundredths of a percent, 325 being 3.25 %.
    Frame()->RegistersResponse(0x0400, {325, 10000, 9999, 0, 1, 2});
    EXPECT_EQ(page->Chart("ChartTHD_Ib")->Values(), Expected(2, block90, 30, 30));
    EXPECT_EQ(Text("LabelTHD_Va"), form->Format().FormatPercent2(325));
    EXPECT_EQ(Text("LabelTHD_Vb"), form->Format().FormatPercent2(10000));
    // The older maximum and minimum block at the same address is not a spectrum.
    Frame()->RegistersResponse(0x0460, Words(25, 0));
    // Only the word count tells the two blocks apart, so 25 words at 0x0460 must leave the bars of
    // the 90-word reply as they were.
    EXPECT_EQ(page->Chart("ChartTHD_Ib")->Values(), Expected(2, block90, 30, 30));

    page = OpenSpectrum(2, "2.10", F::PageVoltageSpectrum);
    ASSERT_TRUE(page);
    const Words block91 = Ramp(91);
    Frame()->RegistersResponse(0x0406, block91);
    // Words 60 to 89 belong to Vc. The last of the 91 words lies outside the three runs of 30.
    EXPECT_EQ(page->Chart("ChartTHD_Vc")->Values(), Expected(2, block91, 60, 30));
}

TEST_F(DornixTNHarmonicPages, ZoomStepsAndMarks)
{
    struct Case {
        double from;
        bool up;
        double to;
    };
    // The step depends on the value and the direction: 5 below 20, 10 between 20 and 50, 50 above
    // that. So 50 goes up to 100 but down to 40. The ends 5 and 400 stay put, yet 390 still gains
    // a full step and reaches 440.
    const Case cases[] = {{10, true, 15}, {20, true, 30}, {20, false, 15}, {50, true, 100}, {50, false, 40},
                          {400, true, 400}, {5, false, 5},  {100, false, 50}, {390, true, 440}};
    for (const Case& c : cases)
        EXPECT_EQ(QNHarmonicsPage::ZoomStep(c.from, c.up), c.to) << c.from << c.up;

    auto* page = OpenSpectrum(2, "3.01", F::PageVoltageSpectrum);
    ASSERT_TRUE(page);
    // From the starting maximum of 10, two clicks give 15 and then 20, and the click down gives 15
    // again. The charts of phase a move together, hidden ones included, while phase b keeps its
    // 10.
    page->SpBtnUpClick(0);
    page->SpBtnUpClick(0);
    for (const char* chart : {"ChartTHD_Va", "ChartTHD_RVa", "ChartTHD_RVa2"})
        EXPECT_EQ(page->Chart(chart)->AxisMaximum(), 20) << chart;
    page->SpBtnDownClick(0);
    EXPECT_EQ(page->Chart("ChartTHD_RVa2")->AxisMaximum(), 15);
    EXPECT_EQ(page->Chart("ChartTHD_RVb")->AxisMaximum(), 10);

    EXPECT_EQ(QNHarmonicsPage::SeriesTHD_VaGetMarkText(0.04), "");
    // Only the start of the text is compared, as 3.25 lies halfway between 3.2 and 3.3 and the
    // last digit would depend on the rounding.
    EXPECT_EQ(QNHarmonicsPage::SeriesTHD_VaGetMarkText(3.25).left(2), "3.");
    {
        // The pinned locale lasts until the end of this scope, so the decimal comma does not reach
        // the expectations after it.
        const PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(QNHarmonicsPage::SeriesTHD_VaGetMarkText(3.5), "3,5");
        EXPECT_EQ(QNHarmonicsPage::SeriesTHD_VaGetMarkText(0.04), "");
    }
    Words block(62, 0);
    block[0] = 4;    // 0.04 % shows no mark
    block[1] = 325;
    Frame()->RegistersResponse(0x23E1, block);
    // The 30 marks begin at order 2, without the two leading zeros of Values(). So marks[0]
    // belongs to word 0 and marks[1] to word 1, which is 3.25 %. The size is asserted first
    // because the list is indexed below.
    const QStringList marks = page->Chart("ChartTHD_RVa")->MarkTexts();
    ASSERT_EQ(marks.size(), 30);
    EXPECT_EQ(marks[0], "");
    EXPECT_FALSE(marks[1].isEmpty());
}

// A QChart holds its own title and axis fonts apart from the font of the widget around it, so the
// text size has to be set on both. The names cover a single chart, a lower-order chart and an
// upper-order chart.
TEST_F(DornixTNHarmonicPages, ChartTextsFollowTheTextSize)
{
    auto* page = OpenSpectrum(2, "3.01", F::PageCurrentSpectrum);
    ASSERT_TRUE(page);
    ApplyTextSize(page, 24);
    for (const char* name : {"ChartTHD_RIa", "ChartTHD_I4", "ChartTHD_RI42"}) {
        ASSERT_TRUE(page->Chart(name)) << name;
        QChart* chart = page->Chart(name)->chart();
        EXPECT_EQ(chart->titleFont().pointSize(), 24) << name;
        for (QAbstractAxis* axis : chart->axes())
            EXPECT_EQ(axis->labelsFont().pointSize(), 24) << name;
    }
}

TEST_F(DornixTNHarmonicPages, THDTable)
{
    Make(2, "3.01");
    ASSERT_TRUE(Open<TFrameQN9_THD_total>(F::PageTHD));
    Words block(33);
    // Word i is 1000 + i, so a label's text gives away which word it was read from. Words 11 and
    // 23 get values of their own because they are shown with other scales.
    for (int i = 0; i < 33; ++i)
        block[i] = uint16_t(1000 + i);
    block[11] = 1414;
    block[23] = 15;
    Frame()->RegistersResponse(0x23C0, block);
    const DornixTNFormat f = form->Format();
    struct Case {
        const char* label;
        QString text;
    };
    // Words 0 to 8 hold the totals. Then come four words per voltage phase from word 9 and three
    // per current channel from word 21. Vc_thff is thus 9 + 2 * 4 + 3 = 20, and Ic_even is 21 + 2
    // * 3 + 1 = 28.
    const Case cases[] = {
        {"LabelTHD_Va", f.FormatPercent2(1000)},      {"LabelTHD_Vavg", f.FormatPercent2(1003)},
        {"LabelTHD_I4", f.FormatPercent2(1007)},      {"LabelTHD_Iavg", f.FormatPercent2(1008)},
        {"LabelTHD_Va_odd", f.FormatPercent2(1009)},  {"LabelTHD_Va_crest", f.FormatThousandths(1414)},
        {"LabelTHD_Vb_thff", f.FormatPercent2(1016)}, {"LabelTHD_Vc_thff", f.FormatPercent2(1020)},
        {"LabelTHD_Ia_odd", f.FormatPercent2(1021)},  {"LabelTHD_Ia_K", f.FormatTenths(15)},
        {"LabelTHD_Ic_even", f.FormatPercent2(1028)}, {"LabelTHD_I4_K", f.FormatTenths(1032)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.label), c.text) << c.label;
    // The table above compares the labels with the same formatter the test calls, so these two
    // literals pin down what the formatter itself produces.
    EXPECT_EQ(f.FormatThousandths(1414), "1.414");
    EXPECT_EQ(f.FormatTenths(15), "1.5");

    // One word short of 33, the reply is ignored and the label keeps the value of the full block.
    Frame()->RegistersResponse(0x23C0, Words(32, 0));
    EXPECT_EQ(Text("LabelTHD_Va"), f.FormatPercent2(1000));
}

}  // namespace
